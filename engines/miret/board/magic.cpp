#include "board/magic.h"

#include "board/piece.h"

namespace miret {

MagicSquare BishopMagics[64];
MagicSquare RookMagics[64];
Bitboard BishopAttackTable[5248];
Bitboard RookAttackTable[102400];

void FillMagicTable(const SlidingPiece& piece, MagicSquare* records, Bitboard* attackTable,
                    const int* indexBits, const uint64_t* magicNumbers) {
  Bitboard* cursor = attackTable;
  for (int s = 0; s < 64; ++s) {
    Bitboard mask = piece.occupancyMask(Square(s));
    int n = popCount(mask);
    MagicSquare& m = records[s];
    m.mask = mask;
    m.shift = 64 - indexBits[s];
    m.magic = magicNumbers[s];
    m.table = cursor;
    for (unsigned i = 0; i < (1u << n); ++i) {
      Bitboard subset = subsetOfMask(i, n, mask);
      m.table[magicIndex(m, subset)] = piece.rayAttacks(Square(s), subset);
    }
    cursor += Bitboard(1) << n;
  }
}

}  // namespace miret
