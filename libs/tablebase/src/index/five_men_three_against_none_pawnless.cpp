// Index functions of the five-man tables with three pieces against the bare
// king: White's pieces X >= Y >= Z in name order.
#include "index/five_men.h"
#include "index/index_registry.h"
#include "index/index_rules.h"

namespace TABLEBASE_NS {

namespace {

using namespace index_rules;

// White's pieces are enumerated against the black king.
template <int X, int Y, int Z>
uint64_t whiteToMove(const SideInput* w, const SideInput* b, int32_t, int32_t) {
  FiveMen m = readThreeAgainstNone<X, Y, Z>(w, b);
  int32_t kp = normalisePawnless(m, 0);
  if (kp == kNoKingPair) return kInvalidIndex;
  return uint64_t(PawnlessThreeMenBase[X][Y][Z][kp]) + threeMenNumber<X, Y, Z>(m.bk, m.wk, m.a, m.b, m.c);
}

// White's pieces stand on free squares: a trio, a pair placed around the single
// piece (the stronger part the more significant), or three pieces strongest
// first.
template <int X, int Y, int Z>
uint64_t blackToMove(const SideInput* w, const SideInput* b, int32_t, int32_t) {
  FiveMen m = readThreeAgainstNone<X, Y, Z>(w, b);
  int32_t kp = normalisePawnless(m, 1);
  if (kp == kNoKingPair) return kInvalidIndex;
  if constexpr (X == Y && Y == Z) {
    return 37820 * uint64_t(kp) +
           trioNumber(freeSquare(m.a, m.wk, m.bk), freeSquare(m.b, m.wk, m.bk), freeSquare(m.c, m.wk, m.bk));
  } else if constexpr (X == Y) {
    uint64_t single = freeSquare(m.c, m.wk, m.bk);
    uint64_t pair = pairNumber(freeSquare(m.a, m.wk, m.bk, m.c), freeSquare(m.b, m.wk, m.bk, m.c));
    return 113460 * uint64_t(kp) + 62 * pair + single;
  } else if constexpr (Y == Z) {
    uint64_t single = freeSquare(m.a, m.wk, m.bk);
    uint64_t pair = pairNumber(freeSquare(m.b, m.wk, m.bk, m.a), freeSquare(m.c, m.wk, m.bk, m.a));
    return 113460 * uint64_t(kp) + 1830 * single + pair;
  } else {
    return 226920 * uint64_t(kp) + 3660 * uint64_t(freeSquare(m.a, m.wk, m.bk)) +
           60 * uint64_t(freeSquare(m.b, m.wk, m.bk, m.a)) + freeSquare(m.c, m.wk, m.bk, m.a, m.b);
  }
}

template <int X, int Y, int Z>
constexpr IndexFunctionEntry member(const char* name) {
  return {name, whiteToMove<X, Y, Z>, blackToMove<X, Y, Z>};
}

constexpr int N = kKindN, B = kKindB, R = kKindR, Q = kKindQ;

constexpr IndexFunctionEntry kMembers[] = {
    member<N, N, N>("knnnk"), member<B, N, N>("kbnnk"), member<B, B, N>("kbbnk"), member<B, B, B>("kbbbk"),
    member<R, N, N>("krnnk"), member<R, B, N>("krbnk"), member<R, B, B>("krbbk"), member<R, R, N>("krrnk"),
    member<R, R, B>("krrbk"), member<R, R, R>("krrrk"), member<Q, N, N>("kqnnk"), member<Q, B, N>("kqbnk"),
    member<Q, B, B>("kqbbk"), member<Q, R, N>("kqrnk"), member<Q, R, B>("kqrbk"), member<Q, R, R>("kqrrk"),
    member<Q, Q, N>("kqqnk"), member<Q, Q, B>("kqqbk"), member<Q, Q, R>("kqqrk"), member<Q, Q, Q>("kqqqk"),
};

}  // namespace

IndexFunctionTable FiveMenThreeAgainstNonePawnlessIndexFunctions() { return kMembers; }

}  // namespace TABLEBASE_NS
