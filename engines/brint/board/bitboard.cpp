#include "board/bitboard.h"

#include <cstdarg>

#include "board/tables.h"

namespace brint {

namespace {

const std::uint8_t lsb_table[64] = {
    0,  31, 4,  33, 60, 15, 12, 34, 61, 25, 51, 10, 56, 20, 22, 35, 62, 30, 3,  54, 52, 24,
    42, 19, 57, 29, 2,  44, 47, 28, 1,  36, 63, 32, 59, 5,  6,  50, 55, 7,  16, 53, 13, 41,
    8,  43, 46, 17, 26, 58, 49, 14, 11, 40, 9,  45, 21, 48, 39, 23, 18, 38, 37, 27,
};

template <typename Shift>
Bitboard fill_direction(Bitboard occupancy, Bitboard start, Shift shift)
{
    Bitboard reached = 0;
    Bitboard front = start;
    for (int i = 0; i < 7; ++i) {
        front = shift(front);
        reached |= front;
        front &= ~occupancy;
    }
    return reached;
}

} // namespace

Bitboard square_set(int count, ...)
{
    va_list args;
    va_start(args, count);
    Bitboard set = 0;
    for (int i = 0; i < count; ++i)
        set |= Bitboard{1} << va_arg(args, int);
    va_end(args);
    return set;
}

Bitboard bit_reverse(Bitboard x)
{
    Bitboard r = 0;
    for (int i = 0; i < 8; ++i)
        r |= Bitboard{byte_reversed[(x >> (8 * i)) & 0xFF]} << (8 * (7 - i));
    return r;
}

int lowest_bit(Bitboard x)
{
    const Bitboard below = (x - 1) & ~x;
    const std::uint32_t folded = static_cast<std::uint32_t>(below) ^ static_cast<std::uint32_t>(below >> 32);
    return lsb_table[(folded * 0x78291ACFu) >> 26];
}

int highest_bit(Bitboard x) { return 63 - lowest_bit(bit_reverse(x)); }

int population_count(Bitboard x)
{
    auto half = [](std::uint32_t v) {
        v = v - ((v >> 1) & 0x55555555u);
        v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
        v = (v + (v >> 4)) & 0x0F0F0F0Fu;
        return static_cast<int>((v * 0x01010101u) >> 24);
    };
    return half(static_cast<std::uint32_t>(x)) + half(static_cast<std::uint32_t>(x >> 32));
}

Bitboard orthogonal_fill(Bitboard occupancy, Bitboard start)
{
    return start | fill_direction(occupancy, start, [](Bitboard b) { return b << 8; }) |
           fill_direction(occupancy, start, [](Bitboard b) { return b >> 8; }) |
           fill_direction(occupancy, start, [](Bitboard b) { return (b << 1) & not_file_a; }) |
           fill_direction(occupancy, start, [](Bitboard b) { return (b >> 1) & not_file_h; });
}

Bitboard diagonal_fill(Bitboard occupancy, Bitboard start)
{
    return start | fill_direction(occupancy, start, [](Bitboard b) { return (b << 9) & not_file_a; }) |
           fill_direction(occupancy, start, [](Bitboard b) { return (b << 7) & not_file_h; }) |
           fill_direction(occupancy, start, [](Bitboard b) { return (b >> 7) & not_file_a; }) |
           fill_direction(occupancy, start, [](Bitboard b) { return (b >> 9) & not_file_h; });
}

Bitboard ray(int square, int dir)
{
    const SquareMasks& m = square_masks[square];
    switch (dir) {
    case -7: return m.ray_m7;
    case 7: return m.ray_p7;
    case -9: return m.ray_m9;
    case 9: return m.ray_p9;
    case -8: return m.ray_m8;
    case 8: return m.ray_p8;
    case -1: return m.ray_m1;
    case 1: return m.ray_p1;
    default: return 0;
    }
}

Bitboard between(int a, int dir, int b)
{
    // For either sign the far part starts one step before b, seen from a.
    const Bitboard near = ray(a, dir);
    const int back = b - dir;
    if (near == 0 || back < 0 || back > 63)
        return 0;
    return near ^ ray(back, dir);
}

} // namespace brint
