#pragma once
// Fixed attack tables of the leapers, rays, squares between, pawn-check
// sources and the relevant-occupancy masks of the slider lookups.

#include "board/move.h"

namespace velsun {

constexpr Bitboard FileA = 0x0101010101010101ULL;
constexpr Bitboard FileH = FileA << 7;
constexpr Bitboard Rank1 = 0xffULL;
constexpr Bitboard Rank2 = Rank1 << 8;
constexpr Bitboard Rank7 = Rank1 << 48;
constexpr Bitboard Rank8 = Rank1 << 56;

extern Bitboard knightAttacks[64];
extern Bitboard kingAttacks[64];
extern Bitboard bishopRays[64];  // both diagonals, the square included
extern Bitboard rookRays[64];    // rank and file, the square included
extern Bitboard queenRays[64];
extern Bitboard between[64][64];
extern Bitboard pawnCheckSources[2][64];  // [king colour][king square]
extern Bitboard bishopMask[64];
extern Bitboard rookMask[64];

// Fills the tables above (once; later calls do nothing).
void initRays();

// Slider attacks by walking the rays (first blocker included).
Bitboard slidingAttacks(int square, Bitboard occupancy, bool bishop);

constexpr Bitboard whitePawnAttacks(Bitboard p) { return ((p << 9) & ~FileA) | ((p << 7) & ~FileH); }
constexpr Bitboard blackPawnAttacks(Bitboard p) { return ((p >> 7) & ~FileA) | ((p >> 9) & ~FileH); }
constexpr Bitboard pawnAttacks(int colour, Bitboard p) { return colour == 0 ? whitePawnAttacks(p) : blackPawnAttacks(p); }

} // namespace velsun
