#include <regex>

#include "eval.h"
#include "fixture.h"
#include "search.h"
#include "testing/engine_process.h"

namespace posket::test {
namespace {

class Search : public PosketTest {
protected:
    void SetUp() override
    {
        PosketTest::SetUp();
        si.check_input = false;
        si.bench_mode = true;
        si.fixed_time = true;
        si.infinite = true; // no clock check inside these searches
        si.stop = false;
        max_time = si.time_left = 300000;
    }
    int root(const char* f, int depth)
    {
        init_board(f);
        ext_deu_side = side;
        start_time = get_ms();
        stop_time = start_time + max_time;
        si.abort = false;
        ply = 0;
        get_checker(side);
        return search_root(-30000, 30000, 2 * depth, gchecker1 != -1, gchecker1, gchecker2);
    }
};

TEST_F(Search, MateStalemateAndExclusion)
{
    EXPECT_EQ(root("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 2), 30000 - 1);
    EXPECT_EQ(move_str(pv[0][0]), std::string("d1d8"));
    EXPECT_EQ(root("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 2), 0); // stalemate
    EXPECT_EQ(root("3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 2), 0 - 30000); // mated at the root
    ExcludeMove.moves[0] = make_move(sq("a1"), sq("b2"), EMPTY, 1);
    ExcludeMove.moves[1] = make_move(sq("h3"), sq("h4"), EMPTY, 16);
    ExcludeMove.count = 2;
    EXPECT_EQ(root("k7/8/8/8/8/7P/1r6/K7 w - - 0 1", 2), -30001);
    ExcludeMove.count = 0;
}

TEST_F(Search, RepetitionScoresContemptForTheRootSide)
{
    init_board("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    for (const char* m : {"a1a2", "e8d8", "a2a1", "d8e8"}) ASSERT_TRUE(play(m));
    ply = 0;
    first_move[0] = 0;
    // The position after a1a2 e8d8 was met once: its search value is the contempt.
    ASSERT_TRUE(play("a1a2"));
    ext_deu_side = BLACK;
    EXPECT_EQ(contempt_value(), -15); // black to move is the root side
    EXPECT_EQ(reps(), 1);
    ASSERT_TRUE(play("e8d8"));
    EXPECT_EQ(reps(), 1);
    EXPECT_EQ(contempt_value(), 15);
}

TEST_F(Search, FiftyClockOf99WithoutGameMovesReadsNoRecordBelowZero)
{
    init_board("4k3/8/8/8/8/8/8/R3K3 w - - 99 1");
    EXPECT_EQ(reps(), 0);
    EXPECT_NE(root("4k3/8/8/8/8/8/8/R3K3 w - - 99 1", 3), 0 - 30000);
}

TEST_F(Search, SingleReplyInCheckHalvesTheTime)
{
    init_board("k7/8/8/8/8/8/1r6/K6r w - - 0 1"); // Kxb2 is the only reply
    max_time = 1000;
    start_time = get_ms();
    stop_time = start_time + 1000;
    ext_deu_side = side;
    si.abort = false;
    get_checker(side);
    const std::int64_t before = stop_time;
    search_root(-30000, 30000, 2, true, gchecker1, gchecker2);
    EXPECT_EQ(before - stop_time, 500);
}

TEST_F(Search, Budgets)
{
    struct Case {
        std::int64_t movetime, clock, inc;
        int movestogo;
        bool ponder;
        std::int64_t max_time, time_left;
    };
    const Case cases[] = {
        {-1, 60000, -1, -1, false, 1988, 59640}, {-1, 10000, 100, -1, false, 396, 9640},
        {-1, 1000, -1, 1, false, 658, 940},      {2000, -1, -1, -1, true, 2500, 2000},
        {-1, -1, -1, -1, false, 6000000, 6000000},
    };
    for (const Case& c : cases) {
        si.time_left = 0;
        set_budget(c.movetime, c.clock, c.inc, c.movestogo, c.ponder);
        EXPECT_EQ(max_time, c.max_time) << c.clock;
        EXPECT_EQ(si.time_left, c.time_left) << c.clock;
        if (c.ponder) {
            EXPECT_EQ(si.ponder_limit, 2500);
        }
    }
    set_budget(-1, 400, 2000, -1, false);
    EXPECT_LE(max_time, 238);
}

TEST_F(Search, OrderingHelpers)
{
    init_board("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    gen();
    const move target = gen_dat[first_move[0] + 3].m;
    hash_sort(first_move[0], target);
    EXPECT_EQ(gen_dat[first_move[0]].m.u, target.u);
    gen_dat[first_move[0] + 5].score = 500;
    sort(first_move[0]);
    EXPECT_EQ(gen_dat[first_move[0]].score, 500);
    EXPECT_TRUE(MoveAttacksKing(make_move(sq("a1"), sq("a8"), EMPTY, 0)));
    EXPECT_FALSE(MoveAttacksKing(make_move(sq("a1"), sq("a7"), EMPTY, 0)));
    EXPECT_EQ(piece[sq("a1")], ROOK);
    EXPECT_EQ(hash, scratch_hash());
    EXPECT_EQ(value_to_mate(29999), 1);
    EXPECT_EQ(value_to_mate(-29998), -1);
    EXPECT_EQ(value_to_mate(100), 0);
}

TEST_F(Search, BenchNodesArePinned)
{
    enginetest::EngineProcess p;
    ASSERT_TRUE(p.start(enginetest::programPath("posket_bench")));
    const auto r = p.readUntilExit(enginetest::scaled(std::chrono::milliseconds(60000)));
    ASSERT_TRUE(r.exited);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.back(), "bench nodes 295403");
}

// The generated move of the position on the board written `text`.
move generated(const std::string& text)
{
    gen();
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i)
        if (move_text(gen_dat[i].m) == text) return gen_dat[i].m;
    ADD_FAILURE() << "no generated move " << text;
    return move{};
}

TEST_F(Search, APonderMoveGoesOnlyWithTheBestMoveItAnswersAndOnlyWhenLegalAfterIt)
{
    struct Case {
        const char* ponder_after; // the first move of the line the ponder move came from
        const char* ponder;       // a move of the position after e2e4, or (for an illegal one) of the start position
        const char* expected;
    } cases[] = {
        {"e2e4", "e7e5", "bestmove e2e4 ponder e7e5"},
        {"d2d4", "e7e5", "bestmove e2e4"},      // the reply of another line
        {"e2e4", "d2d4", "bestmove e2e4"},      // not a move after e2e4
        {"", "e7e5", "bestmove e2e4"},          // no line
    };
    for (const auto& c : cases) {
        reset_engine();
        si.ponder_enabled = true;
        si.pondering = si.infinite = si.stop = false;
        ply = 0;
        const move best = generated("e2e4");
        si.ponder_after = *c.ponder_after ? generated(c.ponder_after) : move{};
        if (std::string(c.ponder) == "d2d4") {
            si.ponder_move = generated("d2d4");
        } else {
            ASSERT_TRUE(makemove(best.b));
            si.ponder_move = generated(c.ponder);
            takeback();
        }
        pv[0][0] = best;
        max_depth = 4;
        testing::internal::CaptureStdout();
        ShowBestMove();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(std::string(c.expected) + "\n"), std::string::npos) << c.ponder_after << " " << c.ponder << ": " << out;
    }
}

} // namespace
} // namespace posket::test
