#pragma once
// Slider lookups through fixed-shift magics into one shared table, and the
// attack tests built on them.

#include <bit>

#include "board/position.h"
#include "board/rays.h"

namespace velsun {

struct MagicEntry {
    std::uint64_t magic;
    std::int32_t offset;
};
extern MagicEntry bishopMagic[64];
extern MagicEntry rookMagic[64];
extern Bitboard sliderAttacks[];
extern const int sliderAttackEntries;

// Fills every fixed table (rays, slider attacks); later calls do nothing.
void initAttackTables();

inline Bitboard bishopAttacks(int square, Bitboard occupancy)
{
    const MagicEntry& m = bishopMagic[square];
    return sliderAttacks[m.offset + (((occupancy & bishopMask[square]) * m.magic) >> 55)];
}
inline Bitboard rookAttacks(int square, Bitboard occupancy)
{
    const MagicEntry& m = rookMagic[square];
    return sliderAttacks[m.offset + (((occupancy & rookMask[square]) * m.magic) >> 52)];
}
inline Bitboard queenAttacks(int square, Bitboard occupancy)
{
    return bishopAttacks(square, occupancy) | rookAttacks(square, occupancy);
}

inline int lowestSquare(Bitboard b) { return std::countr_zero(b); }
// The parallel bit sum, for processors without the instruction.
int softwarePopCount(Bitboard b);
// Set at start-up when the processor has the population-count instruction.
extern bool hasPopcnt;
// The instruction is written out, so the build needs no processor flag and
// runs on processors without it.
inline int popCount(Bitboard b)
{
#if defined(__x86_64__)
    if (hasPopcnt) {
        Bitboard n;
        __asm__("popcntq %1, %0" : "=r"(n) : "rm"(b));
        return static_cast<int>(n);
    }
#endif
    return softwarePopCount(b);
}

Bitboard attacksBy(const Position& pos, int colour);
bool isInCheck(const Position& pos, int colour);
int isKingAttacked(const Position& pos, int colour);

} // namespace velsun
