#pragma once
// Iterative deepening at the root, principal variation and score text.

#include <cstdint>
#include <string>

#include "board/position.h"
#include "search/limits.h"

namespace dvin {

// A refused position has no moves to search: the answer is "bestmove 0000".
void search_root(const Position& position, bool refused = false);
int search_isEndgamePhase(const Position& p);
// The principal variation from `first` on, a blank before each move.
std::string search_pvText(const Position& p, Move first, SearchStats& stats);
int search_isDraw(const Position& p);
// Tree plus quiescence nodes of the last search.
std::uint64_t search_lastNodes();
// "score cp X" or "score mate N" of a millipawn score.
std::string search_scoreText(int score);

} // namespace dvin
