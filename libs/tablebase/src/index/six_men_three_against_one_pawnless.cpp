// Index functions of the six-man tables with three pieces against one, without
// pawns ("knnnkn" ... "kqrbkq").
#include "index/index_registry.h"
#include "index/six_men_three_against_one.h"

namespace TABLEBASE_NS {

namespace {

using namespace three_against_one;

// White to move: the king pair and White's three pieces through the base table,
// then the black piece among the 59 squares the other men leave.
template <int A, int B, int C, int W>
uint64_t whiteToMove(const SideInput* w, const SideInput* b, int32_t, int32_t) {
  Men m;
  if (!readMen<A, B, C, W>(w, b, m)) return kInvalidIndex;
  m.map(pawnlessFrame(m.wk, m.bk));
  int32_t kp = PawnlessKingPairIndex[m.wk][m.bk];
  if (kp == kNoKingPair) return kInvalidIndex;
  uint64_t u = uint64_t(PawnlessThreeMenBase[A][B][C][kp]) + whiteGroupNumber<A, B, C>(m.a, m.b, m.c, m.wk, m.bk);
  return 59 * u + freeSquare(m.y, m.wk, m.bk, m.a, m.b, m.c);
}

// Black to move: the king pair and the black piece, then White's pieces among
// the free squares. A single beside a pair is numbered before the pair, which
// is numbered around it; the stronger part is the upper digit.
template <int A, int B, int C, int W>
uint64_t blackToMove(const SideInput* w, const SideInput* b, int32_t, int32_t) {
  using G = WhiteGroup<A, B, C>;
  Men m;
  if (!readMen<A, B, C, W>(w, b, m)) return kInvalidIndex;
  m.map(pawnlessFrame(m.bk, m.wk));
  int32_t kp = PawnlessKingPairIndex[m.bk][m.wk];
  if (kp == kNoKingPair) return kInvalidIndex;
  uint64_t v = uint64_t(PawnlessOneManBase[W][kp]) + enumRank(W, m.wk, m.bk, m.y);
  if constexpr (G::kAllLike) {
    return 35990 * v + trioNumber(freeSquare(m.a, m.wk, m.bk, m.y), freeSquare(m.b, m.wk, m.bk, m.y),
                                  freeSquare(m.c, m.wk, m.bk, m.y));
  } else if constexpr (G::kPairFirst) {
    uint64_t s = freeSquare(m.c, m.wk, m.bk, m.y);
    uint64_t q = pairNumber(freeSquare(m.a, m.wk, m.bk, m.y, m.c), freeSquare(m.b, m.wk, m.bk, m.y, m.c));
    return 107970 * v + 61 * q + s;
  } else if constexpr (G::kSingleFirst) {
    uint64_t s = freeSquare(m.a, m.wk, m.bk, m.y);
    uint64_t q = pairNumber(freeSquare(m.b, m.wk, m.bk, m.y, m.a), freeSquare(m.c, m.wk, m.bk, m.y, m.a));
    return 107970 * v + 1770 * s + q;
  } else {
    uint64_t x = freeSquare(m.a, m.wk, m.bk, m.y), y = freeSquare(m.b, m.wk, m.bk, m.y, m.a);
    uint64_t z = freeSquare(m.c, m.wk, m.bk, m.y, m.a, m.b);
    return 215940 * v + 3540 * x + 59 * y + z;
  }
}

template <char A, char B, char C, char W>
constexpr IndexFunctionEntry member() {
  constexpr int a = kindOfLetter(A), b = kindOfLetter(B), c = kindOfLetter(C), w = kindOfLetter(W);
  return {TableName<A, B, C, W>::value, whiteToMove<a, b, c, w>, blackToMove<a, b, c, w>};
}

// Each group of White's pieces against the four black pieces.
template <char A, char B, char C>
constexpr void addAgainstEachPiece(IndexFunctionEntry*& out) {
  *out++ = member<A, B, C, 'n'>();
  *out++ = member<A, B, C, 'b'>();
  *out++ = member<A, B, C, 'r'>();
  *out++ = member<A, B, C, 'q'>();
}

struct Members {
  IndexFunctionEntry entries[80]{};
  constexpr Members() {
    IndexFunctionEntry* out = entries;
    addAgainstEachPiece<'n', 'n', 'n'>(out);
    addAgainstEachPiece<'b', 'n', 'n'>(out);
    addAgainstEachPiece<'b', 'b', 'n'>(out);
    addAgainstEachPiece<'b', 'b', 'b'>(out);
    addAgainstEachPiece<'r', 'n', 'n'>(out);
    addAgainstEachPiece<'r', 'b', 'b'>(out);
    addAgainstEachPiece<'r', 'r', 'n'>(out);
    addAgainstEachPiece<'r', 'r', 'b'>(out);
    addAgainstEachPiece<'r', 'r', 'r'>(out);
    addAgainstEachPiece<'q', 'n', 'n'>(out);
    addAgainstEachPiece<'q', 'b', 'b'>(out);
    addAgainstEachPiece<'q', 'r', 'r'>(out);
    addAgainstEachPiece<'q', 'q', 'n'>(out);
    addAgainstEachPiece<'q', 'q', 'b'>(out);
    addAgainstEachPiece<'q', 'q', 'r'>(out);
    addAgainstEachPiece<'q', 'q', 'q'>(out);
    addAgainstEachPiece<'r', 'b', 'n'>(out);
    addAgainstEachPiece<'q', 'b', 'n'>(out);
    addAgainstEachPiece<'q', 'r', 'n'>(out);
    addAgainstEachPiece<'q', 'r', 'b'>(out);
  }
};

constexpr Members kMembers;

}  // namespace

IndexFunctionTable SixMenThreeAgainstOnePawnlessIndexFunctions() { return kMembers.entries; }

}  // namespace TABLEBASE_NS
