#include "eval/minors.h"

#include <algorithm>
#include <cstdlib>

#include "app/engine_state.h"
#include "board/bitboard.h"
#include "board/tables.h"
#include "eval/eval_sets.h"

namespace brint {

namespace {

// By [span class][pawns / 2]: span 0-2, 3, 4, 5-7.
const std::int32_t KNIGHT_BASE_ROWS[4][9] = {
    {0, 30, 30, 30, 30, 30, 30, 30, 30},
    {0, 10, 10, 10, 10, 10, 10, 10, 10},
    {0, 5, 5, 5, 5, 5, 5, 5, 5},
    {0, -5, -5, -5, -5, 0, 0, 5, 5},
};
const int KNIGHT_SPAN_ROW[8] = {0, 0, 0, 1, 2, 3, 3, 3};

// White's values by square, rank 1 first; Black reads entry 63 - s.
const std::int32_t KNIGHT_PST[64] = {
    -20,  -9,  0,   3,  3,  0,   -9,  -20,  //
    -2,   3,   9,   13, 13, 9,   3,   -2,   //
    0,    19,  24,  28, 28, 24,  19,  0,    //
    0,    28,  34,  38, 38, 34,  28,  0,    //
    0,    34,  39,  44, 44, 39,  34,  0,    //
    0,    26,  39,  44, 44, 39,  26,  0,    //
    0,    15,  25,  25, 25, 25,  15,  0,    //
    -100, -15, -10, 0,  0,  -10, -15, -100,
};
const std::int32_t KNIGHT_OUTPOST[64] = {
    0, 0, 0,  0,  0,  0,  0, 0, //
    0, 0, 0,  0,  0,  0,  0, 0, //
    0, 0, 0,  0,  0,  0,  0, 0, //
    0, 0, 15, 20, 20, 15, 0, 0, //
    0, 5, 20, 25, 25, 20, 5, 0, //
    0, 5, 30, 45, 45, 30, 5, 0, //
    0, 0, 0,  0,  0,  0,  0, 0, //
    0, 0, 0,  0,  0,  0,  0, 0,
};
const std::int32_t KNIGHT_TROPISM[8] = {0, 30, 30, 18, 10, 0, 0, 0};
const std::int32_t KNIGHT_KING_ATTACK[8] = {0, 8, 8, 7, 4, 0, 0, 0};
const std::int32_t KNIGHT_KING_DEFENCE[8] = {0, -4, -4, 0, 0, 0, 0, 0};
const std::int32_t BISHOP_KING_DEFENCE[8] = {0, -4, -3, 0, 0, 0, 0, 0};
const std::int32_t BISHOP_PAWN_COLOUR[32] = {
    0,   0,   0,   -1,  -2,  -4,  -6,  -8,  -10, -12, -14, -17, -20, -23, -26, -30,
    -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30,
};
const std::int32_t BISHOP_PAIR[9] = {20, 20, 20, 20, 25, 30, 35, 25, 15};

Bitboard bit(int s) { return Bitboard{1} << s; }
int distance(int a, int b) { return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3))); }
Bitboard colour_of(int s) { return (dark_squares & bit(s)) ? dark_squares : light_squares; }

// The outpost factor f and table value t of a knight of colour c on s, in a hole of the enemy.
int outpost(const Board& b, const PawnRecord& r, int c, int s)
{
    const int enemy = c ^ 1;
    const Bitboard own_pawns = b.pieces[make_piece(PAWN, c)], enemy_pawns = b.pieces[make_piece(PAWN, enemy)];
    const SquareMasks& m = square_masks[s];
    const Bitboard defender_squares = c == WHITE ? m.black_pawn_attacks : m.white_pawn_attacks;
    const Bitboard defenders = own_pawns & defender_squares;
    int f;
    if (!defenders) {
        f = enemy_pawns & bit(c == WHITE ? s + 8 : s - 8) ? 150 : 50;
    } else {
        const Bitboard passed = c == WHITE ? m.white_passed : m.black_passed;
        const Bitboard enemy_minors = b.pieces[make_piece(KNIGHT, enemy)] | b.pieces[make_piece(BISHOP, enemy)];
        if (defenders == defender_squares && !(passed & enemy_pawns))
            f = 350;
        else if (!(enemy_minors & colour_of(s)))
            f = 350;
        else
            f = 250;
    }
    if (knight_attacks[s] & r.weak[enemy])
        f += 100;
    int t = KNIGHT_OUTPOST[c == WHITE ? s : 63 - s];
    const Bitboard wing_squares = c == WHITE ? b6g6 : b3g3;
    if (wing_squares & bit(s)) {
        const int file = (s & 7) == 1 ? 2 : 5; // c-file beside b, f-file beside g
        if (!(b.all_pawns & file_mask[file]))
            t += 20;
    }
    return (f * t) >> 8;
}


} // namespace

int trapped_bishop(const Board& b, int c)
{
    const Bitboard bishops = b.pieces[make_piece(BISHOP, c)];
    if (!(bishops & (c == WHITE ? knight_corners_black : knight_corners_white)))
        return 0;
    const Bitboard enemy_pawns = b.pieces[make_piece(PAWN, c ^ 1)];
    // White's traps; Black's are the same with ranks flipped.
    const int traps[4][2] = {{48, 41}, {57, 50}, {55, 46}, {62, 53}}; // a7/b6, b8/c7, h7/g6, g8/f7
    for (const auto& trap : traps) {
        const int bishop = c == WHITE ? trap[0] : trap[0] ^ 56, pawn = c == WHITE ? trap[1] : trap[1] ^ 56;
        if ((bishops & bit(bishop)) && (enemy_pawns & bit(pawn)))
            return 125;
    }
    return 0;
}

int bishop_pair(const Board& b)
{
    const bool white = population_count(b.pieces[WBISHOP]) >= 2, black = population_count(b.pieces[BBISHOP]) >= 2;
    if (white == black)
        return 0;
    return (white ? 1 : -1) * BISHOP_PAIR[std::min((b.pawn_count[WHITE] + b.pawn_count[BLACK]) / 2, 8)];
}

void evaluate_minors(const Board& b, SearchFrame& ply, std::int32_t& S)
{
    const PawnRecord& r = ply.pawn_record;
    for (int c : {BLACK, WHITE}) {
        ply.attack_count[c] = 0;
        ply.static_danger[c] = r.king_danger[c];
        ply.queen_attack[c] = b.pieces[make_piece(QUEEN, c)] != 0 && b.piece_count[c] > 1 ? 1 : 0;
    }
    std::int32_t M = 0;
    const int pawns = (b.pawn_count[WHITE] + b.pawn_count[BLACK]) / 2;
    const int base =
        KNIGHT_BASE_ROWS[KNIGHT_SPAN_ROW[file_span[r.pawn_files[WHITE] | r.pawn_files[BLACK]]]][std::min(pawns, 8)];

    for (int c : {WHITE, BLACK}) {
        const int enemy = c ^ 1;
        const int sign = c == WHITE ? 1 : -1;
        const int own_king = b.king_square[c], enemy_king = b.king_square[enemy];
        const Bitboard enemy_holes = c == WHITE ? r.holes_black : r.holes_white;

        Bitboard knights = b.pieces[make_piece(KNIGHT, c)];
        while (knights) {
            const int s = pop_lowest(knights);
            M += sign * (KNIGHT_PST[c == WHITE ? s : 63 - s] + base);
            ply.attacks_below_rook[c] |= knight_attacks[s];
            if (enemy_holes & bit(s))
                M += sign * outpost(b, r, c, s);
            if (ply.queen_attack[c]) {
                const int d = distance(s, enemy_king);
                M += sign * KNIGHT_TROPISM[d];
                ply.attack_count[enemy] += KNIGHT_KING_ATTACK[d];
            }
            ply.attack_count[c] += KNIGHT_KING_DEFENCE[distance(s, own_king)];
        }

        M -= sign * trapped_bishop(b, c);
        Bitboard bishops = b.pieces[make_piece(BISHOP, c)];
        const Bitboard enemy_pawns = b.pieces[make_piece(PAWN, enemy)];
        const SquareMasks& km = square_masks[enemy_king];
        const Bitboard king_target = (c == WHITE ? km.black_pawn_front : km.white_pawn_front) | km.king_zone;
        const Bitboard sound_pawns = enemy_pawns & ~r.weak[enemy];
        while (bishops) {
            const int s = pop_lowest(bishops);
            const int p1 = static_cast<int>((b.a1h8_x >> a1h8_shift[s]) & 63);
            const int p2 = static_cast<int>((b.h1a8_x >> h1a8_shift[s]) & 63);
            const Bitboard A = a1h8_attacks[s][p1] | h1a8_attacks[s][p2];
            ply.attacks_below_rook[c] |= A;
            const int q1 = static_cast<int>((b.a1h8_p >> a1h8_shift[s]) & 63);
            const int q2 = static_cast<int>((b.h1a8_p >> h1a8_shift[s]) & 63);
            const int m = a1h8_mob[c][s][p1] + h1a8_mob[c][s][p2] + a1h8_mob[c][s][q1] + h1a8_mob[c][s][q2];
            M += sign * ((m * 130) >> 9);
            const bool dark = (dark_squares & bit(s)) != 0;
            M += sign * BISHOP_PAWN_COLOUR[r.colour_weight[c + (dark ? 2 : 0)]];
            if (ply.queen_attack[c]) {
                const Bitboard Z = A & king_target;
                if (Z) {
                    if (Z & km.king_ring & ~sound_pawns) {
                        M += sign * 24;
                        ply.attack_count[enemy] += 7;
                    } else if (Z & ~ply.pawn_attacks[enemy]) {
                        M += sign * 12;
                        ply.attack_count[enemy] += 5;
                    } else if (Z & km.king_ring) {
                        M += sign * 12;
                        ply.attack_count[enemy] += 4;
                    } else {
                        M += sign * 5;
                        ply.attack_count[enemy] += 3;
                    }
                }
            }
            ply.attack_count[c] += BISHOP_KING_DEFENCE[distance(s, own_king)];
        }
    }
    M += bishop_pair(b);
    S += M * g_state.options.eval_minor_scoring / 128;
}

} // namespace brint
