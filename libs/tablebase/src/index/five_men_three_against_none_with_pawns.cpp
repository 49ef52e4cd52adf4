// Index functions of the five-man tables with three men, at least one a pawn,
// against the bare king: White's men A >= B >= C in name order, pawns last.
#include "index/five_men.h"
#include "index/index_registry.h"
#include "index/index_rules.h"

namespace TABLEBASE_NS {

namespace {

using namespace index_rules;

constexpr int P = kKindP, p = kKindp;

// White's men, pawns as kind P, are enumerated against the black king.
template <int A, int B, int C>
uint64_t whiteToMove(const SideInput* w, const SideInput* bl, int32_t, int32_t reversed) {
  FiveMen m = readThreeAgainstNone<A, B, C>(w, bl);
  if (m.offBoard()) return kInvalidIndex;
  m = m.xored(pawnMask(m.wk, reversed));
  int32_t kp = PawnKingPairIndex[m.wk][m.bk];
  if (kp == kNoKingPair) return kInvalidIndex;
  return uint64_t(PawnThreeMenBase[A][B][C][kp]) + threeMenNumber<A, B, C>(m.bk, m.wk, m.a, m.b, m.c);
}

// White's pawns (kind p) enter with the king pair on the rank-mirrored board;
// White's pieces follow on the free squares of the normalised board.
template <int A, int B, int C>
uint64_t blackToMove(const SideInput* w, const SideInput* bl, int32_t, int32_t reversed) {
  FiveMen m = readThreeAgainstNone<A, B, C>(w, bl);
  if (m.offBoard()) return kInvalidIndex;
  m = m.xored(pawnMask(m.bk, reversed));
  const int32_t first = mirrorRanks(m.bk), second = mirrorRanks(m.wk);
  int32_t kp = PawnKingPairIndex[first][second];
  if (kp == kNoKingPair) return kInvalidIndex;
  auto pawnRank = [&](int32_t square) { return enumRank(p, second, first, mirrorRanks(square)); };
  if constexpr (A == P) {
    return uint64_t(PawnThreeMenBase[p][p][p][kp]) + trioNumber(pawnRank(m.a), pawnRank(m.b), pawnRank(m.c));
  } else if constexpr (B == P) {
    uint64_t pawns = uint64_t(PawnTwoMenBase[p][p][kp]) + pairNumber(pawnRank(m.b), pawnRank(m.c));
    return 60 * pawns + freeSquare(m.a, m.wk, m.bk, m.b, m.c);
  } else if constexpr (A == B) {
    uint64_t pawn = uint64_t(PawnOneManBase[p][kp]) + pawnRank(m.c);
    return 1830 * pawn + pairNumber(freeSquare(m.a, m.wk, m.bk, m.c), freeSquare(m.b, m.wk, m.bk, m.c));
  } else {
    uint64_t pawn = uint64_t(PawnOneManBase[p][kp]) + pawnRank(m.c);
    return 3660 * pawn + 60 * uint64_t(freeSquare(m.a, m.wk, m.bk, m.c)) + freeSquare(m.b, m.wk, m.bk, m.c, m.a);
  }
}

template <int A, int B, int C>
constexpr IndexFunctionEntry member(const char* name) {
  return {name, whiteToMove<A, B, C>, blackToMove<A, B, C>};
}

constexpr int N = kKindN, B = kKindB, R = kKindR, Q = kKindQ;

constexpr IndexFunctionEntry kMembers[] = {
    member<P, P, P>("kpppk"), member<N, P, P>("knppk"), member<N, N, P>("knnpk"), member<B, P, P>("kbppk"),
    member<B, N, P>("kbnpk"), member<B, B, P>("kbbpk"), member<R, P, P>("krppk"), member<R, N, P>("krnpk"),
    member<R, B, P>("krbpk"), member<R, R, P>("krrpk"), member<Q, P, P>("kqppk"), member<Q, N, P>("kqnpk"),
    member<Q, B, P>("kqbpk"), member<Q, R, P>("kqrpk"), member<Q, Q, P>("kqqpk"),
};

}  // namespace

IndexFunctionTable FiveMenThreeAgainstNoneWithPawnsIndexFunctions() { return kMembers; }

}  // namespace TABLEBASE_NS
