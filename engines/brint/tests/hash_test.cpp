// Transposition table packing, probe, store and replacement; PV walk; pawn and
// king tables; table sizes and their log lines.
#include <gtest/gtest.h>

#include <memory>

#include "app/engine_state.h"
#include "app/log.h"
#include "hash/hash_tables.h"
#include "board/make_move.h"
#include "board/text.h"
#include "test_support.h"

namespace brint {
namespace {

using test::sq;

class HashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ensure_tables();
        reset_engine_state();
        log_clear_targets();
        hash_free(g_trans_table.words);
        g_trans_table = TranspositionTable{};
        g_state.options.hash = 16 * 1024 * 1024;
        hash_resize();
        cpu = std::make_unique<CpuContext>();
        set_start_position(cpu->board);
        cpu->stack_index = 0;
        cpu->stack[0].frame = &cpu->frames[0];
    }
    void TearDown() override { cpu_hash_free(*cpu); }
    SearchFrame& frame() { return cpu->frames[0]; }
    // Stores a result for the current position at the given ply and depth.
    void store(int ply, int depth, int score, Move move = 0, int alpha = -10000, int beta = 10000)
    {
        SearchFrame& f = frame();
        f.ply = ply;
        f.depth = depth;
        f.best_score = score;
        f.best_move = move;
        f.alpha = alpha;
        f.beta = beta;
        f.static_eval = 12;
        tt_store(*cpu);
    }
    bool probe(int ply, int depth, int alpha = -10000, int beta = 10000)
    {
        SearchFrame& f = frame();
        f.ply = ply;
        f.depth = depth;
        f.alpha = alpha;
        f.beta = beta;
        return tt_probe(*cpu);
    }
    std::uint32_t* bucket()
    {
        return g_trans_table.words +
               static_cast<std::size_t>(static_cast<std::uint32_t>(cpu->board.hash_key) & g_trans_table.mask) * 16;
    }
    std::unique_ptr<CpuContext> cpu;
};

TEST_F(HashTest, MateScoresAreStoredFromTheNode)
{
    const Move e2e4 = make_move_word(sq("e2"), sq("e4"), WPAWN);
    store(5, 20, 9992, e2e4);
    std::uint64_t check = 0, data = 0;
    trans_table_compress(*cpu, frame(), &check, &data);
    EXPECT_EQ(static_cast<int>((data >> 14) & 32767) - 10000, 9997);
    EXPECT_EQ(check & 3, 3u);
    EXPECT_TRUE(probe(7, 20));
    EXPECT_EQ(frame().tt_score, 9990);
    EXPECT_EQ(frame().best_score, 9990);
    EXPECT_EQ(frame().tt_move, e2e4);
    EXPECT_EQ(frame().tt_depth, 20);
    EXPECT_EQ(frame().static_eval, 12);
    store(5, 20, -9992);
    EXPECT_TRUE(probe(7, 20));
    EXPECT_EQ(frame().tt_score, -9990);
}

TEST_F(HashTest, PackingClampsEveryField)
{
    frame().ply = 2;
    frame().depth = 5000;
    frame().best_score = 30;
    frame().static_eval = 25000;
    frame().best_move = make_move_word(sq("e2"), sq("e4"), WPAWN);
    std::uint64_t check = 0, data = 0;
    trans_table_compress(*cpu, frame(), &check, &data);
    EXPECT_EQ((data >> 5) & 511, 511u);
    EXPECT_EQ((data >> 29) & 32767, 20000u); // +10000, not spilling into the move bits
    EXPECT_EQ(data >> 44, frame().best_move);
}

TEST_F(HashTest, CutoffRules)
{
    store(3, 4, 9990, 0, 0, 100); // a mate lower bound cuts at any depth
    EXPECT_TRUE(probe(3, 40, 0, 100));
    store(0, 20, 50, 0, 0, 100); // exact (a root store replaces the entry)
    EXPECT_TRUE(probe(3, 20));
    EXPECT_FALSE(probe(3, 24));
    store(3, 20, 150, 0, 0, 100); // lower bound 150
    EXPECT_TRUE(probe(3, 20, 0, 120));
    EXPECT_FALSE(probe(3, 20, 0, 200));
    store(3, 20, -50, 0, 0, 100); // upper bound -50
    EXPECT_TRUE(probe(3, 20, -40, 100));
    EXPECT_FALSE(probe(3, 20, -60, 100));
    // No cut-off with no_cutoff, nor at the root without a pseudo-legal move.
    store(3, 20, 50, 0, 0, 100);
    frame().no_cutoff = 1;
    EXPECT_FALSE(probe(3, 20));
    frame().no_cutoff = 0;
    EXPECT_FALSE(probe(0, 20));
    store(0, 20, 50, make_move_word(sq("e2"), sq("e4"), WPAWN), 0, 100);
    EXPECT_TRUE(probe(0, 20));
    // The stored move no longer fits: another position with the same key is
    // not at hand, so take e2 away instead.
    cpu->board.square[sq("e2")] = EMPTY;
    EXPECT_FALSE(probe(0, 20));
}

TEST_F(HashTest, ReplacementAndAges)
{
    store(3, 40, 10);
    store(3, 20, 20); // matching deeper entry off the root: only the age changes
    EXPECT_TRUE(probe(3, 40));
    EXPECT_EQ(frame().tt_score, 10);
    g_trans_table.age = 1;
    store(3, 20, 30);
    EXPECT_EQ(bucket()[2] & 7, 1u);
    EXPECT_EQ(frame().tt_score, 10);
    EXPECT_TRUE(probe(3, 40));
    EXPECT_EQ(frame().tt_score, 10);
    store(0, 20, 40); // at the root the entry is overwritten
    EXPECT_TRUE(probe(3, 20));
    EXPECT_EQ(frame().tt_score, 40);
    EXPECT_EQ(frame().tt_depth, 20);

    // Other positions of the same bucket: an entry of another age goes first.
    std::uint32_t* b = bucket();
    const std::uint64_t key = cpu->board.hash_key;
    for (int i = 1; i < 4; ++i) {
        b[i * 4 + 0] = 0x11111111u * i; // entries of other positions
        b[i * 4 + 1] = 0;
        b[i * 4 + 2] = ((100 + 12) << 5) | 1u; // age 1, depth 100
        b[i * 4 + 3] = 0;
    }
    b[3 * 4 + 2] = ((100 + 12) << 5) | 0u; // age 0: replaced first
    cpu->board.hash_key = key ^ 0x0000000100000000ULL; // same bucket, another position
    store(3, 8, 70);
    EXPECT_EQ(b[3 * 4 + 2] & 7, 1u);
    EXPECT_TRUE(probe(3, 8));
    EXPECT_EQ(frame().tt_score, 70);
}

TEST_F(HashTest, StoringAnIllegalBestMoveEndsTheProcess)
{
    EXPECT_EXIT(
        {
            game_add_log(stderr);
            store(2, 8, 0, make_move_word(sq("e2"), sq("e5"), WPAWN));
        },
        ::testing::ExitedWithCode(1), "CPU0: trying to store illegal best move! \\(e2-e5\\)");
}

TEST_F(HashTest, TornEntryIsAMiss)
{
    store(3, 20, 50);
    EXPECT_TRUE(probe(3, 20));
    std::uint32_t* b = bucket();
    b[3] ^= 0x00010000u; // the data of another store with the old check words
    EXPECT_FALSE(probe(3, 20));
    EXPECT_EQ(frame().tt_bound, 0);
    EXPECT_EQ(frame().tt_depth, -12);
    EXPECT_EQ(frame().static_eval, -10000);
}

TEST_F(HashTest, PvWalkStopsAtRepetitionAndIllegalMoves)
{
    // A knight dance that returns to the start position.
    const Move line[] = {make_move_word(sq("g1"), sq("f3"), WKNIGHT), make_move_word(sq("g8"), sq("f6"), BKNIGHT),
                         make_move_word(sq("f3"), sq("g1"), WKNIGHT), make_move_word(sq("f6"), sq("g8"), BKNIGHT)};
    const std::uint64_t start_key = cpu->board.hash_key;
    for (Move m : line) {
        store(1, 8, 0, m);
        make_move(cpu->board, m);
    }
    for (int i = 0; i < 4; ++i)
        unmake_move(cpu->board);
    IterationRecord record{};
    EXPECT_EQ(pv_walk(*cpu, record), 4);
    EXPECT_EQ(record.pv[0], line[0]);
    EXPECT_EQ(cpu->board.stack_pos, 0);
    EXPECT_EQ(cpu->board.hash_key, start_key);

    // A stored move that leaves the own king attacked ends the line.
    int used = 0;
    ASSERT_EQ(set_board_from_fen(cpu->board, "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", &used), PARSE_OK);
    store(1, 8, 0, make_move_word(sq("e1"), sq("e2"), WKING, 0, BROOK));
    EXPECT_EQ(pv_walk(*cpu, record), 1);
    ASSERT_EQ(set_board_from_fen(cpu->board, "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", &used), PARSE_OK);
    store(1, 8, 0, make_move_word(sq("e1"), sq("e2"), WKING));
    EXPECT_EQ(pv_walk(*cpu, record), 0);
    EXPECT_EQ(cpu->board.stack_pos, 0);
}

TEST_F(HashTest, PawnAndKingTables)
{
    g_state.options.khash = 0;
    cpu_hash_resize(*cpu);
    EXPECT_EQ(cpu->pawn_table.count, 8192u); // 1 MB / 80 bytes, rounded down to a power of two
    EXPECT_EQ(cpu->king_table.count, 1u);
    EXPECT_EQ(cpu->king_table.mask, 0u);
    std::uint32_t entry[kEvalEntryWords] = {};
    EXPECT_FALSE(pawn_probe(*cpu, entry));
    entry[2] = 77;
    entry[19] = 99;
    eval_table_store(cpu->pawn_table, cpu->board.pawn_key, entry);
    std::uint32_t read[kEvalEntryWords] = {};
    EXPECT_TRUE(pawn_probe(*cpu, read));
    EXPECT_EQ(read[19], 99u);
    EXPECT_FALSE(king_probe(*cpu, read));
    eval_table_store(cpu->king_table, king_key(cpu->board), entry);
    EXPECT_TRUE(king_probe(*cpu, read));
    EXPECT_EQ(cpu->counters.pawn_probes, 2u);
    EXPECT_EQ(cpu->counters.pawn_hits, 1u);
    EXPECT_EQ(cpu->counters.king_hits, 1u);
    EXPECT_EQ(eval_table_index(0, 0), 0u);
    EXPECT_EQ(eval_table_index(0x0000000100000000ULL, 0xFFFFFFFF), (1u << 10) ^ 0u);
}

} // namespace

namespace test {
namespace {

TEST(Program, HashSizesAndTheirLogLines)
{
    Program brint;
    brint.answer("hash 200000000");
    brint.answer("hash 32M");
    brint.answer("hash 8M");
    brint.answer("phash 1M");
    const Lines expected = concat({{"parse_options_file(): couldn't open brint.ini, using defaults."}, kWorkerStartLog, {
        "hash_reallocate(): Allocated transposition table: 64M",
        "set_option(): hash = 200000000 (190M)",
        "hash_reallocate(): trimming bytes to power of two (190M -> 128M)",
        "hash_reallocate(): Allocated transposition table: 128M",
        "set_option(): hash = 33554432 (32M)",
        "hash_reallocate(): Allocated transposition table: 32M",
        "set_option(): value 8388608 out of range [16777216,2147483647] for option hash",
    }});
    EXPECT_EQ(brint.folder.read_lines("brint_log.txt"), expected);
}

} // namespace
} // namespace test
} // namespace brint
