#pragma once
// The node searches.

#include "engine/search_state.h"

namespace keltu {

constexpr int mateScore = 28800;

// Node search of the search state's working board. Until the full search is
// in place it scores the mover's material balance.
int searchNode(SearchState& s, int ply, int depth, int alpha, int beta, int flag);

// A node whose side to move is in check (ply below 59).
int searchInCheck(SearchState& s, int ply, int depth, int alpha, int beta, int flag);

} // namespace keltu
