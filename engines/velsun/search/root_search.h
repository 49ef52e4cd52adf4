#pragma once
// One iteration on one thread: aspiration windows, the root move loop,
// the root list order and the multi-PV table.

#include <cstdint>

#include "board/position.h"
#include "frontend/threads.h"
#include "search/quiescence.h"

namespace velsun {

struct RootMove {
    std::uint32_t move;
    std::int32_t score;
    std::uint64_t nodes;
};

constexpr int MaxRootMoves = 218;
constexpr int MaxIterations = 159;

// A thread's root copy, root list (zero-terminated) and iteration results.
struct RootData {
    Position root;
    RootMove rootMoves[MaxRootMoves + 2];
    std::int32_t iterationScore[MaxIterations + 1];
    Move iterationPv[MaxIterations + 1][64];
};
extern RootData rootData[MaxThreads];

// Main thread: moves completed in the current root search.
extern int rootMovesDone;

struct MultiPvEntry {
    std::int32_t score;  // -32001: not valid
    std::int32_t iteration;
    Move move, moveAgain;
    Move pv[64];
};
extern MultiPvEntry multiPvTable[MaxRootMoves];
extern int multiPvCount;

// Iteration d (root depth 2d half plies) on the thread of `root`.
void searchDepth(Position& root, int d);
int searchRoot(Position& root, int depth, int alpha, int beta, PvLine& pv);
bool multiPvUpdate(int depth, int& alpha, int beta, int n, int score, Move move, const PvLine& line, bool force);

} // namespace velsun
