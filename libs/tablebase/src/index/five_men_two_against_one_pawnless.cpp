// Index functions of the five-man tables with two pieces against one, without
// pawns: White's pieces X >= Y, Black's piece Z.
#include "index/five_men.h"
#include "index/index_registry.h"
#include "index/index_rules.h"

namespace TABLEBASE_NS {

namespace {

using namespace index_rules;

// White's two pieces are enumerated against the black king; Black's piece is
// the trailing digit among the 60 squares the others leave.
template <int X, int Y, int Z>
uint64_t whiteToMove(const SideInput* w, const SideInput* b, int32_t, int32_t) {
  FiveMen m = readTwoAgainstOne<X, Y, Z>(w, b);
  int32_t kp = normalisePawnless(m, 0);
  if (kp == kNoKingPair) return kInvalidIndex;
  uint64_t lead = uint64_t(PawnlessTwoMenBase[X][Y][kp]) + twoMenNumber<X, Y>(m.bk, m.wk, m.a, m.b);
  return lead * 60 + freeSquare(m.c, m.wk, m.bk, m.a, m.b);
}

// Black's piece is enumerated against the white king; White's pieces follow on
// free squares, as a pair when they are alike.
template <int X, int Y, int Z>
uint64_t blackToMove(const SideInput* w, const SideInput* b, int32_t, int32_t) {
  FiveMen m = readTwoAgainstOne<X, Y, Z>(w, b);
  int32_t kp = normalisePawnless(m, 1);
  if (kp == kNoKingPair) return kInvalidIndex;
  uint64_t lead = uint64_t(PawnlessOneManBase[Z][kp]) + enumRank(Z, m.wk, m.bk, m.c);
  if constexpr (X == Y) {
    return lead * 1830 + pairNumber(freeSquare(m.a, m.wk, m.bk, m.c), freeSquare(m.b, m.wk, m.bk, m.c));
  } else {
    return lead * 3660 + uint64_t(freeSquare(m.a, m.wk, m.bk, m.c)) * 60 + freeSquare(m.b, m.wk, m.bk, m.c, m.a);
  }
}

template <int X, int Y, int Z>
constexpr IndexFunctionEntry member(const char* name) {
  return {name, whiteToMove<X, Y, Z>, blackToMove<X, Y, Z>};
}

constexpr int N = kKindN, B = kKindB, R = kKindR, Q = kKindQ;

constexpr IndexFunctionEntry kMembers[] = {
    member<N, N, N>("knnkn"), member<N, N, B>("knnkb"), member<N, N, R>("knnkr"), member<N, N, Q>("knnkq"),
    member<B, N, N>("kbnkn"), member<B, N, B>("kbnkb"), member<B, N, R>("kbnkr"), member<B, N, Q>("kbnkq"),
    member<B, B, N>("kbbkn"), member<B, B, B>("kbbkb"), member<B, B, R>("kbbkr"), member<B, B, Q>("kbbkq"),
    member<R, N, N>("krnkn"), member<R, N, B>("krnkb"), member<R, N, R>("krnkr"), member<R, N, Q>("krnkq"),
    member<R, B, N>("krbkn"), member<R, B, B>("krbkb"), member<R, B, R>("krbkr"), member<R, B, Q>("krbkq"),
    member<R, R, N>("krrkn"), member<R, R, B>("krrkb"), member<R, R, R>("krrkr"), member<R, R, Q>("krrkq"),
    member<Q, N, N>("kqnkn"), member<Q, N, B>("kqnkb"), member<Q, N, R>("kqnkr"), member<Q, N, Q>("kqnkq"),
    member<Q, B, N>("kqbkn"), member<Q, B, B>("kqbkb"), member<Q, B, R>("kqbkr"), member<Q, B, Q>("kqbkq"),
    member<Q, R, N>("kqrkn"), member<Q, R, B>("kqrkb"), member<Q, R, R>("kqrkr"), member<Q, R, Q>("kqrkq"),
    member<Q, Q, N>("kqqkn"), member<Q, Q, B>("kqqkb"), member<Q, Q, R>("kqqkr"), member<Q, Q, Q>("kqqkq"),
};

}  // namespace

IndexFunctionTable FiveMenTwoAgainstOnePawnlessIndexFunctions() { return kMembers; }

}  // namespace TABLEBASE_NS
