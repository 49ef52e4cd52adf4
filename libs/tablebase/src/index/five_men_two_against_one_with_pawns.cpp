// Index functions of the five-man tables with two men against one and at least
// one pawn: White's men A >= B (pawns last), Black's man C. The tables with a
// pawn on each side number the positions with an en-passant capture after all
// others.
#include "index/five_men.h"
#include "index/index_registry.h"
#include "index/index_rules.h"

namespace TABLEBASE_NS {

namespace {

using namespace index_rules;

constexpr int P = kKindP;

// Capture code of an en-passant capture: the lower of the two files, plus 7
// toward the h-file.
inline uint32_t captureCode(int32_t capturingPawn, bool towardAFile) {
  int32_t file = capturingPawn & 7;
  return towardAFile ? file - 1 : file + 7;
}

template <int A, int B, int C>
struct Shape {
  static constexpr bool kWhitePawnPair = A == P;
  static constexpr bool kPieceAndPawn = A != P && B == P;
  static constexpr bool kBlackPawn = C == P;
  static constexpr bool kEnPassant = kBlackPawn && B == P;
  // Multiplier of Black's man with White to move.
  static constexpr uint64_t kWhiteRadix = !kBlackPawn ? 60 : kWhitePawnPair ? 46 : kPieceAndPawn ? 47 : 48;
  // Multiplier of White's men with Black to move.
  static constexpr uint64_t kBlackRadix = kWhitePawnPair ? (kBlackPawn ? 1081 : 1128)
                                          : kPieceAndPawn ? (kBlackPawn ? 2820 : 2880)
                                          : A == B        ? 1830
                                                          : 3660;
};

// En passant with White to move: the black pawn c has just passed over e.
template <int A, int B, int C>
uint64_t whiteEnPassant(const FiveMen& m, int32_t e, int32_t kp) {
  if constexpr (Shape<A, B, C>::kWhitePawnPair) {
    uint64_t start = 46 * uint64_t(PawnTwoMenTotal[P][P]);
    int32_t low = m.a < m.b ? m.a : m.b, high = m.a < m.b ? m.b : m.a;
    bool lowCaptures = (low == e - 7 && (low & 7) != 0) || (low == e - 9 && (low & 7) != 7);
    int32_t capturing = lowCaptures ? low : high, other = lowCaptures ? high : low;
    uint32_t code = captureCode(capturing, capturing == e - 7);
    return start + 616 * uint64_t(kp) + 14 * uint64_t(pawnNumber(other, capturing, m.c, e, e + 8)) + code;
  } else {
    uint64_t start = 47 * uint64_t(PawnTwoMenTotal[A][P]);
    uint32_t code = captureCode(m.b, m.b == e - 7);
    return start + 14 * (uint64_t(PawnOneManBase[A][kp]) + enumRank(A, m.bk, m.wk, m.a)) + code;
  }
}

// En passant with Black to move: a white pawn has just passed over e and the
// black pawn c captures.
template <int A, int B, int C>
uint64_t blackEnPassant(const FiveMen& m, int32_t e, int32_t kp) {
  uint64_t start = Shape<A, B, C>::kBlackRadix * uint64_t(PawnOneManTotal[P]);
  uint32_t code = captureCode(m.c, m.c == e + 9);
  if constexpr (Shape<A, B, C>::kWhitePawnPair) {
    int32_t advanced = m.a == e + 8 ? m.a : m.b, other = m.a == e + 8 ? m.b : m.a;
    return start + 616 * uint64_t(kp) + 14 * uint64_t(pawnNumber(other, advanced, m.c, e, e - 8)) + code;
  } else {
    return start + 812 * uint64_t(kp) + 14 * uint64_t(freeSquare(m.a, m.wk, m.bk, m.b, m.c, e, e - 8)) + code;
  }
}

// White's men are enumerated against the black king; Black's man trails.
template <int A, int B, int C>
uint64_t whiteToMove(const SideInput* w, const SideInput* bl, int32_t enPassant, int32_t reversed) {
  using S = Shape<A, B, C>;
  FiveMen m = readTwoAgainstOne<A, B, C>(w, bl);
  if (m.offBoard()) return kInvalidIndex;
  int32_t mask = pawnMask(m.wk, reversed);
  m = m.xored(mask);
  int32_t kp = PawnKingPairIndex[m.wk][m.bk];
  if (kp == kNoKingPair) return kInvalidIndex;
  if constexpr (S::kEnPassant) {
    if (enPassant != kNoEnPassant) return whiteEnPassant<A, B, C>(m, enPassant ^ mask, kp);
  }
  uint64_t lead = uint64_t(PawnTwoMenBase[A][B][kp]) + twoMenNumber<A, B>(m.bk, m.wk, m.a, m.b);
  uint64_t trail;
  if constexpr (!S::kBlackPawn) {
    trail = freeSquare(m.c, m.wk, m.bk, m.a, m.b);
  } else if constexpr (S::kWhitePawnPair) {
    trail = pawnNumber(m.c, m.a, m.b);
  } else if constexpr (S::kPieceAndPawn) {
    trail = pawnNumber(m.c, m.b);
  } else {
    trail = pawnNumber(m.c);
  }
  return S::kWhiteRadix * lead + trail;
}

// Black's man is enumerated against the white king (a black pawn on the rank
// mirrored board, as a white pawn); White's men trail on the normalised board.
template <int A, int B, int C>
uint64_t blackToMove(const SideInput* w, const SideInput* bl, int32_t enPassant, int32_t reversed) {
  using S = Shape<A, B, C>;
  FiveMen m = readTwoAgainstOne<A, B, C>(w, bl);
  if (m.offBoard()) return kInvalidIndex;
  int32_t mask = pawnMask(m.bk, reversed);
  m = m.xored(mask);
  if constexpr (S::kEnPassant) {
    if (enPassant != kNoEnPassant) {
      int32_t kp = PawnKingPairIndex[m.bk][m.wk];
      if (kp == kNoKingPair) return kInvalidIndex;
      return blackEnPassant<A, B, C>(m, enPassant ^ mask, kp);
    }
  }
  uint64_t lead;
  if constexpr (S::kBlackPawn) {
    int32_t kp = PawnKingPairIndex[mirrorRanks(m.bk)][mirrorRanks(m.wk)];
    if (kp == kNoKingPair) return kInvalidIndex;
    lead = uint64_t(PawnOneManBase[P][kp]) + enumRank(P, mirrorRanks(m.wk), mirrorRanks(m.bk), mirrorRanks(m.c));
  } else {
    int32_t kp = PawnKingPairIndex[m.bk][m.wk];
    if (kp == kNoKingPair) return kInvalidIndex;
    lead = uint64_t(PawnOneManBase[C][kp]) + enumRank(C, m.wk, m.bk, m.c);
  }
  uint64_t trail;
  if constexpr (S::kWhitePawnPair) {
    if constexpr (S::kBlackPawn) {
      trail = pairNumber(pawnNumber(m.a, m.c), pawnNumber(m.b, m.c));
    } else {
      trail = pairNumber(pawnNumber(m.a), pawnNumber(m.b));
    }
  } else if constexpr (S::kPieceAndPawn) {
    constexpr uint32_t kPawnRadix = S::kBlackPawn ? 47 : 48;
    uint32_t pawn = S::kBlackPawn ? pawnNumber(m.b, m.c) : pawnNumber(m.b);
    trail = uint64_t(freeSquare(m.a, m.wk, m.bk, m.b, m.c)) * kPawnRadix + pawn;
  } else if constexpr (A == B) {
    trail = pairNumber(freeSquare(m.a, m.wk, m.bk, m.c), freeSquare(m.b, m.wk, m.bk, m.c));
  } else {
    trail = uint64_t(freeSquare(m.a, m.wk, m.bk, m.c)) * 60 + freeSquare(m.b, m.wk, m.bk, m.c, m.a);
  }
  return S::kBlackRadix * lead + trail;
}

template <int A, int B, int C>
constexpr IndexFunctionEntry member(const char* name) {
  return {name, whiteToMove<A, B, C>, blackToMove<A, B, C>};
}

constexpr int N = kKindN, B = kKindB, R = kKindR, Q = kKindQ;

constexpr IndexFunctionEntry kMembers[] = {
    member<P, P, P>("kppkp"), member<P, P, N>("kppkn"), member<P, P, B>("kppkb"), member<P, P, R>("kppkr"),
    member<P, P, Q>("kppkq"), member<N, P, P>("knpkp"), member<N, P, N>("knpkn"), member<N, P, B>("knpkb"),
    member<N, P, R>("knpkr"), member<N, P, Q>("knpkq"), member<N, N, P>("knnkp"), member<B, P, P>("kbpkp"),
    member<B, P, N>("kbpkn"), member<B, P, B>("kbpkb"), member<B, P, R>("kbpkr"), member<B, P, Q>("kbpkq"),
    member<B, N, P>("kbnkp"), member<B, B, P>("kbbkp"), member<R, P, P>("krpkp"), member<R, P, N>("krpkn"),
    member<R, P, B>("krpkb"), member<R, P, R>("krpkr"), member<R, P, Q>("krpkq"), member<R, N, P>("krnkp"),
    member<R, B, P>("krbkp"), member<R, R, P>("krrkp"), member<Q, P, P>("kqpkp"), member<Q, P, N>("kqpkn"),
    member<Q, P, B>("kqpkb"), member<Q, P, R>("kqpkr"), member<Q, P, Q>("kqpkq"), member<Q, N, P>("kqnkp"),
    member<Q, B, P>("kqbkp"), member<Q, R, P>("kqrkp"), member<Q, Q, P>("kqqkp"),
};

}  // namespace

IndexFunctionTable FiveMenTwoAgainstOneWithPawnsIndexFunctions() { return kMembers; }

}  // namespace TABLEBASE_NS
