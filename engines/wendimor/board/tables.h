// Geometry, attack sets, magic lookups and Zobrist keys. Filled by InitTables,
// read-only between two calls.
#pragma once

#include <cstdint>

namespace wendimor {

using u64 = std::uint64_t;

extern u64 SquareMask[64];
extern u64 LightSquares, DarkSquares;
extern u64 RankMask[8], FileMask[8];
extern u64 RanksAbove[8], RanksBelow[8];
extern u64 KingSideFiles, QueenSideFiles;
extern u64 WhitePawnAttacks[64], BlackPawnAttacks[64];
extern u64 KnightAttacks[64], KingAttacks[64];
extern u64 BishopMask[64], RookMask[64];
extern const u64 BishopMagic[64], RookMagic[64];
extern u64 BishopAttackTable[64][512];
extern u64 RookAttackTable[64][4096];
extern const int BitScanTable[64];
extern const int FlipSquare[64];

// Ray directions, in the order of Rays' first index.
enum RayIndex { kEast, kWest, kNorth, kSouth, kNorthWest, kSouthEast, kNorthEast, kSouthWest };
extern const int RayStep[8];
extern u64 Rays[8][64];
extern int Direction[64][64];  // step along a shared line, 99 when none
extern u64 Between[64][64];

extern u64 ZobristPieces[2][6][64];  // [0 black, 1 white][pawn..king][square]
extern u64 ZobristEnPassant[65];     // 64: no square
extern u64 ZobristCastling[16];

// Engine defaults set by InitTables.
extern int engine_side, post_enabled, ponder_enabled, book_misses, pondering, analyze_state;

void InitTables();
void InitMagicTables();
u64 IndexToOccupancy(const int* squares, int n, u64 index);
u64 RookAttacksSlow(int square, u64 occupancy);
u64 BishopAttacksSlow(int square, u64 occupancy);
u64 NorthFill(u64 b);
u64 SouthFill(u64 b);
u64 NorthSpan(u64 b);
u64 SouthSpan(u64 b);

// Lowest set square of a non-empty set.
inline int LowestSquare(u64 b) {
  return BitScanTable[((b & (0 - b)) * 0x07EDD5E59A4E28C2ULL) >> 58];
}
inline int PopCount(u64 b) { return __builtin_popcountll(b); }

inline u64 BishopAttacks(int square, u64 occupancy) {
  return BishopAttackTable[square][((occupancy & BishopMask[square]) * BishopMagic[square]) >> 55];
}
inline u64 RookAttacks(int square, u64 occupancy) {
  return RookAttackTable[square][((occupancy & RookMask[square]) * RookMagic[square]) >> 52];
}

}  // namespace wendimor
