// Time allotment, stop rules, worker threads and searches through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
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
#include "search/parallel.h"
#include "search/search.h"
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

TEST(AllocateTime, AnswerMarginKeepsShortClocksAlive)
{
    struct Case {
        const char* name;
        std::int64_t own, increment, fixed, target, maximum, capped_target, capped_maximum;
    } const cases[] = {
        {"long clock: the maximum leaves the margin", 60000, -1, -1, 1200, 30000, 1200, 29987},
        {"100 ms: half of what the margin leaves", 100, -1, -1, 52, 50, 37, 37},
        {"13 ms: the least allotment", 13, -1, -1, 50, 6, 1, 1},
        {"an increment keeps four of them", 600, 50, -1, 56, 300, 56, 200},
        {"below four increments: the least allotment", 150, 50, -1, 51, 75, 1, 1},
        {"a small increment keeps the plain margin", 100, 5, -1, 7, 50, 7, 37},
        {"fixed time is kept", 10, -1, 500, 500, 500, 500, 500},
    };
    for (const Case& c : cases) {
        TimeControl tc;
        tc.own_time = c.own;
        tc.increment = c.increment;
        tc.fixed_time = c.fixed;
        tc.target = c.target;
        tc.maximum = c.maximum;
        keep_answer_margin(tc);
        EXPECT_EQ(tc.target, c.capped_target) << c.name;
        EXPECT_EQ(tc.maximum, c.capped_maximum) << c.name;
    }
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

TEST_F(StopRules, MonitorWaitEndsOneMillisecondAfterTheLimit)
{
    EXPECT_EQ(monitor_wait_ms(5000, 20), 20) << "no search: the longest wait";
    g_state.searching = true;
    EXPECT_EQ(monitor_wait_ms(1000, 20), 20) << "no time limit";
    g_limits.target = 50;
    g_limits.hard = 500;
    EXPECT_EQ(monitor_wait_ms(1000 + 45, 20), 6);
    EXPECT_EQ(monitor_wait_ms(1000 + 50, 20), 1);
    EXPECT_EQ(monitor_wait_ms(1000 + 51, 20), 0);
    g_search.use_hard_limit.store(true);
    EXPECT_EQ(monitor_wait_ms(1000 + 51, 20), 20);
    g_state.stop_code = STOP_TIME;
    EXPECT_EQ(monitor_wait_ms(1000, 20), 0) << "a stop code is acted on at once";
    g_state.stop_code = STOP_NONE;
    g_state.searching = false;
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
        log = std::make_unique<test::LogCapture>();
        g_state.options.hash = 16 * 1024 * 1024;
        g_state.options.khash = 1 << 20;
        hash_resize();
    }
    void TearDown() override
    {
        game_set_threads(0);
        log.reset();
    }
    std::string logged() { return log->text(); }
    // Searches the position to `depth` plies through the workers; the result.
    IterationRecord search(const char* fen, int depth)
    {
        int used = 0;
        EXPECT_EQ(set_board_from_fen(g_state.board, fen, &used), PARSE_OK) << fen;
        g_state.max_depth = depth;
        g_limits.target = g_limits.hard = UINT64_MAX;
        IterationRecord result{};
        EXPECT_TRUE(game_start_search());
        const auto deadline = std::chrono::steady_clock::now() + enginetest::defaultTimeout();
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
    // Every frame of every CPU is back in its owner's pool, and no CPU holds work.
    void expect_all_frames_home()
    {
        for (const CpuContext* cpu : cpu_table) {
            if (cpu == nullptr)
                continue;
            SCOPED_TRACE(cpu->id);
            int count = 0;
            for (const SearchFrame* list : {cpu->free_list, cpu->returned_list})
                for (const SearchFrame* f = list; f != nullptr && count <= kFramesPerCpu; f = f->next, ++count)
                    EXPECT_EQ(f->owner, cpu);
            EXPECT_EQ(count, kFramesPerCpu);
            EXPECT_EQ(cpu->shared_frame, nullptr);
            EXPECT_TRUE(cpu->idle.load());
        }
    }
    // A shared search only splits nodes it really searches.
    static void clear_trans_table()
    {
        std::memset(g_trans_table.words, 0,
                    static_cast<std::size_t>(g_trans_table.bucket_count) * kTtBucketEntries * kTtEntryWords * 4);
    }
    // Searches with no depth or time limit for a while, then stops.
    void search_for(const char* fen, std::chrono::milliseconds how_long)
    {
        int used = 0;
        ASSERT_EQ(set_board_from_fen(g_state.board, fen, &used), PARSE_OK);
        g_state.max_depth = 63;
        g_limits.target = g_limits.hard = UINT64_MAX;
        ASSERT_TRUE(game_start_search());
        std::this_thread::sleep_for(how_long);
        game_stop_search();
    }
    std::unique_ptr<test::LogCapture> log;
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

TEST_F(WorkersTest, DeeperSearchesShareTheTree)
{
    const unsigned cores = std::thread::hardware_concurrency();
    for (int threads : {2, 4, 8}) {
        if (threads > 4 && cores < static_cast<unsigned>(threads))
            continue;
        SCOPED_TRACE(threads);
        game_set_threads(threads);
        // No split before iteration 4.
        clear_trans_table();
        search(kTarvelundFen, 3);
        EXPECT_EQ(g_totals.splits, 0u);
        clear_trans_table();
        const IterationRecord r = search(kTarvelundFen, 7);
        EXPECT_GT(g_totals.splits, 0u);
        ASSERT_GE(r.pv_length, 1);
        EXPECT_EQ(r.depth, 7);
        Move legal[kMaxMoves];
        const int count = legal_moves(g_state.board, legal);
        EXPECT_NE(std::find(legal, legal + count, r.pv[0] & 0x3FFFFFFFu), legal + count);
        // The rook ladder: mate in two, found by a shared search.
        const IterationRecord mate = search("7k/8/8/8/8/8/1R6/R5K1 w - - 0 1", 7);
        EXPECT_EQ(mate.score, 9997);
        expect_all_frames_home();
    }
}

TEST_F(WorkersTest, StopReturnsEveryCpuAfterSecondsOfSharedSearch)
{
    game_set_threads(4);
    search_for(kTarvelundFen, std::chrono::milliseconds(1500));
    EXPECT_GT(g_totals.splits, 0u);
    expect_all_frames_home();
    for (const CpuContext* cpu : cpu_table) {
        if (cpu != nullptr) {
            EXPECT_EQ(cpu->stack_index, -1);
        }
    }
    // The workers take up the next search as usual.
    const IterationRecord r = search("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 5);
    EXPECT_EQ(r.score, 9999);
}

TEST_F(WorkersTest, StartAndStopCyclesAndStopBeforeTheFirstRecord)
{
    game_set_threads(4);
    int used = 0;
    ASSERT_EQ(set_board_from_fen(g_state.board, kTarvelundFen, &used), PARSE_OK);
    g_state.max_depth = 63;
    for (int cycle = 0; cycle < 200; ++cycle) {
        ASSERT_TRUE(game_start_search());
        if (cycle % 3 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        game_stop_search();
    }
    expect_all_frames_home();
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

namespace brint {
namespace {

// The tree of shared frames driven by hand on CPU contexts without threads.
class SharedTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ensure_tables();
        g_search.stop.store(false);
        for (int i = 0; i < 4; ++i) {
            cpus[i] = std::make_unique<CpuContext>();
            cpu_init(*cpus[i], i);
            int used = 0;
            ASSERT_EQ(set_board_from_fen(cpus[i]->board, kTarvelundFen, &used), PARSE_OK);
            cpus[i]->root_stack_pos = cpus[i]->board.stack_pos;
        }
        // A searches six levels deep.
        for (int level = 0; level < 6; ++level)
            push(a(), level);
    }
    void TearDown() override
    {
        for (auto& cpu : cpus)
            idle_remove(*cpu);
    }
    CpuContext& a() { return *cpus[0]; }
    CpuContext& b() { return *cpus[1]; }
    CpuContext& c() { return *cpus[2]; }
    CpuContext& d() { return *cpus[3]; }
    static void push(CpuContext& cpu, int ply) { push_frame(cpu, -10000, 10000, 28 - 4 * ply, 0, false, ply); }
    static int pooled(const CpuContext& cpu)
    {
        int count = 0;
        for (const SearchFrame* list : {cpu.free_list, cpu.returned_list})
            for (const SearchFrame* f = list; f != nullptr; f = f->next)
                count += f->owner == &cpu;
        return count;
    }
    static bool stopped(const SearchFrame& f) { return std::atomic_ref<const std::uint32_t>(f.stop).load() != 0; }
    static int cpus_at(const SearchFrame& f) { return std::atomic_ref<const std::int32_t>(f.cpus).load(); }
    // Runs a cut-off of `cpu` on a thread of its own; `others` give up once every frame of `frames` is
    // stopped (the stop reaches the frames below the cut-off node one after another).
    static bool cutoff_while(CpuContext& cpu, std::initializer_list<const SearchFrame*> frames,
                             std::initializer_list<CpuContext*> others, const std::function<void()>& check_stopped)
    {
        bool abandon = true;
        std::thread cutter([&] { abandon = shared_cutoff(cpu); });
        const auto deadline = std::chrono::steady_clock::now() + enginetest::defaultTimeout();
        auto all_stopped = [&] {
            return std::all_of(frames.begin(), frames.end(), [](const SearchFrame* f) { return stopped(*f); });
        };
        while (!all_stopped() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        check_stopped();
        for (CpuContext* other : others)
            abandon_work(*other);
        cutter.join();
        return abandon;
    }
    std::unique_ptr<CpuContext> cpus[4];
};

TEST_F(SharedTreeTest, SplitHandsOutCopiesAndTheLastCpuFinishesTheNode)
{
    idle_push(b());
    idle_push(c());
    ASSERT_FALSE(split(a(), 2));
    SearchFrame& f = *a().stack[2].frame;
    EXPECT_EQ(a().shared_frame, &f);
    EXPECT_EQ(cpus_at(f), 3);
    EXPECT_EQ(a().stats.splits, 1u);
    EXPECT_TRUE(idle_list_empty());
    for (CpuContext* joined : {&b(), &c()}) {
        EXPECT_EQ(joined->shared_frame, &f);
        EXPECT_EQ(joined->stack_index, 2);
        EXPECT_TRUE(joined->join_pending);
        EXPECT_FALSE(joined->idle.load());
        for (int level = 0; level <= 2; ++level)
            EXPECT_EQ(joined->stack[level].frame, a().stack[level].frame);
    }
    // B runs out of moves first and leaves.
    leave_shared_frame(b());
    EXPECT_EQ(cpus_at(f), 2);
    EXPECT_TRUE(b().left.load());
    EXPECT_EQ(b().stack_index, -1);
    EXPECT_EQ(b().shared_frame, nullptr);
    EXPECT_EQ(b().stack[2].frame, nullptr);
    // C gives up below F: its own frame goes home, A's stay with A.
    push(c(), 3);
    SearchFrame* own = c().stack[3].frame;
    abandon_work(c());
    EXPECT_EQ(cpus_at(f), 1);
    EXPECT_EQ(c().free_list, own);
    EXPECT_EQ(pooled(c()), kFramesPerCpu);
    // A is the last one at F and finishes it.
    leave_shared_frame(a());
    EXPECT_FALSE(a().left.load());
    EXPECT_EQ(a().shared_frame, nullptr);
    EXPECT_EQ(a().stack_index, 5);
    EXPECT_EQ(f.parent, nullptr);
    EXPECT_EQ(f.child_count, 0);
}

TEST_F(SharedTreeTest, NestedFramesAndCutoffsStopEveryCpuBelow)
{
    idle_push(b());
    ASSERT_FALSE(split(a(), 2));
    SearchFrame& f = *a().stack[2].frame;
    // B searches on below F and shares its own level 4.
    push(b(), 3);
    push(b(), 4);
    idle_push(c());
    ASSERT_FALSE(split(b(), 4));
    SearchFrame& g = *b().stack[4].frame;
    EXPECT_EQ(g.parent, &f);
    EXPECT_EQ(f.child_count, 1);
    EXPECT_EQ(b().shared_frame, &g);
    // Then its level 3, which takes G's place under F; B's own shared frame stays G.
    idle_push(d());
    ASSERT_FALSE(split(b(), 3));
    SearchFrame& h = *b().stack[3].frame;
    EXPECT_EQ(h.parent, &f);
    EXPECT_EQ(g.parent, &h);
    EXPECT_EQ(h.children[0], &g);
    EXPECT_EQ(f.children[15], &h);
    EXPECT_EQ(b().shared_frame, &g);
    EXPECT_EQ(d().shared_frame, &h);
    EXPECT_EQ(cpus_at(f), 2);
    EXPECT_EQ(cpus_at(g), 2);
    EXPECT_EQ(cpus_at(h), 2);

    // A cut-off at G stops G alone; C gives up and B finishes G.
    EXPECT_FALSE(cutoff_while(b(), {&g}, {&c()}, [&] {
        EXPECT_TRUE(stopped(g));
        EXPECT_FALSE(stopped(h));
        EXPECT_FALSE(stopped(f));
    }));
    EXPECT_EQ(b().shared_frame, &h);
    EXPECT_EQ(g.parent, nullptr);
    EXPECT_EQ(h.child_count, 0);
    EXPECT_FALSE(stopped(g));
    EXPECT_TRUE(c().left.load());
    EXPECT_EQ(c().stack_index, -1);
    EXPECT_EQ(b().stats.aborts, 1u);

    // A cut-off at F stops H below it: D and B give up, A finishes F.
    EXPECT_FALSE(cutoff_while(a(), {&f, &h}, {&d(), &b()}, [&] { EXPECT_TRUE(stopped(h)); }));
    EXPECT_EQ(a().shared_frame, nullptr);
    EXPECT_EQ(f.child_count, 0);
    EXPECT_EQ(f.parent, nullptr);
    EXPECT_EQ(cpus_at(f), 1);
    EXPECT_EQ(a().stats.aborts, 1u);
    for (CpuContext* other : {&b(), &c(), &d()}) {
        EXPECT_TRUE(other->left.load());
        EXPECT_EQ(other->shared_frame, nullptr);
        EXPECT_EQ(pooled(*other), kFramesPerCpu) << other->id;
    }
}

TEST_F(SharedTreeTest, StopFlagMakesTheSplitAbandon)
{
    idle_push(b());
    g_search.stop.store(true);
    EXPECT_TRUE(split(a(), 2));
    g_search.stop.store(false);
    EXPECT_TRUE(a().left.load());
    EXPECT_EQ(a().stack_index, -1);
    EXPECT_EQ(pooled(a()), kFramesPerCpu);
    EXPECT_TRUE(b().idle.load());
    // With nobody idle there is nothing to split.
    for (int level = 0; level < 6; ++level)
        push(b(), level);
    idle_remove(b());
    EXPECT_FALSE(split(b(), 2));
    EXPECT_EQ(b().shared_frame, nullptr);
}

} // namespace
} // namespace brint
