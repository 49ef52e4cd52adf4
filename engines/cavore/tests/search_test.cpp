// Go limits, time allotment, option units and mate texts.
#include "fixture.h"

namespace cavore::test {
namespace {

class Search : public EngineTest {};

TEST_F(Search, GoLimits)
{
    ResetGoLimits();
    ParseGoLimits("go wtime 1000 btime 2000 winc 10 binc 20");
    EXPECT_EQ(tree.wTime, 1000u);
    EXPECT_EQ(tree.bTime, 2000u);
    EXPECT_EQ(tree.wInc, 10u);
    EXPECT_EQ(tree.bInc, 20u);
    EXPECT_EQ(tree.maxDepth, 9999u);
    ResetGoLimits();
    ParseGoLimits("go INFINITE");
    EXPECT_FALSE(tree.infinite);
    ParseGoLimits("go searchmoves e2e4 depth 3");
    EXPECT_EQ(tree.maxDepth, 3u);
    ResetGoLimits();
    ParseGoLimits("go wtime 99999999999 btime -5");
    EXPECT_EQ(tree.wTime, 4294967295u);
    EXPECT_EQ(tree.bTime, 0u);
}

TEST_F(Search, TimeAllotment)
{
    struct Case {
        std::uint32_t wtime, movetime;
        bool ponder;
        double q1, q2, q3, q4;
        std::uint32_t moves;
    };
    const Case cases[] = {
        {60000, 0, true, 1153.8, 2307.7, 4615.4, 8307.7, 26},
        {60000, 0, false, 1000, 2000, 4000, 7200, 30},
        {0, 1000, true, -1, -1, -1, 1000, 26},
        {10000, 0, true, 10000 / 26.0 / 4, 10000 / 26.0 / 2, 10000 / 26.0, 10000 / 26.0 * 2, 26},
    };
    for (const Case& c : cases) {
        ResetGoLimits();
        tree.wTime = c.wtime;
        tree.moveTime = c.movetime;
        tree.ponderEnabled = c.ponder;
        io.rootSide = White;
        allotTime(tree, true);
        EXPECT_NEAR(tree.timeQ1, c.q1, 0.1);
        EXPECT_NEAR(tree.timeQ2, c.q2, 0.1);
        EXPECT_NEAR(tree.timeQ3, c.q3, 0.1);
        EXPECT_NEAR(tree.timeQ4, c.q4, 0.1);
        EXPECT_EQ(tree.movesToGo, c.moves);
    }
    tree.ponderEnabled = true;
    ResetGoLimits();
    tree.mateLimit = 5;
    tree.maxDepth = 3;
    allotTime(tree, true);
    EXPECT_EQ(tree.maxDepth, 10u);
}

TEST_F(Search, OptionUnitsAndMates)
{
    EXPECT_EQ(toStored(Unit::Depth, 150), 96);
    EXPECT_EQ(fromStored(Unit::Depth, 96), 150);
    EXPECT_EQ(toStored(Unit::Percent, 60), 9830);
    EXPECT_EQ(fromStored(Unit::Percent, 9830), 60);
    EXPECT_EQ(toStored(Unit::Depth, 300), 192);
    EXPECT_EQ(mateDistance(29999), 1);
    EXPECT_EQ(mateDistance(-29998), -1);
    EXPECT_EQ(mateDistance(-30000), -1);
    EXPECT_EQ(mateDistance(100), 0);
}

TEST_F(Search, SetOptionStoresConvertedValues)
{
    const std::int32_t limit = board.lazyEvalLimit;
    SetOption("setoption name LMRreduction value 150");
    EXPECT_EQ(tree.lmrReduction, 96);
    SetOption("setoption name LazyEval value false");
    EXPECT_FALSE(board.lazyEval);
    EXPECT_EQ(board.lazyEvalLimit, limit);
    SetOption("setoption name LazyEvalLimit value 300");
    EXPECT_EQ(board.lazyEvalLimit, 300);
    EXPECT_FALSE(board.lazyEval);
    SetOption("setoption name BookFile value my book.bin");
    EXPECT_EQ(book.fileName, "my book.bin");
    SetOption("setoption name xyz value 1");
    SetOption("setoption n");
    storeTrans(0x1234567800000010ull, 77, 5, 10, 30000);
    Move m;
    int a, b, c, d;
    ASSERT_TRUE(probeTrans(0x1234567800000010ull, m, a, b, c, d));
    SetOption("setoption name Clear Hash");
    EXPECT_FALSE(probeTrans(0x1234567800000010ull, m, a, b, c, d));
    // Below the minimum the minimum is stored; above the maximum the value as given.
    SetOption("setoption name NullReduction value -999999999");
    EXPECT_EQ(tree.nullReduction, 0);
    SetOption("setoption name LMRMoveNumber value 0");
    EXPECT_EQ(tree.lmrMoveNumber, 1);
    SetOption("setoption name NullReduction value 900");
    EXPECT_EQ(tree.nullReduction, 576);
    SetOption("setoption name NullReduction value 300");
    SetOption("setoption name LMRMoveNumber value 3");
    SetOption("setoption name LMRreduction value 100");
    SetOption("setoption name LazyEval value true");
    SetOption("setoption name LazyEvalLimit value 200");
}

TEST_F(Search, FixedDepthFindsTheMateAndKeepsTheBoard)
{
    setup("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
    const Board before = board;
    ResetGoLimits();
    resetSearch(tree);
    tree.maxDepth = 6;
    const int score = searchRoot(tree, board);
    EXPECT_EQ(moveText(tree.bestMove), "a1a8");
    EXPECT_EQ(score, 29999);
    EXPECT_EQ(tree.lastDepth, 3);
    EXPECT_EQ(board.hashKey, before.hashKey);
    setup("7k/5QQ1/8/8/8/8/8/6K1 b - - 0 1");  // stalemate... checkmate? g7 guarded: mate
    ResetGoLimits();
    resetSearch(tree);
    tree.maxDepth = 3;
    EXPECT_EQ(searchRoot(tree, board), -29999);
    EXPECT_EQ(tree.bestMove, MoveNone);
    setup("7k/8/6Q1/8/8/8/8/6K1 b - - 0 1");
    ResetGoLimits();
    resetSearch(tree);
    tree.maxDepth = 3;
    EXPECT_EQ(searchRoot(tree, board), 0);
}

} // namespace
} // namespace cavore::test
