#include "eval/eval_tables.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "board/tables.h"
#include "endgame/recognisers.h"
#include "eval/evaluate.h"
#include "platform/resource.h"

PLATFORM_RESOURCE(dvin_kqk_strong)
PLATFORM_RESOURCE(dvin_kqk_weak)
PLATFORM_RESOURCE(dvin_krk_strong)
PLATFORM_RESOURCE(dvin_krk_weak)
PLATFORM_RESOURCE(dvin_kpk_strong)
PLATFORM_RESOURCE(dvin_kpk_weak)

namespace dvin {

int diag_mobility_a1h8[64][64], diag_mobility_a8h1[64][64];
u64 king_zone_up2[64], king_zone_down2[64];
u64 knight_zone_up[64], knight_zone_down[64];
u64 king_front_up[64], king_front_down[64];
std::int8_t distance[64][64];
u64 near_corner_squares[4];
u64 corner_squares;
Recogniser recogniser_table[32][32];

std::uint8_t kqkStrong[14784], kqkWeak[14784];
std::uint8_t krkStrong[29568], krkWeak[29568];
std::uint8_t kpkStrong[98304], kpkWeak[98304];

std::uint8_t* endgame_table(int index)
{
    static std::uint8_t* const tables[6] = {kqkStrong, kqkWeak, krkStrong, krkWeak, kpkStrong, kpkWeak};
    return tables[index];
}

namespace {

constexpr u64 NOT_A = ~0x0101010101010101ULL;
constexpr u64 NOT_H = ~0x8080808080808080ULL;

u64 zone_up(int s) { return king_attacks[s] | set_mask[s] | (s >= 8 ? king_attacks[s - 8] : 0); }
u64 zone_down(int s) { return king_attacks[s] | set_mask[s] | (s < 56 ? king_attacks[s + 8] : 0); }

u64 squares_of(std::initializer_list<int> list)
{
    u64 b = 0;
    for (int s : list)
        b |= set_mask[s];
    return b;
}

} // namespace

void eval_tables_init()
{
    for (int s = 0; s < 64; ++s) {
        for (int state = 0; state < 64; ++state) {
            diag_mobility_a1h8[s][state] = 20 * popcount(diag_a1h8_attacks[s][state]) - 60;
            diag_mobility_a8h1[s][state] = 20 * popcount(diag_a8h1_attacks[s][state]) - 60;
        }
        int file = s & 7;
        u64 up = zone_up(s), down = zone_down(s);
        int ua = file <= 1 ? 7 : file <= 5 ? 7 : 8, ub = file <= 1 ? 8 : 9;
        king_zone_up2[s] = up | ((up & NOT_A) >> ua) | ((up & NOT_H) >> ub);
        int da = file <= 1 ? 8 : 7, db = file <= 5 ? 9 : 8;
        king_zone_down2[s] = down | ((down & NOT_H) << da) | ((down & NOT_A) << db);
        u64 nu = 0, nd = 0;
        for (u64 b = up; b; b &= b - 1)
            nu |= knight_attacks[lowest_square(b)];
        for (u64 b = down; b; b &= b - 1)
            nd |= knight_attacks[lowest_square(b)];
        knight_zone_up[s] = nu;
        knight_zone_down[s] = nd;
        king_front_up[s] = king_attacks[s] & (rank_mask[s] >> 8);
        king_front_down[s] = king_attacks[s] & (rank_mask[s] << 8);
    }
}

void endgame_tables_init()
{
    for (auto& row : recogniser_table)
        for (Recogniser& r : row)
            r = nullptr;
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            int dr = std::abs((a >> 3) - (b >> 3)), dc = std::abs((a & 7) - (b & 7));
            distance[a][b] = std::int8_t(dr > dc ? dr : dc);
        }
    near_corner_squares[0] = squares_of({2, 10, 17, 16});     // c8 c7 b6 a6
    near_corner_squares[1] = squares_of({5, 13, 22, 23});     // f8 f7 g6 h6
    near_corner_squares[2] = squares_of({40, 41, 50, 58});    // a3 b3 c2 c1
    near_corner_squares[3] = squares_of({47, 46, 53, 61});    // h3 g3 f2 f1
    corner_squares = squares_of({0, 7, 56, 63});
    endgame_recognisers_install();
}

std::size_t data_unpack(const std::uint8_t* packed, std::size_t length, std::uint8_t* dest, std::size_t destSize)
{
    if (length == 0)
        return 0;
    const std::uint8_t escape = packed[0];
    std::size_t in = 1, out = 0;
    auto read_number = [&](std::size_t& value) {
        value = 0;
        while (in < length) {
            std::uint8_t b = packed[in++];
            value = (value << 7) | (b & 127);
            if (!(b & 128))
                return true;
            if (value > (std::size_t(1) << 40))
                return false;
        }
        return false;
    };
    while (in < length && out < destSize) {
        std::uint8_t x = packed[in++];
        if (x != escape) {
            dest[out++] = x;
            continue;
        }
        if (in >= length)
            break;
        if (packed[in] == 0) {
            ++in;
            dest[out++] = escape;
            continue;
        }
        std::size_t count, back;
        if (!read_number(count) || !read_number(back))
            break;
        if (back == 0 || back > out)
            break;
        for (std::size_t i = 0; i < count && out < destSize; ++i, ++out)
            dest[out] = dest[out - back];
    }
    return out;
}

void endgame_data_unpack()
{
    const platform::Resource packed[6] = {dvin_kqk_strong(), dvin_kqk_weak(), dvin_krk_strong(),
                                          dvin_krk_weak(), dvin_kpk_strong(), dvin_kpk_weak()};
    for (int i = 0; i < 6; ++i)
        data_unpack(packed[i].data, packed[i].size, endgame_table(i), ENDGAME_TABLE_SIZES[i]);
}

void eval_cache_clear()
{
    for (PawnEntry& e : pawnTable)
        e = PawnEntry{};
    for (KingZoneEntry& e : kingZoneTable)
        e = KingZoneEntry{};
}

} // namespace dvin
