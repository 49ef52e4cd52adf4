#pragma once
// Magic-bitboard lookups for bishops and rooks.
#include "board/bitboard.h"

namespace miret {

class SlidingPiece;

struct MagicSquare {
  int shift;         // 64 - index bits of the square
  Bitboard* table;   // the square's slice of the attack table
  Bitboard mask;     // relevant occupancy: the rays without their edge squares
  uint64_t magic;
};

extern MagicSquare BishopMagics[64];
extern MagicSquare RookMagics[64];
extern Bitboard BishopAttackTable[5248];
extern Bitboard RookAttackTable[102400];
extern const uint64_t BishopMagicNumbers[64];
extern const uint64_t RookMagicNumbers[64];
extern const int BishopIndexBits[64];
extern const int RookIndexBits[64];

inline unsigned magicIndex(const MagicSquare& m, Bitboard occ) {
  return unsigned(((occ & m.mask) * m.magic) >> m.shift);
}
inline Bitboard bishopAttacks(int s, Bitboard occ) { return BishopMagics[s].table[magicIndex(BishopMagics[s], occ)]; }
inline Bitboard rookAttacks(int s, Bitboard occ) { return RookMagics[s].table[magicIndex(RookMagics[s], occ)]; }
inline Bitboard queenAttacks(int s, Bitboard occ) { return bishopAttacks(s, occ) | rookAttacks(s, occ); }

// Ray walks: along the piece's four lines up to and including the first occupied square.
Bitboard bishopRays(int s, Bitboard occ);
Bitboard rookRays(int s, Bitboard occ);
// Relevant occupancy masks: the four rays without their last (edge) square.
Bitboard bishopMask(int s);
Bitboard rookMask(int s);

// The subset of mask whose k-th lowest square is present when bit k of index is set.
Bitboard subsetOfMask(unsigned index, int n, Bitboard mask);

// Fills one line type's records and attack table from the fixed numbers.
void FillMagicTable(const SlidingPiece& piece, MagicSquare* records, Bitboard* attackTable,
                    const int* indexBits, const uint64_t* magicNumbers);

}  // namespace miret
