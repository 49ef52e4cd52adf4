// Index functions of the six-man tables with two men against two in which only
// one side has pawns: king pair and the side to move's two men through the base
// offsets, then the other side's two men on the squares left to them.
#include "index/six_men_two_against_two.h"

namespace TABLEBASE_NS {

namespace {

using namespace two_against_two;

// The side to move has men X >= Y (Y may be a pawn), the other side U >= V.
// With kRankMirror (Black to move with Black's pawns) the kings and the side to
// move's men are numbered on the board mirrored top to bottom, so that its pawns
// move up; the other side's men are always numbered on the file-mirrored squares.
template <int X, int Y, int U, int V, bool kRankMirror>
uint64_t onePawnSideIndex(const SideInput* mover, const SideInput* other, int32_t reversed) {
  int32_t own = readSquare(mover, kKingSlot), their = readSquare(other, kKingSlot);
  Men ours = readMen<X, Y>(mover), theirs = readMen<U, V>(other);
  if (offBoard(own, their, ours.first, ours.second, theirs.first, theirs.second)) return kInvalidIndex;
  int32_t mask = pawnMask(own, reversed);
  own ^= mask, their ^= mask;
  ours = ours ^ mask, theirs = theirs ^ mask;

  constexpr int32_t kMirror = kRankMirror ? 56 : 0;
  int32_t first = own ^ kMirror, second = their ^ kMirror;
  int32_t kp = PawnKingPairIndex[first][second];
  if (kp == kNoKingPair) return kInvalidIndex;
  uint64_t w = uint64_t(PawnTwoMenBase[X][Y][kp]) + groupNumber<X, Y>(ours ^ kMirror, first, second);

  if constexpr (U == kKindP) {  // two pawns, numbered by their squares alone
    return 1128 * w + pairNumber(theirs.first - 8, theirs.second - 8);
  } else if constexpr (V == kKindP) {  // the pawn is the upper digit
    return 2832 * w + 59 * uint64_t(theirs.second - 8) +
           freeSquare(theirs.first, own, their, ours.first, ours.second, theirs.second);
  } else if constexpr (U == V) {
    return 1770 * w + pairNumber(freeSquare(theirs.first, own, their, ours.first, ours.second),
                                 freeSquare(theirs.second, own, their, ours.first, ours.second));
  } else {  // the weaker piece is the upper digit
    uint32_t weaker = freeSquare(theirs.second, own, their, ours.first, ours.second);
    return 3540 * w + 59 * weaker + freeSquare(theirs.first, own, their, ours.first, ours.second, theirs.second);
  }
}

template <char A, char B, char C, char D>
uint64_t whiteToMove(const SideInput* w, const SideInput* b, int32_t, int32_t reversed) {
  return onePawnSideIndex<kindOf(A), kindOf(B), kindOf(C), kindOf(D), false>(w, b, reversed);
}

template <char A, char B, char C, char D>
uint64_t blackToMove(const SideInput* w, const SideInput* b, int32_t, int32_t reversed) {
  return onePawnSideIndex<kindOf(C), kindOf(D), kindOf(A), kindOf(B), D == 'p'>(b, w, reversed);
}

template <char A, char B, char C, char D>
constexpr IndexFunctionEntry members() {
  return {kTableName<A, B, C, D>, whiteToMove<A, B, C, D>, blackToMove<A, B, C, D>};
}

constexpr IndexFunctionEntry kMembers[] = {
    members<'n', 'n', 'p', 'p'>(), members<'n', 'n', 'n', 'p'>(), members<'b', 'p', 'n', 'n'>(),
    members<'b', 'n', 'p', 'p'>(), members<'b', 'n', 'n', 'p'>(), members<'b', 'n', 'b', 'p'>(),
    members<'b', 'b', 'p', 'p'>(), members<'b', 'b', 'n', 'p'>(), members<'b', 'b', 'b', 'p'>(),
    members<'r', 'p', 'n', 'n'>(), members<'r', 'p', 'b', 'n'>(), members<'r', 'p', 'b', 'b'>(),
    members<'r', 'n', 'p', 'p'>(), members<'r', 'n', 'n', 'p'>(), members<'r', 'n', 'b', 'p'>(),
    members<'r', 'n', 'r', 'p'>(), members<'r', 'b', 'p', 'p'>(), members<'r', 'b', 'n', 'p'>(),
    members<'r', 'b', 'b', 'p'>(), members<'r', 'b', 'r', 'p'>(), members<'r', 'r', 'p', 'p'>(),
    members<'r', 'r', 'n', 'p'>(), members<'r', 'r', 'b', 'p'>(), members<'r', 'r', 'r', 'p'>(),
    members<'q', 'p', 'n', 'n'>(), members<'q', 'p', 'b', 'n'>(), members<'q', 'p', 'b', 'b'>(),
    members<'q', 'p', 'r', 'n'>(), members<'q', 'p', 'r', 'b'>(), members<'q', 'p', 'r', 'r'>(),
    members<'q', 'n', 'p', 'p'>(), members<'q', 'n', 'n', 'p'>(), members<'q', 'n', 'b', 'p'>(),
    members<'q', 'n', 'r', 'p'>(), members<'q', 'n', 'q', 'p'>(), members<'q', 'b', 'p', 'p'>(),
    members<'q', 'b', 'n', 'p'>(), members<'q', 'b', 'b', 'p'>(), members<'q', 'b', 'r', 'p'>(),
    members<'q', 'b', 'q', 'p'>(), members<'q', 'r', 'p', 'p'>(), members<'q', 'r', 'n', 'p'>(),
    members<'q', 'r', 'b', 'p'>(), members<'q', 'r', 'r', 'p'>(), members<'q', 'r', 'q', 'p'>(),
    members<'q', 'q', 'p', 'p'>(), members<'q', 'q', 'n', 'p'>(), members<'q', 'q', 'b', 'p'>(),
    members<'q', 'q', 'r', 'p'>(), members<'q', 'q', 'q', 'p'>(),
};

}  // namespace

IndexFunctionTable SixMenTwoAgainstTwoPawnsOnOneSideIndexFunctions() { return kMembers; }

}  // namespace TABLEBASE_NS
