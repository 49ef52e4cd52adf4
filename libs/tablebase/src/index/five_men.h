// Building blocks of the five-man index classes: reading and normalising the
// five squares, and the numbers of the group of men of the side to move,
// enumerated against the other king (like men as one set, unlike men as a
// mixed-radix number).
#pragma once

#include <cstdint>

#include "index/index_rules.h"

namespace TABLEBASE_NS {
namespace index_rules {

// The squares of a five-man position: the kings and the three other men in
// name order, White's first.
struct FiveMen {
  int32_t wk, bk, a, b, c;

  bool offBoard() const { return index_rules::offBoard(wk, bk, a, b, c); }
  FiveMen xored(int32_t mask) const { return {wk ^ mask, bk ^ mask, a ^ mask, b ^ mask, c ^ mask}; }
  FiveMen framed(const PawnlessFrame& frame) const { return {frame(wk), frame(bk), frame(a), frame(b), frame(c)}; }
};

// Slot of the i-th man of a group listed in name order: like men take the
// consecutive slots of their kind.
template <int K0, int K1, int K2 = -1>
constexpr int groupSlot(int i) {
  const int kinds[3] = {K0, K1, K2};
  int before = 0;
  for (int j = 0; j < i; ++j) before += kinds[j] == kinds[i];
  return slotOf(kinds[i]) + before;
}

// White's men of kinds A >= B and Black's man of kind C.
template <int A, int B, int C>
FiveMen readTwoAgainstOne(const SideInput* w, const SideInput* b) {
  return {readSquare(w, kKingSlot), readSquare(b, kKingSlot), readSquare(w, groupSlot<A, B>(0)),
          readSquare(w, groupSlot<A, B>(1)), readSquare(b, slotOf(C))};
}

// White's men of kinds A >= B >= C against the bare king.
template <int A, int B, int C>
FiveMen readThreeAgainstNone(const SideInput* w, const SideInput* b) {
  return {readSquare(w, kKingSlot), readSquare(b, kKingSlot), readSquare(w, groupSlot<A, B, C>(0)),
          readSquare(w, groupSlot<A, B, C>(1)), readSquare(w, groupSlot<A, B, C>(2))};
}

// Normalises a position without pawns for the king of the side to move and
// returns the king-pair number; kNoKingPair for input that no legal position
// gives.
inline int32_t normalisePawnless(FiveMen& m, int sideToMove) {
  if (m.offBoard()) return kNoKingPair;
  if (sideToMove == 0) {
    m = m.framed(pawnlessFrame(m.wk, m.bk));
    return PawnlessKingPairIndex[m.wk][m.bk];
  }
  m = m.framed(pawnlessFrame(m.bk, m.wk));
  return PawnlessKingPairIndex[m.bk][m.wk];
}

// Two men of kinds X >= Y on squares x and y: the pair number of like men, else
// rank(X) * count(Y) + rank(Y).
template <int X, int Y>
inline uint64_t twoMenNumber(int32_t secondKing, int32_t firstKing, int32_t x, int32_t y) {
  if constexpr (X == Y) {
    return pairNumber(enumRank(X, secondKing, firstKing, x), enumRank(X, secondKing, firstKing, y));
  } else {
    return uint64_t(enumRank(X, secondKing, firstKing, x)) * enumCount(Y, secondKing, firstKing) +
           enumRank(Y, secondKing, firstKing, y);
  }
}

// Three men of kinds X >= Y >= Z on squares x, y, z (name order). Like men form
// the upper part (a trio, or a pair above the single man); unlike men follow,
// the stronger as the more significant digit.
template <int X, int Y, int Z>
inline uint64_t threeMenNumber(int32_t secondKing, int32_t firstKing, int32_t x, int32_t y, int32_t z) {
  auto rank = [=](int kind, int32_t s) { return enumRank(kind, secondKing, firstKing, s); };
  auto count = [=](int kind) { return uint64_t(enumCount(kind, secondKing, firstKing)); };
  if constexpr (X == Y && Y == Z) {
    return trioNumber(rank(X, x), rank(X, y), rank(X, z));
  } else if constexpr (X == Y) {
    return rank(Z, z) + count(Z) * pairNumber(rank(X, x), rank(X, y));
  } else if constexpr (Y == Z) {
    return rank(X, x) + count(X) * pairNumber(rank(Y, y), rank(Y, z));
  } else {
    return rank(Z, z) + count(Z) * (rank(Y, y) + count(Y) * rank(X, x));
  }
}

}  // namespace index_rules
}  // namespace TABLEBASE_NS
