#include "eval/king_safety.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "app/engine_state.h"
#include "board/bitboard.h"
#include "board/tables.h"
#include "eval/eval_sets.h"

namespace brint {

namespace {

constexpr std::array<std::int32_t, 128> KING_STATIC_CURVE = [] {
    std::array<std::int32_t, 128> t{};
    for (int i = 0; i < 128; ++i)
        t[i] = -3 * std::min(i, 33);
    return t;
}();
constexpr std::array<std::int32_t, 128> KING_DYNAMIC_CURVE = [] {
    std::array<std::int32_t, 128> t{};
    for (int i = 0; i < 128; ++i) {
        if (i <= 15)
            t[i] = 0;
        else if (i <= 30)
            t[i] = -(i - 15);
        else if (i == 31)
            t[i] = -17;
        else if (i <= 45)
            t[i] = -(17 + 2 * (i - 31));
        else if (i <= 60)
            t[i] = -(45 + 6 * (i - 45));
        else if (i <= 75)
            t[i] = -(135 + 8 * (i - 60));
        else if (i <= 109)
            t[i] = -(255 + 10 * (i - 75));
        else
            t[i] = -600;
    }
    return t;
}();
const std::int32_t ZONE_ATTACKED[9] = {0, 0, 0, 1, 2, 4, 7, 10, 10};
const std::int32_t RING_UNDEFENDED[9] = {0, 3, 7, 12, 19, 26, 33, 40, 47};
const std::int32_t KING_ENDGAME_FACTOR[9] = {170, 170, 150, 64, 32, 0, 0, 0, 0};

// White's view, rank 1 first; the Black king reads entry s ^ 56.
const std::int32_t KING_ENDGAME_CENTRE[64] = {
    -65, -45, -35, -25, -25, -35, -45, -65, //
    -40, -20, -10, 0,   0,   -10, -20, -40, //
    -35, -10, 0,   5,   5,   0,   -10, -35, //
    -35, -10, 20,  30,  30,  20,  -10, -35, //
    -35, -10, 30,  40,  40,  30,  -10, -35, //
    -35, -10, 45,  80,  80,  45,  -10, -35, //
    -40, -30, 0,   0,   0,   0,   -30, -40, //
    -65, -45, -32, -30, -30, -32, -45, -65,
};
const std::int32_t KING_ENDGAME_OPEN[64] = {
    -65, -45, -35, -25, -25, -35, -45, -65, //
    -40, -20, -10, 0,   0,   -10, -20, -40, //
    -30, -10, 0,   5,   5,   0,   -10, -30, //
    -30, -10, 5,   12,  12,  5,   -10, -30, //
    -30, -10, 10,  18,  18,  10,  -10, -30, //
    -30, -10, 12,  22,  22,  12,  -10, -30, //
    -40, -30, 0,   0,   0,   0,   -30, -40, //
    -65, -45, -32, -30, -30, -32, -45, -65,
};
const std::int32_t KING_ENDGAME_KINGSIDE[64] = {
    -100, -70, -50, -40, -30, -30, -30, -30, //
    -100, -70, -40, -20, -10, -10, -10, -10, //
    -100, -70, -30, -15, 10,  20,  20,  0,   //
    -100, -70, -30, -10, 20,  30,  30,  0,   //
    -100, -70, -30, -5,  25,  30,  30,  0,   //
    -100, -70, -30, -5,  30,  30,  30,  0,   //
    -100, -70, -40, -30, 0,   0,   0,   -10, //
    -100, -70, -50, -40, -30, -30, -30, -30,
};
const std::array<std::int32_t, 64> KING_ENDGAME_QUEENSIDE = [] {
    std::array<std::int32_t, 64> t{};
    for (int s = 0; s < 64; ++s)
        t[s] = KING_ENDGAME_KINGSIDE[s ^ 7];
    return t;
}();

Bitboard bit(int s) { return Bitboard{1} << s; }
int distance(int a, int b) { return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3))); }

// The fianchetto term of White's king (positive is good for White); Black's mirrored.
int fianchetto(const Board& b, int c)
{
    const int k = b.king_square[c];
    const int f = k & 7;
    const int flip = c == WHITE ? 0 : 56;
    const Bitboard own_pawns = b.pieces[make_piece(PAWN, c)];
    const Bitboard own_bishops = b.pieces[make_piece(BISHOP, c)], enemy_bishops = b.pieces[make_piece(BISHOP, c ^ 1)];
    auto shelter = [&](int files_from, int files_to, int third, int second, int beside, Bitboard home, Bitboard colour) {
        if (f < files_from || f > files_to || !(own_pawns & bit(third ^ flip)) || (own_pawns & bit(second ^ flip)) ||
            distance(k, second ^ flip) > 1)
            return 0;
        if (own_bishops & home)
            return 12;
        if (!(own_bishops & colour) && (enemy_bishops & colour) && !(own_pawns & bit(beside ^ flip)))
            return -8;
        return 0;
    };
    // Kingside: g3 without g2, the bishop's long diagonal is light for White and dark for Black.
    const int g3 = 22, g2 = 14, f3 = 21, b3 = 17, b2 = 9, c3 = 18;
    if (int v = shelter(5, 7, g3, g2, f3, c == WHITE ? fianchetto_h1 : fianchetto_h8,
                        c == WHITE ? light_squares : dark_squares))
        return v;
    return shelter(0, 2, b3, b2, c3, c == WHITE ? fianchetto_a1 : fianchetto_a8,
                   c == WHITE ? dark_squares : light_squares);
}

// The safety of c's king against an attacking force (positive is good for c).
int attacked_king(const Board& b, SearchFrame& ply, int c)
{
    const Options& options = g_state.options;
    const int o = c ^ 1;
    const int k = b.king_square[c];
    int K = 0;
    const std::uint32_t rights = c == WHITE ? (WKC | WQC) : (BKC | BQC);
    if (b.piece_count[o] > 2 && ((k & 7) == 3 || (k & 7) == 4) && !(b.castle & rights))
        ply.static_danger[c] += 7;
    const SquareMasks& m = square_masks[k];
    ply.attack_count[c] += ZONE_ATTACKED[population_count(m.king_zone & ply.attacks_no_king[o])];
    ply.attack_count[c] +=
        RING_UNDEFENDED[population_count(m.king_ring & ply.attacks_no_king[o] & ~ply.attacks_no_king[c])];
    int lower;
    if (b.piece_count[o] == 2) {
        ply.static_danger[c] = std::min(ply.static_danger[c], 30);
        lower = -25;
    } else {
        lower = -100;
        K += fianchetto(b, c);
    }
    const int D = (ply.pawn_record.flags & KINGS_OPPOSITE_WINGS) ? 90 : 128;
    const int t1 = KING_STATIC_CURVE[std::clamp(ply.static_danger[c], 0, 127)] * options.eval_static_kingsafety_scoring / D;
    K += std::max(t1, lower);
    const int combined = combine_king_danger(ply.static_danger[c], ply.attack_count[c]);
    K += KING_DYNAMIC_CURVE[std::clamp(combined, 0, 127)] * options.eval_dynamic_kingsafety_scoring / 128;
    return K;
}

// The placement of c's king when the opponent cannot attack it (positive is good for c).
int endgame_king(const Board& b, const SearchFrame& ply, int c)
{
    const int o = c ^ 1;
    const int k = b.king_square[c], other = b.king_square[o];
    const int flip = c == WHITE ? 0 : 56;
    const Bitboard pawns = b.all_pawns;
    const std::int32_t* table;
    if (pawns && !(pawns & queen_side))
        table = KING_ENDGAME_KINGSIDE;
    else if (pawns && !(pawns & king_side))
        table = KING_ENDGAME_QUEENSIDE.data();
    else if (pawns & (c == WHITE ? centre_black_half : centre_white_half))
        table = KING_ENDGAME_CENTRE;
    else
        table = KING_ENDGAME_OPEN;
    const int here = table[k ^ flip];
    int ahead_rank;
    if (c == WHITE)
        ahead_rank = std::min(k >> 3, pawns ? highest_bit(pawns) >> 3 : 7);
    else
        ahead_rank = std::max(k >> 3, pawns ? lowest_bit(pawns) >> 3 : 0);
    const int ahead = table[((k & 7) + 8 * ahead_rank) ^ flip];
    const int half = (b.piece_count[WHITE] + b.piece_count[BLACK]) / 2;
    int K = std::min(here, ahead) * (half > 8 ? 0 : KING_ENDGAME_FACTOR[half]) / 128;
    K += 10 * population_count(ply.pawn_record.weak[o] & king_attacks[k]);
    Bitboard contested = b.pieces[make_piece(PAWN, c)] & king_attacks[k] & king_attacks[other] & ~ply.attacks_no_king[c];
    while (contested) {
        const int p = pop_lowest(contested);
        if (!(king_attacks[p] & king_attacks[k] & ~b.all_pieces & ~ply.attacks_all[o]))
            K -= 10;
    }
    return K;
}

} // namespace

std::int32_t combine_king_danger(std::int32_t a, std::int32_t b)
{
    if (a < 30) {
        if (b > 70)
            a += 30;
        else if (b > 60)
            a += 20;
        else if (b > 50)
            a += 10;
        else if (b > 40)
            a += 5;
    }
    a = std::min(a, 30);
    return std::min(a, 2 * b) + std::max(b, 0);
}

void evaluate_king_safety(const Board& b, SearchFrame& ply, std::int32_t& S)
{
    std::int32_t K = 0;
    for (int c : {WHITE, BLACK}) {
        const int o = c ^ 1;
        const int sign = c == WHITE ? 1 : -1;
        const bool attack = b.pieces[make_piece(QUEEN, o)] && (b.piece_count[o] > 2 || b.major_count[o] > 1);
        K += sign * (attack ? attacked_king(b, ply, c) : endgame_king(b, ply, c));
    }

    const int wk = b.king_square[WHITE], bk = b.king_square[BLACK];
    if (((minor_home_f1g1 & bit(wk)) && (b.pieces[WROOK] & corner3_h1) && (b.pieces[WPAWN] & edge_h2)) ||
        ((minor_home_b1c1 & bit(wk)) && (b.pieces[WROOK] & corner3_a1) && (b.pieces[WPAWN] & edge_a2)))
        K -= 45;
    if (((minor_home_f8g8 & bit(bk)) && (b.pieces[BROOK] & corner3_h8) && (b.pieces[BPAWN] & edge_h7)) ||
        ((minor_home_b8c8 & bit(bk)) && (b.pieces[BROOK] & corner3_a8) && (b.pieces[BPAWN] & edge_a7)))
        K += 45;

    if (b.piece_count[WHITE] + b.piece_count[BLACK] <= 2) {
        const PawnRecord& r = ply.pawn_record;
        const std::int32_t m = b.mat_balance;
        const std::int32_t q = S + K - m;
        if (m >= 200 && q >= -((m - 160) / 2) && !b.pieces[BQUEEN] && population_count(r.passed_files[BLACK]) < 2)
            K += 110;
        else if (m <= -200 && q <= (-160 - m) / 2 && !b.pieces[WQUEEN] && population_count(r.passed_files[WHITE]) < 2)
            K -= 110;
    }
    S += K;
}

} // namespace brint
