// Search helpers, draw test and the pinned benchmark count.
#include "fixture.h"
#include "search/bench.h"
#include "search/hashtable.h"
#include "search/root.h"
#include "search/search.h"
#include "uci/uci.h"

namespace dvin {
namespace {

class SearchTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        inputPolling = false;
        hashtable_clear();
    }
    void TearDown() override { inputPolling = true; }
};

TEST_F(SearchTest, ScoreText)
{
    struct Case {
        int score;
        const char* text;
    } cases[] = {{63998, "score mate 1"}, {-63997, "score mate -1"}, {1239, "score cp 123"}, {-1239, "score cp -123"},
                 {63488, "score cp 6348"}, {63489, "score mate 255"}, {0, "score cp 0"}};
    for (const Case& c : cases)
        EXPECT_EQ(search_scoreText(c.score), c.text) << c.score;
}

TEST_F(SearchTest, RepetitionAndFiftyMoveDraws)
{
    play({"g1f3", "g8f6", "f3g1", "f6g8"});
    EXPECT_EQ(search_isDraw(g_position), 1);
    start_position_init();
    play({"g1f3", "g8f6", "f3g1"});
    EXPECT_EQ(search_isDraw(g_position), 0);
    start_position_init();
    play({"g1f3", "g8f6"});
    EXPECT_EQ(search_isDraw(g_position), 0);
    g_position.state[g_position.ply].fifty_count = 100;
    EXPECT_EQ(search_isDraw(g_position), 1);
    SearchStats stats;
    EXPECT_EQ(search_alphaBeta(g_position, -65000, 65000, 3, 2, stats, 1, 0), 0);
}

TEST_F(SearchTest, MatedAndStalemated)
{
    SearchStats stats;
    position_set(g_position, "R5k1/5ppp/8/8/8/8/5PPP/6K1 b - -");
    EXPECT_EQ(search_alphaBeta(g_position, -65000, 65000, 2, 2, stats, 1, 0), 2 - 64000);
    position_set(g_position, "7k/5Q2/6K1/8/8/8/8/8 b - -");
    EXPECT_EQ(search_alphaBeta(g_position, -65000, 65000, 2, 2, stats, 1, 0), 0);
}

TEST_F(SearchTest, QuiescenceReturnsBetaOnAKingCapture)
{
    position_set(g_position, "4k3/8/8/8/8/8/8/4RK2 b - -");
    play({"e8e7"});
    SearchStats stats;
    EXPECT_EQ(search_quiescence(g_position, -100, 60000, 3, stats), 60000);
}

TEST_F(SearchTest, PickerOrder)
{
    // Table move first and only once; good captures, killers, quiet moves, losing captures last.
    position_set(g_position, "4k3/8/8/3p4/2Q1n3/8/8/4K3 w - -");
    MovePicker mp;
    mp.tableMove = move_fromText("e1d2", g_position);
    mp.killer1 = mp.tableMove;
    mp.killer2 = move_fromText("e1f1", g_position);
    mp.counter = 0;
    mp.phase = 0;
    std::vector<std::string> order;
    for (Move m = movepicker_next(g_position, mp); m; m = movepicker_next(g_position, mp))
        order.push_back(move_toText(m));
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[0], "e1d2");
    EXPECT_EQ(order[1], "c4d5");  // wins a pawn
    EXPECT_EQ(order[2], "e1f1");  // second killer (first equals the table move)
    EXPECT_EQ(order.back(), "c4e4");  // queen takes a knight the pawn defends
    EXPECT_EQ(std::count(order.begin(), order.end(), "e1d2"), 1);
}

TEST_F(SearchTest, BenchNodesArePinned)
{
    EXPECT_EQ(run_search_bench(BENCH_DEPTH), 2294184u);
}

} // namespace
} // namespace dvin
