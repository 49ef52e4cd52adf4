// Search routines, time allotment, the benchmark signature and the tuner.

// --- Time allotment, search routines on fixtures and the benchmark signature.
#include "fixture.h"
#include "io/io.h"
#include "search/bench.h"
#include "moves/move_text.h"
#include "search/root.h"
#include "search/search.h"
#include "uci/uci.h"

#include <unistd.h>

namespace sabeline {
namespace {

class SearchTest : public test::CapturingTest {
protected:
    void SetUp() override
    {
        test::CapturingTest::SetUp();
        init_search_parameters();
    }
};

TEST(AllotmentTest, Cases)
{
    struct Case {
        GoClock clock;
        int side;
        int ms;
    } cases[] = {
        {{60000, 0, 1000, 0, -1, 0}, WHITE, 2487},
        {{800, 800, 0, 0, -1, 0}, WHITE, 10},
        {{800, 800, 0, 0, -1, 0}, BLACK, 10},
        {{0, 0, 0, 0, -1, 1000}, WHITE, 950},
        {{10000, 0, 0, 0, 0, 0}, WHITE, 7500},
        {{0, 0, 0, 0, -1, 0}, WHITE, 5},
        {{0, 30000, 0, 500, 10, 0}, BLACK, (30000 + 5000 - 500) / 10},
        {{3000000000LL, 0, 0, 0, -1, 0}, WHITE, static_cast<int>((3000000000LL - 500) / 40)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(allot_time(c.clock, c.side), c.ms) << c.clock.wtime << " " << c.clock.movetime;
}

TEST_F(SearchTest, MatedAndStalemated)
{
    parse_fen("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    start_search_clock();
    EXPECT_EQ(search(3, 1, 0, true), 0 - MATE_SCORE);
    EXPECT_EQ(pv_search(3, -INFINITE_SCORE, INFINITE_SCORE), -MATE_SCORE);
    EXPECT_EQ(quiescence(QS_DEPTH, -INFINITE_SCORE, INFINITE_SCORE), -MATE_SCORE);
    parse_fen("7k/8/6QK/8/8/8/8/8 b - - 0 1");
    start_search_clock();
    EXPECT_EQ(search(3, 1, 0, true), 0);
    EXPECT_EQ(pv_search(3, -INFINITE_SCORE, INFINITE_SCORE), 0);
    // Outside check quiescence does not see stalemate.
    EXPECT_EQ(quiescence(QS_DEPTH, -INFINITE_SCORE, INFINITE_SCORE), evaluate());
}

TEST_F(SearchTest, ATableMoveStartsARowOnlyWhenLegalAndAlone)
{
    parse_fen("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1"); // the knight is pinned
    pv_rows[0].count = 0;
    // A stale line in the row below.
    pv_rows[1].count = 2;
    pv_rows[1].moves[0] = text_to_move("e7e2");
    pv_rows[1].moves[1] = text_to_move("e1e2");
    start_row_with_table_move(0, text_to_move("e2c3"));
    EXPECT_EQ(pv_rows[0].count, 0);
    start_row_with_table_move(0, text_to_move("e1d1"));
    ASSERT_EQ(pv_rows[0].count, 1);
    EXPECT_EQ(move_text(pv_rows[0].moves[0]), "e1d1");
    EXPECT_EQ(pv_rows[1].count, 0);
}

TEST_F(SearchTest, ZeroWindowFailLowReturnsBetaMinusOne)
{
    start_search_clock();
    EXPECT_EQ(search(2, 5000, 0, true), 4999);
    EXPECT_EQ(search(4, 5000, 1, true), 4999);
}

TEST_F(SearchTest, QuiescenceBounds)
{
    parse_fen("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    start_search_clock();
    int stand = evaluate();
    EXPECT_EQ(quiescence(QS_DEPTH, stand - 100, stand - 50), stand - 50); // beta itself
    // Delta pruning returns alpha when the side has more than one piece.
    parse_fen("4k3/8/8/8/8/8/8/2RQK3 w - - 0 1");
    start_search_clock();
    stand = evaluate();
    EXPECT_EQ(quiescence(QS_DEPTH, stand + 2000, stand + 3000), stand + 2000);
}

TEST_F(SearchTest, RepetitionScoresZero)
{
    test::play({"g1f3", "g8f6", "f3g1", "f6g8"});
    start_search_clock();
    EXPECT_EQ(search(3, 100, 0, true), 0);
    EXPECT_EQ(pv_search(3, -50, 50), 0);
}

TEST_F(SearchTest, MoveTouchesThreat)
{
    parse_fen("4k3/8/8/3n4/8/8/8/R3K3 w - - 0 1");
    Bitboard threat = bit(test::square("d5"));
    EXPECT_TRUE(move_touches_threat(WR, test::square("a1"), test::square("a5"), threat));
    EXPECT_FALSE(move_touches_threat(WR, test::square("a1"), test::square("a4"), threat));
    EXPECT_TRUE(move_touches_threat(WR, test::square("d5"), test::square("d4"), threat)); // leaves it
    EXPECT_FALSE(move_touches_threat(WR, test::square("a1"), test::square("a5"), 0));
    EXPECT_TRUE(move_touches_threat(WP, test::square("c3"), test::square("c4"), threat));
    EXPECT_FALSE(move_touches_threat(WP, test::square("h3"), test::square("h4"), bit(test::square("a5"))));
    EXPECT_TRUE(is_castling_move(WK, 4, 6));
    EXPECT_FALSE(is_castling_move(WK, 4, 5));
}

TEST_F(SearchTest, HistoryUpdateAndAgeing)
{
    PlyRecord& r = current_record();
    Move m = make_move_word(test::square("g1"), test::square("f3"));
    update_history(m, r, 3, false);
    EXPECT_EQ(HISTORY_GOOD[WHITE][test::square("g1")][test::square("f3")], 9);
    HISTORY_GOOD[WHITE][6][21] = 131071;
    HISTORY_TRIES[WHITE][6][21] = 10;
    update_history(m, r, 2, false);
    EXPECT_EQ(HISTORY_GOOD[WHITE][6][21], 131071 / 2 + 4);
    EXPECT_EQ(HISTORY_TRIES[WHITE][6][21], 5);
}

TEST_F(SearchTest, IterativeDeepeningFindsMateAndStops)
{
    parse_fen("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    reset_search_control();
    search_control.max_depth = 20;
    search_control.use_clock = false;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    set_input_fd(fds[0]);
    iterative_deepening();
    set_input_fd(-1);
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_EQ(move_text(search_control.best_move), "d1d8");
    // The deepening ends after the mate score.
    EXPECT_EQ(out.find("info depth 20"), std::string::npos);
    EXPECT_NE(out.find("bestmove d1d8"), std::string::npos);
}

// A MultiPV table line is an exact result: a move searched in the window
// (alpha, infinity) that fails low holds only a bound, and the table ends
// above it. With the mate in five, every move but f1a6 lies far below it.
TEST_F(SearchTest, MultiPvTableShowsExactResultsOnly)
{
    constexpr int DEPTH = 7;
    parse_fen("k4b2/5ppp/2N5/5p2/8/8/PPP2PPP/2K2B1R w - - 3 21");
    reset_search_control();
    search_control.use_clock = false;
    start_search_clock();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    set_input_fd(fds[0]);
    build_root_moves();
    multipv = 3;
    auto lines = [&](const char* prefix) {
        int n = 0;
        for (std::size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix, at + 1))
            ++n;
        return n;
    };
    const int best = search_root(DEPTH, -INFINITE_SCORE, INFINITE_SCORE);
    EXPECT_GT(lines("info multipv 3 "), 0) << out;
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(multipv_slots[k].exact) << k;
    ASSERT_EQ(move_text(search_control.best_move), "f1a6");
    ASSERT_LT(multipv_slots[1].score, best - 60);
    // The same search in a window of 30 about the best score, from empty tables.
    out.clear();
    tt_clear();
    reset_history();
    build_root_moves();
    EXPECT_EQ(search_root(DEPTH, best - 30, best + 30), best);
    set_input_fd(-1);
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_TRUE(multipv_slots[0].exact);
    EXPECT_FALSE(multipv_slots[1].exact);
    EXPECT_FALSE(multipv_slots[2].exact);
    EXPECT_GT(lines("info multipv 1 "), 0) << out;
    EXPECT_EQ(lines("info multipv 2 "), 0) << out;
    EXPECT_EQ(lines(" depth 0"), 0) << out;
}

TEST_F(SearchTest, BenchSignature)
{
    EXPECT_EQ(run_search_bench(BENCH_DEPTH), 2235745u)
        << "The search benchmark's node count changed. A change meant to alter the search must update this "
           "number and say so in its commit message.";
}

} // namespace
} // namespace sabeline

// --- The tuner's coordinate search with an error function of the test's own.
#include <fstream>
#include <map>

#include "fixture.h"
#include "io/io.h"
#include "testing/scratch_dir.h"
#include "uci/tuner.h"

namespace sabeline {
namespace {

class TunerTest : public test::CapturingTest {
protected:
    std::string log_text()
    {
        std::ifstream in(TUNER_LOG_FILE);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    enginetest::ScratchDir folder{enginetest::ScratchDir::Enter::yes};
};

TEST(DecimalCommaTest, Formats)
{
    EXPECT_EQ(decimal_comma(0.0512345678, 7), "0,0512346");
    EXPECT_EQ(decimal_comma(1.5, 6), "1,500000");
    EXPECT_EQ(decimal_comma(-2.0, 1), "-2,0");
}

TEST_F(TunerTest, CoordinateSearchTakesSingleUnitSteps)
{
    const FactorSet target = {0, 4, 1, 2, 0, 1, 3, 0};
    auto quadratic = [&](const FactorSet& set) {
        double e = 0.01;
        for (int i = 0; i < 8; ++i)
            e += 0.001 * (set[i] - target[i]) * (set[i] - target[i]);
        return e;
    };
    std::vector<FactorSet> tried;
    tune([&](const FactorSet& set) -> std::optional<double> {
        tried.push_back(set);
        return quadratic(set);
    });

    // Replay: each trial differs from the best so far in one factor by one unit.
    FactorSet best = {1, 3, 1, 0, 0, 1, 3, 1};
    ASSERT_EQ(tried.front(), best);
    double best_error = quadratic(best);
    for (std::size_t i = 1; i < tried.size(); ++i) {
        const FactorSet& t = tried[i];
        int changed = 0;
        for (int k = 0; k < 8; ++k) {
            EXPECT_GE(t[k], 0);
            if (t[k] != best[k]) {
                ++changed;
                EXPECT_EQ(std::abs(t[k] - best[k]), 1);
            }
        }
        EXPECT_EQ(changed, 1);
        double e = quadratic(t);
        if (best_error - e >= 0.0000001) {
            best = t;
            best_error = e;
        }
    }
    EXPECT_EQ(best, target);
    // A factor at 0 is never tried at -1.
    for (const FactorSet& t : tried)
        for (int v : t)
            EXPECT_GE(v, 0);
    EXPECT_NE(out.find("\nEND. Best Error = 0,010000"), std::string::npos);

    std::string log = log_text();
    EXPECT_EQ(log.rfind("\nBest found E=0,0170000:\n1, 3, 1, 0, 0, 1, 3, 1, \n", 0), 0u) << log;
    EXPECT_NE(log.find("\nGradient after Iteration 1 param 1:\n"), std::string::npos);
    EXPECT_NE(log.find("\nBest found E=0,0100000:\n0, 4, 1, 2, 0, 1, 3, 0, \n"), std::string::npos);
}

TEST_F(TunerTest, TooSmallAGainIsNotTaken)
{
    const FactorSet start = {1, 3, 1, 0, 0, 1, 3, 1};
    auto error = [&](const FactorSet& set) -> std::optional<double> {
        return set == start ? 1.0 : 1.0 - 0.00000005;
    };
    tune(error);
    std::string log = log_text();
    // The first entry and the last are both the starting set.
    EXPECT_EQ(log.rfind("\nBest found E=1,0000000:\n1, 3, 1, 0, 0, 1, 3, 1, \n", 0), 0u);
    std::string last = "\nBest found E=1,0000000:\n1, 3, 1, 0, 0, 1, 3, 1, \n";
    EXPECT_EQ(log.substr(log.size() - last.size()), last);
    EXPECT_NE(out.find("Gradient after Iteration 1 param 8:\n0, 0, 0, 0, 0, 0, 0, 0, \n"), std::string::npos);
    // Factors at 0 (d and e files) were tried at +1 only.
    EXPECT_EQ(out.find("Param: 3 (of 8)= -1"), std::string::npos);
    EXPECT_NE(out.find("Param: 3 (of 8)= 1"), std::string::npos);
}

} // namespace
} // namespace sabeline
