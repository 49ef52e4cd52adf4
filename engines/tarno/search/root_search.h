#pragma once
// The root of the tree search: the ranked list of root moves with the result
// of each move's last search, and one iteration over them.

#include <cstdint>

#include "board/board.h"
#include "tarno_support/string.h"

namespace tarno {

class Search;

inline constexpr int kRootMoveSlots = 200;
inline constexpr int kRootPvLength = 99;

struct RootMove {
    BoardMove move = 0;
    std::int32_t score = -20000;
    std::int32_t alpha = -20000;
    std::int32_t beta = 20000;
    std::int32_t pvDepth = 0;
    std::int64_t nodesSpent = 0;
    std::int64_t nodesAtResult = 0;
    std::int64_t tablebaseHitsAtResult = 0;
    std::int32_t depth = 0;
    std::int64_t elapsedAtResult = 0;
    tarno_support::String pvText;
    BoardMove pv[kRootPvLength] = {};
};

struct RootMoveList {
    std::int32_t count = 0;
    RootMove moves[kRootMoveSlots];
};

void ResetRootMove(RootMove& record);
// Is the record's last result an exact score: the result of a principal-
// variation search of its move at its depth, inside its window? A zero-window
// result, or one outside the window, is only a bound.
bool HoldsExactResult(const RootMove& record);
// Does a rank above b (greater depth, exact before inexact, then score or nodes)?
bool RanksAbove(const RootMove& a, const RootMove& b);
void RankRootMove(RootMoveList& list, int index);
void OrderRootMoves(Search& search, BoardMove hashMove);
// Advances moveIndex of the root record to the next move to search; false when none is left.
bool PickRootMove(PlyState& root, RootMoveList& list);
void RecordRootResult(RootMoveList& list, PlyState& root, std::int64_t nodesUsed, std::int64_t nodesNow,
                      std::int64_t tablebaseHits, std::int64_t elapsed, const tarno_support::String& pvText,
                      const BoardMove* pv);
void PrepareRootChildZeroWindow(PlyState& child, const PlyState& parent);
int SearchRoot(Search& search, int alpha, int beta, int depth, int previousScore);

} // namespace tarno
