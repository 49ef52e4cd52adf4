// Index functions of the six-man tables with three white men, at least one a
// pawn, against a black pawn ("kpppkp" ... "kqrpkp"). Positions in which the
// side to move can take en passant follow all others.
#include "index/index_registry.h"
#include "index/six_men_three_against_one.h"

namespace TABLEBASE_NS {

namespace {

using namespace three_against_one;

inline int32_t fileOf(int32_t square) { return square & 7; }

// A white pawn on s captures onto e: from e - 7 toward the a-file, from e - 9
// toward the h-file.
inline bool whiteCaptureTowardA(int32_t s, int32_t e) { return s + 7 == e && fileOf(s) != 0; }
inline bool whiteCanCapture(int32_t s, int32_t e) {
  return whiteCaptureTowardA(s, e) || (s + 9 == e && fileOf(s) != 7);
}
// The black pawn captures from e + 9 toward the a-file, from e + 7 toward the
// h-file.
inline bool blackCaptureTowardA(int32_t s, int32_t e) { return s - 9 == e && fileOf(s) != 0; }

// The lower of the two files involved, plus 7 for a capture toward the h-file.
inline uint32_t captureCode(int32_t capturer, bool towardA) {
  return towardA ? fileOf(capturer) - 1 : 7 + fileOf(capturer);
}

inline void order(int32_t& lo, int32_t& hi) {
  if (lo > hi) {
    int32_t t = lo;
    lo = hi;
    hi = t;
  }
}

// White to move; the black pawn is y.
template <int A, int B, int C>
uint64_t whiteToMove(const SideInput* w, const SideInput* b, int32_t enPassant, int32_t reversed) {
  using G = WhiteGroup<A, B, C>;
  static_assert(C == kKindP, "white's weakest man is a pawn");
  Men m;
  if (!readMen<A, B, C, kKindP>(w, b, m)) return kInvalidIndex;
  int32_t mask = pawnMask(m.wk, reversed);
  m.mirror(mask);
  int32_t kp = PawnKingPairIndex[m.wk][m.bk];
  if (kp == kNoKingPair) return kInvalidIndex;
  constexpr uint64_t kM = 48 - G::kPawns;  // the black pawn among the squares White's pawns leave

  if (enPassant == kNoEnPassant) {
    uint64_t u = uint64_t(PawnThreeMenBase[A][B][C][kp]) + whiteGroupNumber<A, B, C>(m.a, m.b, m.c, m.wk, m.bk);
    if constexpr (G::kPawns == 3) return kM * u + pawnNumber(m.y, m.a, m.b, m.c);
    if constexpr (G::kPawns == 2) return kM * u + pawnNumber(m.y, m.b, m.c);
    return kM * u + pawnNumber(m.y, m.c);
  }

  // The black pawn has just come from e + 8 to e - 8; the capturing white pawn
  // is the lowest that can take, or the highest when none below it can.
  if (offBoard(enPassant)) return kInvalidIndex;
  int32_t e = enPassant ^ mask, advanced = e - 8;
  uint64_t start = kM * uint64_t(PawnThreeMenTotal[A][B][C]);
  if constexpr (G::kPawns == 3) {
    int32_t p1 = m.a, p2 = m.b, p3 = m.c;
    order(p1, p2), order(p2, p3), order(p1, p2);
    int32_t capturer = p3, o1 = p1, o2 = p2;
    if (whiteCanCapture(p1, e))
      capturer = p1, o1 = p2, o2 = p3;
    else if (whiteCanCapture(p2, e))
      capturer = p2, o1 = p1, o2 = p3;
    uint64_t others =
        pairNumber(pawnNumber(o1, capturer, advanced, e, e + 8), pawnNumber(o2, capturer, advanced, e, e + 8));
    uint64_t z = 14 * others + captureCode(capturer, whiteCaptureTowardA(capturer, e));
    return start + 13244 * uint64_t(kp) + z;
  } else if constexpr (G::kPawns == 2) {
    int32_t p1 = m.b, p2 = m.c;
    order(p1, p2);
    int32_t capturer = p2, other = p1;
    if (whiteCanCapture(p1, e)) capturer = p1, other = p2;
    uint64_t piece = uint64_t(PawnOneManBase[A][kp]) + enumRank(A, m.bk, m.wk, m.a);
    uint64_t z = 14 * uint64_t(pawnNumber(other, capturer, advanced, e, e + 8)) +
                 captureCode(capturer, whiteCaptureTowardA(capturer, e));
    return start + 616 * piece + z;
  } else {
    uint32_t ra = enumRank(A, m.bk, m.wk, m.a), rb = enumRank(B, m.bk, m.wk, m.b);
    uint64_t pieces = uint64_t(PawnTwoMenBase[A][B][kp]);
    if constexpr (A == B)
      pieces += pairNumber(ra, rb);
    else
      pieces += uint64_t(ra) * enumCount(B, m.bk, m.wk) + rb;
    return start + 14 * pieces + captureCode(m.c, whiteCaptureTowardA(m.c, e));
  }
}

// Black to move; the black pawn is y.
template <int A, int B, int C>
uint64_t blackToMove(const SideInput* w, const SideInput* b, int32_t enPassant, int32_t reversed) {
  using G = WhiteGroup<A, B, C>;
  static_assert(C == kKindP, "white's weakest man is a pawn");
  Men m;
  if (!readMen<A, B, C, kKindP>(w, b, m)) return kInvalidIndex;
  int32_t mask = pawnMask(m.bk, reversed);
  m.mirror(mask);
  // Multiplier of the king pair and black pawn: White's men numbered around them.
  constexpr uint64_t kM = G::kAllLike ? 16215 : G::kSingleFirst ? 63779 : G::kPairFirst ? 83190 : 166380;

  if (enPassant == kNoEnPassant) {
    // King pair and black pawn on the rank-mirrored board; White's men as they stand.
    int32_t kp = PawnKingPairIndex[mirrorRanks(m.bk)][mirrorRanks(m.wk)];
    if (kp == kNoKingPair) return kInvalidIndex;
    uint64_t v = uint64_t(PawnOneManBase[kKindP][kp]) +
                 enumRank(kKindP, mirrorRanks(m.wk), mirrorRanks(m.bk), mirrorRanks(m.y));
    if constexpr (G::kAllLike) {  // three pawns
      return kM * v + trioNumber(pawnNumber(m.a, m.y), pawnNumber(m.b, m.y), pawnNumber(m.c, m.y));
    } else if constexpr (G::kSingleFirst) {  // a piece and two pawns
      uint64_t x = freeSquare(m.a, m.wk, m.bk, m.y, m.b, m.c);
      return kM * v + 1081 * x + pairNumber(pawnNumber(m.b, m.y), pawnNumber(m.c, m.y));
    } else if constexpr (G::kPairFirst) {  // two like pieces and a pawn
      uint64_t q = pairNumber(freeSquare(m.a, m.wk, m.bk, m.c, m.y), freeSquare(m.b, m.wk, m.bk, m.c, m.y));
      return kM * v + 47 * q + pawnNumber(m.c, m.y);
    } else {  // two different pieces and a pawn
      uint64_t x = freeSquare(m.a, m.wk, m.bk, m.c, m.y), y = freeSquare(m.b, m.wk, m.bk, m.c, m.y, m.a);
      return kM * v + 2773 * x + 47 * y + pawnNumber(m.c, m.y);
    }
  }

  // The black pawn captures the white pawn that has just come from e - 8 to
  // e + 8. Nothing is rank-mirrored here.
  if (offBoard(enPassant)) return kInvalidIndex;
  int32_t kp = PawnKingPairIndex[m.bk][m.wk];
  if (kp == kNoKingPair) return kInvalidIndex;
  int32_t e = enPassant ^ mask, advanced = e + 8, passed = e - 8;
  uint64_t start = kM * uint64_t(PawnOneManTotal[kKindP]);
  uint64_t f = captureCode(m.y, blackCaptureTowardA(m.y, e));
  if constexpr (G::kAllLike) {
    int32_t o1 = m.a, o2 = m.b;
    if (m.a == advanced)
      o1 = m.c;
    else if (m.b == advanced)
      o2 = m.c;
    uint64_t others =
        pairNumber(pawnNumber(o1, advanced, m.y, e, passed), pawnNumber(o2, advanced, m.y, e, passed));
    return start + 13244 * uint64_t(kp) + 14 * others + f;
  } else if constexpr (G::kSingleFirst) {
    int32_t other = m.b == advanced ? m.c : m.b;
    uint64_t x = freeSquare(m.a, m.wk, m.bk, m.y, m.b, m.c, e, passed);
    uint64_t o = pawnNumber(other, advanced, m.y, e, passed);
    return start + 35112 * uint64_t(kp) + 616 * x + 14 * o + f;
  } else if constexpr (G::kPairFirst) {
    uint64_t q = pairNumber(freeSquare(m.a, m.wk, m.bk, m.y, m.c, e, passed),
                            freeSquare(m.b, m.wk, m.bk, m.y, m.c, e, passed));
    return start + 23142 * uint64_t(kp) + 14 * q + f;
  } else {
    uint64_t x = freeSquare(m.a, m.wk, m.bk, m.y, m.c, e, passed);
    uint64_t y = freeSquare(m.b, m.wk, m.bk, m.y, m.c, e, passed, m.a);
    return start + 46284 * uint64_t(kp) + 798 * x + 14 * y + f;
  }
}

template <char A, char B, char C>
constexpr IndexFunctionEntry member() {
  constexpr int a = kindOfLetter(A), b = kindOfLetter(B), c = kindOfLetter(C);
  return {TableName<A, B, C, 'p'>::value, whiteToMove<a, b, c>, blackToMove<a, b, c>};
}

constexpr IndexFunctionEntry kMembers[] = {
    member<'p', 'p', 'p'>(), member<'n', 'p', 'p'>(), member<'n', 'n', 'p'>(), member<'b', 'p', 'p'>(),
    member<'b', 'n', 'p'>(), member<'b', 'b', 'p'>(), member<'r', 'p', 'p'>(), member<'r', 'n', 'p'>(),
    member<'r', 'b', 'p'>(), member<'r', 'r', 'p'>(), member<'q', 'p', 'p'>(), member<'q', 'n', 'p'>(),
    member<'q', 'b', 'p'>(), member<'q', 'r', 'p'>(), member<'q', 'q', 'p'>(),
};

}  // namespace

IndexFunctionTable SixMenThreeAgainstOnePawnsOnBothSidesIndexFunctions() { return kMembers; }

}  // namespace TABLEBASE_NS
