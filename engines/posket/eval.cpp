#include "eval.h"

#include <algorithm>
#include <cstdlib>

#include "option.h"

namespace posket {

eval_ref_t evalref;
u64 arrObstructed[64][64];

namespace {

constexpr int S(int mg, int eg) { return mg * 65536 + eg; }

const int MaterialValue[5] = {S(30, 120), S(325, 300), S(325, 325), S(490, 500), S(900, 1100)};
const int PenaltyBackwardPawn = S(4, 6);
const int PenaltyIsolatedPawn = S(4, 6);
const int PenaltyDoubledPawn = S(4, 4);
const int PenaltyIsolatedDoubledPawn = S(16, 16);

const int pawn_pst[64] = {
    S(0, 0),   S(0, 0),   S(0, 0),   S(0, 0),    S(0, 0),    S(0, 0),   S(0, 0),   S(0, 0),
    S(4, 22),  S(4, 23),  S(5, 16),  S(10, 20),  S(10, 20),  S(5, 16),  S(4, 23),  S(4, 22),
    S(3, 16),  S(3, 17),  S(4, 12),  S(8, 14),   S(8, 14),   S(4, 12),  S(3, 17),  S(3, 16),
    S(2, 10),  S(2, 11),  S(3, 8),   S(6, 10),   S(6, 10),   S(3, 8),   S(2, 11),  S(2, 10),
    S(1, 4),   S(1, 5),   S(2, 4),   S(4, 6),    S(4, 6),    S(2, 4),   S(1, 5),   S(1, 4),
    S(-1, -2), S(-1, -1), S(0, 0),   S(-6, -8),  S(-6, -8),  S(0, 0),   S(-1, -1), S(-1, -2),
    S(-4, -6), S(-3, -5), S(-2, -4), S(-8, -10), S(-8, -10), S(-2, -4), S(-3, -5), S(-4, -6),
    S(0, 0),   S(0, 0),   S(0, 0),   S(0, 0),    S(0, 0),    S(0, 0),   S(0, 0),   S(0, 0)};

const int knight_pst[64] = {
    S(-8, -12),  S(-6, -10),  S(-4, -8),   S(-2, -6),  S(-2, -6),  S(-4, -8),   S(-6, -10),  S(-8, -12),
    S(-6, -10),  S(-4, -8),   S(-2, -6),   S(0, -4),   S(0, -4),   S(-2, -6),   S(-4, -8),   S(-6, -10),
    S(-4, -8),   S(-2, -6),   S(0, -4),    S(2, -2),   S(2, -2),   S(0, -4),    S(-2, -6),   S(-4, -8),
    S(-2, -6),   S(0, -4),    S(2, -2),    S(4, 0),    S(4, 0),    S(2, -2),    S(0, -4),    S(-2, -6),
    S(-2, -6),   S(0, -4),    S(2, -2),    S(4, 0),    S(4, 0),    S(2, -2),    S(0, -4),    S(-2, -6),
    S(-8, -12),  S(-6, -10),  S(-4, -8),   S(-2, -6),  S(-2, -6),  S(-4, -8),   S(-6, -10),  S(-8, -12),
    S(-12, -16), S(-10, -14), S(-8, -12),  S(-6, -10), S(-6, -10), S(-8, -12),  S(-10, -14), S(-12, -16),
    S(-14, -18), S(-12, -16), S(-10, -14), S(-8, -12), S(-8, -12), S(-10, -14), S(-12, -16), S(-14, -18)};

const int bishop_pst[64] = {
    S(-6, -10), S(-4, -8), S(-2, -6), S(0, -4), S(0, -4), S(-2, -6), S(-4, -8), S(-6, -10),
    S(-4, -2),  S(-2, 0),  S(0, 2),   S(2, 4),  S(2, 4),  S(0, 2),   S(-2, 0),  S(-4, -2),
    S(0, 4),    S(2, 6),   S(4, 8),   S(6, 10), S(6, 10), S(4, 8),   S(2, 6),   S(0, 4),
    S(2, 6),    S(4, 8),   S(6, 10),  S(8, 12), S(8, 12), S(6, 10),  S(4, 8),   S(2, 6),
    S(2, 3),    S(4, 6),   S(6, 9),   S(8, 12), S(8, 12), S(6, 9),   S(4, 6),   S(2, 4),
    S(-4, 3),   S(-2, 4),  S(0, 5),   S(2, 6),  S(2, 6),  S(0, 5),   S(-2, 4),  S(-4, 3),
    S(-8, -1),  S(-6, 0),  S(-4, 1),  S(-2, 2), S(-2, 2), S(-4, 1),  S(-6, 0),  S(-8, -1),
    S(-10, -6), S(-8, -4), S(-6, -2), S(-4, 0), S(-4, 0), S(-5, -1), S(-6, -2), S(-7, -3)};

// Passed-pawn bonus by mailbox row of a white pawn (row 1 = seventh rank).
const int passer_row[8] = {S(0, 0), S(26, 243), S(18, 115), S(10, 51), S(2, 19), S(0, 3), S(0, 2), S(0, 0)};

const int knight_mob[9] = {S(-8, -10), S(-4, -6), S(0, -2), S(4, 2), S(8, 6), S(8, 6), S(8, 6), S(8, 6), S(8, 6)};
const int bishop_mob[15] = {S(-8, -10), S(-6, -8), S(-4, -6), S(-2, -4), S(0, -2), S(2, 0), S(4, 2), S(6, 4),
                            S(6, 6),    S(6, 6),   S(6, 6),   S(6, 6),   S(6, 6),  S(6, 6), S(6, 6)};
const int* const rook_mob = bishop_mob;

const int opkingr[8] = {0, -4, -8, -10, -10, -8, -8, -8};
const int enkingr[8] = {-8, -6, 2, 4, 4, 2, 0, -2};
const int KingAttackWeights[6] = {0, 20, 20, 40, 80, 0};
const int KingAttackTable[10] = {0, 50, 75, 88, 94, 100, 106, 112, 118, 124};

int king_in_center(int sq)
{
    const int r = sq >> 3, f = sq & 7;
    int ring = r;
    for (int v : {7 - r, f, 7 - f})
        if (v < ring) ring = v;
    static const int value[4] = {0, 30, 70, 120};
    return value[ring];
}

inline int pst_index(int sq, int c) { return c == WHITE ? sq : sq ^ 56; }

int blend(int s, int phase) { return (mg_value(s) * phase + eg_value(s) * (64 - phase)) / 64; }
int weighted(int s, int phase, int weight) { return weight * blend(s, phase) / 100; }

u64 zone_of(int c)
{
    const int k = KingLocation(c);
    const u64 m = gKingMovesTable[k];
    return m | (c == WHITE ? nortOne(m) : soutOne(m));
}

// The king-and-pawn rule on its fixed squares.
int king_pawn_rule(int pawn_sq, int c)
{
    const int wk = wking_loc, bk = bking_loc;
    auto row = [](int s) { return s >> 3; };
    auto col = [](int s) { return s & 7; };
    const int rr = relative_rank(c, row(pawn_sq));
    if (c == WHITE) {
        int d = std::max(row(bk), col(bk)) - (side == BLACK ? 1 : 0);
        if (d > 4) return 700;
        if (rr <= 5) {
            const int dw = std::max(std::abs(row(wk) - 2), col(wk)), db = std::max(std::abs(row(bk) - 2), col(bk));
            return (dw == 1 && dw < db) ? 25 * rr : -200;
        }
    } else {
        int d = std::max(std::abs(7 - row(wk)), col(wk)) - (side == WHITE ? 1 : 0);
        if (d > 5) return 700;
        if (rr <= 5) {
            const int dw = std::max(std::abs(row(bk) - 6), col(bk)), db = std::max(std::abs(row(wk) - 6), col(wk));
            return (dw == 1 && dw < db) ? 25 * rr : -200;
        }
    }
    return 0;
}

} // namespace

int interpolate(int mg, int eg, int phase) { return ((64 - phase) * eg + mg * phase) / 64; }

bool PassedPawn(int sq)
{
    const int c = color[sq];
    const u64 span = c == WHITE ? gBlackFrontSpan[sq] : gWhiteFrontSpan[sq];
    if (span & myPiece[c ^ 1][PAWN]) return false;
    return !(teleStop(c, sq) & myPiece[c][PAWN]);
}

bool DoubledPawn(int sq)
{
    const int c = color[sq];
    return (teleStop(c, sq) & myPiece[c][PAWN]) != 0;
}

bool IsolatedPawn(int sq)
{
    const int c = color[sq], b = sq ^ 56;
    const u64 f = fileMask(b);
    return !((eastOne(f) | westOne(f)) & myPiece[c][PAWN]);
}

bool BackWardPawn(int sq)
{
    const int c = color[sq], b = sq ^ 56;
    const u64 f = fileMask(b), neighbours = eastOne(f) | westOne(f);
    // Own rank and everything behind it.
    const u64 behind = c == WHITE ? (rankMask(b) | soutFill(rankMask(b))) : (rankMask(b) | nortFill(rankMask(b)));
    if (neighbours & behind & myPiece[c][PAWN]) return false;
    const int ahead = c == WHITE ? sq - 8 : sq + 8;
    if (ahead < 0 || ahead > 63) return false;
    return (pawnAttacks(ahead, c) & myPiece[c ^ 1][PAWN]) != 0;
}

int KingShelter(int sq)
{
    const int c = color[sq], K = OptionUci.king_shelter_weight;
    const int mg = 16 * K / 100;
    int eg = K / 25, eg_half = eg / 2, eg_quarter = eg / 4;
    if (K > 2524) eg = 100, eg_half = 50, eg_quarter = 25;
    int s = -make_score(mg, eg);
    const int ahead = c == WHITE ? sq - 8 : sq + 8;
    if (ahead < 0 || ahead > 63) return s;
    auto own_pawn = [c](int t) { return piece[t] == PAWN && color[t] == c; };
    if (own_pawn(ahead)) s += make_score(mg / 2, eg_half);
    if ((ahead & 7) != 0 && own_pawn(ahead - 1)) s += make_score(mg / 4, eg_quarter);
    if ((ahead & 7) != 7 && own_pawn(ahead + 1)) s += make_score(mg / 4, eg_quarter);
    return s;
}

void init_eval_info(int s)
{
    evalref.zone[s] = zone_of(s);
    evalref.attackers[s] = popCount(evalref.zone[s] & evalref.attacks[s ^ 1][PAWN]) / 2;
    evalref.weight[s] = 0;
}

u64 obstructed(int a, int b)
{
    const int sq1 = a ^ 56, sq2 = b ^ 56;
    const u64 m1 = ~0ULL, a2a7 = 0x0001010101010100ULL, b2g7 = 0x0040201008040200ULL, h1b7 = 0x0002040810204080ULL;
    const u64 btwn = (m1 << sq1) ^ (m1 << sq2);
    const u64 file = static_cast<u64>((sq2 & 7) - (sq1 & 7));
    const u64 rank = static_cast<u64>(((sq2 | 7) - sq1) >> 3);
    u64 line = ((file & 7) - 1) & a2a7;
    line += 2 * (((rank & 7) - 1) >> 58);
    line += (((rank - file) & 15) - 1) & b2g7;
    line += (((rank + file) & 15) - 1) & h1b7;
    line *= btwn & (0 - btwn);
    return line & btwn;
}

void fill_obstructed()
{
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) arrObstructed[a][b] = obstructed(a, b);
}

void eval_endings(int correction[2], int bonus[2])
{
    if (wq == 0 && bq == 0 && wp == 0 && bp == 0) {
        const int wmin = wn + wb, bmin = bn + bb;
        if (wr == 1 && wmin == 0 && br == 0 && bmin == 1)
            correction[WHITE] = -150;
        else if (br == 1 && bmin == 0 && wr == 0 && wmin == 1)
            correction[BLACK] = -150;
        else if (wr == 1 && wmin == 1 && br == 1 && bmin == 0)
            correction[WHITE] = -300;
        else if (wr == 1 && wmin == 0 && br == 1 && bmin == 1)
            correction[BLACK] = -300;
        else if (wr == 0 && br == 0 && wmin == 2 && wb <= 1 && bmin == 1)
            correction[WHITE] = -300;
        else if (wr == 0 && br == 0 && bmin == 2 && bb <= 1 && wmin == 1)
            correction[BLACK] = -300;
    }
    if (wp + bp + wn + bn + wb + bb + wr + br == 0) {
        const int dist = sq_distance(wking_loc, bking_loc);
        if (wq == 1 && bq == 0) bonus[WHITE] += 2 * ((7 - dist) * 25 - king_in_center(bking_loc));
        if (bq == 1 && wq == 0) bonus[BLACK] += 2 * ((7 - dist) * 25 - king_in_center(wking_loc));
    }

}

int eval()
{
    int phase = 10 * (wq + bq) + 5 * (wr + br) + 3 * (wn + bn + wb + bb);
    if (phase > 64) phase = 64;
    evalref = eval_ref_t{};
    int correction[2] = {0, 0}, bonus[2] = {0, 0};
    int pst[2] = {0, 0}, structure[2] = {0, 0}, passed[2] = {0, 0}, mobility[2] = {0, 0};
    int threat[2] = {0, 0}, king_attack[2] = {0, 0}, shelter[2] = {0, 0}, material[2] = {0, 0};
    const bool pawns_only = wpc == 0 && bpc == 0;

    for (int c = 0; c < 2; ++c) {
        u64 pawns = myPiece[c][PAWN];
        while (pawns) {
            const int sq = pop_lsb(pawns);
            pst[c] += pawn_pst[pst_index(sq, c)];
            evalref.attacks[c][PAWN] |= pawnAttacks(sq, c);
            if (BackWardPawn(sq)) structure[c] -= PenaltyBackwardPawn;
            const bool isolated = IsolatedPawn(sq);
            if (teleStop(c, sq) & myPiece[c][PAWN])
                structure[c] -= isolated ? PenaltyIsolatedDoubledPawn : PenaltyDoubledPawn;
            else if (isolated)
                structure[c] -= PenaltyIsolatedPawn;
            if (PassedPawn(sq)) passed[c] += passer_row[(pst_index(sq, c)) >> 3];
            if (pawns_only && pieceCount(PAWN, c) == 1 && pieceCount(PAWN, c ^ 1) == 0)
                bonus[c] += king_pawn_rule(sq, c);
        }
    }
    for (int c = 0; c < 2; ++c)
        for (int p = PAWN; p <= QUEEN; ++p) material[c] += pieceCount(p, c) * MaterialValue[p];
    for (int c = 0; c < 2; ++c) init_eval_info(c);

    for (int p = KNIGHT; p <= QUEEN; ++p)
        for (int c = 0; c < 2; ++c) {
            const int e = c ^ 1;
            u64 set = myPiece[c][p];
            while (set) {
                const int sq = pop_lsb(set), b = sq ^ 56;
                if (p == KNIGHT) pst[c] += knight_pst[pst_index(sq, c)];
                if (p == BISHOP) pst[c] += bishop_pst[pst_index(sq, c)];
                const u64 att = p == KNIGHT ? gKnightMovesTable[sq]
                                : p == BISHOP ? bishopAttacksBB(Pos[2], b)
                                : p == ROOK   ? rookAttacksBB(Pos[2], b)
                                              : queenAttacksBB(Pos[2], b);
                evalref.attacks[c][p] |= att;
                if (att & evalref.zone[e]) {
                    ++evalref.attackers[e];
                    evalref.weight[e] += popCount(att & evalref.zone[e]) * KingAttackWeights[p];
                }
                if (p != QUEEN) {
                    const int n =
                        popCount(att & ~evalref.attacks[e][PAWN] & ~(myPiece[c][PAWN] | myPiece[c][KING]));
                    mobility[c] += p == KNIGHT ? knight_mob[n] : p == BISHOP ? bishop_mob[n] : rook_mob[n];
                }
            }
        }

    for (int c = 0; c < 2; ++c) {
        if (!myPiece[c][KING]) continue;
        const int k = KingLocation(c);
        const int rr = relative_rank(c, k >> 3);
        pst[c] += make_score(opkingr[rr] + 2, enkingr[rr] - 3);
        evalref.attacks[c][KING] = gKingMovesTable[k];
        shelter[c] = KingShelter(k);
    }

    for (int c = 0; c < 2; ++c) {
        const int e = c ^ 1;
        const int n = evalref.attackers[e] > 9 ? 9 : evalref.attackers[e];
        const int d = evalref.weight[e] * KingAttackTable[n] / 100;
        king_attack[c] = make_score(d, d / 4);
    }

    eval_endings(correction, bonus);

    for (int c = 0; c < 2; ++c) {
        const int e = c ^ 1;
        const u64 outside = ~evalref.zone[e];
        const u64* a = evalref.attacks[c];
        const u64 safe = ~evalref.attacks[e][PAWN];
        const u64 en = myPiece[e][KNIGHT] & outside, eb = myPiece[e][BISHOP] & outside;
        const u64 er = myPiece[e][ROOK] & outside, eq = myPiece[e][QUEEN] & outside;
        threat[c] += popCount((en | er) & a[PAWN]) * S(16, 16);
        threat[c] += popCount(en & a[BISHOP] & safe) * S(8, 8);
        threat[c] += popCount(eb & a[KNIGHT] & safe) * S(10, 10);
        threat[c] += popCount((er | eq) & (a[KNIGHT] | a[BISHOP])) * S(12, 12);
        threat[c] += popCount((en | eb) & (a[ROOK] | a[QUEEN]) & safe) * S(4, 4);
    }

    int total[2];
    for (int c = 0; c < 2; ++c)
        total[c] = weighted(material[c], phase, OptionUci.material_weight) + correction[c] + blend(pst[c], phase) +
                   blend(shelter[c], phase) + weighted(structure[c], phase, OptionUci.pawn_structure_weight) +
                   weighted(passed[c], phase, OptionUci.passed_pawn_weight) +
                   weighted(mobility[c], phase, OptionUci.mobility_weight) +
                   weighted(threat[c], phase, OptionUci.threat_weight) +
                   weighted(king_attack[c], phase, OptionUci.king_attack_weight) + bonus[c];
    return total[side] - total[xside] + (SidePieces(side) >= 1401 ? 5 : 0);
}

} // namespace posket
