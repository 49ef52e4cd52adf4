#include "search/time_control.h"

#include "board/engine_state.h"
#include "platform/clock.h"

#include <algorithm>

namespace nessary {

int32_t CurrentTime() { return static_cast<int32_t>(static_cast<uint32_t>(platform::monotonicMs() / 10)); }

int32_t ElapsedTime() { return elapsedBetween(engineState.searchStartTime, CurrentTime()); }

namespace {

void setAll(int32_t v) {
    EngineState& s = engineState;
    s.limitEasy = s.limitHalf = s.limitNormal = s.limitMax = v;
}

// The limits from the remaining time, moves to go and increment.
void allotFromClock() {
    EngineState& s = engineState;
    const int32_t avail = s.timeLeftCs - 200;
    if (s.movesToGo == 1) {
        setAll(avail);
        return;
    }
    int32_t n = s.ponderEnabled == 1 ? 20 : 30;
    if (s.movesPerControl != 0 && s.movesToGo < n) n = s.movesToGo;
    if (n <= 0) n = 1;  // no division by zero on a bad "moves to go"
    int32_t target = static_cast<int32_t>(s.incrementCs * 0.9 + static_cast<double>(avail / n));
    if (target > avail) target = avail;
    s.limitNormal = target;
    s.limitEasy = static_cast<int32_t>(target * 0.15);
    s.limitHalf = static_cast<int32_t>(target * 0.5);
    s.limitMax = std::max(target, avail / 2);
}

} // namespace

void AllotTime() {
    EngineState& s = engineState;
    s.searchStartTime = CurrentTime();
    if (s.guessSearch == 1) setAll(100);
    else if (s.testMode == 1) setAll(s.timeLeftCs);
    else allotFromClock();
}

void ReallotTime() { allotFromClock(); }

int TimeIsUp() {
    const EngineState& s = engineState;
    if (s.analyzeMode) return 0;
    const int32_t e = ElapsedTime();
    if (s.easyMove && e >= s.limitEasy) return 1;
    if (!s.failedLow && !s.newBestMove && e >= s.limitHalf) return 1;
    if (!s.failedLow && e >= s.limitNormal) return 1;
    return e >= s.limitMax;
}

int HardTimeIsUp() { return !engineState.analyzeMode && ElapsedTime() >= engineState.limitMax; }

} // namespace nessary
