#include "eval/passers.h"

#include <algorithm>
#include <cstdlib>

#include "app/engine_state.h"
#include "board/bitboard.h"
#include "board/tables.h"

namespace brint {

namespace {

// White's values by square, rank 1 first; Black reads entry 63 - s.
const std::int32_t PASSED_BASE[64] = {
    0,  0,  0,  0,  0,  0,  0,  0,  //
    5,  4,  3,  3,  3,  3,  4,  5,  //
    5,  4,  3,  3,  3,  3,  4,  5,  //
    8,  7,  6,  6,  6,  6,  7,  8,  //
    12, 11, 10, 9,  9,  10, 11, 12, //
    16, 15, 14, 13, 13, 14, 15, 16, //
    24, 22, 21, 20, 20, 21, 22, 24, //
    0,  0,  0,  0,  0,  0,  0,  0,
};
const std::int32_t BLOCKED_BY_ROOK[64] = {
    0,  0,  0,  0,  0,  0,  0,  0,  //
    72, 72, 72, 72, 72, 72, 72, 72, //
    72, 72, 72, 72, 72, 72, 72, 72, //
    72, 72, 72, 72, 72, 72, 72, 72, //
    72, 72, 72, 72, 72, 72, 72, 72, //
    72, 72, 72, 72, 72, 72, 72, 72, //
    72, 72, 72, 72, 72, 72, 72, 72, //
    0,  0,  0,  0,  0,  0,  0,  0,
};
const std::int32_t BLOCKED_BY_OTHER[64] = {
    0,  0,  0,  0,  0,  0,  0,  0,  //
    80, 72, 72, 72, 72, 72, 72, 80, //
    80, 72, 72, 72, 72, 72, 72, 80, //
    80, 72, 72, 64, 64, 72, 72, 80, //
    80, 72, 72, 64, 64, 72, 72, 80, //
    80, 72, 72, 72, 72, 72, 72, 80, //
    80, 80, 80, 80, 80, 80, 80, 80, //
    0,  0,  0,  0,  0,  0,  0,  0,
};
const std::int32_t CONNECTED[64] = {
    0,  0,  0,  0,  0,  0,  0,  0,  //
    0,  0,  1,  1,  1,  1,  0,  0,  //
    0,  0,  1,  1,  1,  1,  0,  0,  //
    2,  3,  4,  4,  4,  4,  3,  2,  //
    5,  6,  7,  8,  8,  7,  6,  5,  //
    11, 12, 13, 14, 14, 13, 12, 11, //
    25, 25, 25, 25, 25, 25, 25, 25, //
    0,  0,  0,  0,  0,  0,  0,  0,
};
const std::int32_t CANDIDATE_BASE[64] = {
    0,  0,  0,  0, 0, 0,  0,  0,  //
    10, 9,  8,  6, 6, 8,  9,  10, //
    10, 9,  8,  6, 6, 8,  9,  10, //
    10, 9,  8,  6, 6, 8,  9,  10, //
    10, 9,  8,  6, 6, 8,  9,  10, //
    12, 11, 10, 8, 8, 10, 11, 12, //
    0,  0,  0,  0, 0, 0,  0,  0,  //
    0,  0,  0,  0, 0, 0,  0,  0,
};
const std::int32_t KING_DISTANCE_FACTOR[8] = {90, 90, 108, 128, 128, 128, 128, 128};
const std::int32_t KING_DISTANCE_BONUS[8] = {0, 0, 0, 0, 1, 2, 2, 2};
const std::int32_t WEAK_PASSER_FACTOR[5] = {40, 64, 72, 96, 104};
const std::int32_t CONNECTED_CAP[8] = {0, 0, 0, 1, 2, 3, 4, 0};
const std::int32_t CONNECTED_MIN[8] = {0, 0, 0, 0, 1, 6, 8, 0};
const std::int32_t FAR_PASSERS[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 1, 1}, {0, 0, 0, 2, 2, 2, 2, 2},
    {0, 0, 0, 4, 6, 6, 6, 6}, {0, 0, 0, 6, 8, 8, 8, 8}, {0, 0, 0, 9, 12, 12, 12, 12}, {0, 0, 0, 0, 0, 0, 0, 0},
};
const std::int32_t PASSED_CURVE[48] = {
    0,   5,   10,  15,  20,  25,  30,  35,  41,  47,  53,  59,  65,  72,  79,  86,
    93,  100, 107, 114, 121, 128, 135, 142, 149, 156, 167, 173, 180, 187, 194, 201,
    208, 215, 230, 245, 260, 275, 275, 275, 275, 275, 275, 275, 275, 275, 275, 275,
};
const std::int32_t PASSED_MIN[8] = {0, 15, 15, 15, 25, 35, 50, 0};
const std::int32_t CANDIDATE_NEIGHBOUR[8] = {0, 0, 0, 3, 10, 13, 0, 0};
const std::int32_t CANDIDATE_CURVE[48] = {
    0,  1,  2,  4,  6,  8,  10, 11, 13, 15, 17, 19, 21, 23, 25, 29, 33, 37, 41, 45, 49, 53, 57, 61,
    65, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70,
};

Bitboard bit(int s) { return Bitboard{1} << s; }
int curve_index(int v) { return std::clamp(v, 0, 47); }

// One side's view: ranks counted from its own back rank, tables read at s or 63 - s.
struct Side {
    int c;
    int rank(int s) const { return c == WHITE ? s >> 3 : 7 - (s >> 3); }
    int table(const std::int32_t* t, int s) const { return t[c == WHITE ? s : 63 - s]; }
    int ahead(int s) const { return c == WHITE ? s + 8 : s - 8; }
    // The most advanced own pawn of a file.
    int front_pawn(const Board& b, int file) const
    {
        const Bitboard on_file = b.pieces[make_piece(PAWN, c)] & file_mask[file];
        return c == WHITE ? highest_bit(on_file) : lowest_bit(on_file);
    }
    // Squares from which an own pawn defends s.
    Bitboard defenders(int s) const
    {
        return c == WHITE ? square_masks[s].black_pawn_attacks : square_masks[s].white_pawn_attacks;
    }
};

// The enemy king's distance to a passer on s: beyond its rank the larger of the
// file distance and the way to the far rank, else the file distance alone.
int enemy_king_distance(const Board& b, const Side& side, int s)
{
    const int k = b.king_square[side.c ^ 1];
    const int files = std::abs((k & 7) - (s & 7));
    const int kr = side.rank(k);
    return kr > side.rank(s) ? std::max(files, 7 - kr) : files;
}

Bitboard adjacent_file_bits(int file) { return ((1u << file) >> 1 | (1u << file) << 1) & 0xFF; }

int passer_term(const Board& b, const PawnRecord& r, SearchFrame& ply, const Side& side, int s)
{
    const int c = side.c, enemy = c ^ 1;
    const int f = s & 7, rank = side.rank(s);
    const Bitboard own = b.pieces[make_piece(PAWN, c)];
    int v = side.table(PASSED_BASE, s);
    if ((r.weak[c] & bit(s)) && population_count(r.open_files) < 3) {
        const Bitboard behind = c == WHITE ? square_masks[s].ray_m8 : square_masks[s].ray_p8;
        const int x1 = (b.all_pawns & behind) == 0 ? 1 : 0;
        const int x2 = f > 0 && !(b.all_pawns & file_mask[f - 1]) ? 1 : 0;
        const int x3 = f < 7 && !(b.all_pawns & file_mask[f + 1]) ? 1 : 0;
        v = v * WEAK_PASSER_FACTOR[x3 + 2 * x1 + x2] / 128;
    }
    int m;
    const int blocker = b.square[side.ahead(s)];
    if (blocker != EMPTY && piece_colour(blocker) == enemy) {
        const int type = piece_type(blocker);
        m = type == ROOK || type == QUEEN ? side.table(BLOCKED_BY_ROOK, s) : side.table(BLOCKED_BY_OTHER, s);
    } else {
        const int d = enemy_king_distance(b, side, s);
        m = KING_DISTANCE_FACTOR[d];
        if (rank >= 3)
            v += KING_DISTANCE_BONUS[d];
    }
    const Bitboard front = c == WHITE ? square_masks[s].white_pawn_front : square_masks[s].black_pawn_front;
    if (bit(b.king_square[c]) & (square_masks[s].king_ring | front))
        m += 32;
    if (!(b.rq_pieces[enemy] | b.pieces[make_piece(BISHOP, enemy)]))
        v += 2;
    const Bitboard defended = side.defenders(s) & own;
    const unsigned neighbours = adjacent_file_bits(f);
    const bool passer_beside = (r.passed_files[c] & neighbours) != 0;
    if (passer_beside || (r.candidate_files[c] & neighbours) || defended) {
        int conn = side.table(CONNECTED, s);
        if (!passer_beside)
            conn /= 2;
        if (!(square_masks[s].king_ring & own))
            conn = std::min(conn, CONNECTED_CAP[rank]);
        if (defended)
            conn = std::max(conn, CONNECTED_MIN[rank]);
        v += conn;
    }
    if (b.piece_count[enemy] <= 2) {
        Bitboard others = ply.passer_squares[c] & ~bit(s);
        int e = 0;
        while (others) {
            const int o = pop_lowest(others);
            if (side.rank(o) >= rank - 1 && side.rank(o) <= rank + 2)
                e = std::max(e, std::abs((o & 7) - f));
        }
        v += b.piece_count[enemy] == 2 ? FAR_PASSERS[rank][e] >> 1 : FAR_PASSERS[rank][e];
    }
    ply.passer_squares[c] |= bit(s);
    const int t = PASSED_CURVE[curve_index(v)] * m / 128;
    return std::max(t, PASSED_MIN[rank]);
}

int candidate_term(const Board& b, SearchFrame& ply, const Side& side, int s)
{
    const int c = side.c, enemy = c ^ 1;
    const Bitboard own = b.pieces[make_piece(PAWN, c)];
    int v = side.table(CANDIDATE_BASE, s) + KING_DISTANCE_BONUS[enemy_king_distance(b, side, s)];
    Bitboard neighbours = square_masks[s].king_ring & own & ~ply.passer_squares[c];
    while (neighbours) {
        const int n = pop_lowest(neighbours);
        const int below = c == WHITE ? n - 8 : n + 8;
        const int above = side.ahead(n);
        const bool supported = (own | ply.pawn_attacks[c]) & bit(below);
        const bool free_ahead = !(ply.pawn_attacks[enemy] & bit(above));
        if (supported || free_ahead) {
            v += CANDIDATE_NEIGHBOUR[side.rank(s)];
            break;
        }
    }
    return CANDIDATE_CURVE[curve_index(v)];
}

constexpr int RACE_WIN = 540;

// True when a and b share a rank, file or diagonal with nothing of `occupancy` between.
bool empty_line(int a, int b, Bitboard occupancy)
{
    const int dir = direction[a][b];
    return dir != 0 && !(between(a, dir, b) & occupancy);
}

struct Runner {
    int distance = 8; // moves to promotion; 8 for none
    int square = -1;
};

// The fastest pawn of `side` that the enemy king cannot catch; the enemy has no pieces.
Runner fastest_runner(const Board& b, const PawnRecord& r, const Side& side)
{
    const int c = side.c;
    const int enemy_king = b.king_square[c ^ 1];
    const bool enemy_to_move = b.turn != c;
    Runner best;
    auto keep = [&](int s, int distance) {
        if (distance < best.distance)
            best = Runner{distance, s};
    };
    auto plain_square = [&](int s) {
        return c == WHITE ? square_masks[s].white_pawn_square : square_masks[s].black_pawn_square;
    };
    for (int f = 0; f < 8; ++f) {
        if (!(r.passed_files[c] & (1 << f)))
            continue;
        const int s = side.front_pawn(b, f);
        const Bitboard square = enemy_to_move
                                    ? (c == WHITE ? square_masks[s].white_pawn_square_wide
                                                  : square_masks[s].black_pawn_square_wide)
                                    : plain_square(s);
        if (square & bit(enemy_king))
            continue;
        int distance = 7 - side.rank(s);
        const Bitboard ahead = c == WHITE ? square_masks[s].ray_p8 : square_masks[s].ray_m8;
        if (ahead & bit(b.king_square[c]))
            distance = f == 0 || f == 7 ? 99 : distance + 1;
        if (side.rank(s) == 1)
            --distance;
        keep(s, distance);
    }
    if (population_count(r.passed_files[c]) >= 2) {
        const int low = byte_lowest_bit[r.passed_files[c]], high = byte_highest_bit[r.passed_files[c]];
        const int p = side.front_pawn(b, low), q = side.front_pawn(b, high);
        if (high - low > 1) {
            auto run = [&](int s) { keep(s, 7 - side.rank(s) - (side.rank(s) == 1 ? 1 : 0)); };
            if (!(plain_square(p) & bit(q)))
                run(p);
            if (!(plain_square(q) & bit(p)))
                run(q);
        }
    }
    return best;
}

} // namespace

int race_score(const Board& b, const PawnRecord& r)
{
    const Runner white = r.passed_files[WHITE] && b.piece_count[BLACK] == 0 ? fastest_runner(b, r, Side{WHITE}) : Runner{};
    const Runner black = r.passed_files[BLACK] && b.piece_count[WHITE] == 0 ? fastest_runner(b, r, Side{BLACK}) : Runner{};
    int dW = white.distance, dB = black.distance;
    if (dW == 8 && dB < 8)
        return -RACE_WIN;
    if (dB == 8 && dW < 8)
        return RACE_WIN;
    if (b.turn == BLACK)
        --dB;
    if (dW < dB)
        return RACE_WIN;
    if (dB < dW - 1)
        return -RACE_WIN;
    if (dW >= 8 || dB >= 8)
        return 0;
    // Both queen: the first new queen wins when it checks or sees the other promotion square.
    const int wq = 56 + (white.square & 7), bq = black.square & 7;
    const Bitboard occupancy = (b.all_pieces & ~bit(white.square) & ~bit(black.square)) | bit(wq) | bit(bq);
    const int wk = b.king_square[WHITE], bk = b.king_square[BLACK];
    if (dW == dB &&
        (empty_line(bk, wq, occupancy) || (empty_line(wq, bq, occupancy) && !(king_attacks[bk] & bit(bq)))))
        return RACE_WIN;
    if (dB == dW - 1 &&
        (empty_line(wk, bq, occupancy) || (empty_line(bq, wq, occupancy) && !(king_attacks[wk] & bit(wq)))))
        return -RACE_WIN;
    return 0;
}

namespace {

// The king can step next to its passer onto a square the enemy does not control.
bool king_escorts(const Board& b, const SearchFrame& ply, const Side& side, int s)
{
    const int c = side.c;
    const int k = b.king_square[c], enemy_king = b.king_square[c ^ 1];
    if (!(king_attacks[k] & bit(s)))
        return false;
    const Bitboard free = king_attacks[k] & king_attacks[s] & ~b.all_pieces & ~ply.pawn_attacks[c ^ 1] &
                          ~king_attacks[enemy_king];
    return free != 0;
}

} // namespace

int pawn_ending_score(const Board& b, const PawnRecord& r, const SearchFrame& ply)
{
    int P = 0;
    if (r.flags & ONLY_WHITE_PASSERS)
        P += 25;
    else if (r.flags & ONLY_BLACK_PASSERS)
        P -= 25;
    if (r.protected_passer == 1)
        P += 175;
    else if (r.protected_passer == 2)
        P -= 175;
    if (b.pawn_count[WHITE] > b.pawn_count[BLACK])
        P += 30;
    else if (b.pawn_count[WHITE] < b.pawn_count[BLACK])
        P -= 30;

    const int wk = b.king_square[WHITE], bk = b.king_square[BLACK];
    if (b.pawn_count[WHITE] > b.pawn_count[BLACK] && (r.flags & ONLY_WHITE_PASSERS) && r.passed_files[WHITE]) {
        const int s = Side{WHITE}.front_pawn(b, byte_lowest_bit[r.passed_files[WHITE]]);
        if ((s >> 3) >= 3 && (bk >> 3) >= 3 && king_escorts(b, ply, Side{WHITE}, s))
            P += 200;
    }
    if (b.pawn_count[BLACK] > b.pawn_count[WHITE] && (r.flags & ONLY_BLACK_PASSERS) && r.passed_files[BLACK]) {
        const int s = Side{BLACK}.front_pawn(b, byte_lowest_bit[r.passed_files[BLACK]]);
        if ((s >> 3) <= 4 && (wk >> 3) <= 4 && king_escorts(b, ply, Side{BLACK}, s))
            P -= 200;
    }

    if (b.pawn_count[WHITE] && b.pawn_count[BLACK]) {
        // A king on ranks 3-6 that has cut itself off beside all enemy pawns, away from the enemy king.
        auto outflanks = [&](int king, int other_king, int enemy_pawn_files, int a) {
            const int rank = king >> 3, f = king & 7, of = other_king & 7;
            if (rank < 2 || rank > 5)
                return false;
            return (f - of > a && f < byte_lowest_bit[enemy_pawn_files]) ||
                   (of - f > a && f > byte_highest_bit[enemy_pawn_files]);
        };
        if (outflanks(wk, bk, r.pawn_files[BLACK], b.turn == WHITE ? 0 : 1))
            P += 150;
        if (outflanks(bk, wk, r.pawn_files[WHITE], b.turn == BLACK ? 0 : 1))
            P -= 150;
    }
    return P;
}


void evaluate_passers(const Board& b, const PawnRecord& r, SearchFrame& ply, std::int32_t& P)
{
    const std::int32_t weight = g_state.options.eval_passed_pawn_scoring;
    ply.passer_squares[BLACK] = ply.passer_squares[WHITE] = 0;
    if (b.piece_count[WHITE] <= 2 || b.piece_count[BLACK] <= 2)
        for (int c : {BLACK, WHITE})
            for (int f = 0; f < 8; ++f)
                if (r.passed_files[c] & (1 << f))
                    ply.passer_squares[c] |= bit(Side{c}.front_pawn(b, f));

    for (int c : {WHITE, BLACK}) {
        const Side side{c};
        const int sign = c == WHITE ? 1 : -1;
        for (int f = 0; f < 8; ++f)
            if (r.passed_files[c] & (1 << f))
                P += sign * (passer_term(b, r, ply, side, side.front_pawn(b, f)) * weight / 128);
        for (int f = 0; f < 8; ++f)
            if (r.candidate_files[c] & (1 << f))
                P += sign * (candidate_term(b, ply, side, side.front_pawn(b, f)) * weight / 128);
    }
    if ((b.piece_count[WHITE] == 0 && r.passed_files[BLACK]) || (b.piece_count[BLACK] == 0 && r.passed_files[WHITE]))
        P += race_score(b, r);
    if (b.piece_count[WHITE] == 0 && b.piece_count[BLACK] == 0)
        P += pawn_ending_score(b, r, ply);
}

} // namespace brint
