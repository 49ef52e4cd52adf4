// Index functions of the six-man tables with two men against two and a pawn on
// each side: the positions without en passant first, then those in which the
// side to move can take en passant.
#include "index/six_men_two_against_two.h"

namespace TABLEBASE_NS {

namespace {

using namespace two_against_two;

constexpr int P = kKindP;

// Each side has a pawn as its second man; the side to move's first man is of
// kind X, the other side's of kind U (kind P for a second pawn). kMoverBlack
// picks the direction of the side to move's pawns.
template <int X, int U, bool kMoverBlack>
uint64_t bothPawnsIndex(const SideInput* mover, const SideInput* other, int32_t enPassant, int32_t reversed) {
  constexpr bool kTwoOwnPawns = X == P, kTwoOtherPawns = U == P;
  // Multiplier of the other side's men and the region without en passant.
  constexpr uint64_t kOtherRadix = kTwoOtherPawns ? (kTwoOwnPawns ? 1035 : 1081) : (kTwoOwnPawns ? 2714 : 2773);

  int32_t own = readSquare(mover, kKingSlot), their = readSquare(other, kKingSlot);
  Men ours = readMen<X, P>(mover), theirs = readMen<U, P>(other);
  if (offBoard(own, their, ours.first, ours.second, theirs.first, theirs.second)) return kInvalidIndex;
  int32_t mask = pawnMask(own, reversed);
  own ^= mask, their ^= mask;
  ours = ours ^ mask, theirs = theirs ^ mask;

  if (enPassant == kNoEnPassant) {
    // Black to move: kings and Black's men numbered on the board mirrored top
    // to bottom; White's men never are.
    constexpr int32_t kMirror = kMoverBlack ? 56 : 0;
    int32_t first = own ^ kMirror, second = their ^ kMirror;
    int32_t kp = PawnKingPairIndex[first][second];
    if (kp == kNoKingPair) return kInvalidIndex;
    uint64_t w = uint64_t(PawnTwoMenBase[X][P][kp]) + groupNumber<X, P>(ours ^ kMirror, first, second);
    // The other side's pawns leave out the side to move's pawns.
    auto pawnNo = [&](int32_t s) {
      return kTwoOwnPawns ? pawnNumber(s, ours.first, ours.second) : pawnNumber(s, ours.second);
    };
    if constexpr (kTwoOtherPawns) return kOtherRadix * w + pairNumber(pawnNo(theirs.first), pawnNo(theirs.second));
    else
      return kOtherRadix * w + 59 * uint64_t{pawnNo(theirs.second)} +
             freeSquare(theirs.first, own, their, ours.first, ours.second, theirs.second);
  }

  if (offBoard(enPassant)) return kInvalidIndex;
  int32_t target = enPassant ^ mask;
  // Squares from which a pawn of the side to move captures onto the target,
  // toward the a-file and toward the h-file; the advanced pawn and where it came from.
  constexpr int32_t kForward = kMoverBlack ? -8 : 8;
  int32_t fromHigherFile = target - kForward + 1, fromLowerFile = target - kForward - 1;
  int32_t advanced = target - kForward, start = target + kForward;
  auto capturesTowardA = [&](int32_t s) { return s == fromHigherFile && (s & 7) != 0; };
  auto capturesTowardH = [&](int32_t s) { return s == fromLowerFile && (s & 7) != 7; };

  int32_t capturing = ours.second, ownOther = ours.first;
  if constexpr (kTwoOwnPawns) {
    int32_t lower = ours.first < ours.second ? ours.first : ours.second;
    int32_t higher = ours.first ^ ours.second ^ lower;
    bool lowerCaptures = capturesTowardA(lower) || capturesTowardH(lower);
    capturing = lowerCaptures ? lower : higher;
    ownOther = lowerCaptures ? higher : lower;
  }
  uint32_t code = capturesTowardA(capturing) ? (capturing & 7) - 1 : 7 + (capturing & 7);

  // The other side's man that is not the advanced pawn.
  int32_t rest = theirs.first;
  if constexpr (kTwoOtherPawns)
    if (theirs.first == advanced) rest = theirs.second;

  int32_t kp = PawnKingPairIndex[own][their];
  if (kp == kNoKingPair) return kInvalidIndex;
  uint64_t regionStart = kOtherRadix * uint64_t(PawnTwoMenTotal[X][P]);
  uint64_t a, restNumber, restRadix;
  if constexpr (kTwoOwnPawns) {
    a = uint64_t(kp);
  } else {
    a = uint64_t(PawnOneManBase[X][kp]) + enumRank(X, their, own, ownOther);
  }
  if constexpr (kTwoOtherPawns) {
    restRadix = kTwoOwnPawns ? 43 : 44;
    restNumber = kTwoOwnPawns ? pawnNumber(rest, ours.first, ours.second, advanced, target, start)
                              : pawnNumber(rest, capturing, advanced, target, start);
  } else {
    restRadix = 57;
    restNumber = freeSquare(rest, own, their, ours.first, ours.second, advanced, target, start);
  }
  if constexpr (kTwoOwnPawns) {
    uint64_t z = 14 * uint64_t{pawnNumber(ownOther, capturing, advanced, target, start)} + code;
    return regionStart + (a * restRadix + restNumber) * 616 + z;
  } else {
    return regionStart + (a * restRadix + restNumber) * 14 + code;
  }
}

template <char A, char C>
uint64_t whiteToMove(const SideInput* w, const SideInput* b, int32_t enPassant, int32_t reversed) {
  return bothPawnsIndex<kindOf(A), kindOf(C), false>(w, b, enPassant, reversed);
}

// A symmetric table is stored for White to move only: its black-to-move member
// hands over to the white-to-move rule with the colours exchanged and the ranks
// mirrored.
template <char A, char C>
uint64_t blackToMove(const SideInput* w, const SideInput* b, int32_t enPassant, int32_t reversed) {
  if constexpr (A == C) return bothPawnsIndex<kindOf(A), kindOf(C), false>(b, w, enPassant, reversed ^ 1);
  else return bothPawnsIndex<kindOf(C), kindOf(A), true>(b, w, enPassant, reversed);
}

// "k" A "p" "k" C "p".
template <char A, char C>
constexpr IndexFunctionEntry members() {
  return {kTableName<A, 'p', C, 'p'>, whiteToMove<A, C>, blackToMove<A, C>};
}

constexpr IndexFunctionEntry kMembers[] = {
    members<'p', 'p'>(), members<'n', 'p'>(), members<'n', 'n'>(), members<'b', 'p'>(), members<'b', 'n'>(),
    members<'b', 'b'>(), members<'r', 'p'>(), members<'r', 'n'>(), members<'r', 'b'>(), members<'r', 'r'>(),
    members<'q', 'p'>(), members<'q', 'n'>(), members<'q', 'b'>(), members<'q', 'r'>(), members<'q', 'q'>(),
};

}  // namespace

IndexFunctionTable SixMenTwoAgainstTwoPawnsOnBothSidesIndexFunctions() { return kMembers; }

}  // namespace TABLEBASE_NS
