#pragma once
// The search entry: per-search set-up, the root list, iterative deepening
// with its stop rules and time limits, and the best-move answer.

#include <string>

#include "board/position.h"

namespace velsun {

// Bench mode: no iteration output and no best-move line.
extern bool benchMode;
// Set by "go infinite": the answer waits for "stop" even when the search ends first.
extern bool infiniteSearch;
// The largest 32-bit integer: no table result for the root.
extern int tbRootScore;
extern int lastIterationBound;  // 0 exact, 1 lower, 2 upper bound
extern int movesStarted;
extern int rootMoveCount;

// Searches `root` and prints "bestmove" (not in bench mode); returns the
// score of the last iteration. `searchMoves`: move texts separated by blanks,
// empty for all moves.
int startSearch(const Position& root, double target, int maxDepth, const std::string& searchMoves, double maxSeconds);

// Back to the state of a fresh process (tests).
void resetSearchState();

} // namespace velsun
