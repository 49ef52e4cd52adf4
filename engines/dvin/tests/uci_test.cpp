// "go" limits and coordinate move text.
#include <climits>

#include "fixture.h"

namespace dvin {
namespace {

using test::sq;

class GoLimitsTest : public test::EngineTest {};

TEST_F(GoLimitsTest, KeywordsSetModeAndLimits)
{
    struct Case {
        const char* args;
        int mode, depth;
    } cases[] = {
        {"wtime 1500 btime 1500", MODE_DEPTH, 4},
        {"wtime 60000 btime 60000 depth 6", MODE_DEPTH, 6},
        {"depth 3 nodes 500", MODE_NODES, 3},
        {"infinite", MODE_INFINITE, 0},
        {"mate 3", MODE_MATE, 0},
        {"movetime 2000 depth 9", MODE_MOVETIME, 9},
        {"wtime 1000 winc 5000", MODE_CLOCK, 0},
    };
    for (const Case& c : cases) {
        test::reset_limits();
        go_parseLimits(c.args, 1);
        EXPECT_EQ(searchMode, c.mode) << c.args;
        EXPECT_EQ(depthLimit, c.depth) << c.args;
    }
}

TEST_F(GoLimitsTest, BareGoRepeatsAndCapitalsAreUnseen)
{
    go_parseLimits("depth 5", 1);
    go_parseLimits("", 1);
    EXPECT_EQ(searchMode, MODE_DEPTH);
    EXPECT_EQ(depthLimit, 5);

    test::reset_limits();
    go_parseLimits("WTIME 5000", 1);
    EXPECT_EQ(wtime, 1000);

    go_parseLimits("wtime 99999999999 btime 5000 winc 99999999999", 1);
    EXPECT_EQ(wtime, INT_MAX);
    EXPECT_EQ(winc, INT_MAX);
    EXPECT_EQ(searchMode, MODE_CLOCK);  // own time plus increment does not wrap below 2000

    go_parseLimits("ponder wtime 60000 btime 500", 0);
    EXPECT_EQ(pondering, 1);
    EXPECT_EQ(searchMode, MODE_DEPTH);  // Black has 500 ms
    go_parseLimits("wtime 60000 btime 60000", 0);
    EXPECT_EQ(pondering, 0);
}

TEST_F(GoLimitsTest, ClockBudget)
{
    struct Case {
        const char* args;
        int white, budget;
    } cases[] = {
        {"wtime 60000 btime 1000", 1, 2700},
        {"wtime 60000 btime 1000 movestogo 10", 1, 5400},
        {"wtime 1000 winc 5000 btime 9000", 1, 900},
        {"wtime 1000 btime 40000 binc 1000", 0, 2700},
        {"wtime 99999999999 btime 1 winc 99999999999", 1, 1932735282},
    };
    for (const Case& c : cases) {
        test::reset_limits();
        go_parseLimits(c.args, c.white);
        EXPECT_EQ(clock_budgetMs(c.white), c.budget) << c.args;
    }
}

class MoveTextTest : public test::EngineTest {};

TEST_F(MoveTextTest, ReadsSquaresPieceAndPromotion)
{
    position_set(g_position, "4k3/4P3/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(move_promotion(move_fromText("e7e8q", g_position)), 5);
    EXPECT_EQ(move_promotion(move_fromText("e7e8n", g_position)), 2);
    EXPECT_EQ(move_promotion(move_fromText("e7e8", g_position)), 0);
    EXPECT_EQ(move_promotion(move_fromText("e7e8Q", g_position)), 0);
    Move m = move_fromText("z9a1", g_position);
    EXPECT_EQ(move_from(m), 0);
    EXPECT_EQ(move_to(m), sq("a1"));
    position_set(g_position, "4k3/8/8/8/8/8/4p3/K7 b - -");
    EXPECT_EQ(move_promotion(move_fromText("e2e1r", g_position)), 10);
    start_position_init();
    Move e4 = move_fromText("e2e4", g_position);
    EXPECT_EQ(e4, make_move_word(sq("e2"), sq("e4"), WP));
    EXPECT_EQ(move_toText(make_move_word(sq("a7"), sq("a8"), WP, 0, 5)), "a7a8q");
}

} // namespace
} // namespace dvin
