// The node search, quiescence, repetition test and iterations on one CPU on the test's thread.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/engine_state.h"
#include "app/log.h"
#include "board/attacks.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/text.h"
#include "hash/hash_tables.h"
#include "platform/clock.h"
#include "search/bench.h"
#include "search/search.h"
#include "search/search_state.h"
#include "test_support.h"

namespace brint {
namespace {

using test::sq;

struct Push {
    Move move; // the move that led to the child
    std::int32_t alpha, beta, depth, ply;
};
std::vector<Push> pushes;
int stop_after = -1;

void record_push(const CpuContext& cpu, const SearchFrame& child)
{
    const Move move = cpu.stack_index > 0 ? cpu.stack[cpu.stack_index - 1].move : 0; // 0 for the root
    pushes.push_back({move, child.alpha, child.beta, child.depth, child.ply});
    if (stop_after >= 0 && static_cast<int>(pushes.size()) >= stop_after)
        g_search.stop.store(true);
}

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ensure_tables();
        reset_engine_state();
        log_clear_targets();
        fresh_table();
        cpu = std::make_unique<CpuContext>();
        cpu_init(*cpu, 0);
        cpu_table[0] = cpu.get();
        cpu_hash_resize(*cpu);
        reset_search_state(63);
        pushes.clear();
        stop_after = -1;
        g_window_hook = nullptr;
    }
    void TearDown() override
    {
        g_window_hook = nullptr;
        cpu_table[0] = nullptr;
        cpu_hash_free(*cpu);
    }
    static void fresh_table()
    {
        hash_free(g_trans_table.words);
        g_trans_table = TranspositionTable{};
        g_state.options.hash = 16 * 1024 * 1024;
        hash_resize();
    }
    static void reset_search_state(int max_depth)
    {
        g_search.stop.store(false);
        g_search.iteration.store(1);
        g_search.last_score.store(0);
        g_search.use_hard_limit.store(false);
        g_search.root_alpha = -10000;
        g_search.root_beta = 10000;
        g_search.fail_count = 0;
        g_search.max_depth = max_depth;
        g_search.start_time = platform::monotonicMs();
        g_published.count = 0;
        g_published.next_to_print = 0;
    }
    void load(const char* fen)
    {
        int used = 0;
        ASSERT_EQ(set_board_from_fen(g_state.board, fen, &used), PARSE_OK) << fen;
    }
    // The iterations from the game board; the records published.
    std::vector<IterationRecord> search(const char* fen, int max_depth, int max_rounds = 1000)
    {
        load(fen);
        reset_search_state(max_depth);
        reset_search(g_state.board);
        run_search_here(*cpu, max_rounds);
        return std::vector<IterationRecord>(g_published.records, g_published.records + g_published.count);
    }
    // Runs one node pushed on an empty stack with the CPU's board as given.
    std::int32_t node(std::int32_t alpha, std::int32_t beta, std::int32_t depth, std::int32_t ply, int kind = 0)
    {
        cpu->stack_index = -1;
        cpu->root_stack_pos = cpu->board.stack_pos;
        push_frame(*cpu, alpha, beta, depth, kind, in_check(cpu->board, cpu->board.turn), ply);
        return negascout(*cpu);
    }
    void set_cpu_board(const char* fen)
    {
        int used = 0;
        ASSERT_EQ(set_board_from_fen(cpu->board, fen, &used), PARSE_OK) << fen;
    }
    std::unique_ptr<CpuContext> cpu;
};

TEST_F(SearchTest, MatesAndStalemate)
{
    const auto one = search("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 3);
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one.back().score, 9999);
    ASSERT_GE(one.back().pv_length, 1);
    EXPECT_EQ(one.back().pv[0], make_move_word(sq("a1"), sq("a8"), WROOK));
    const auto two = search("k7/8/2K5/8/8/8/8/7R w - - 0 1", 3);
    ASSERT_FALSE(two.empty());
    EXPECT_EQ(two.back().score, 9997);
    const auto stalemate = search("k7/8/1Q6/8/8/8/8/7K b - - 0 1", 2);
    ASSERT_FALSE(stalemate.empty());
    EXPECT_EQ(stalemate.front().score, 0);
    EXPECT_EQ(stalemate.front().alpha, -10000);
    EXPECT_EQ(stalemate.front().beta, 10000);
    // A mated node at ply 7.
    set_cpu_board("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
    make_move(cpu->board, make_move_word(sq("a1"), sq("a8"), WROOK));
    EXPECT_EQ(node(-10000, 10000, 8, 7), -9993);
}

TEST_F(SearchTest, SameSearchTwiceGivesTheSameResult)
{
    const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    const auto first = search(fen, 4);
    fresh_table();
    const auto second = search(fen, 4);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(first.back().nodes, second.back().nodes);
    EXPECT_EQ(first.back().score, second.back().score);
    ASSERT_EQ(first.back().pv_length, second.back().pv_length);
    for (int i = 0; i < first.back().pv_length; ++i)
        EXPECT_EQ(first.back().pv[i], second.back().pv[i]);
    EXPECT_EQ(first.back().depth, 4);
}

TEST_F(SearchTest, NullMoveFailHighReturnsBetaAndStoresNothing)
{
    set_cpu_board("4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1");
    EXPECT_EQ(node(-30, -20, 16, 3), -20);
    cpu->stack_index = 0;
    cpu->stack[0].frame->ply = 3;
    EXPECT_FALSE(tt_probe(*cpu));
    EXPECT_EQ(cpu->stack[0].frame->tt_bound, 0);
}

TEST_F(SearchTest, RepetitionRules)
{
    set_cpu_board("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    SearchFrame& f = cpu->frames[0];
    const Move dance[] = {make_move_word(sq("g1"), sq("f3"), WKNIGHT), make_move_word(sq("g8"), sq("f6"), BKNIGHT),
                          make_move_word(sq("f3"), sq("g1"), WKNIGHT), make_move_word(sq("f6"), sq("g8"), BKNIGHT)};
    for (Move m : dance)
        make_move(cpu->board, m);
    EXPECT_EQ(repetition_test(cpu->board, 4, f), 1); // second occurrence beyond ply 3
    EXPECT_EQ(repetition_test(cpu->board, 3, f), 0); // within the first plies only the third counts
    EXPECT_EQ(f.no_cutoff, 1);
    for (Move m : dance)
        make_move(cpu->board, m);
    EXPECT_EQ(repetition_test(cpu->board, 2, f), 1);
    make_move(cpu->board, make_move_word(sq("e2"), sq("e4"), WPAWN));
    EXPECT_EQ(repetition_test(cpu->board, 2, f), 0);
    EXPECT_EQ(f.no_cutoff, 0);
    cpu->board.half_moves = 91;
    EXPECT_EQ(repetition_test(cpu->board, 2, f), 0);
    EXPECT_EQ(f.no_cutoff, 1);
    cpu->board.half_moves = 80;
    EXPECT_EQ(repetition_test(cpu->board, 5, f), 0);
    EXPECT_EQ(f.no_cutoff, 1);
    cpu->board.half_moves = 79;
    EXPECT_EQ(repetition_test(cpu->board, 5, f), 0);
    EXPECT_EQ(f.no_cutoff, 0);
    cpu->board.half_moves = 100;
    EXPECT_EQ(repetition_test(cpu->board, 5, f), 2);
    EXPECT_EQ(node(-10000, 10000, 8, 3), 0);

    // From 80 half-moves on a table entry no longer ends the node.
    set_cpu_board("4k3/8/8/8/8/8/8/R3K3 w - - 79 1");
    cpu->stack_index = -1;
    push_frame(*cpu, -10000, 10000, 8, 0, false, 3);
    ASSERT_EQ(cpu->stack[0].frame, &f);
    f.depth = 8;
    f.alpha = -10000;
    f.beta = 10000;
    f.best_score = 123;
    f.best_move = 0;
    f.static_eval = 0;
    tt_store(*cpu);
    repetition_test(cpu->board, 3, f);
    EXPECT_TRUE(tt_probe(*cpu));
    cpu->board.half_moves = 80;
    repetition_test(cpu->board, 3, f);
    EXPECT_FALSE(tt_probe(*cpu));
}

TEST_F(SearchTest, FirstLegalMoveGetsTheFullWindowAndItsResearch)
{
    // The table offers the pinned bishop's move first at the root.
    load("k3r3/8/8/8/8/8/4B3/4K3 w - - 0 1");
    reset_search_state(1);
    reset_search(g_state.board);
    push_frame(*cpu, -10000, 10000, 0, 2, false, 0);
    SearchFrame& f = *cpu->stack[0].frame;
    f.ply = 0;
    f.depth = 0; // too shallow to end the root, still the first move tried
    f.alpha = -10000;
    f.beta = 10000;
    f.best_score = 0;
    f.best_move = make_move_word(sq("e2"), sq("d3"), WBISHOP);
    tt_store(*cpu);
    g_window_hook = record_push;
    run_search_here(*cpu, 1);
    std::vector<Push> root_children;
    for (const Push& p : pushes)
        if (p.ply == 1)
            root_children.push_back(p);
    ASSERT_GE(root_children.size(), 2u);
    EXPECT_NE(root_children[0].move, make_move_word(sq("e2"), sq("d3"), WBISHOP));
    EXPECT_EQ(root_children[0].alpha, -10000);
    EXPECT_EQ(root_children[0].beta, 10000);
    EXPECT_EQ(root_children[1].move, root_children[0].move);
    EXPECT_EQ(root_children[1].alpha, -10000);
    EXPECT_LT(root_children[1].beta, 10000);
}

TEST_F(SearchTest, CheckEvasionExtensions)
{
    struct Case {
        const char* fen;
        const char* check; // Black's checking move
        std::vector<std::pair<const char*, int>> extensions;
        int iteration;
        int ply;
    };
    const Case cases[] = {
        {"k7/8/8/8/8/8/7r/4K3 b - - 0 1", "h2e2", {{"e1e2", 0}, {"e1d1", 4}, {"e1f1", 4}}, 5, 1},
        {"k7/8/8/8/8/3p4/8/4K3 b - - 0 1", "d3d2", {{"e1d2", 4}, {"e1f1", 4}}, 5, 1},
        {"k7/8/8/8/8/7r/3B4/4K3 b - - 0 1", "h3e3", {{"d2e3", 0}, {"e1f1", 4}}, 5, 1},
        {"k7/8/8/8/8/8/7r/4K3 b - - 0 1", "h2e2", {{"e1d1", 0}, {"e1f1", 0}}, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        set_cpu_board(c.fen);
        int used = 0;
        Move check = 0;
        ASSERT_EQ(parse_move_text(cpu->board, c.check, &used, &check), PARSE_OK);
        make_move(cpu->board, check);
        g_search.iteration.store(c.iteration);
        pushes.clear();
        g_window_hook = record_push;
        node(-10000, 10000, 8, c.ply);
        g_window_hook = nullptr;
        for (const auto& [text, extension] : c.extensions) {
            int parsed_used = 0;
            Move m = 0;
            ASSERT_EQ(parse_move_text(cpu->board, text, &parsed_used, &m), PARSE_OK);
            bool found = false;
            for (const Push& p : pushes) {
                if (p.ply == c.ply + 1 && p.move == m) {
                    EXPECT_EQ(p.depth, 8 + extension - 4) << text;
                    found = true;
                    break;
                }
            }
            EXPECT_TRUE(found) << text;
        }
        fresh_table();
    }
}

TEST_F(SearchTest, FutilityPrunedNodeReturnsItsQuiescenceValue)
{
    g_state.options.enable_futility_pruning = 1;
    set_cpu_board("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    cpu->stack_index = -1;
    push_frame(*cpu, 2000, 2001, 4, 0, false, 3);
    const std::int32_t quiescence = qsearch(*cpu);
    fresh_table();
    EXPECT_EQ(node(2000, 2001, 4, 3), quiescence);
    EXPECT_LT(quiescence, 2000);
}

TEST_F(SearchTest, AspirationWindows)
{
    load("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    reset_search_state(63);
    reset_search(g_state.board);
    auto window = [] { return std::make_pair(g_search.root_alpha, g_search.root_beta); };
    start_root_search(*cpu);
    EXPECT_EQ(window(), std::make_pair(-10000, 10000));
    EXPECT_TRUE(finish_iteration(*cpu, 40));
    EXPECT_EQ(window(), std::make_pair(-10000, 70));
    EXPECT_EQ(g_search.iteration.load(), 2);
    EXPECT_TRUE(finish_iteration(*cpu, 200));
    EXPECT_EQ(window(), std::make_pair(-10000, 350));
    EXPECT_TRUE(finish_iteration(*cpu, 400));
    EXPECT_EQ(window(), std::make_pair(-10000, 10000));
    EXPECT_EQ(g_search.iteration.load(), 2);
    EXPECT_TRUE(finish_iteration(*cpu, 9995));
    EXPECT_EQ(window(), std::make_pair(-10000, 10000));
    EXPECT_EQ(g_search.iteration.load(), 3);
    g_search.max_depth = 3;
    EXPECT_FALSE(finish_iteration(*cpu, 10));

    const auto single = search("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 1);
    EXPECT_EQ(single.size(), 1u);

    // A mated root fails low three times, then repeats the full window.
    const auto mated = search("R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 63, 6);
    ASSERT_EQ(mated.size(), 6u);
    const std::pair<int, int> windows[] = {{-10000, 10000}, {-10000, -9990}, {-10000, -9990},
                                           {-10000, -9990}, {-10000, 10000}, {-10000, 10000}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(mated[i].score, -10000);
        EXPECT_EQ(std::make_pair(mated[i].alpha, mated[i].beta), windows[i]) << i;
    }
}

TEST_F(SearchTest, StopReturnsAndLeavesTheBoardAtTheRoot)
{
    load("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    reset_search_state(63);
    reset_search(g_state.board);
    const auto before = std::make_unique<Board>();
    test::copy_board(*before, cpu->board);
    g_search.iteration.store(6);
    start_root_search(*cpu);
    stop_after = 500;
    g_window_hook = record_push;
    EXPECT_EQ(negascout(*cpu), -10000);
    EXPECT_TRUE(test::same_board(cpu->board, *before));
    EXPECT_EQ(cpu->stack_index, -1);
}

TEST_F(SearchTest, PrincipalVariationsAreLegal)
{
    const char* fixtures[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        kTarvelundFen,
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
    };
    for (const char* fen : fixtures) {
        SCOPED_TRACE(fen);
        const auto records = search(fen, 5);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().depth, 5);
        auto board = std::make_unique<Board>();
        int used = 0;
        set_board_from_fen(*board, fen, &used);
        const IterationRecord& last = records.back();
        ASSERT_GE(last.pv_length, 1);
        for (int i = 0; i < last.pv_length; ++i) {
            const Move m = last.pv[i] & 0x3FFFFFFFu;
            ASSERT_TRUE(pseudo_legal(*board, m)) << i << " " << move_text(m);
            const int mover = board->turn;
            make_move(*board, m);
            ASSERT_FALSE(in_check(*board, mover)) << i << " " << move_text(m);
        }
        fresh_table();
    }
}

TEST(SearchBench, NodeCountIsPinned)
{
    test::ensure_tables();
    reset_engine_state();
    log_clear_targets();
    EXPECT_EQ(run_search_bench(kBenchDepth, nullptr), 405347u)
        << "The search benchmark's node count changed. A change meant to alter the search must update this "
           "number and say so in its commit message.";
}

TEST(SearchDeath, BadReturnPointEndsTheProgram)
{
    test::ensure_tables();
    reset_engine_state();
    g_search.stop.store(false);
    auto cpu = std::make_unique<CpuContext>();
    cpu_init(*cpu, 0);
    set_start_position(cpu->board);
    cpu->board.half_moves = 100;
    cpu->stack_index = -1;
    push_frame(*cpu, -10000, 10000, 8, 0, false, 0);
    cpu->stack[0].search = 9;
    push_frame(*cpu, -10000, 10000, 8, 0, false, 1);
    EXPECT_EXIT(negascout(*cpu), ::testing::ExitedWithCode(1), "");
}

} // namespace
} // namespace brint
