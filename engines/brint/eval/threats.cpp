#include "eval/threats.h"

#include "board/bitboard.h"
#include "board/tables.h"
#include "search/exchange.h"

namespace brint {

namespace {

const std::int32_t FAR_PASSER_QUEEN[6] = {0, 50, 20, 10, 0, 0};

Bitboard bit(int s) { return Bitboard{1} << s; }
int far_passer_queen(int piece_count) { return piece_count > 5 ? 0 : FAR_PASSER_QUEEN[piece_count]; }

int exchange(const Board& b)
{
    for (int c : {WHITE, BLACK}) {
        const int o = c ^ 1;
        if (b.major_count[c] == b.major_count[o] + 1 && b.minor_count[c] == b.minor_count[o] - 1) {
            const int sign = c == WHITE ? 1 : -1;
            return sign * (b.major_count[c] == 1 && population_count(b.pieces[make_piece(BISHOP, o)]) < 2 ? 45 : 15);
        }
    }
    return 0;
}

// Passers on the sixth or seventh rank out of the enemy king's reach with a free square ahead.
Bitboard far_passers(const Board& b, const SearchFrame& ply, int c)
{
    const int o = c ^ 1;
    const Bitboard ranks = c == WHITE ? rank_mask[5] | rank_mask[6] : rank_mask[2] | rank_mask[1];
    Bitboard candidates = ply.passer_squares[c] & ranks & ~square_masks[b.king_square[o]].box5;
    Bitboard out = 0;
    while (candidates) {
        const int s = pop_lowest(candidates);
        if (!(b.pieces[o] & bit(c == WHITE ? s + 8 : s - 8)))
            out |= bit(s);
    }
    return out;
}

int far_passer_term(const Board& b, const SearchFrame& ply)
{
    if (b.piece_count[WHITE] + b.piece_count[BLACK] > 6)
        return 0;
    const Bitboard A = far_passers(b, ply, WHITE), B = far_passers(b, ply, BLACK);
    if (A && !B && ply.passer_squares[BLACK])
        return 20 + (b.pieces[WQUEEN] ? far_passer_queen(b.piece_count[BLACK]) : 0);
    if (B && !A && ply.passer_squares[WHITE])
        return -20 - (b.pieces[BQUEEN] ? far_passer_queen(b.piece_count[WHITE]) : 0);
    return 0;
}

// The pieces of x in danger; a king facing a queen contact mate threat joins them.
Bitboard threatened(const Board& b, SearchFrame& ply, int x)
{
    const int o = x ^ 1;
    const int king = b.king_square[x];
    const Bitboard own = b.pieces[x];
    Bitboard T = (b.rq_pieces[x] & ply.attacks_below_rook[o]) |
                 (b.pieces[make_piece(QUEEN, x)] & ply.attacks_below_queen[o]) | (own & ply.pawn_attacks[o]) |
                 (own & ply.attacks_all[o] & ~ply.attacks_all[x]);
    T &= ~bit(king);
    Bitboard Y = king_attacks[king] & ply.queen_attacks[o] & ply.attacks_below_queen[o] & ~b.pieces[o] &
                 ~ply.attacks_no_king[x];
    while (Y) {
        const int q = pop_lowest(Y);
        const Bitboard covered = queen_attacks(b, q) | own | ply.attacks_below_queen[o];
        if (!(king_attacks[king] & ~covered)) {
            ply.attack_count[x] += 10;
            T |= bit(king);
            break;
        }
    }
    return T;
}

int threat_penalty(const Board& b, const Bitboard (&T)[2])
{
    const int t = b.turn, o = t ^ 1;
    if (population_count(T[t]) < 2 || T[o])
        return 0;
    int best = 0, second = 0;
    for (Bitboard set = T[t]; set;) {
        const int p = pop_lowest(set);
        const int g = p == b.king_square[t] ? 500 : -exchange_loss(b, p, o);
        if (g > best) {
            second = best;
            best = g;
        } else if (g > second) {
            second = g;
        }
    }
    return t == WHITE ? -(second / 2) : second / 2;
}

// Line pieces of the other side that see x's king past pawns: pins and batteries.
int pins(const Board& b, SearchFrame& ply, int x)
{
    const int o = x ^ 1;
    const int z = b.king_square[x];
    const int sign = x == WHITE ? -1 : 1;
    const Bitboard Rz = rank_attacks[z][(b.rot0_p >> (8 * (z >> 3) + 1)) & 63] |
                        file_attacks[z][(b.rot90_p >> (8 * (z & 7) + 1)) & 63];
    const Bitboard Bz = a1h8_attacks[z][(b.a1h8_p >> a1h8_shift[z]) & 63] | h1a8_attacks[z][(b.h1a8_p >> h1a8_shift[z]) & 63];
    Bitboard L = (b.bq_pieces[o] & Bz) | (b.rq_pieces[o] & Rz);
    int E = 0;
    while (L) {
        int p = lowest_bit(L);
        const int dir = direction[p][z];
        const Bitboard V = ray(z, -dir) & (Rz | Bz);
        if (dir > 0 && population_count(V & L) >= 2)
            p = highest_bit(V & L);
        L &= ~(V & L);
        const Bitboard W = ray(p, dir) & V;
        const Bitboard O = W & b.all_pieces;
        if (!O)
            continue;
        const Bitboard mine = W & b.pieces[x];
        if (!mine) {
            ply.attack_count[x] += 10;
            E += sign * 24;
            continue;
        }
        const int type = piece_type(b.square[p]);
        const bool straight = dir == 1 || dir == -1 || dir == 8 || dir == -8;
        Bitboard movers;
        if (type == BISHOP)
            movers = b.pieces[make_piece(BISHOP, x)];
        else if (type == ROOK)
            movers = b.pieces[make_piece(ROOK, x)];
        else
            movers = straight ? b.rq_pieces[x] : b.bq_pieces[x];
        if (mine & movers)
            continue;
        int v = 33;
        if (population_count(mine) == 1) {
            const int half = -(exchange_loss(b, lowest_bit(mine), o) / 2);
            v = half > 33 ? half : 33;
        }
        E += sign * v;
    }
    return E;
}

} // namespace

void evaluate_threats(const Board& b, SearchFrame& ply, std::int32_t& S)
{
    std::int32_t E = exchange(b);
    E += far_passer_term(b, ply);
    const int pieces = b.piece_count[WHITE] - b.piece_count[BLACK];
    if (pieces >= 2)
        E += 50;
    else if (pieces <= -2)
        E -= 50;
    Bitboard T[2];
    T[b.turn] = threatened(b, ply, b.turn);
    T[b.turn ^ 1] = threatened(b, ply, b.turn ^ 1);
    E += threat_penalty(b, T);
    E += pins(b, ply, BLACK);
    E += pins(b, ply, WHITE);
    S += E;
}

} // namespace brint
