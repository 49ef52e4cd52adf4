// Time allotment and the time tests.
#include "search/time_control.h"
#include "test_util.h"

namespace nessary::test {
namespace {

using TimeControlTest = EngineTest;

struct AllotCase {
    const char* name;
    int32_t timeLeft, increment, movesPerControl, movesToGo, ponder;
    int32_t easy, half, normal, max;
};

TEST_F(TimeControlTest, Limits) {
    const AllotCase cases[] = {
        {"plain", 30000, 0, 0, 0, 0, 148, 496, 993, 14900},
        {"one move to go", 30000, 0, 0, 1, 0, 29800, 29800, 29800, 29800},
        {"increment", 30000, 1200, 0, 0, 0, 310, 1036, 2073, 14900},
        {"level 40 hard", 30000, 0, 40, 40, 1, 223, 745, 1490, 14900},  // n = 20
        {"level 10", 30000, 0, 10, 10, 0, 447, 1490, 2980, 14900},        // n = 10
        {"under two seconds", 150, 0, 0, 0, 0, -7, -25, -50, -25},  // negative limits
    };
    for (const AllotCase& c : cases) {
        engineState = EngineState{};
        engineState.timeLeftCs = c.timeLeft;
        engineState.incrementCs = c.increment;
        engineState.movesPerControl = c.movesPerControl;
        engineState.movesToGo = c.movesToGo;
        engineState.ponderEnabled = c.ponder;
        AllotTime();
        EXPECT_EQ(engineState.limitEasy, c.easy) << c.name;
        EXPECT_EQ(engineState.limitHalf, c.half) << c.name;
        EXPECT_EQ(engineState.limitNormal, c.normal) << c.name;
        EXPECT_EQ(engineState.limitMax, c.max) << c.name;
    }
    engineState.testMode = 1;
    engineState.timeLeftCs = 500;
    AllotTime();
    EXPECT_EQ(engineState.limitEasy, 500);
    EXPECT_EQ(engineState.limitMax, 500);
    engineState.guessSearch = 1;
    AllotTime();
    EXPECT_EQ(engineState.limitNormal, 100);
}

TEST_F(TimeControlTest, TimeIsUpOrder) {
    // Half a second either side of each limit: the clock read between setting
    // the start and the check may move on meanwhile.
    engineState.limitEasy = 1000, engineState.limitHalf = 2000;
    engineState.limitNormal = 3000, engineState.limitMax = 4000;
    const struct {
        int32_t elapsed;
        uint8_t easy, newBest, failedLow;
        int up;
    } cases[] = {
        {1500, 1, 0, 0, 1}, {1500, 0, 0, 0, 0}, {2500, 0, 0, 0, 1}, {2500, 0, 1, 0, 0},
        {3500, 0, 1, 0, 1}, {3500, 0, 0, 1, 0}, {3500, 1, 0, 1, 1}, {4500, 0, 1, 1, 1},
    };
    for (const auto& c : cases) {
        engineState.searchStartTime = CurrentTime() - c.elapsed;
        engineState.easyMove = c.easy;
        engineState.newBestMove = c.newBest;
        engineState.failedLow = c.failedLow;
        EXPECT_EQ(TimeIsUp(), c.up) << c.elapsed << " " << int(c.easy) << int(c.newBest) << int(c.failedLow);
        EXPECT_EQ(HardTimeIsUp(), c.elapsed >= 4000 ? 1 : 0);
    }
    engineState.analyzeMode = 1;
    EXPECT_EQ(TimeIsUp(), 0);
    EXPECT_EQ(HardTimeIsUp(), 0);
}

TEST_F(TimeControlTest, WrappedClockGivesTheRightElapsedTime) {
    EXPECT_EQ(elapsedBetween(INT32_MAX - 5, INT32_MIN + 4), 10);
    EXPECT_EQ(elapsedBetween(-3, 7), 10);
}

} // namespace
} // namespace nessary::test
