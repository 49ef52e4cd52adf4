#include "eval/evaluate.h"

#include "board/tables.h"
#include "eval/eval_tables.h"

namespace dvin {

PawnEntry pawnTable[EVAL_CACHE_SIZE];
KingZoneEntry kingZoneTable[EVAL_CACHE_SIZE];

const int bishopPairBonus[6] = {800, 600, 200, 500, 400, 0};
const int pawnIslandPenalty[5] = {0, 0, -200, -400, -600};
const int kingDangerPenalty[44] = {0,    20,   40,   60,   70,   80,   90,   120,  150,  180,  240,
                                   300,  360,  420,  480,  540,  610,  680,  750,  870,  990,  1110,
                                   1240, 1370, 1500, 1750, 2000, 2250, 2500, 2750, 3000, 3250, 3500,
                                   3750, 4000, 4250, 4500, 4750, 5000, 5250, 5500, 5750, 6000, 6250};

namespace {

// White rows, rank 8 first.
constexpr int passed_by_row[8] = {0, 700, 550, 400, 300, 200, 150, 0};
constexpr int activity_white[64] = {
    10,   10,   10,   10,   10,   10,   10,   10,   -10,  10,   10,   10,   10,   10,   10,   -10,
    -10,  10,   10,   10,   10,   10,   10,   -10,  -50,  10,   10,   10,   10,   10,   10,   -50,
    -50,  -50,  10,   10,   10,   10,   -50,  -50,  -150, -100, -50,  -50,  -50,  -50,  -100, -150,
    -200, -150, -150, -150, -150, -150, -150, -200, -250, -200, -200, -200, -200, -200, -200, -250};
constexpr int danger_white[64] = {
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 9,  9,  9,
    9,  9,  9,  12, 6,  3,  3,  3,  3,  3,  3,  6,  6,  0,  0,  0,  0,  0,  0,  6};

constexpr u64 FILE_A = 0x0101010101010101ULL;
constexpr u64 NOT_A = ~FILE_A;
constexpr u64 NOT_H = ~(FILE_A << 7);

struct ConstantTables {
    ConstantTables()
    {
        for (int s = 0; s < 64; ++s) {
            passedPawnBonus[1][s] = passed_by_row[s >> 3];
            passedPawnBonus[0][s] = passed_by_row[(s ^ 56) >> 3];
            kingActivity[1][s] = activity_white[s];
            kingActivity[0][s] = activity_white[s ^ 56];
            kingDangerBase[1][s] = danger_white[s];
            kingDangerBase[0][s] = danger_white[s ^ 56];
        }
    }
};

inline u64 north_of(u64 b) { return b >> 8; }
inline u64 south_of(u64 b) { return b << 8; }
// All squares north (south) of the set, the set itself excluded.
inline u64 span_north(u64 b)
{
    b = north_of(b);
    b |= b >> 8;
    b |= b >> 16;
    b |= b >> 32;
    return b;
}
inline u64 span_south(u64 b)
{
    b = south_of(b);
    b |= b << 8;
    b |= b << 16;
    b |= b << 32;
    return b;
}
inline u64 file_fill(u64 b) { return b | span_north(b) | span_south(b); }

template <int Step>
inline u64 shift_step(u64 b)
{
    return Step > 0 ? b << Step : b >> -Step;
}

// Occluded fill by doubling steps, then one more step.
template <int Step>
u64 directional_fill(u64 gen, u64 pro, u64 wrap)
{
    pro &= wrap;
    gen |= pro & shift_step<Step>(gen);
    pro &= shift_step<Step>(pro);
    gen |= pro & shift_step<2 * Step>(gen);
    pro &= shift_step<2 * Step>(pro);
    gen |= pro & shift_step<4 * Step>(gen);
    return shift_step<Step>(gen) & wrap;
}

// Pawn terms of one colour (White's view for white, positive for Black's terms).
int pawn_terms(u64 own, u64 enemy, u64 ownAtt, u64 enemyAtt, u64 enemyDom, bool white)
{
    int score = 0;
    for (u64 b = own; b; b &= b - 1) {
        int s = lowest_square(b);
        u64 bit = set_mask[s];
        u64 ahead = white ? span_north(bit) : span_south(bit);
        u64 behindAndHere = bit | (white ? span_south(bit) : span_north(bit));
        u64 file = file_mask[s];
        u64 neighbours = ((file & NOT_H) << 1) | ((file & NOT_A) >> 1);
        if (!(own & neighbours))
            score -= 50;
        if (own & ahead)
            score -= 300;
        bool front = !((own | enemy) & ahead);
        if (!front)
            continue;
        u64 stop = white ? north_of(bit) : south_of(bit);
        bool unsupportable = !(behindAndHere & ownAtt);
        if (unsupportable && (stop & enemyDom))
            score -= 250;
        if ((stop & enemyAtt) && !(stop & enemyDom))
            score -= 100;
        if (!((bit | ahead) & enemyAtt))
            score += passedPawnBonus[white ? 1 : 0][s];
    }
    int islands = 0;
    bool previous = false;
    for (int f = 0; f < 8; ++f) {
        bool has = (own & (FILE_A << f)) != 0;
        if (has && !previous)
            ++islands;
        previous = has;
    }
    return score + pawnIslandPenalty[islands];
}

} // namespace

int passedPawnBonus[2][64];
int kingActivity[2][64];
int kingDangerBase[2][64];
namespace {
const ConstantTables constant_tables;
}

u64 fill_north(u64 gen, u64 pro) { return directional_fill<-8>(gen, pro, ~0ULL); }
u64 fill_south(u64 gen, u64 pro) { return directional_fill<8>(gen, pro, ~0ULL); }
u64 fill_east(u64 gen, u64 pro) { return directional_fill<1>(gen, pro, NOT_A); }
u64 fill_west(u64 gen, u64 pro) { return directional_fill<-1>(gen, pro, NOT_H); }
u64 fill_northEast(u64 gen, u64 pro) { return directional_fill<-7>(gen, pro, NOT_A); }
u64 fill_northWest(u64 gen, u64 pro) { return directional_fill<-9>(gen, pro, NOT_H); }
u64 fill_southEast(u64 gen, u64 pro) { return directional_fill<9>(gen, pro, NOT_A); }
u64 fill_southWest(u64 gen, u64 pro) { return directional_fill<7>(gen, pro, NOT_H); }

void eval_pawnStructure(const Position& p, PawnEntry& entry)
{
    const u64 W = p.w_pawn, B = p.b_pawn;
    const u64 wl = (W & NOT_A) >> 9, wr = (W & NOT_H) >> 7;
    const u64 bl = (B & NOT_A) << 7, br = (B & NOT_H) << 9;
    const u64 wAtt = wl | wr, wAtt2 = wl & wr, bAtt = bl | br, bAtt2 = bl & br;
    const u64 wDom = (wAtt2 & ~bAtt2) | (wAtt & ~bAtt);
    const u64 bDom = (bAtt2 & ~wAtt2) | (bAtt & ~wAtt);
    entry.score = pawn_terms(W, B, wAtt, bAtt, bDom, true) - pawn_terms(B, W, bAtt, wAtt, wDom, false);
    entry.openFiles = ~file_fill(W | B);

    const u64 centre = (FILE_A << 3) | (FILE_A << 4);
    const u64 wc = W & centre, bc = B & centre;
    const int n = popcount(wc | bc);
    const int blocked = popcount(wc & south_of(bc));  // white d/e pawns with a black pawn just in front
    if (n < 2)
        entry.centreType = 0;
    else if ((wc & bAtt) || (bc & wAtt))
        entry.centreType = 3;
    else if (n <= 3)
        entry.centreType = blocked ? 2 : 1;
    else
        entry.centreType = blocked >= 2 ? 5 : blocked == 1 ? 2 : 4;
}

void eval_kingZoneRays(const Position& p, KingZoneEntry& entry, u64 key)
{
    const u64 pro = ~(p.w_pawn | p.b_pawn);
    for (int white = 0; white < 2; ++white) {
        int k = white ? p.w_king_square : p.b_king_square;
        u64 gen = king_attacks[k];
        u64 lines = fill_north(gen, pro) | fill_south(gen, pro) | fill_east(gen, pro) | fill_west(gen, pro);
        u64 diags = fill_northEast(gen, pro) | fill_northWest(gen, pro) | fill_southEast(gen, pro) | fill_southWest(gen, pro);
        (white ? entry.whiteKingLines : entry.blackKingLines) = lines;
        (white ? entry.whiteKingDiagonals : entry.blackKingDiagonals) = diags;
    }
    entry.key = key;
    entry.filled = true;
}

int eval_kingSafety(const Position& p)
{
    const u64 key = p.state[p.ply].pawn_key ^ zobrist_piece[WK][p.w_king_square] ^ zobrist_piece[BK][p.b_king_square];
    KingZoneEntry& e = kingZoneTable[key & (EVAL_CACHE_SIZE - 1)];
    if (!e.filled || e.key != key)
        eval_kingZoneRays(p, e, key);
    auto penalty = [&](bool white) {
        const int k = white ? p.w_king_square : p.b_king_square;
        const u64 lines = white ? e.whiteKingLines : e.blackKingLines;
        const u64 diags = white ? e.whiteKingDiagonals : e.blackKingDiagonals;
        const u64 P = (white ? king_zone_up2[k] : king_zone_down2[k]) & (white ? p.b_pawn : p.w_pawn);
        const u64 N = (white ? knight_zone_up[k] : knight_zone_down[k]) & (white ? p.b_knight : p.w_knight);
        const u64 R = lines & (white ? p.b_rook : p.w_rook);
        const u64 Bi = diags & (white ? p.b_bishop : p.w_bishop);
        const u64 Q = (lines | diags) & (white ? p.b_queen : p.w_queen);
        const u64 F = white ? king_front_up[k] : king_front_down[k];
        const u64 ownPawns = white ? p.w_pawn : p.b_pawn, ownMen = white ? p.w_occupied : p.b_occupied;
        int danger = kingDangerBase[white ? 1 : 0][k] + popcount(P | N | R | Bi | Q) + popcount(P | R) +
                     2 * popcount(N | Bi | R) + 4 * popcount(Q) + 2 * popcount(F & ~ownPawns) + 2 * popcount(F & ~ownMen);
        return danger >= 44 ? 6500 : kingDangerPenalty[danger];
    };
    return penalty(false) - penalty(true);
}

int eval_phaseCount(const Position& p)
{
    const int* c = p.piece_count;
    return c[0] + c[1] + 4 * (c[2] + c[3] + c[4] + c[5]) + 8 * (c[6] + c[7]) + 16 * (c[8] + c[9]);
}

int eval_evaluate(const Position& p)
{
    int s = p.material;
    const u64 pawnKey = p.state[p.ply].pawn_key;
    PawnEntry& pe = pawnTable[pawnKey & (EVAL_CACHE_SIZE - 1)];
    if (!pe.filled || pe.key != pawnKey) {
        eval_pawnStructure(p, pe);
        pe.key = pawnKey;
        pe.filled = true;
    }
    s += pe.score;
    const int* c = p.piece_count;
    const int wP = c[0], bP = c[1], wN = c[2], bN = c[3], wR = c[6], bR = c[7];
    s += 128 * ((5 - wP) * wR - (5 - bP) * bR) + 64 * ((wP - 5) * wN - (bP - 5) * bN);
    if (c[4] >= 2)
        s += bishopPairBonus[pe.centreType];
    if (c[5] >= 2)
        s -= bishopPairBonus[pe.centreType];
    s += 250 * (popcount(p.w_rook & pe.openFiles) - popcount(p.b_rook & pe.openFiles));
    for (u64 b = p.w_bishop; b; b &= b - 1) {
        int q = lowest_square(b);
        s += diag_mobility_a1h8[q][(p.occupied_rr45 >> shift_rr45[q]) & 63] +
             diag_mobility_a8h1[q][(p.occupied_rl45 >> shift_rl45[q]) & 63];
    }
    for (u64 b = p.b_bishop; b; b &= b - 1) {
        int q = lowest_square(b);
        s -= diag_mobility_a1h8[q][(p.occupied_rr45 >> shift_rr45[q]) & 63] +
             diag_mobility_a8h1[q][(p.occupied_rl45 >> shift_rl45[q]) & 63];
    }
    if (eval_phaseCount(p) < 40)
        s += kingActivity[1][p.w_king_square] - kingActivity[0][p.b_king_square];
    else
        s += eval_kingSafety(p);
    s = s > EVAL_LIMIT ? EVAL_LIMIT : s < -EVAL_LIMIT ? -EVAL_LIMIT : s;
    return p.side_to_move ? s : -s;
}

} // namespace dvin
