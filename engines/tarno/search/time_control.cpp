#include "search/time_control.h"

#include <algorithm>

#include "search/reports.h"
#include "search/search.h"
#include "search/search_settings.h"
#include "search/strength_limit.h"

namespace tarno {

TimeControl timeControl;
IterationHistory iterationHistory;

namespace {

int Increment()
{
    return timeControl.engineIsWhite ? timeControl.whiteIncrement : timeControl.blackIncrement;
}

} // namespace

bool IsUnlimited()
{
    return searchSettings.infiniteMode.load(std::memory_order_relaxed) || timeControl.clockMode == kNoClock ||
           timeControl.pondering.load(std::memory_order_relaxed);
}

std::int64_t AvailableTime()
{
    const TimeControl& t = timeControl;
    if (t.clockMode == kFixedMoveTime)
        return t.ownTime;
    if (t.clockMode == kClock)
        return t.ownTime + Increment();
    return 0;
}

int MovesToPlan()
{
    const TimeControl& t = timeControl;
    int m = t.movesToGo, n = t.gamePlyTotal / 2;
    int k;
    if (m != 0)
        k = t.protocolMode == 1 ? m - n % m : t.protocolMode == 2 ? m : 1;
    else
        k = std::max(60 - n, 35);
    return std::max(k, 1);
}

std::int64_t TargetTime()
{
    const TimeControl& t = timeControl;
    if (t.pondering.load(std::memory_order_relaxed))
        return kUnlimitedTime;
    switch (t.clockMode) {
    case kFixedMoveTime:
        return t.ownTime;
    case kNoClock:
    case kNodeLimit:
        return kUnlimitedTime;
    case kClock: {
        if (t.clockRunOut.load(std::memory_order_relaxed))
            return Increment() / 4;
        std::int64_t total = AvailableTime();
        std::int64_t k = MovesToPlan();
        std::int64_t v = total / 3;
        if (Increment() == 0)
            v = std::min(v, total - 500 * k);
        v = std::min(v, total - 2000);
        v = std::min(v, total / (k + 1));
        return v <= 0 ? 0 : v;
    }
    default:
        return 0;
    }
}

std::int64_t MaxTime(int state)
{
    const TimeControl& t = timeControl;
    if (t.pondering.load(std::memory_order_relaxed) || t.clockMode == kFixedMoveTime || t.clockMode == kNoClock ||
        t.clockMode == kNodeLimit)
        return kUnlimitedTime;
    std::int64_t v = 0;
    if (t.clockMode == kClock) {
        std::int64_t total = AvailableTime();
        v = total / (MovesToPlan() + 2);
        if (t.movesToGo == 0) {
            if (total < 10000 && Increment() == 0)
                v /= 2;
            std::int64_t f = std::clamp<std::int64_t>((total + 6810000) / 7110, 1000, 2000);
            v = v * f / 1000;
        }
    }
    switch (state) {
    case kEasyMove: v = v >= 1000 ? v / 5 : v >= 333 ? 333 : v; break;
    case kNormal: v = v / 8 * 10; break;
    case kUnstable: v = v * 4; break;
    case kFailingLow: v = v * 15; break;
    case kBookMove: v = v / 5; break;
    default: break;
    }
    v += Increment();
    return v <= 0 ? 0 : v;
}

std::int64_t StopLimit(int k) { return std::min(TargetTime(), MaxTime(timeControl.state) / 10 * k); }

std::int64_t ElapsedMilliseconds() { return timeControl.timer.ElapsedWall(); }

bool TimeExceededAt(int k, std::int64_t elapsed)
{
    if (timeControl.ownTime <= 0 || timeControl.pondering.load(std::memory_order_relaxed))
        return false;
    return elapsed + 10 >= StopLimit(k);
}

bool TimeExceeded(int k) { return TimeExceededAt(k, ElapsedMilliseconds()); }

bool HasTimeForNextIteration()
{
    if (timeControl.ownTime <= 0 || timeControl.pondering.load(std::memory_order_relaxed))
        return true;
    return ElapsedMilliseconds() + 10 < StopLimit(7);
}

void RecordIterationScore(int depth, int score, bool /*whiteToMove*/)
{
    if (depth >= 0 && depth <= 79)
        iterationHistory.scores[depth] = score;
    iterationHistory.lastDepth = depth;
}

namespace {

void SetBoth(int state)
{
    timeControl.state = state;
    timeControl.pendingState = state;
}

} // namespace

void UpdateTimeState(int score, bool bookMoveExists, int alpha)
{
    if (iterationHistory.lastDepth < 3)
        return;
    TimeControl& t = timeControl;
    t.state = t.pendingState;
    switch (t.pendingState) {
    case kEasyMove:
        if (score <= alpha && iterationHistory.lastDepth > 7)
            SetBoth(kFailingLow);
        break;
    case kNormal:
    case 3:
        if (score <= alpha)
            SetBoth(kFailingLow);
        else if (bookMoveExists)
            SetBoth(kBookMove);
        break;
    case kUnstable:
    case kFailingLow:
        if (score <= alpha)
            SetBoth(kFailingLow);
        else
            CheckScoreStability(score);
        break;
    default:
        break;
    }
}

void CheckScoreStability(int s)
{
    int depth = iterationHistory.lastDepth;
    if (depth < 3 || depth > 79)
        return;
    int a = iterationHistory.scores[depth], b = iterationHistory.scores[depth - 1];
    if (s + 200 < a || s + 200 < b)
        return;
    if (a > 600 || a < -600)
        SetBoth(kNormal);
    else if (s + 40 < std::max(a, b))
        SetBoth(kUnstable);
    else
        SetBoth(kNormal);
}

bool PvLosesMaterial(const BoardMove* pv, int length)
{
    static const int value[13] = {0, 1, 1, 4, 4, 4, 4, 6, 6, 10, 10, 0, 0};
    int sum = 0;
    for (int i = 0; i < length && i < 99; ++i) {
        BoardMove m = pv[i];
        if (m == 0)
            break;
        bool own = i % 2 == 0;
        int kind = MoveKind(m);
        int captured = kind == kWhiteEnPassant || kind == kBlackEnPassant ? 1 : value[MoveCaptured(m)];
        if (captured == 0) {
            if (own && i >= 4)
                break;
            continue;
        }
        sum += own ? captured : -captured;
    }
    return sum < 0;
}

void ResetNodeCountdown(Search& search)
{
    std::int64_t countdown = 20000;
    if (timeControl.clockMode == kNodeLimit) {
        std::int64_t left = timeControl.nodeLimit - search.nodes.load(std::memory_order_relaxed);
        if (left < 20000)
            countdown = left;
    }
    if (StrengthLimit.limited)
        countdown = std::min<std::int64_t>(countdown, StrengthCheckInterval());
    search.nodeCountdown = countdown;
}

void PeriodicCheck(Search& search, int reason)
{
    if (reason == 0 && TimeExceeded(12) && search.iterationDepth >= 1)
        searchSettings.stopFlag.store(1, std::memory_order_relaxed);
    if (reason == 2 && search.iterationDepth >= 1)
        searchSettings.stopFlag.store(1, std::memory_order_relaxed);
    if ((timeControl.clockMode == kNodeLimit || reason == 1) &&
        search.nodes.load(std::memory_order_relaxed) >= timeControl.nodeLimit)
        searchSettings.stopFlag.store(1, std::memory_order_relaxed);
    if (search.iterationDepth >= 2)
        PaceSearch(search.nodes.load(std::memory_order_relaxed), ElapsedMilliseconds());
    ResetNodeCountdown(search);
    ReportCurrentMove(search, search.board.plies[0].movePlayed, search.rootMoveIndex);
}

} // namespace tarno
