#pragma once
// Small move and line helpers shared by the root, node and quiescence searches.
#include "board/position.h"
#include "moves/move.h"

namespace miret {

constexpr Move ReductionExcludedMask = 0x17F8000;  // capture, promotion, castling, check
constexpr Move PruningExcludedMask = 0x1600000;    // castling, check

inline bool isQuiet(Move m) { return !(m & CaptureOrPromotionMask); }

// A pawn move after which the pawn is passed: never pruned or reduced.
inline bool leavesPassedPawn(const Side& side, Move m) {
  return movePiece(m) == Pawn && !(side.passedPawnMask[moveTo(m)] & side.opponent->pieces[Pawn]->squares);
}

inline bool givesCheckBefore(const Side& side, Move m) { return side.pieces[movePiece(m)]->givesCheck(m); }
inline bool givesCheckAfter(const Side& side, Move m) { return side.pieces[movePiece(m)]->givesCheckAfter(m); }

// line = m followed by rest.
inline void setLine(MoveList& line, Move m, const MoveList& rest) {
  int n = rest.count < MoveList::Capacity - 1 ? rest.count : MoveList::Capacity - 1;
  line.entries[0] = {m, 0};
  for (int i = 0; i < n; ++i) line.entries[i + 1] = rest.entries[i];
  line.count = n + 1;
}

// The aspiration window around the previous iteration's score.
void rootWindow(int32_t previous, int32_t& alpha, int32_t& beta);
// The next window for a first root move whose score fell outside (alpha, beta); up and
// down count the widening steps taken on each side.
void widenFirstMoveWindow(int32_t score, int32_t& alpha, int32_t& beta, int& up, int& down);

}  // namespace miret
