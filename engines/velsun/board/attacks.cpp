#include "board/attacks.h"

#include "board/magic_data.h"

namespace velsun {

MagicEntry bishopMagic[64];
MagicEntry rookMagic[64];
Bitboard sliderAttacks[SliderAttackEntries];
const int sliderAttackEntries = SliderAttackEntries;

namespace {

void fillWindow(int square, bool bishop)
{
    const Bitboard mask = bishop ? bishopMask[square] : rookMask[square];
    const MagicEntry& m = bishop ? bishopMagic[square] : rookMagic[square];
    const int shift = bishop ? 55 : 52;
    Bitboard subset = 0;
    do {
        sliderAttacks[m.offset + ((subset * m.magic) >> shift)] = slidingAttacks(square, subset, bishop);
        subset = (subset - mask) & mask;
    } while (subset);
}

struct TablesAtStartUp {
    TablesAtStartUp() { initAttackTables(); }
} tablesAtStartUp;

} // namespace

void initAttackTables()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    initRays();
    for (int sq = 0; sq < 64; ++sq) {
        bishopMagic[sq] = {bishopMagicRows[sq].magic, bishopMagicRows[sq].offset};
        rookMagic[sq] = {rookMagicRows[sq].magic, rookMagicRows[sq].offset};
        fillWindow(sq, true);
        fillWindow(sq, false);
    }
}

int softwarePopCount(Bitboard b)
{
    b = b - ((b >> 1) & 0x5555555555555555ULL);
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
}

Bitboard attacksBy(const Position& pos, int u)
{
    Bitboard a = pawnAttacks(u, pos.bb[u][Pawn]);
    for (Bitboard b = pos.bb[u][Knight]; b; b &= b - 1)
        a |= knightAttacks[lowestSquare(b)];
    for (Bitboard b = pos.bb[u][Bishop] | pos.bb[u][Queen]; b; b &= b - 1)
        a |= bishopAttacks(lowestSquare(b), pos.occupied);
    for (Bitboard b = pos.bb[u][Rook] | pos.bb[u][Queen]; b; b &= b - 1)
        a |= rookAttacks(lowestSquare(b), pos.occupied);
    if (pos.bb[u][King])
        a |= kingAttacks[lowestSquare(pos.bb[u][King])];
    return a;
}

bool isInCheck(const Position& pos, int colour)
{
    int u = colour & 1;
    int k = pos.bb[u][King] ? lowestSquare(pos.bb[u][King]) : (u == White ? 0 : 56);
    return (attacksBy(pos, 1 - u) >> k) & 1;
}

int isKingAttacked(const Position& pos, int u)
{
    const int k = lowestSquare(pos.bb[u][King]);
    const int e = 1 - u;
    if (knightAttacks[k] & pos.bb[e][Knight])
        return 1;
    if (kingAttacks[k] & pos.bb[e][King])
        return 1;
    if (bishopAttacks(k, pos.occupied) & (pos.bb[e][Queen] | pos.bb[e][Bishop]))
        return 1;
    if (rookAttacks(k, pos.occupied) & (pos.bb[e][Queen] | pos.bb[e][Rook]))
        return 1;
    return (pawnAttacks(u, Bitboard{1} << k) & pos.bb[e][Pawn]) != 0;
}

int Position::kingSquare(int colour) const { return lowestSquare(bb[colour][King]); }

} // namespace velsun
