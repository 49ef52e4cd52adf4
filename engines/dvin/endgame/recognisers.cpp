#include "endgame/recognisers.h"

#include "board/tables.h"
#include "endgame/egtb_index.h"
#include "eval/eval_tables.h"
#include "moves/movegen.h"

namespace dvin {

namespace {

constexpr int corner_distance[64] = {
    0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 3, 3, 2, 1, 1, 2, 2, 2, 3, 3, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3,
    3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 3, 3, 2, 2, 2, 1, 1, 2, 3, 3, 2, 1, 1, 0, 1, 2, 3, 3, 2, 1, 0};
constexpr int light_corner_distance[64] = {
    0, 1, 2, 3, 4, 5, 6, 7, 1, 1, 2, 3, 4, 5, 6, 6, 2, 2, 2, 3, 4, 5, 5, 5, 3, 3, 3, 3, 4, 4, 4, 4,
    4, 4, 4, 4, 3, 3, 3, 3, 5, 5, 5, 4, 3, 2, 2, 2, 6, 6, 5, 4, 3, 2, 1, 1, 7, 6, 5, 4, 3, 2, 1, 0};

inline bool light(int s) { return (((s >> 3) + (s & 7)) & 1) == 0; }

// Kings side by side, or the side not to move in check: reached only through an
// unchecked capture, which the quiescence search refutes by taking the king.
bool illegal(const Position& p)
{
    if (distance[p.w_king_square][p.b_king_square] <= 1)
        return true;
    int other = p.side_to_move ? p.b_king_square : p.w_king_square;
    return movegen_isSquareAttacked(p, other, p.side_to_move) != 0;
}

int draw(int& score, int& bound)
{
    score = 0;
    bound = 1;
    return 1;
}

int exact_from_tables(const Position& p, bool strongWhite, int index, const std::uint8_t* strongTable,
                      const std::uint8_t* weakTable, bool nibbles, int flag, int tableEntries, int& score, int& bound)
{
    if (index < 0 || index >= tableEntries)
        return 0;
    auto entry = [&](const std::uint8_t* t) { return nibbles ? (t[index / 2] >> (index % 2 ? 4 : 0)) & 15 : int(t[index]); };
    const bool strongToMove = (p.side_to_move != 0) == strongWhite;
    if (strongToMove) {
        int v = entry(strongTable);
        score = v ? 64000 - 2 * v : 0;
    } else {
        int v = entry(weakTable);
        score = v == 0 ? 0 : v >= flag ? -63999 : 2 * v - 63999;
    }
    bound = 1;
    return 1;
}

inline u64 all_piece_bits(const Position& p, bool white)
{
    return white ? (p.w_pawn | p.w_knight | p.w_bishop | p.w_rook | p.w_queen) : (p.b_pawn | p.b_knight | p.b_bishop | p.b_rook | p.b_queen);
}

int kqk(const Position& p, bool white, int& score, int& bound)
{
    if (p.piece_count[white ? 8 : 9] != 1 || illegal(p))
        return 0;
    int index = white ? endgame_kqkIndexWhite(p) : endgame_kqkIndexBlack(p);
    return exact_from_tables(p, white, index, kqkStrong, kqkWeak, true, 15, KXK_ENTRIES, score, bound);
}

int krk(const Position& p, bool white, int& score, int& bound)
{
    if (p.piece_count[white ? 6 : 7] != 1 || illegal(p))
        return 0;
    int index = white ? endgame_krkIndexWhite(p) : endgame_krkIndexBlack(p);
    return exact_from_tables(p, white, index, krkStrong, krkWeak, false, 31, KXK_ENTRIES, score, bound);
}

int kpk(const Position& p, bool white, int& score, int& bound)
{
    if (p.piece_count[white ? 0 : 1] != 1 || illegal(p))
        return 0;
    int index = white ? endgame_kpkIndexWhite(p) : endgame_kpkIndexBlack(p);
    return exact_from_tables(p, white, index, kpkStrong, kpkWeak, false, 256, KPK_ENTRIES, score, bound);
}

// The three decline conditions of the bishop endings against a bare king.
bool bound_declines(const Position& p, bool white, u64 men)
{
    const int W = white ? p.b_king_square : p.w_king_square, S = white ? p.w_king_square : p.b_king_square;
    if (king_attacks[W] & men)
        return true;
    if (p.state[p.ply].in_check)
        return true;
    const bool edge = (W >> 3) == 0 || (W >> 3) == 7 || (W & 7) == 0 || (W & 7) == 7;
    if (edge && distance[W][S] == 2) {
        bool all = true;
        for (u64 b = king_attacks[W]; b && all; b &= b - 1)
            all = movegen_isSquareAttacked(p, lowest_square(b), white ? 1 : 0) != 0;
        if (all)
            return true;
    }
    return false;
}

int answer_bound(const Position& p, bool white, int s, int& score, int& bound)
{
    if ((p.side_to_move != 0) == white) {
        score = s;
        bound = 2;
    } else {
        score = -s;
        bound = 3;
    }
    return 1;
}

int kbk(const Position& p, bool white, int& score, int& bound)
{
    if (illegal(p))
        return 0;
    const u64 bishops = white ? p.w_bishop : p.b_bishop;
    const u64 lightSquares = 0xAA55AA55AA55AA55ULL;
    if (!(bishops & lightSquares) || !(bishops & ~lightSquares))
        return draw(score, bound);
    if (bound_declines(p, white, bishops))
        return 0;
    const int W = white ? p.b_king_square : p.w_king_square, S = white ? p.w_king_square : p.b_king_square;
    return answer_bound(p, white, 9000 - 128 * distance[W][S] - 256 * corner_distance[W], score, bound);
}

int kbnk(const Position& p, bool white, int& score, int& bound)
{
    if (p.piece_count[white ? 2 : 3] != 1 || p.piece_count[white ? 4 : 5] != 1 || illegal(p))
        return 0;
    const u64 men = white ? (p.w_bishop | p.w_knight) : (p.b_bishop | p.b_knight);
    if (bound_declines(p, white, men))
        return 0;
    const int W = white ? p.b_king_square : p.w_king_square, S = white ? p.w_king_square : p.b_king_square;
    const int bishop = lowest_square(white ? p.w_bishop : p.b_bishop);
    const int cornerDist = light(bishop) ? light_corner_distance[W] : light_corner_distance[W ^ 7];
    return answer_bound(p, white, 9500 - 512 * cornerDist - 128 * distance[W][S], score, bound);
}

int knk(const Position& p, bool white, int& score, int& bound)
{
    if (p.piece_count[white ? 2 : 3] != 1 || illegal(p))
        return 0;
    return draw(score, bound);
}

// Corners by square and the index of their near-corner squares.
int corner_index(int s)
{
    switch (s) {
    case 0: return 0;
    case 7: return 1;
    case 56: return 2;
    case 63: return 3;
    default: return -1;
    }
}

} // namespace

int endgame_kqkIndexWhite(const Position& p) { return egtb_kxkIndex(p.w_king_square, p.b_king_square, lowest_square(p.w_queen)); }
int endgame_kqkIndexBlack(const Position& p) { return egtb_kxkIndex(p.b_king_square, p.w_king_square, lowest_square(p.b_queen)); }
int endgame_krkIndexWhite(const Position& p) { return egtb_kxkIndex(p.w_king_square, p.b_king_square, lowest_square(p.w_rook)); }
int endgame_krkIndexBlack(const Position& p) { return egtb_kxkIndex(p.b_king_square, p.w_king_square, lowest_square(p.b_rook)); }
int endgame_kpkIndexWhite(const Position& p) { return egtb_kpkIndex(p.w_king_square, p.b_king_square, lowest_square(p.w_pawn)); }
int endgame_kpkIndexBlack(const Position& p)
{
    // a black pawn: ranks mirrored so it moves toward rank 8
    return egtb_kpkIndex(p.b_king_square ^ 56, p.w_king_square ^ 56, lowest_square(p.b_pawn) ^ 56);
}

int endgame_kk(const Position& p, int& score, int& bound) { return illegal(p) ? 0 : draw(score, bound); }
int endgame_knkWhite(const Position& p, int& score, int& bound) { return knk(p, true, score, bound); }
int endgame_knkBlack(const Position& p, int& score, int& bound) { return knk(p, false, score, bound); }

int endgame_knkn(const Position& p, int& score, int& bound)
{
    if (p.piece_count[2] != 1 || p.piece_count[3] != 1 || illegal(p))
        return 0;
    for (int white = 1; white >= 0; --white) {
        int k = white ? p.w_king_square : p.b_king_square;
        if ((corner_squares & set_mask[k]) && (king_attacks[k] & (white ? p.w_knight : p.b_knight)))
            return 0;
    }
    return draw(score, bound);
}

int endgame_kbkb(const Position& p, int& score, int& bound)
{
    if (p.piece_count[4] != 1 || p.piece_count[5] != 1 || illegal(p))
        return 0;
    const int wb = lowest_square(p.w_bishop), bb = lowest_square(p.b_bishop);
    if (light(wb) == light(bb))
        return draw(score, bound);
    for (int white = 1; white >= 0; --white) {
        const int k = white ? p.w_king_square : p.b_king_square;
        const int enemyKing = white ? p.b_king_square : p.w_king_square;
        const int own = white ? wb : bb, enemy = white ? bb : wb;
        const int c = corner_index(k);
        if (c < 0 || light(k) != light(enemy))
            continue;
        if ((king_attacks[k] & set_mask[own]) && !(king_attacks[enemyKing] & set_mask[own]) &&
            (near_corner_squares[c] & set_mask[enemyKing]))
            return 0;
    }
    return draw(score, bound);
}

int endgame_kbkWhite(const Position& p, int& score, int& bound) { return kbk(p, true, score, bound); }
int endgame_kbkBlack(const Position& p, int& score, int& bound) { return kbk(p, false, score, bound); }
int endgame_kbnkWhite(const Position& p, int& score, int& bound) { return kbnk(p, true, score, bound); }
int endgame_kbnkBlack(const Position& p, int& score, int& bound) { return kbnk(p, false, score, bound); }
int endgame_kqkWhite(const Position& p, int& score, int& bound) { return kqk(p, true, score, bound); }
int endgame_kqkBlack(const Position& p, int& score, int& bound) { return kqk(p, false, score, bound); }
int endgame_krkWhite(const Position& p, int& score, int& bound) { return krk(p, true, score, bound); }
int endgame_krkBlack(const Position& p, int& score, int& bound) { return krk(p, false, score, bound); }
int endgame_kpkWhite(const Position& p, int& score, int& bound) { return kpk(p, true, score, bound); }
int endgame_kpkBlack(const Position& p, int& score, int& bound) { return kpk(p, false, score, bound); }

void endgame_recognisers_install()
{
    recogniser_table[0][0] = endgame_kk;
    recogniser_table[2][0] = endgame_knkWhite;
    recogniser_table[0][2] = endgame_knkBlack;
    recogniser_table[4][0] = endgame_kbkWhite;
    recogniser_table[0][4] = endgame_kbkBlack;
    recogniser_table[6][0] = endgame_kbnkWhite;
    recogniser_table[0][6] = endgame_kbnkBlack;
    recogniser_table[4][4] = endgame_kbkb;
    recogniser_table[16][0] = endgame_kqkWhite;
    recogniser_table[0][16] = endgame_kqkBlack;
    recogniser_table[8][0] = endgame_krkWhite;
    recogniser_table[0][8] = endgame_krkBlack;
    recogniser_table[1][0] = endgame_kpkWhite;
    recogniser_table[0][1] = endgame_kpkBlack;
    recogniser_table[2][2] = endgame_knkn;
}

} // namespace dvin
