#pragma once
// Attack tables on rotated occupancies, step tables, directions, square masks,
// mobility weight sums and byte helpers; filled once by init_bitboard_tables.

#include <array>
#include <cstdint>

#include "board/board.h"

namespace brint {

extern Bitboard rank_attacks[64][64];
extern Bitboard file_attacks[64][64];
extern Bitboard a1h8_attacks[64][64];
extern Bitboard h1a8_attacks[64][64];
extern std::int32_t a1h8_shift[64];
extern std::int32_t h1a8_shift[64];

extern Bitboard king_attacks[64];
extern Bitboard knight_attacks[64];
extern std::int8_t direction[64][64];
extern Bitboard file_mask[8];
extern Bitboard rank_mask[8];

inline constexpr Bitboard not_file_a = 0xFEFEFEFEFEFEFEFEULL;
inline constexpr Bitboard not_file_h = 0x7F7F7F7F7F7F7F7FULL;
inline constexpr Bitboard rank2_mask = 0xFF00ULL;
inline constexpr Bitboard rank7_mask = 0x00FF000000000000ULL;

struct SquareMasks {
    Bitboard ray_m7;
    Bitboard ray_p7;
    Bitboard ray_m9;
    Bitboard ray_p9;
    Bitboard ray_m8;
    Bitboard ray_p8;
    Bitboard ray_m1;
    Bitboard ray_p1;
    Bitboard black_pawn_attacks;
    Bitboard white_pawn_attacks;
    Bitboard white_adjacent_ahead;
    Bitboard white_passed;
    Bitboard white_pawn_square;
    Bitboard white_pawn_square_wide;
    Bitboard white_pawn_front;
    Bitboard black_adjacent_behind;
    Bitboard black_passed;
    Bitboard black_pawn_square;
    Bitboard black_pawn_square_wide;
    Bitboard black_pawn_front;
    Bitboard adjacent_files;
    Bitboard king_ring;
    Bitboard box5;
    Bitboard beside;
    Bitboard king_zone;
    Bitboard king_zone_wide;
};

extern SquareMasks square_masks[64];

// Weight sums over attack sets, [colour][square][pattern].
extern std::uint8_t rank_mob[2][64][64];
extern std::uint8_t file_mob[2][64][64];
extern std::uint8_t a1h8_mob[2][64][64];
extern std::uint8_t h1a8_mob[2][64][64];

extern std::uint8_t file_span[256];

namespace detail {
template <typename F> constexpr std::array<std::uint8_t, 256> byte_table(F f)
{
    std::array<std::uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = static_cast<std::uint8_t>(f(b));
    return table;
}
} // namespace detail

inline constexpr auto byte_bit_count = detail::byte_table([](int b) {
    int n = 0;
    for (; b != 0; b &= b - 1)
        ++n;
    return n;
});
inline constexpr auto byte_lowest_bit = detail::byte_table([](int b) { // 0 for 0
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i))
            return i;
    return 0;
});
inline constexpr auto byte_highest_bit = detail::byte_table([](int b) { // 8 for 0
    for (int i = 7; i >= 0; --i)
        if (b & (1 << i))
            return i;
    return 8;
});
inline constexpr auto byte_reversed = detail::byte_table([](int b) {
    int r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i))
            r |= 1 << (7 - i);
    return r;
});

// Images of a square in the rotated orientations.
inline constexpr int rot90_bit(int sq) { return (sq & 7) * 8 + (sq >> 3); }
inline constexpr int a1h8_bit(int sq) { return (8 * (sq & 7) - 7 * (sq >> 3)) & 63; }
inline constexpr int h1a8_bit(int sq) { return (15 + 8 * (sq >> 3) + 7 * (sq & 7)) & 63; }

void init_bitboard_tables();

// Attack sets from the four lines of a board's occupancies.
inline Bitboard rank_attack(int sq, Bitboard occupancy)
{
    return rank_attacks[sq][(occupancy >> (8 * (sq >> 3) + 1)) & 63];
}
inline Bitboard file_attack(int sq, Bitboard rotated90)
{
    return file_attacks[sq][(rotated90 >> (8 * (sq & 7) + 1)) & 63];
}
inline Bitboard a1h8_attack(int sq, Bitboard rotated) { return a1h8_attacks[sq][(rotated >> a1h8_shift[sq]) & 63]; }
inline Bitboard h1a8_attack(int sq, Bitboard rotated) { return h1a8_attacks[sq][(rotated >> h1a8_shift[sq]) & 63]; }

inline Bitboard rook_attacks(const Board& b, int sq) { return rank_attack(sq, b.all_pieces) | file_attack(sq, b.rot_90); }
inline Bitboard bishop_attacks(const Board& b, int sq)
{
    return a1h8_attack(sq, b.a1h8_diag) | h1a8_attack(sq, b.h1a8_diag);
}
inline Bitboard queen_attacks(const Board& b, int sq) { return rook_attacks(b, sq) | bishop_attacks(b, sq); }

} // namespace brint
