#pragma once
// The tree search: node search, quiescence, the node in check, the root and
// its helpers. Every search works on the search state's board.

#include "engine/search_state.h"

namespace keltu {

constexpr int mateScore = 28800;

// Node search. (a, b) is the window in the caller's view; the node works with
// alpha = -b, beta = -a and the caller negates the result. `depth` is the
// target ply; `ext` counts the extensions made on the path.
int searchNode(SearchState& s, int ply, int depth, int a, int b, int ext);

// A node whose side to move is in check (ply below 59); the node's own window.
int searchInCheck(SearchState& s, int ply, int depth, int alpha, int beta, int ext);

// Capture search at the horizon; the node's own window.
int quiesce(SearchState& s, int material, int ply, int depth, int alpha, int beta, int ext);

// Four-place move-to-front killer list of `ply`.
void updateKillers(SearchState& s, int ply, int from, int to);
int pathClear(const Board& b, int from, int to);
// Passes the move; a second call undoes it.
void makeNullMove(Board& b);
void buildMovePreference(SearchState& s);

// The stored move of a transposition entry when it is a legal move of `b`
// (its promotion code decoded); false otherwise.
bool usableStoredMove(Board& b, const TTEntry& e);

// The input poll of a node (due every `pollInterval` / `pollDivisor` nodes
// from iteration 2); true when the search must stop.
bool pollInput(SearchState& s);
// The speed limit of the strength setting: sleeps when the search is too fast.
void strengthPause(SearchState& s);

// Root search with iterative deepening.
int rootSearch(SearchState& s);
void sortRootMoves(SearchState& s, int count);
int timeToStop(const SearchState& s);
int timeIsUp(const SearchState& s);
// The time allotment of the clock fields into moveTime, deadline and hardLimit.
void allotTime(SearchState& s, int plyCount, std::int64_t now);
void printThinking(SearchState& s, int bound);

} // namespace keltu
