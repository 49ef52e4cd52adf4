#include "board/magic.h"

// Ray walks and relevant masks: the slow reference that fills the magic tables.
namespace miret {

namespace {

Bitboard walk(int s, Bitboard occ, const int (*dirs)[2], bool dropEdge) {
  Bitboard result = 0;
  for (int d = 0; d < 4; ++d) {
    int f = fileOf(s) + dirs[d][0], r = rankOf(s) + dirs[d][1];
    while (f >= 0 && f < 8 && r >= 0 && r < 8) {
      int nf = f + dirs[d][0], nr = r + dirs[d][1];
      bool last = nf < 0 || nf > 7 || nr < 0 || nr > 7;
      if (dropEdge && last) break;
      result |= squareBit(r * 8 + f);
      if (!dropEdge && contains(occ, r * 8 + f)) break;
      f = nf;
      r = nr;
    }
  }
  return result;
}

constexpr int Diagonals[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
constexpr int Lines[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

}  // namespace

Bitboard bishopRays(int s, Bitboard occ) { return walk(s, occ, Diagonals, false); }
Bitboard rookRays(int s, Bitboard occ) { return walk(s, occ, Lines, false); }
Bitboard bishopMask(int s) { return walk(s, 0, Diagonals, true); }
Bitboard rookMask(int s) { return walk(s, 0, Lines, true); }

Bitboard subsetOfMask(unsigned index, int n, Bitboard mask) {
  Bitboard subset = 0;
  for (int k = 0; k < n; ++k) {
    Square s = popLowest(mask);
    if (index & (1u << k)) subset |= squareBit(s);
  }
  return subset;
}

}  // namespace miret
