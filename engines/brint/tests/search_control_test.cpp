// Time allotment, stop rules, worker threads and searches through them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/engine_state.h"
#include "app/log.h"
#include "app/search_control.h"
#include "board/attacks.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/text.h"
#include "hash/hash_tables.h"
#include "platform/clock.h"
#include "search/search_state.h"
#include "search/workers.h"
#include "test_support.h"

namespace brint {
namespace {

struct TimeCase {
    const char* name;
    std::int64_t own, increment;
    std::int32_t moves_per_control, moves_to_go, move_number, since_book;
    bool ponder;
    std::int64_t fixed;
    std::int64_t reserve, target, maximum;
};

TEST(AllocateTime, Cases)
{
    const TimeCase cases[] = {
        {"60 s, unknown moves to go", 60000, -1, -1, -1, 0, 20, false, -1, 12000, 1200, 30000},
        {"40 moves per control", 60000, -1, 40, -1, 0, 20, false, -1, 13846, 1153, 30000},
        {"first search after the book", 60000, -1, -1, -1, 0, 1, false, -1, 12000, 4800, 30000},
        {"searches 0 and 2-6 double", 60000, -1, -1, -1, 0, 4, false, -1, 12000, 2400, 30000},
        {"searches 7-15 by 3/2", 60000, -1, -1, -1, 0, 10, false, -1, 12000, 1800, 30000},
        {"ponder divides by 30", 60000, -1, -1, -1, 0, 20, true, -1, 12000, 1600, 30000},
        {"increment", 60000, 2000, -1, -1, 0, 20, false, -1, 12000, 3200, 30000},
        {"increment with ponder", 60000, 2000, -1, -1, 0, 20, true, -1, 12000, 4200, 30000},
        {"own time under 100", 80, -1, -1, -1, 0, 20, false, -1, 16, 1, 40},
        {"fixed time", 60000, -1, -1, -1, 0, 20, false, 5000, 0, 5000, 5000},
        {"negative clock", -500, -1, -1, -1, 0, 20, false, -1, 0, 1, 1},
        {"zero clock", 0, -1, -1, -1, 0, 20, false, -1, 0, 1, 1},
        {"moves to go 0 counts as 1", 60000, -1, -1, 0, 0, 20, false, -1, 45000, 15000, 30000},
    };
    for (const TimeCase& c : cases) {
        TimeControl tc;
        tc.own_time = c.own;
        tc.increment = c.increment;
        tc.moves_per_control = c.moves_per_control;
        tc.moves_to_go = c.moves_to_go;
        tc.fixed_time = c.fixed;
        allocate_time(tc, c.move_number, c.since_book, c.ponder);
        EXPECT_EQ(tc.reserve, c.reserve) << c.name;
        EXPECT_EQ(tc.target, c.target) << c.name;
        EXPECT_EQ(tc.maximum, c.maximum) << c.name;
    }
    TimeControl forty;
    forty.own_time = 60000;
    forty.moves_per_control = 40;
    allocate_time(forty, 0, 20, false);
    EXPECT_EQ(forty.moves_to_go, 40);
}

class StopRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_engine_state();
        g_published.count = 0;
        g_search.start_time = 1000;
        g_search.max_depth = 63;
        g_search.use_hard_limit.store(false);
        g_limits.target = g_limits.hard = UINT64_MAX;
    }
    void publish(int depth, int score)
    {
        IterationRecord& r = g_published.records[g_published.count++];
        r = IterationRecord{};
        r.depth = depth;
        r.score = score;
    }
};

TEST_F(StopRules, FixedTimeAfterThreeRecords)
{
    g_limits.target = g_limits.hard = 5000;
    publish(1, 10);
    publish(2, 10);
    EXPECT_EQ(stop_rules(true, 1000 + 9000), STOP_NONE);
    publish(3, 10);
    EXPECT_EQ(stop_rules(true, 1000 + 5000), STOP_NONE);
    EXPECT_EQ(stop_rules(true, 1000 + 5001), STOP_TIME);
    g_limits.target = 100;
    EXPECT_EQ(stop_rules(true, 1000 + 200), STOP_TIME);
    g_search.use_hard_limit.store(true);
    EXPECT_EQ(stop_rules(true, 1000 + 200), STOP_NONE);
    EXPECT_EQ(stop_rules(false, 1000), STOP_QUIT);
}

TEST_F(StopRules, DepthAndMate)
{
    g_search.max_depth = 5;
    publish(4, 10);
    EXPECT_EQ(stop_rules(true, 1000), STOP_NONE);
    publish(5, 12);
    EXPECT_EQ(stop_rules(true, 1000), STOP_DEPTH);
    g_published.count = 0;
    g_search.max_depth = 63;
    publish(3, 9997);
    g_state.mode = XBOARD;
    EXPECT_EQ(stop_rules(true, 1000), STOP_DEPTH);
    g_state.mode = UCI;
    EXPECT_EQ(stop_rules(true, 1000), STOP_NONE);
    g_published.count = 0;
    publish(63, 0); // a book record
    EXPECT_EQ(stop_rules(true, 1000), STOP_DEPTH);
}

class WorkersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ensure_tables();
        reset_engine_state();
        log_clear_targets();
        log = std::tmpfile();
        game_add_log(log);
        g_state.options.hash = 16 * 1024 * 1024;
        g_state.options.khash = 1 << 20;
        hash_resize();
    }
    void TearDown() override
    {
        game_set_threads(0);
        log_clear_targets();
        std::fclose(log);
    }
    std::string logged()
    {
        std::string text;
        std::fseek(log, 0, SEEK_SET);
        for (int c; (c = std::fgetc(log)) != EOF;)
            text.push_back(static_cast<char>(c));
        return text;
    }
    // Searches the position to `depth` plies through the workers; the result.
    IterationRecord search(const char* fen, int depth)
    {
        int used = 0;
        EXPECT_EQ(set_board_from_fen(g_state.board, fen, &used), PARSE_OK) << fen;
        g_state.max_depth = depth;
        g_limits.target = g_limits.hard = UINT64_MAX;
        IterationRecord result{};
        EXPECT_TRUE(game_start_search());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!search_monitor(true, platform::monotonicMs(), result)) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "search did not end";
                game_stop_search();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return result;
    }
    std::FILE* log = nullptr;
};

TEST_F(WorkersTest, StartAndStopThreads)
{
    game_set_threads(4);
    EXPECT_EQ(worker_count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(cpu_table[i], nullptr);
    const std::string started = logged();
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(started.find("game_start_thread(" + std::to_string(i) + "): spawning worker thread!\n"),
                  std::string::npos);
        EXPECT_NE(started.find("worker_cpu(): CPU" + std::to_string(i) + " starting.\n"), std::string::npos);
    }
    game_set_threads(2);
    EXPECT_EQ(worker_count(), 2);
    EXPECT_EQ(cpu_table[3], nullptr);
    const std::string stopped = logged();
    EXPECT_NE(stopped.find("game_stop_thread(): stopping CPU3\nworker_cpu(): CPU3 exiting.\n"), std::string::npos);
    game_set_threads(0);
    EXPECT_EQ(worker_count(), 0);
    EXPECT_EQ(cpu_table[0], nullptr);
}

TEST_F(WorkersTest, SearchesThroughTheWorkers)
{
    for (int threads : {1, 2, 4}) {
        SCOPED_TRACE(threads);
        game_set_threads(threads);
        const IterationRecord mate = search("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 3);
        EXPECT_EQ(mate.score, 9999);
        EXPECT_EQ(mate.pv[0], make_move_word(test::sq("a1"), test::sq("a8"), WROOK));
        const char* fens[] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", kTarvelundFen,
                              "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"};
        for (const char* fen : fens) {
            const IterationRecord r = search(fen, 4);
            ASSERT_GE(r.pv_length, 1) << fen;
            EXPECT_EQ(r.depth, 4) << fen;
            Move legal[kMaxMoves];
            const int count = legal_moves(g_state.board, legal);
            EXPECT_NE(std::find(legal, legal + count, r.pv[0] & 0x3FFFFFFFu), legal + count) << fen;
        }
        // Every CPU is back at the barrier, on the idle list.
        int idle = 0;
        for (const CpuContext* cpu : cpu_table)
            idle += cpu != nullptr && cpu->idle.load();
        EXPECT_EQ(idle, threads);
    }
}

TEST_F(WorkersTest, StartAndStopCyclesAndStopBeforeTheFirstRecord)
{
    game_set_threads(2);
    int used = 0;
    ASSERT_EQ(set_board_from_fen(g_state.board, kTarvelundFen, &used), PARSE_OK);
    g_state.max_depth = 63;
    for (int cycle = 0; cycle < 200; ++cycle) {
        ASSERT_TRUE(game_start_search());
        if (cycle % 3 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        game_stop_search();
    }
    // A stop right after the start answers with the first legal root move.
    ASSERT_TRUE(game_start_search());
    g_state.stop_code = STOP_TIME;
    IterationRecord result{};
    ASSERT_TRUE(search_monitor(true, platform::monotonicMs(), result));
    ASSERT_GE(result.pv_length, 1);
    Move legal[kMaxMoves];
    const int count = legal_moves(g_state.board, legal);
    EXPECT_NE(std::find(legal, legal + count, result.pv[0] & 0x3FFFFFFFu), legal + count);
    // A side to move without a legal move starts no search.
    ASSERT_EQ(set_board_from_fen(g_state.board, "k7/8/1Q6/8/8/8/8/7K b - - 0 1", &used), PARSE_OK);
    EXPECT_FALSE(game_start_search());
    EXPECT_FALSE(g_state.searching);
}

} // namespace
} // namespace brint
