#include "board/tables.h"

#include <cstdlib>
#include <vector>

namespace dvin {

u64 set_mask[64], clear_mask[64];
u64 set_mask_rl90[64], set_mask_rl45[64], set_mask_rr45[64];
u64 clear_mask_rl90[64], clear_mask_rl45[64], clear_mask_rr45[64];
u64 rank_mask[64], file_mask[64];
u64 knight_attacks[64], king_attacks[64];
u64 pawn_attacks[2][64];
u64 rank_attacks[64][64], file_attacks[64][64];
u64 diag_a8h1_attacks[64][64], diag_a1h8_attacks[64][64];
int shift_rl90[64], shift_rl45[64], shift_rr45[64];
u64 ep_target_mask[2][8];
u64 ray[8][64];
int direction[64][64];
Move castle_moves[4];
u64 zobrist_piece[13][64];
u64 zobrist_side;
u64 zobrist_flags[256];

namespace {

constexpr std::uint32_t seed_words[55] = {
    1410651636, 3012776752, 3497475623, 2892145026, 1571949714, 3253082284, 3489895018, 387949491,
    2597396737, 1981903553, 3160251843, 129444464,  1851443344, 4156445905, 224604922,  1455067070,
    3953493484, 1460937157, 2528362617, 317430674,  3229354360, 117491133,  832845075,  1961600170,
    1321557429, 747750121,  545747446,  810476036,  503334515,  4088144633, 2824216555, 3738252341,
    3493754131, 3672533954, 29494241,   1180928407, 4213624418, 33062851,   3221315737, 1145213552,
    2957984897, 4078668503, 2262661702, 65478801,   2527208841, 1960622036, 315685891,  1196037864,
    804614524,  1421733266, 2017105031, 3882325900, 810735053,  384606609,  2393861397};

struct LaggedFibonacci {
    std::uint32_t x[55];
    int j = 54, k = 23;
    bool loaded = false;
    std::uint32_t draw()
    {
        if (!loaded) {
            for (int i = 0; i < 55; ++i)
                x[i] = seed_words[i];
            j = 54;
            k = 23;
            loaded = true;
        }
        x[j] += x[k];
        std::uint32_t r = x[j];
        j = j == 0 ? 54 : j - 1;
        k = k == 0 ? 54 : k - 1;
        return r;
    }
};
LaggedFibonacci generator;

int row_of(int s) { return s >> 3; }
int col_of(int s) { return s & 7; }

// Squares of one line through s, in the order of its inner-square bits.
// kind 0 row, 1 column, 2 a8-h1 diagonal (step 9), 3 a1-h8 diagonal (step -7).
std::vector<int> line_squares(int s, int kind)
{
    std::vector<int> line;
    int r = row_of(s), c = col_of(s);
    if (kind == 0) {
        for (int x = 0; x < 8; ++x)
            line.push_back(8 * r + x);
    } else if (kind == 1) {
        for (int y = 0; y < 8; ++y)
            line.push_back(8 * y + c);
    } else if (kind == 2) {
        // column - row constant; start at the rank-8 end
        int d = c - r;
        int y0 = d >= 0 ? 0 : -d;
        for (int y = y0; y < 8 && y + d < 8; ++y)
            line.push_back(8 * y + y + d);
    } else {
        // row + column constant; start at the file-a end
        int sum = r + c;
        int x0 = sum > 7 ? sum - 7 : 0;
        for (int x = x0; x <= 7 && sum - x >= 0; ++x)
            line.push_back(8 * (sum - x) + x);
    }
    return line;
}

void build_rotation_masks()
{
    // rl45: diagonals column - row from 7 down to -7, squares ascending.
    int bit = 0;
    for (int d = 7; d >= -7; --d)
        for (int s = 0; s < 64; ++s)
            if (col_of(s) - row_of(s) == d)
                set_mask_rl45[s] = 1ULL << bit++;
    // rr45: diagonals row + column from 0 to 14, columns ascending.
    bit = 0;
    for (int sum = 0; sum <= 14; ++sum)
        for (int x = 0; x < 8; ++x) {
            int y = sum - x;
            if (y >= 0 && y < 8)
                set_mask_rr45[8 * y + x] = 1ULL << bit++;
        }
    for (int s = 0; s < 64; ++s) {
        set_mask[s] = 1ULL << s;
        clear_mask[s] = ~set_mask[s];
        set_mask_rl90[s] = 1ULL << (8 * (7 - col_of(s)) + row_of(s));
        clear_mask_rl90[s] = ~set_mask_rl90[s];
        clear_mask_rl45[s] = ~set_mask_rl45[s];
        clear_mask_rr45[s] = ~set_mask_rr45[s];
        rank_mask[s] = 255ULL << (8 * row_of(s));
        file_mask[s] = 0x0101010101010101ULL << col_of(s);
        shift_rl90[s] = 8 * (7 - col_of(s)) + 1;
        std::vector<int> a = line_squares(s, 2), b = line_squares(s, 3);
        shift_rl45[s] = a.size() <= 2 ? 0 : __builtin_ctzll(set_mask_rl45[a[0]]) + 1;
        shift_rr45[s] = b.size() <= 2 ? 0 : __builtin_ctzll(set_mask_rr45[b[0]]) + 1;
    }
}

void build_leaper_tables()
{
    for (int s = 0; s < 64; ++s) {
        int r = row_of(s), c = col_of(s);
        u64 n = 0, k = 0;
        auto add = [&](u64& b, int dr, int dc) {
            int y = r + dr, x = c + dc;
            if (y >= 0 && y < 8 && x >= 0 && x < 8)
                b |= 1ULL << (8 * y + x);
        };
        const int kn[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
        for (auto& d : kn)
            add(n, d[0], d[1]);
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc)
                if (dr || dc)
                    add(k, dr, dc);
        knight_attacks[s] = n;
        king_attacks[s] = k;
        u64 w = 0, bl = 0;
        if (s >= 8) {
            if (c >= 1)
                w |= 1ULL << (s - 9);
            if (c <= 6)
                w |= 1ULL << (s - 7);
        }
        if (s <= 55) {
            if (c >= 1)
                bl |= 1ULL << (s + 7);
            if (c <= 6)
                bl |= 1ULL << (s + 9);
        }
        pawn_attacks[1][s] = w;
        pawn_attacks[0][s] = bl;
    }
}

void build_sliding_tables()
{
    u64(*tables[4])[64] = {rank_attacks, file_attacks, diag_a8h1_attacks, diag_a1h8_attacks};
    for (int s = 0; s < 64; ++s)
        for (int kind = 0; kind < 4; ++kind) {
            std::vector<int> line = line_squares(s, kind);
            int n = int(line.size());
            int at = 0;
            while (line[at] != s)
                ++at;
            for (int state = 0; state < 64; ++state) {
                u64 occ = 0;
                for (int k = 0; k < n - 2; ++k)
                    if (state & (1 << k))
                        occ |= 1ULL << line[k + 1];
                u64 att = 0;
                for (int dir = -1; dir <= 1; dir += 2)
                    for (int i = at + dir; i >= 0 && i < n; i += dir) {
                        att |= 1ULL << line[i];
                        if (occ & (1ULL << line[i]))
                            break;
                    }
                tables[kind][s][state] = att;
            }
        }
}

void draw_keys()
{
    for (int p = 0; p < 13; ++p)
        for (int s = 0; s < 64; ++s)
            zobrist_piece[p][s] = p == 0 ? 0 : random64();
    zobrist_side = random64();
    for (int i = 0; i < 256; ++i)
        zobrist_flags[i] = random64();
}

} // namespace

std::uint64_t random64()
{
    std::uint64_t low = generator.draw();
    std::uint64_t high = generator.draw();
    return low | high << 32;
}

void random64_reset() { generator = LaggedFibonacci{}; }

int ray_index(int step)
{
    for (int i = 0; i < 8; ++i)
        if (ray_steps[i] == step)
            return i;
    return -1;
}

void tables_init()
{
    build_rotation_masks();
    build_leaper_tables();
    build_sliding_tables();
    for (int f = 0; f < 8; ++f) {
        ep_target_mask[0][f] = 1ULL << (40 + f);
        ep_target_mask[1][f] = 1ULL << (16 + f);
    }
    random64_reset();
    draw_keys();
}

void castle_moves_init()
{
    castle_moves[0] = make_move_word(60, 58, WK);
    castle_moves[1] = make_move_word(60, 62, WK);
    castle_moves[2] = make_move_word(4, 2, BK);
    castle_moves[3] = make_move_word(4, 6, BK);
}

void ray_tables_init()
{
    for (int d = 0; d < 8; ++d) {
        int step = ray_steps[d];
        for (int s = 0; s < 64; ++s) {
            u64 r = 0;
            int q = s;
            for (;;) {
                int next = q + step;
                if (next < 0 || next > 63)
                    break;
                bool toLeft = step == -1 || step == -9 || step == 7;
                bool toRight = step == 1 || step == 9 || step == -7;
                if (toLeft && col_of(next) == 7)
                    break;
                if (toRight && col_of(next) == 0)
                    break;
                r |= 1ULL << next;
                q = next;
            }
            ray[d][s] = r;
        }
    }
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            int v = 0;
            if (a != b) {
                if (row_of(a) == row_of(b))
                    v = col_of(b) > col_of(a) ? 1 : -1;
                else if (col_of(a) == col_of(b))
                    v = row_of(b) > row_of(a) ? 8 : -8;
                else if (ray[ray_index(9)][a] & (1ULL << b))
                    v = 9;
                else if (ray[ray_index(-9)][a] & (1ULL << b))
                    v = -9;
                else if (ray[ray_index(7)][a] & (1ULL << b))
                    v = 7;
                else if (ray[ray_index(-7)][a] & (1ULL << b))
                    v = -7;
            }
            direction[a][b] = v;
        }
}

} // namespace dvin
