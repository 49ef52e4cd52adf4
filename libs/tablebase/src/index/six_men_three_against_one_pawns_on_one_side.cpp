// Index functions of the six-man tables with three men against one and pawns on
// one side only: three white pieces against a black pawn ("knnnkp" ...
// "kqqqkp"), and white pawns beside white pieces against a black piece
// ("kpppkn" ... "kqqpkq").
#include "index/index_registry.h"
#include "index/six_men_three_against_one.h"

namespace TABLEBASE_NS {

namespace {

using namespace three_against_one;

// White to move: the king pair and White's three men through the base table,
// then Black's man: a pawn by its square alone, a piece among the 59 squares
// the other men leave.
template <int A, int B, int C, int W>
uint64_t whiteToMove(const SideInput* w, const SideInput* b, int32_t, int32_t reversed) {
  Men m;
  if (!readMen<A, B, C, W>(w, b, m)) return kInvalidIndex;
  m.mirror(pawnMask(m.wk, reversed));
  int32_t kp = PawnKingPairIndex[m.wk][m.bk];
  if (kp == kNoKingPair) return kInvalidIndex;
  uint64_t u = uint64_t(PawnThreeMenBase[A][B][C][kp]) + whiteGroupNumber<A, B, C>(m.a, m.b, m.c, m.wk, m.bk);
  if constexpr (W == kKindP) return 48 * u + pawnNumber(m.y);
  return 59 * u + freeSquare(m.y, m.wk, m.bk, m.a, m.b, m.c);
}

// Black to move, three white pieces against the black pawn (y): the king pair
// and the pawn on the rank-mirrored board, then White's pieces, strongest group
// first, each group numbered around the men placed before it.
template <int A, int B, int C>
uint64_t piecesAgainstPawnBlack(const SideInput* w, const SideInput* b, int32_t, int32_t reversed) {
  using G = WhiteGroup<A, B, C>;
  Men m;
  if (!readMen<A, B, C, kKindP>(w, b, m)) return kInvalidIndex;
  m.mirror(pawnMask(m.bk, reversed));
  int32_t kp = PawnKingPairIndex[mirrorRanks(m.bk)][mirrorRanks(m.wk)];
  if (kp == kNoKingPair) return kInvalidIndex;
  uint64_t v = uint64_t(PawnOneManBase[kKindP][kp]) +
               enumRank(kKindP, mirrorRanks(m.wk), mirrorRanks(m.bk), mirrorRanks(m.y));
  if constexpr (G::kAllLike) {
    return 35990 * v + trioNumber(freeSquare(m.a, m.wk, m.bk, m.y), freeSquare(m.b, m.wk, m.bk, m.y),
                                  freeSquare(m.c, m.wk, m.bk, m.y));
  } else if constexpr (G::kPairFirst) {
    uint64_t q = pairNumber(freeSquare(m.a, m.wk, m.bk, m.y), freeSquare(m.b, m.wk, m.bk, m.y));
    return 107970 * v + 59 * q + freeSquare(m.c, m.wk, m.bk, m.y, m.a, m.b);
  } else if constexpr (G::kSingleFirst) {
    uint64_t s = freeSquare(m.a, m.wk, m.bk, m.y);
    return 107970 * v + 1770 * s +
           pairNumber(freeSquare(m.b, m.wk, m.bk, m.y, m.a), freeSquare(m.c, m.wk, m.bk, m.y, m.a));
  } else {
    uint64_t x = freeSquare(m.a, m.wk, m.bk, m.y), y = freeSquare(m.b, m.wk, m.bk, m.y, m.a);
    uint64_t z = freeSquare(m.c, m.wk, m.bk, m.y, m.a, m.b);
    return 215940 * v + 3540 * x + 59 * y + z;
  }
}

// Black to move, white pawns beside White's pieces against a black piece (y):
// the king pair and the black piece, then White's pieces numbered around the
// kings, the black piece and every white pawn, and last the pawns by their
// squares.
template <int A, int B, int C, int W>
uint64_t pawnsAgainstPieceBlack(const SideInput* w, const SideInput* b, int32_t, int32_t reversed) {
  using G = WhiteGroup<A, B, C>;
  static_assert(C == kKindP, "white's weakest man is a pawn");
  Men m;
  if (!readMen<A, B, C, W>(w, b, m)) return kInvalidIndex;
  m.mirror(pawnMask(m.bk, reversed));
  int32_t kp = PawnKingPairIndex[m.bk][m.wk];
  if (kp == kNoKingPair) return kInvalidIndex;
  uint64_t v = uint64_t(PawnOneManBase[W][kp]) + enumRank(W, m.wk, m.bk, m.y);
  if constexpr (G::kAllLike) {  // three pawns
    return 17296 * v + trioNumber(pawnNumber(m.a), pawnNumber(m.b), pawnNumber(m.c));
  } else if constexpr (G::kSingleFirst) {  // a piece and two pawns
    uint64_t x = freeSquare(m.a, m.wk, m.bk, m.y, m.b, m.c);
    return 66552 * v + 1128 * x + pairNumber(pawnNumber(m.b), pawnNumber(m.c));
  } else if constexpr (G::kPairFirst) {  // two like pieces and a pawn
    uint64_t q = pairNumber(freeSquare(m.a, m.wk, m.bk, m.y, m.c), freeSquare(m.b, m.wk, m.bk, m.y, m.c));
    return 84960 * v + 48 * q + pawnNumber(m.c);
  } else {  // two different pieces and a pawn
    uint64_t x = freeSquare(m.a, m.wk, m.bk, m.y, m.c), y = freeSquare(m.b, m.wk, m.bk, m.y, m.c, m.a);
    return 169920 * v + 2832 * x + 48 * y + pawnNumber(m.c);
  }
}

template <char A, char B, char C>
constexpr IndexFunctionEntry againstPawn() {
  constexpr int a = kindOfLetter(A), b = kindOfLetter(B), c = kindOfLetter(C);
  return {TableName<A, B, C, 'p'>::value, whiteToMove<a, b, c, kKindP>, piecesAgainstPawnBlack<a, b, c>};
}

template <char A, char B, char C, char W>
constexpr IndexFunctionEntry againstPiece() {
  constexpr int a = kindOfLetter(A), b = kindOfLetter(B), c = kindOfLetter(C), w = kindOfLetter(W);
  return {TableName<A, B, C, W>::value, whiteToMove<a, b, c, w>, pawnsAgainstPieceBlack<a, b, c, w>};
}

template <char W>
constexpr void addPawnGroups(IndexFunctionEntry*& out) {
  *out++ = againstPiece<'p', 'p', 'p', W>();
  *out++ = againstPiece<'n', 'p', 'p', W>();
  *out++ = againstPiece<'n', 'n', 'p', W>();
  *out++ = againstPiece<'b', 'p', 'p', W>();
  *out++ = againstPiece<'b', 'n', 'p', W>();
  *out++ = againstPiece<'b', 'b', 'p', W>();
  *out++ = againstPiece<'r', 'p', 'p', W>();
  *out++ = againstPiece<'r', 'n', 'p', W>();
  *out++ = againstPiece<'r', 'b', 'p', W>();
  *out++ = againstPiece<'r', 'r', 'p', W>();
  *out++ = againstPiece<'q', 'p', 'p', W>();
  *out++ = againstPiece<'q', 'n', 'p', W>();
  *out++ = againstPiece<'q', 'b', 'p', W>();
  *out++ = againstPiece<'q', 'r', 'p', W>();
  *out++ = againstPiece<'q', 'q', 'p', W>();
}

struct Members {
  IndexFunctionEntry entries[80]{};
  constexpr Members() {
    IndexFunctionEntry* out = entries;
    *out++ = againstPawn<'n', 'n', 'n'>();
    *out++ = againstPawn<'b', 'n', 'n'>();
    *out++ = againstPawn<'b', 'b', 'n'>();
    *out++ = againstPawn<'b', 'b', 'b'>();
    *out++ = againstPawn<'r', 'n', 'n'>();
    *out++ = againstPawn<'r', 'b', 'n'>();
    *out++ = againstPawn<'r', 'b', 'b'>();
    *out++ = againstPawn<'r', 'r', 'n'>();
    *out++ = againstPawn<'r', 'r', 'b'>();
    *out++ = againstPawn<'r', 'r', 'r'>();
    *out++ = againstPawn<'q', 'n', 'n'>();
    *out++ = againstPawn<'q', 'b', 'n'>();
    *out++ = againstPawn<'q', 'b', 'b'>();
    *out++ = againstPawn<'q', 'r', 'n'>();
    *out++ = againstPawn<'q', 'r', 'b'>();
    *out++ = againstPawn<'q', 'r', 'r'>();
    *out++ = againstPawn<'q', 'q', 'n'>();
    *out++ = againstPawn<'q', 'q', 'b'>();
    *out++ = againstPawn<'q', 'q', 'r'>();
    *out++ = againstPawn<'q', 'q', 'q'>();
    addPawnGroups<'n'>(out);
    addPawnGroups<'b'>(out);
    addPawnGroups<'r'>(out);
    addPawnGroups<'q'>(out);
  }
};

constexpr Members kMembers;

}  // namespace

IndexFunctionTable SixMenThreeAgainstOnePawnsOnOneSideIndexFunctions() { return kMembers.entries; }

}  // namespace TABLEBASE_NS
