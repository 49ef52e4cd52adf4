// Index functions of the tables of three and four men: one man against a bare
// king, one man against one man, two men against a bare king.
#include "index/index_registry.h"
#include "index/index_rules.h"

namespace TABLEBASE_NS {

namespace {

using namespace index_rules;

// A piece X against a bare king ("knk" ... "kqk").
template <int X>
uint64_t pieceAgainstKingWhite(const SideInput* w, const SideInput* b, int32_t, int32_t) {
  int32_t wk = readSquare(w, kKingSlot), bk = readSquare(b, kKingSlot), x = readSquare(w, slotOf(X));
  if (offBoard(wk, bk, x)) return kInvalidIndex;
  PawnlessFrame frame = pawnlessFrame(wk, bk);
  wk = frame(wk), bk = frame(bk), x = frame(x);
  int32_t kp = PawnlessKingPairIndex[wk][bk];
  if (kp == kNoKingPair) return kInvalidIndex;
  return uint64_t(PawnlessOneManBase[X][kp]) + enumRank(X, bk, wk, x);
}

template <int X>
uint64_t pieceAgainstKingBlack(const SideInput* w, const SideInput* b, int32_t, int32_t) {
  int32_t wk = readSquare(w, kKingSlot), bk = readSquare(b, kKingSlot), x = readSquare(w, slotOf(X));
  if (offBoard(wk, bk, x)) return kInvalidIndex;
  PawnlessFrame frame = pawnlessFrame(bk, wk);
  wk = frame(wk), bk = frame(bk), x = frame(x);
  int32_t kp = PawnlessKingPairIndex[bk][wk];
  if (kp == kNoKingPair) return kInvalidIndex;
  return uint64_t(kp) * 62 + freeSquare(x, wk, bk);
}

// "kpk".
uint64_t pawnAgainstKingWhite(const SideInput* w, const SideInput* b, int32_t, int32_t reversed) {
  int32_t wk = readSquare(w, kKingSlot), bk = readSquare(b, kKingSlot), p = readSquare(w, kPawnSlot);
  if (offBoard(wk, bk, p)) return kInvalidIndex;
  int32_t mask = pawnMask(wk, reversed);
  wk ^= mask, bk ^= mask, p ^= mask;
  int32_t kp = PawnKingPairIndex[wk][bk];
  if (kp == kNoKingPair) return kInvalidIndex;
  return uint64_t(PawnOneManBase[kKindP][kp]) + enumRank(kKindP, bk, wk, p);
}

uint64_t pawnAgainstKingBlack(const SideInput* w, const SideInput* b, int32_t, int32_t reversed) {
  int32_t wk = readSquare(w, kKingSlot), bk = readSquare(b, kKingSlot), p = readSquare(w, kPawnSlot);
  if (offBoard(wk, bk, p)) return kInvalidIndex;
  int32_t mask = pawnMask(bk, reversed) ^ 56;  // enumeration squares
  wk ^= mask, bk ^= mask, p ^= mask;
  int32_t kp = PawnKingPairIndex[bk][wk];
  if (kp == kNoKingPair) return kInvalidIndex;
  return uint64_t(PawnOneManBase[kKindp][kp]) + enumRank(kKindp, wk, bk, p);
}

// A piece X against a piece Y, no pawns ("knkn" ... "kqkq").
template <int X, int Y>
uint64_t pieceAgainstPieceWhite(const SideInput* w, const SideInput* b, int32_t, int32_t) {
  int32_t wk = readSquare(w, kKingSlot), bk = readSquare(b, kKingSlot);
  int32_t x = readSquare(w, slotOf(X)), y = readSquare(b, slotOf(Y));
  if (offBoard(wk, bk, x, y)) return kInvalidIndex;
  PawnlessFrame frame = pawnlessFrame(wk, bk);
  wk = frame(wk), bk = frame(bk), x = frame(x), y = frame(y);
  int32_t kp = PawnlessKingPairIndex[wk][bk];
  if (kp == kNoKingPair) return kInvalidIndex;
  return (uint64_t(PawnlessOneManBase[X][kp]) + enumRank(X, bk, wk, x)) * 61 + freeSquare(y, wk, bk, x);
}

template <int X, int Y>
uint64_t pieceAgainstPieceBlack(const SideInput* w, const SideInput* b, int32_t, int32_t) {
  int32_t wk = readSquare(w, kKingSlot), bk = readSquare(b, kKingSlot);
  int32_t x = readSquare(w, slotOf(X)), y = readSquare(b, slotOf(Y));
  if (offBoard(wk, bk, x, y)) return kInvalidIndex;
  PawnlessFrame frame = pawnlessFrame(bk, wk);
  wk = frame(wk), bk = frame(bk), x = frame(x), y = frame(y);
  int32_t kp = PawnlessKingPairIndex[bk][wk];
  if (kp == kNoKingPair) return kInvalidIndex;
  return (uint64_t(PawnlessOneManBase[Y][kp]) + enumRank(Y, wk, bk, y)) * 61 + freeSquare(x, wk, bk, y);
}

// A piece X against a pawn ("knkp" ... "kqkp").
template <int X>
uint64_t pieceAgainstPawnWhite(const SideInput* w, const SideInput* b, int32_t, int32_t reversed) {
  int32_t wk = readSquare(w, kKingSlot), bk = readSquare(b, kKingSlot);
  int32_t x = readSquare(w, slotOf(X)), p = readSquare(b, kPawnSlot);
  if (offBoard(wk, bk, x, p)) return kInvalidIndex;
  int32_t mask = pawnMask(wk, reversed);
  wk ^= mask, bk ^= mask, x ^= mask, p ^= mask;
  int32_t kp = PawnKingPairIndex[wk][bk];
  if (kp == kNoKingPair) return kInvalidIndex;
  return (uint64_t(PawnOneManBase[X][kp]) + enumRank(X, bk, wk, x)) * 48 + pawnNumber(p);
}

template <int X>
uint64_t pieceAgainstPawnBlack(const SideInput* w, const SideInput* b, int32_t, int32_t reversed) {
  int32_t wk = readSquare(w, kKingSlot), bk = readSquare(b, kKingSlot);
  int32_t x = readSquare(w, slotOf(X)), p = readSquare(b, kPawnSlot);
  if (offBoard(wk, bk, x, p)) return kInvalidIndex;
  int32_t mask = pawnMask(bk, reversed);
  wk ^= mask, bk ^= mask, x ^= mask, p ^= mask;
  // King pair and the black pawn on the enumeration squares, the piece on the
  // normalised ones.
  int32_t kp = PawnKingPairIndex[mirrorRanks(bk)][mirrorRanks(wk)];
  if (kp == kNoKingPair) return kInvalidIndex;
  uint32_t pawn = enumRank(kKindP, mirrorRanks(wk), mirrorRanks(bk), mirrorRanks(p));
  return (uint64_t(PawnOneManBase[kKindP][kp]) + pawn) * 61 + freeSquare(x, wk, bk, p);
}

// "kpkp": region without en passant first, then the en-passant region.
constexpr uint64_t kPawnAgainstPawnEnPassantStart = 3838208;  // PawnOneManTotal[P] * 47

uint64_t pawnAgainstPawnWhite(const SideInput* w, const SideInput* b, int32_t enPassant, int32_t reversed) {
  int32_t wk = readSquare(w, kKingSlot), bk = readSquare(b, kKingSlot);
  int32_t wp = readSquare(w, kPawnSlot), bp = readSquare(b, kPawnSlot);
  if (offBoard(wk, bk, wp, bp)) return kInvalidIndex;
  int32_t mask = pawnMask(wk, reversed);
  wk ^= mask, bk ^= mask, wp ^= mask, bp ^= mask;
  int32_t kp = PawnKingPairIndex[wk][bk];
  if (kp == kNoKingPair) return kInvalidIndex;
  if (enPassant != kNoEnPassant) {
    // The capturing pawn is White's; toward the a-file the square is wp + 7.
    int32_t file = wp & 7;
    int32_t code = (enPassant ^ mask) == wp + 7 ? file - 1 : file + 7;
    return kPawnAgainstPawnEnPassantStart + uint64_t(kp) * 14 + code;
  }
  return (uint64_t(PawnOneManBase[kKindP][kp]) + enumRank(kKindP, bk, wk, wp)) * 47 + pawnNumber(bp, wp);
}

uint64_t pawnAgainstPawnBlack(const SideInput* w, const SideInput* b, int32_t enPassant, int32_t reversed) {
  int32_t wk = readSquare(w, kKingSlot), bk = readSquare(b, kKingSlot);
  int32_t wp = readSquare(w, kPawnSlot), bp = readSquare(b, kPawnSlot);
  if (offBoard(wk, bk, wp, bp)) return kInvalidIndex;
  int32_t mask = pawnMask(bk, reversed);
  wk ^= mask, bk ^= mask, wp ^= mask, bp ^= mask;
  if (enPassant != kNoEnPassant) {
    // Normalised squares, not mirrored; toward the a-file the square is bp - 9.
    int32_t kp = PawnKingPairIndex[bk][wk];
    if (kp == kNoKingPair) return kInvalidIndex;
    int32_t file = bp & 7;
    int32_t code = (enPassant ^ mask) == bp - 9 ? file - 1 : file + 7;
    return kPawnAgainstPawnEnPassantStart + uint64_t(kp) * 14 + code;
  }
  int32_t kp = PawnKingPairIndex[mirrorRanks(bk)][mirrorRanks(wk)];
  if (kp == kNoKingPair) return kInvalidIndex;
  uint32_t pawn = enumRank(kKindP, mirrorRanks(wk), mirrorRanks(bk), mirrorRanks(bp));
  return (uint64_t(PawnOneManBase[kKindP][kp]) + pawn) * 47 + pawnNumber(wp, bp);
}

// "kppk".
uint64_t twoPawnsWhite(const SideInput* w, const SideInput* b, int32_t, int32_t reversed) {
  int32_t wk = readSquare(w, kKingSlot), bk = readSquare(b, kKingSlot);
  int32_t p1 = readSquare(w, kPawnSlot), p2 = readSquare(w, kPawnSlot + 1);
  if (offBoard(wk, bk, p1, p2)) return kInvalidIndex;
  int32_t mask = pawnMask(wk, reversed);
  wk ^= mask, bk ^= mask, p1 ^= mask, p2 ^= mask;
  int32_t kp = PawnKingPairIndex[wk][bk];
  if (kp == kNoKingPair) return kInvalidIndex;
  return uint64_t(PawnTwoMenBase[kKindP][kKindP][kp]) +
         pairNumber(enumRank(kKindP, bk, wk, p1), enumRank(kKindP, bk, wk, p2));
}

uint64_t twoPawnsBlack(const SideInput* w, const SideInput* b, int32_t, int32_t reversed) {
  int32_t wk = readSquare(w, kKingSlot), bk = readSquare(b, kKingSlot);
  int32_t p1 = readSquare(w, kPawnSlot), p2 = readSquare(w, kPawnSlot + 1);
  if (offBoard(wk, bk, p1, p2)) return kInvalidIndex;
  int32_t mask = pawnMask(bk, reversed) ^ 56;  // enumeration squares
  wk ^= mask, bk ^= mask, p1 ^= mask, p2 ^= mask;
  int32_t kp = PawnKingPairIndex[bk][wk];
  if (kp == kNoKingPair) return kInvalidIndex;
  return uint64_t(PawnTwoMenBase[kKindp][kKindp][kp]) +
         pairNumber(enumRank(kKindp, wk, bk, p1), enumRank(kKindp, wk, bk, p2));
}

// A piece X and a pawn against a bare king ("knpk" ... "kqpk").
template <int X>
uint64_t pieceAndPawnWhite(const SideInput* w, const SideInput* b, int32_t, int32_t reversed) {
  int32_t wk = readSquare(w, kKingSlot), bk = readSquare(b, kKingSlot);
  int32_t x = readSquare(w, slotOf(X)), p = readSquare(w, kPawnSlot);
  if (offBoard(wk, bk, x, p)) return kInvalidIndex;
  int32_t mask = pawnMask(wk, reversed);
  wk ^= mask, bk ^= mask, x ^= mask, p ^= mask;
  int32_t kp = PawnKingPairIndex[wk][bk];
  if (kp == kNoKingPair) return kInvalidIndex;
  return uint64_t(PawnTwoMenBase[X][kKindP][kp]) + uint64_t(enumRank(X, bk, wk, x)) * enumCount(kKindP, bk, wk) +
         enumRank(kKindP, bk, wk, p);
}

template <int X>
uint64_t pieceAndPawnBlack(const SideInput* w, const SideInput* b, int32_t, int32_t reversed) {
  int32_t wk = readSquare(w, kKingSlot), bk = readSquare(b, kKingSlot);
  int32_t x = readSquare(w, slotOf(X)), p = readSquare(w, kPawnSlot);
  if (offBoard(wk, bk, x, p)) return kInvalidIndex;
  int32_t mask = pawnMask(bk, reversed);
  wk ^= mask, bk ^= mask, x ^= mask, p ^= mask;
  int32_t kp = PawnKingPairIndex[mirrorRanks(bk)][mirrorRanks(wk)];
  if (kp == kNoKingPair) return kInvalidIndex;
  uint32_t pawn = enumRank(kKindp, mirrorRanks(wk), mirrorRanks(bk), mirrorRanks(p));
  return (uint64_t(PawnOneManBase[kKindp][kp]) + pawn) * 61 + freeSquare(x, wk, bk, p);
}

// Two pieces X >= Y against a bare king, no pawns ("knnk" ... "kqqk").
template <int X, int Y>
uint64_t twoPiecesWhite(const SideInput* w, const SideInput* b, int32_t, int32_t) {
  constexpr bool kLike = X == Y;
  int32_t wk = readSquare(w, kKingSlot), bk = readSquare(b, kKingSlot);
  int32_t x = readSquare(w, slotOf(X)), y = readSquare(w, slotOf(Y) + (kLike ? 1 : 0));
  if (offBoard(wk, bk, x, y)) return kInvalidIndex;
  PawnlessFrame frame = pawnlessFrame(wk, bk);
  wk = frame(wk), bk = frame(bk), x = frame(x), y = frame(y);
  int32_t kp = PawnlessKingPairIndex[wk][bk];
  if (kp == kNoKingPair) return kInvalidIndex;
  uint64_t base = uint64_t(PawnlessTwoMenBase[X][Y][kp]);
  if constexpr (kLike) return base + pairNumber(enumRank(X, bk, wk, x), enumRank(X, bk, wk, y));
  return base + uint64_t(enumRank(X, bk, wk, x)) * enumCount(Y, bk, wk) + enumRank(Y, bk, wk, y);
}

template <int X, int Y>
uint64_t twoPiecesBlack(const SideInput* w, const SideInput* b, int32_t, int32_t) {
  constexpr bool kLike = X == Y;
  int32_t wk = readSquare(w, kKingSlot), bk = readSquare(b, kKingSlot);
  int32_t x = readSquare(w, slotOf(X)), y = readSquare(w, slotOf(Y) + (kLike ? 1 : 0));
  if (offBoard(wk, bk, x, y)) return kInvalidIndex;
  PawnlessFrame frame = pawnlessFrame(bk, wk);
  wk = frame(wk), bk = frame(bk), x = frame(x), y = frame(y);
  int32_t kp = PawnlessKingPairIndex[bk][wk];
  if (kp == kNoKingPair) return kInvalidIndex;
  if constexpr (kLike) return uint64_t(kp) * 1891 + pairNumber(freeSquare(x, wk, bk), freeSquare(y, wk, bk));
  return uint64_t(kp) * 3782 + uint64_t(freeSquare(x, wk, bk)) * 61 + freeSquare(y, wk, bk, x);
}

constexpr int N = kKindN, B = kKindB, R = kKindR, Q = kKindQ;

template <int X>
constexpr IndexFunctionEntry pieceAgainstKing(const char* name) {
  return {name, pieceAgainstKingWhite<X>, pieceAgainstKingBlack<X>};
}
template <int X, int Y>
constexpr IndexFunctionEntry pieceAgainstPiece(const char* name) {
  return {name, pieceAgainstPieceWhite<X, Y>, pieceAgainstPieceBlack<X, Y>};
}
template <int X>
constexpr IndexFunctionEntry pieceAgainstPawn(const char* name) {
  return {name, pieceAgainstPawnWhite<X>, pieceAgainstPawnBlack<X>};
}
template <int X>
constexpr IndexFunctionEntry pieceAndPawn(const char* name) {
  return {name, pieceAndPawnWhite<X>, pieceAndPawnBlack<X>};
}
template <int X, int Y>
constexpr IndexFunctionEntry twoPieces(const char* name) {
  return {name, twoPiecesWhite<X, Y>, twoPiecesBlack<X, Y>};
}

constexpr IndexFunctionEntry kMembers[] = {
    {"kpk", pawnAgainstKingWhite, pawnAgainstKingBlack},
    pieceAgainstKing<N>("knk"),
    pieceAgainstKing<B>("kbk"),
    pieceAgainstKing<R>("krk"),
    pieceAgainstKing<Q>("kqk"),
    {"kpkp", pawnAgainstPawnWhite, pawnAgainstPawnBlack},
    pieceAgainstPawn<N>("knkp"),
    pieceAgainstPiece<N, N>("knkn"),
    pieceAgainstPawn<B>("kbkp"),
    pieceAgainstPiece<B, N>("kbkn"),
    pieceAgainstPiece<B, B>("kbkb"),
    pieceAgainstPawn<R>("krkp"),
    pieceAgainstPiece<R, N>("krkn"),
    pieceAgainstPiece<R, B>("krkb"),
    pieceAgainstPiece<R, R>("krkr"),
    pieceAgainstPawn<Q>("kqkp"),
    pieceAgainstPiece<Q, N>("kqkn"),
    pieceAgainstPiece<Q, B>("kqkb"),
    pieceAgainstPiece<Q, R>("kqkr"),
    pieceAgainstPiece<Q, Q>("kqkq"),
    {"kppk", twoPawnsWhite, twoPawnsBlack},
    pieceAndPawn<N>("knpk"),
    twoPieces<N, N>("knnk"),
    pieceAndPawn<B>("kbpk"),
    twoPieces<B, N>("kbnk"),
    twoPieces<B, B>("kbbk"),
    pieceAndPawn<R>("krpk"),
    twoPieces<R, N>("krnk"),
    twoPieces<R, B>("krbk"),
    twoPieces<R, R>("krrk"),
    pieceAndPawn<Q>("kqpk"),
    twoPieces<Q, N>("kqnk"),
    twoPieces<Q, B>("kqbk"),
    twoPieces<Q, R>("kqrk"),
    twoPieces<Q, Q>("kqqk"),
};

}  // namespace

IndexFunctionTable ThreeAndFourMenIndexFunctions() { return kMembers; }

}  // namespace TABLEBASE_NS
