#include "eval/majors.h"

#include <algorithm>
#include <cstdlib>

#include "app/engine_state.h"
#include "board/bitboard.h"
#include "board/tables.h"
#include "eval/eval_sets.h"

namespace brint {

namespace {

const std::int32_t ROOK_TROPISM[8] = {30, 30, 5, 2, 2, 2, 2, 2};
const std::int32_t ROOK_KING_ATTACK[8] = {10, 10, 3, 2, 2, 2, 2, 2};
const std::int32_t ROOK_OPEN_FILE_DEFENCE[8] = {-7, -6, -3, -1, 0, 0, 0, 0};
const std::int32_t ROOK_OWN_PASSER[8] = {0, 0, 0, 10, 20, 25, 20, 20};
const std::int32_t ROOK_ENEMY_PASSER[8] = {0, 0, 0, 10, 25, 30, 35, 35};
// By the opponent's piece count; promotions can raise the count past 8.
const std::int32_t QUEEN_FACTOR[9] = {200, 200, 200, 200, 200, 200, 200, 200, 200};
const std::int32_t QUEEN_TROPISM[8] = {0, 25, 25, 15, 5, -1, -1, -1};
const std::int32_t QUEEN_ATTACK_FLOOR[8] = {0, 0, 4, 4, 0, -8, -18, -18};
const std::int32_t QUEEN_DEFENCE_NEAR[8] = {0, -4, -4, -3, -1, -1, -1, -1};
const std::int32_t QUEEN_DEFENCE_FAR[8] = {0, -3, -3, -2, 2, 6, 6, 6};
// White's values by square, rank 1 first; Black reads entry 63 - s.
const std::int32_t QUEEN_PST[64] = {
    0, 0, 0, 0,  0,  0, 0, 0, //
    0, 0, 0, 0,  0,  0, 0, 0, //
    0, 0, 0, 0,  0,  0, 0, 0, //
    0, 0, 1, 2,  2,  1, 0, 0, //
    0, 0, 2, 5,  5,  2, 0, 0, //
    0, 0, 5, 10, 10, 5, 0, 0, //
    0, 0, 0, 0,  0,  0, 0, 0, //
    0, 0, 0, 0,  0,  0, 0, 0,
};

Bitboard bit(int s) { return Bitboard{1} << s; }
int distance(int a, int b) { return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3))); }
int queen_factor(int piece_count) { return piece_count > 8 ? 200 : QUEEN_FACTOR[piece_count]; }

int file_pattern(Bitboard rotated, int s) { return static_cast<int>((rotated >> (8 * (s & 7) + 1)) & 63); }
int rank_pattern(Bitboard occupancy, int s) { return static_cast<int>((occupancy >> (8 * (s >> 3) + 1)) & 63); }

} // namespace

int rook_term(const Board& b, SearchFrame& ply, int c, int s)
{
    const int enemy = c ^ 1;
    const int f = s & 7;
    const int k = b.king_square[enemy], K = b.king_square[c];
    const Bitboard own_pawns = b.pieces[make_piece(PAWN, c)], enemy_pawns = b.pieces[make_piece(PAWN, enemy)];
    const Bitboard own_rooks = b.pieces[make_piece(ROOK, c)], enemy_rooks = b.pieces[make_piece(ROOK, enemy)];
    const Bitboard forward = c == WHITE ? square_masks[s].ray_p8 : square_masks[s].ray_m8;
    const Bitboard backward = c == WHITE ? square_masks[s].ray_m8 : square_masks[s].ray_p8;
    const Bitboard seventh = c == WHITE ? rank_mask[6] : rank_mask[1];
    const Bitboard eighth = c == WHITE ? rank_mask[7] : rank_mask[0];
    int R = 0;

    const int fp = file_pattern(b.rot90_x, s), rp = rank_pattern(b.rot0_x, s);
    const Bitboard A = file_attacks[s][fp] | rank_attacks[s][rp];
    ply.attacks_below_queen[c] |= A;
    const int m = 2 * rank_mob[c][s][rp] + file_mob[c][s][fp] + file_mob[c][s][file_pattern(b.rot90_p, s)];
    R += (m * 175) >> 9;

    if ((seventh & bit(s)) && (eighth & bit(k)) && !(A & enemy_rooks & seventh)) {
        R += 12;
        if (A & b.rq_pieces[c] & seventh)
            R += 20;
        const Bitboard king_squares = king_attacks[k] & seventh;
        if (!(A & b.rq_pieces[enemy]) && (king_squares & ~(A | (enemy_pawns & inner_files))) == 0) {
            R += 25;
            Bitboard passers = ply.passer_squares[c] & (c == WHITE ? 0xFFFFFFFF00000000ULL : 0x00000000FFFFFFFFULL);
            while (passers) {
                const int p = pop_lowest(passers);
                if (!(b.pieces[enemy] & bit(c == WHITE ? p + 8 : p - 8))) {
                    R += 45;
                    break;
                }
            }
        }
    }

    const PawnRecord& r = ply.pawn_record;
    if (A & r.weak[enemy] & (~ply.attacks_below_rook[enemy] | ply.attacks_below_rook[c]))
        R += 14;
    else if (A & forward & enemy_pawns & ply.pawn_attacks[enemy])
        R -= 8;
    else if (!(b.all_pawns & file_mask[f]))
        ply.attack_count[c] += ROOK_OPEN_FILE_DEFENCE[std::abs(f - (K & 7))];

    if (ply.queen_attack[c]) {
        const Bitboard ring = square_masks[k].king_ring;
        const Bitboard sound = enemy_pawns & ~r.weak[enemy];
        if (const Bitboard X = A & ring) {
            if (X & ~sound) {
                R += 32;
                ply.attack_count[enemy] += 10;
            } else {
                R += 12;
                ply.attack_count[enemy] += 7;
            }
        } else if (!(forward & own_pawns)) {
            const Bitboard N = forward;
            bool near_ring = (N & ring) != 0;
            if (!(N & enemy_pawns)) {
                const Bitboard H = bit(k) | rank_attacks[k][rank_pattern(b.rot0_p, k)];
                if (N & H) {
                    const int df = std::abs(f - (k & 7));
                    R += ROOK_TROPISM[df];
                    ply.attack_count[enemy] += ROOK_KING_ATTACK[df];
                    near_ring = false;
                }
            }
            if (near_ring) {
                R += 20;
                ply.attack_count[enemy] += 4;
            }
        }
    }

    if (r.passed_files[c] & (1 << f)) {
        const Bitboard ahead = A & forward;
        if ((ahead & own_pawns) && !(ahead & own_rooks)) {
            const int p = c == WHITE ? lowest_bit(ahead & own_pawns) : highest_bit(ahead & own_pawns);
            const Bitboard beyond = c == WHITE ? square_masks[p].ray_p8 : square_masks[p].ray_m8;
            if (!(beyond & own_pawns))
                R += ROOK_OWN_PASSER[c == WHITE ? p >> 3 : 7 - (p >> 3)];
        }
    }
    if (r.passed_files[enemy] & (1 << f)) {
        const Bitboard behind = A & backward & enemy_pawns;
        if (behind) {
            const int p = c == WHITE ? highest_bit(behind) : lowest_bit(behind);
            const Bitboard beyond = c == WHITE ? square_masks[p].ray_m8 : square_masks[p].ray_p8;
            if (!(beyond & enemy_pawns))
                R += ROOK_ENEMY_PASSER[c == WHITE ? 7 - (p >> 3) : p >> 3];
        }
    }
    return R;
}

int queen_term(const Board& b, SearchFrame& ply, int c, int s)
{
    const int enemy = c ^ 1;
    const int k = b.king_square[enemy], K = b.king_square[c];
    const Bitboard own_pawns = b.pieces[make_piece(PAWN, c)], enemy_pawns = b.pieces[make_piece(PAWN, enemy)];
    const Bitboard forward = c == WHITE ? square_masks[s].ray_p8 : square_masks[s].ray_m8;
    const PawnRecord& r = ply.pawn_record;
    int R = 0;

    const Bitboard Q = queen_attacks(b, s);
    ply.queen_attacks[c] |= Q;
    const int n = population_count(Q & ~b.pieces[c] & ~ply.attacks_below_queen[enemy]);
    R += ((QUEEN_PST[c == WHITE ? s : 63 - s] + n) * queen_factor(b.piece_count[enemy])) >> 7;

    constexpr int none = -100;
    const Bitboard ring = square_masks[k].king_ring, zone = square_masks[k].king_zone;
    int v;
    if (Q & zone) {
        if (Q & ring & ~enemy_pawns)
            v = 4;
        else if (Q & zone & ~enemy_pawns)
            v = 3;
        else if (Q & zone & r.weak[enemy])
            v = 2;
        else
            v = -6;
    } else if (!(forward & ring)) {
        v = none;
    } else if (file_attacks[s][file_pattern(b.rot90_p, s)] & ring & ~enemy_pawns) {
        v = 6;
    } else if (forward & own_pawns) {
        v = none;
    } else {
        v = 3;
    }
    const int d = distance(s, k);
    R += QUEEN_TROPISM[d] + (v > 0 ? 8 : 0);
    ply.attack_count[enemy] += v == none ? QUEEN_ATTACK_FLOOR[d] : std::max(v, QUEEN_ATTACK_FLOOR[d]);

    const int own = distance(s, K);
    ply.attack_count[c] += (Q & square_masks[K].king_ring) ? QUEEN_DEFENCE_NEAR[own] : QUEEN_DEFENCE_FAR[own];
    return R;
}

void evaluate_majors(const Board& b, SearchFrame& ply, std::int32_t& S)
{
    for (int c : {BLACK, WHITE}) {
        ply.attacks_below_queen[c] = ply.attacks_below_rook[c];
        ply.queen_attacks[c] = 0;
    }
    std::int32_t R = 0;
    for (int c : {WHITE, BLACK}) {
        const int sign = c == WHITE ? 1 : -1;
        for (Bitboard rooks = b.pieces[make_piece(ROOK, c)]; rooks;)
            R += sign * rook_term(b, ply, c, pop_lowest(rooks));
    }
    for (int c : {WHITE, BLACK}) {
        const int sign = c == WHITE ? 1 : -1;
        for (Bitboard queens = b.pieces[make_piece(QUEEN, c)]; queens;)
            R += sign * queen_term(b, ply, c, pop_lowest(queens));
    }
    for (int c : {BLACK, WHITE}) {
        ply.attacks_no_king[c] = ply.attacks_below_queen[c] | ply.queen_attacks[c];
        ply.attacks_all[c] = ply.attacks_no_king[c] | king_attacks[b.king_square[c]];
    }
    S += R * g_state.options.eval_major_scoring / 128;
}

} // namespace brint
