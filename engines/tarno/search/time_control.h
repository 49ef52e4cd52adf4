#pragma once
// How long a think may last: budgets from the clocks, stop tests, time states.

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "tarno_support/timer.h"

namespace tarno {

class Search;

inline constexpr std::int64_t kUnlimitedTime = (std::int64_t{1} << 48) - 1;

// Clock modes.
inline constexpr int kFixedMoveTime = 1, kClock = 3, kNoClock = 4, kNodeLimit = 5;
// Time states.
inline constexpr int kEasyMove = 1, kNormal = 2, kUnstable = 4, kFailingLow = 5, kBookMove = 6;

struct TimeControl {
    std::int32_t protocolMode = 1; // 1 XBoard, 2 UCI
    tarno_support::Timer timer;
    std::int32_t gamePlyTotal = 0;
    std::atomic<std::int64_t> ownTime{0}; // a ponder hit hands the search the clock just received
    std::int64_t opponentTime = 0;
    std::int64_t baseTime = 0;
    std::int32_t clockMode = kNoClock;
    bool engineIsWhite = true;
    std::int32_t state = kNormal;
    std::int32_t pendingState = kNormal;
    std::int32_t whiteIncrement = 0;
    std::int32_t blackIncrement = 0;
    std::int32_t movesToGo = 0;
    std::int64_t nodeLimit = 0;
    std::int32_t mateLimit = 0;
    std::atomic<bool> pondering{false};
    // The clock given to the last clock command had run out (0 or below):
    // the think spends a part of the increment only.
    std::atomic<bool> clockRunOut{false};
};

extern TimeControl timeControl;

// Iteration scores by depth, and the last depth recorded.
struct IterationHistory {
    std::int32_t scores[80] = {};
    std::int32_t lastDepth = 0;
};
extern IterationHistory iterationHistory;

bool IsUnlimited();
std::int64_t AvailableTime();
int MovesToPlan();
std::int64_t TargetTime();
std::int64_t MaxTime(int state);
// min(TargetTime, MaxTime(state) / 10 * k): the limit the stop tests compare with.
std::int64_t StopLimit(int k);
bool TimeExceeded(int k);
bool TimeExceededAt(int k, std::int64_t elapsed);
bool HasTimeForNextIteration();
std::int64_t ElapsedMilliseconds();

void RecordIterationScore(int depth, int score, bool whiteToMove);
void UpdateTimeState(int score, bool bookMoveExists, int alpha);
void CheckScoreStability(int score);
// Does the variation (root side first) lose material by its captures?
bool PvLosesMaterial(const BoardMove* pv, int length);

void ResetNodeCountdown(Search& search);
// 0 regular check, 1 node limit, 2 the caller found the time exceeded.
void PeriodicCheck(Search& search, int reason);

} // namespace tarno
