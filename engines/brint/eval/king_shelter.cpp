#include "eval/king_shelter.h"

#include <algorithm>
#include <cstdlib>

#include "board/bitboard.h"
#include "board/tables.h"
#include "eval/eval_sets.h"

namespace brint {

namespace {

const std::int32_t KING_RANK[8] = {0, 1, 8, 15, 15, 15, 15, 15};
const std::int32_t KING_OPEN[13] = {0, 0, 0, 0, 2, 5, 8, 12, 15, 19, 22, 26, 30};
const std::int32_t KING_LINES[30] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 6, 6, 6};
const std::int32_t HOLE_DISTANCE[4] = {0, 2, 2, 2};
const std::int32_t ENEMY_FILE_DISTANCE[8] = {4, 3, 0, 0, 0, 0, 0, 0};
const std::int32_t STORM[5][4] = {{0, 2, 8, 6}, {0, 2, 10, 6}, {0, 0, 5, 5}, {0, 0, 2, 2}, {0, 0, 4, 4}};
const std::int32_t STORM_DEFENDED[2][4] = {{0, 0, 2, 2}, {0, 0, 4, 4}};
const std::int32_t STORM_FREE[4] = {1, 1, 0, 0};
const std::int32_t STORM_OPPOSITE[8] = {0, 0, 0, 2, 1, 0, 0, 1};
const std::int32_t CHAIN_GOOD[17] = {0, 0, 0, -2, -2, -3, -3, -3, -4, -4, -4, -4, -5, -5, -5, -5, -5};
const std::int32_t CHAIN_BAD[17] = {0, 1, 1, 3, 3, 5, 5, 5, 7, 7, 7, 7, 9, 9, 9, 9, 9};

Bitboard bit(int s) { return Bitboard{1} << s; }

// The squares a rook on `s` reaches in steps of `step` (a file or rank
// direction), the first pawn included; `on_line` keeps the walk on the board.
Bitboard reach(int s, int step, Bitboard pawns, bool (*on_line)(int from, int to))
{
    Bitboard out = 0;
    for (int t = s + step; t >= 0 && t < 64 && on_line(s, t); t += step) {
        out |= bit(t);
        if (pawns & bit(t))
            break;
    }
    return out;
}
bool same_file(int a, int b) { return (a & 7) == (b & 7); }
bool same_rank(int a, int b) { return (a >> 3) == (b >> 3); }

Bitboard file_reach(int s, Bitboard pawns) { return reach(s, 8, pawns, same_file) | reach(s, -8, pawns, same_file); }
Bitboard rank_reach(int s, Bitboard pawns) { return reach(s, 1, pawns, same_rank) | reach(s, -1, pawns, same_rank); }

bool opposite_wings(const Board& b)
{
    const Bitboard wk = bit(b.king_square[WHITE]), bk = bit(b.king_square[BLACK]);
    const int wf = b.king_square[WHITE] & 7, bf = b.king_square[BLACK] & 7;
    if (wf == 3 || wf == 4 || bf == 3 || bf == 4)
        return false;
    return ((wk & king_side) && (bk & queen_side)) || ((bk & king_side) && (wk & queen_side));
}

// A weak pawn next to its own king on a file the enemy cannot use is less of a target.
void weak_pawns_beside_king(const Board& b, PawnRecord& r)
{
    const Bitboard bp = b.pieces[BPAWN], wp = b.pieces[WPAWN];
    const Bitboard black_defended = bp & (((bp & not_file_a) >> 9) | ((bp & not_file_h) >> 7));
    const Bitboard white_defended = wp & (((wp & not_file_h) << 9) | ((wp & not_file_a) << 7));

    Bitboard black = r.weak[BLACK] & king_attacks[b.king_square[BLACK]];
    while (black) {
        const int p = lowest_bit(black);
        black &= ~file_mask[p & 7];
        if (!(square_masks[p].ray_m8 & (wp | black_defended)))
            r.open_weakness[BLACK] = static_cast<std::int16_t>(r.open_weakness[BLACK] + WEAK_SCALE[63 - p] * 12 / 32);
    }
    Bitboard white = r.weak[WHITE] & king_attacks[b.king_square[WHITE]];
    while (white) {
        const int p = lowest_bit(white);
        white &= ~file_mask[p & 7];
        if (!(square_masks[p].ray_p8 & (bp | white_defended)))
            r.open_weakness[WHITE] = static_cast<std::int16_t>(r.open_weakness[WHITE] + WEAK_SCALE[p] * 12 / 32);
    }
}

int storm(const Board& b, const PawnRecord& r, int c, int k)
{
    const int f = k & 7;
    const bool wings = (r.flags & KINGS_OPPOSITE_WINGS) != 0;
    const SquareMasks& km = square_masks[k];
    int D = 0;
    if (c == WHITE) {
        const Bitboard ranks1to5 = rank_mask[0] | rank_mask[1] | rank_mask[2] | rank_mask[3] | rank_mask[4];
        Bitboard T = (((km.white_passed | km.black_passed) & ranks1to5) | km.king_zone | km.box5) & b.pieces[BPAWN];
        while (T) {
            const int p = pop_lowest(T);
            const int adv = 7 - (p >> 3);
            const int row = std::max(0, adv - 3);
            int val = STORM[std::abs((p & 7) - f)][row];
            const Bitboard defenders = square_masks[p].white_pawn_attacks & b.pieces[BPAWN];
            if (defenders)
                val += STORM_DEFENDED[(defenders & km.king_zone_wide) == 0 ? 1 : 0][row];
            if (square_masks[p].black_adjacent_behind & b.pieces[WPAWN]) {
                if (!(b.all_pawns & bit(p - 8)))
                    val += STORM_FREE[row];
                if (wings)
                    val += STORM_OPPOSITE[adv];
            }
            D += val;
        }
    } else {
        const Bitboard ranks4to8 = rank_mask[3] | rank_mask[4] | rank_mask[5] | rank_mask[6] | rank_mask[7];
        Bitboard T = (((km.white_passed | km.black_passed) & ranks4to8) | km.king_zone | km.box5) & b.pieces[WPAWN];
        while (T) {
            const int p = pop_lowest(T);
            const int adv = p >> 3;
            const int row = std::max(0, adv - 3);
            int val = STORM[std::abs((p & 7) - f)][row];
            const Bitboard defenders = square_masks[p].black_pawn_attacks & b.pieces[WPAWN];
            if (defenders)
                val += STORM_DEFENDED[(defenders & km.king_zone_wide) == 0 ? 1 : 0][row];
            if (square_masks[p].white_adjacent_ahead & b.pieces[BPAWN]) {
                if (!(b.all_pawns & bit(p + 8)))
                    val += STORM_FREE[row];
                if (wings)
                    val += STORM_OPPOSITE[adv];
            }
            D += val;
        }
    }
    return D;
}

int king_danger(const Board& b, const PawnRecord& r, int c)
{
    const int k = b.king_square[c];
    const int f = k & 7, rank = k >> 3;
    const int enemy = c ^ 1;
    const Bitboard pawns = b.all_pawns;
    const Bitboard own_pawns = b.pieces[make_piece(PAWN, c)];
    const Bitboard back_rank = c == WHITE ? rank_mask[0] : rank_mask[7];
    const SquareMasks& km = square_masks[k];
    int D = r.king_danger[c];

    D += KING_RANK[c == WHITE ? rank : 7 - rank];

    Bitboard ring = km.king_ring & ~pawns;
    Bitboard near = ((k >= 8 ? bit(k - 8) : 0) | (k < 56 ? bit(k + 8) : 0) | km.beside) & ring;
    if (population_count(r.open_files) < 3) {
        ring &= ~back_rank;
        near &= ~back_rank;
    }
    Bitboard X1 = diagonal_fill(pawns, ring);
    Bitboard X2 = orthogonal_fill(pawns, near);
    if (f == 0 && !(own_pawns & bit(k + 1)))
        X2 |= file_reach(k + 2, pawns) & ~back_rank;
    else if (f == 7 && !(own_pawns & bit(k - 1)))
        X2 |= file_reach(k - 2, pawns) & ~back_rank;
    X1 &= ~pawns;
    X2 &= ~pawns;

    D += KING_OPEN[king_open_count(k, pawns)];

    Bitboard zone = 0;
    for (int i = -2; i <= 2; ++i) {
        if (f + i >= 0 && f + i < 8)
            zone |= file_mask[f + i];
        if (rank + i >= 0 && rank + i < 8)
            zone |= rank_mask[rank + i];
    }
    D += KING_LINES[std::min(29, population_count((X1 | X2) & zone))];

    const Bitboard enemy_pawns = b.pieces[make_piece(PAWN, enemy)];
    Bitboard holes = (c == WHITE ? r.holes_white : r.holes_black) & km.box5;
    while (holes) {
        const int h = pop_lowest(holes);
        const int behind = c == WHITE ? h - 8 : h + 8;
        if (behind < 0 || behind > 63 || !(own_pawns & bit(behind)) || !(enemy_pawns & file_mask[h & 7]))
            continue;
        D += HOLE_DISTANCE[std::max(std::abs((h & 7) - f), std::abs((h >> 3) - rank))];
    }

    if (r.flags & KINGS_OPPOSITE_WINGS) {
        const Bitboard S = ((bit(k) | rank_reach(k, pawns)) & (km.king_ring | ~back_rank)) & ~own_pawns;
        const std::uint8_t U = open_toward_enemy(S, pawns, c);
        for (int g = 0; g < 8; ++g) {
            const int d = g - f;
            if ((U & (1 << g)) && (d == 0 || d == 1 || d == 6 || d == 7))
                D += 2;
        }
    }

    for (int g = 0; g < 8; ++g)
        if (!(r.pawn_files[enemy] & (1 << g)))
            D += ENEMY_FILE_DISTANCE[std::abs(g - f)];

    D += storm(b, r, c, k);

    int v = (bit(k) & king_side) ? r.chain_kingside : r.chain_queenside;
    if (c == BLACK)
        v = -v;
    D += v >= 0 ? CHAIN_GOOD[std::min(16, v / 8)] : CHAIN_BAD[std::min(16, -v / 8)];
    return D;
}

} // namespace

int king_open_count(int k, Bitboard pawns)
{
    if ((k & 7) == 0 && !(pawns & bit(k + 1)))
        k += 1;
    else if ((k & 7) == 7 && !(pawns & bit(k - 1)))
        k -= 1;
    const Bitboard start = bit(k) | square_masks[k].beside;
    Bitboard x = start, y = start;
    for (int i = 0; i < 7; ++i) {
        x |= (x & ~pawns) << 8;
        y |= (y >> 8) & ~pawns;
    }
    const Bitboard open = (x | y) & ~pawns;
    const int f = k & 7;
    int count = 0;
    for (int g = std::max(0, f - 1); g <= std::min(7, f + 1); ++g)
        count += std::min(4, population_count(open & file_mask[g]));
    return count;
}

std::uint8_t open_toward_enemy(Bitboard S, Bitboard pawns, int colour)
{
    if (colour == WHITE) {
        for (int i = 0; i < 7; ++i)
            S |= (S << 8) & ~pawns;
        return static_cast<std::uint8_t>(S >> 56);
    }
    for (int i = 0; i < 7; ++i)
        S |= (S >> 8) & ~pawns;
    return static_cast<std::uint8_t>(S);
}

void evaluate_king_shelter(const Board& b, PawnRecord& r)
{
    if (opposite_wings(b))
        r.flags |= KINGS_OPPOSITE_WINGS;
    weak_pawns_beside_king(b, r);
    for (int c : {BLACK, WHITE})
        r.king_danger[c] = static_cast<std::int16_t>(king_danger(b, r, c));
}

} // namespace brint
