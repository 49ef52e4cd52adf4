// Index functions of the six-man tables with two pieces against two, without
// pawns: king pair and the side to move's pair through the base offsets, then
// the other side's pair among the 60 squares left free.
#include "index/six_men_two_against_two.h"

namespace TABLEBASE_NS {

namespace {

using namespace two_against_two;

// The side to move has pieces X >= Y, the other side U >= V.
template <int X, int Y, int U, int V>
uint64_t pawnlessIndex(const SideInput* mover, const SideInput* other) {
  int32_t own = readSquare(mover, kKingSlot), their = readSquare(other, kKingSlot);
  Men ours = readMen<X, Y>(mover), theirs = readMen<U, V>(other);
  if (offBoard(own, their, ours.first, ours.second, theirs.first, theirs.second)) return kInvalidIndex;
  PawnlessFrame frame = pawnlessFrame(own, their);
  own = frame(own), their = frame(their);
  ours = {frame(ours.first), frame(ours.second)};
  theirs = {frame(theirs.first), frame(theirs.second)};
  int32_t kp = PawnlessKingPairIndex[own][their];
  if (kp == kNoKingPair) return kInvalidIndex;
  uint64_t w = uint64_t(PawnlessTwoMenBase[X][Y][kp]) + groupNumber<X, Y>(ours, own, their);
  uint32_t u = freeSquare(theirs.first, own, their, ours.first, ours.second);
  if constexpr (U == V) return 1770 * w + pairNumber(u, freeSquare(theirs.second, own, their, ours.first, ours.second));
  else return 3540 * w + 59 * u + freeSquare(theirs.second, own, their, ours.first, ours.second, theirs.first);
}

template <char A, char B, char C, char D>
uint64_t whiteToMove(const SideInput* w, const SideInput* b, int32_t, int32_t) {
  return pawnlessIndex<kindOf(A), kindOf(B), kindOf(C), kindOf(D)>(w, b);
}

// For the symmetric tables this is the white-to-move member with the lists
// exchanged, as the single stored side needs.
template <char A, char B, char C, char D>
uint64_t blackToMove(const SideInput* w, const SideInput* b, int32_t, int32_t) {
  return pawnlessIndex<kindOf(C), kindOf(D), kindOf(A), kindOf(B)>(b, w);
}

template <char A, char B, char C, char D>
constexpr IndexFunctionEntry members() {
  return {kTableName<A, B, C, D>, whiteToMove<A, B, C, D>, blackToMove<A, B, C, D>};
}

constexpr IndexFunctionEntry kMembers[] = {
    members<'n', 'n', 'n', 'n'>(), members<'b', 'n', 'n', 'n'>(), members<'b', 'b', 'n', 'n'>(),
    members<'b', 'b', 'b', 'n'>(), members<'b', 'b', 'b', 'b'>(), members<'r', 'n', 'n', 'n'>(),
    members<'r', 'n', 'b', 'b'>(), members<'r', 'b', 'n', 'n'>(), members<'r', 'b', 'b', 'b'>(),
    members<'r', 'r', 'n', 'n'>(), members<'r', 'r', 'b', 'n'>(), members<'r', 'r', 'b', 'b'>(),
    members<'r', 'r', 'r', 'n'>(), members<'r', 'r', 'r', 'b'>(), members<'r', 'r', 'r', 'r'>(),
    members<'q', 'n', 'n', 'n'>(), members<'q', 'n', 'b', 'b'>(), members<'q', 'n', 'r', 'r'>(),
    members<'q', 'b', 'n', 'n'>(), members<'q', 'b', 'b', 'b'>(), members<'q', 'b', 'r', 'r'>(),
    members<'q', 'r', 'n', 'n'>(), members<'q', 'r', 'b', 'b'>(), members<'q', 'r', 'r', 'r'>(),
    members<'q', 'q', 'n', 'n'>(), members<'q', 'q', 'b', 'n'>(), members<'q', 'q', 'b', 'b'>(),
    members<'q', 'q', 'r', 'n'>(), members<'q', 'q', 'r', 'b'>(), members<'q', 'q', 'r', 'r'>(),
    members<'q', 'q', 'q', 'n'>(), members<'q', 'q', 'q', 'b'>(), members<'q', 'q', 'q', 'r'>(),
    members<'q', 'q', 'q', 'q'>(), members<'b', 'n', 'b', 'n'>(), members<'r', 'n', 'r', 'n'>(),
    members<'r', 'b', 'r', 'b'>(), members<'q', 'n', 'q', 'n'>(), members<'q', 'b', 'q', 'b'>(),
    members<'q', 'r', 'q', 'r'>(), members<'r', 'n', 'b', 'n'>(), members<'r', 'b', 'b', 'n'>(),
    members<'r', 'b', 'r', 'n'>(), members<'q', 'n', 'b', 'n'>(), members<'q', 'n', 'r', 'n'>(),
    members<'q', 'n', 'r', 'b'>(), members<'q', 'b', 'b', 'n'>(), members<'q', 'b', 'r', 'n'>(),
    members<'q', 'b', 'r', 'b'>(), members<'q', 'b', 'q', 'n'>(), members<'q', 'r', 'b', 'n'>(),
    members<'q', 'r', 'r', 'n'>(), members<'q', 'r', 'r', 'b'>(), members<'q', 'r', 'q', 'n'>(),
    members<'q', 'r', 'q', 'b'>(),
};

}  // namespace

IndexFunctionTable SixMenTwoAgainstTwoPawnlessIndexFunctions() { return kMembers; }

}  // namespace TABLEBASE_NS
