// Transposition table slots, ages, bounds and mate scores; allocation of the
// three tables and their log lines.
#include <fstream>
#include <sstream>

#include "app/console_io.h"
#include "app/log_file.h"
#include "app/settings.h"
#include "eval/evaluate.h"
#include "search/transposition.h"
#include "tests/board_fixture.h"
#include "tests/scratch_log.h"

namespace torvek {
namespace {

using test::Sq;

class HashTableTest : public test::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        Settings = EngineSettings{};
        table.Allocate();
        table.AdvanceAge();
    }
    void TearDown() override
    {
        Settings = EngineSettings{};
        BoardTest::TearDown();
    }
    TranspositionTable table;
};

int Probe(TranspositionTable& t, std::uint64_t key, int ply, int depth, int* score = nullptr, Move* move = nullptr,
          bool* nullAllowed = nullptr, int beta = 0)
{
    Move m = 0;
    int s = 0;
    bool threat = false, allowed = true;
    int kind = t.Probe(key, ply, beta, depth, m, s, threat, allowed);
    if (score) *score = s;
    if (move) *move = m;
    if (nullAllowed) *nullAllowed = allowed;
    return kind;
}

TEST_F(HashTableTest, SlotsAgesBoundsAndMates)
{
    const std::uint64_t key = 0x1234567800000042ULL;
    const std::uint64_t other = 0x9999999900000042ULL; // same bucket
    int score = 0;
    Move move = 0;

    // A mate score is kept relative to the node.
    table.Store(key, 4, 32760, ExactScore, 77, true, 64);
    EXPECT_EQ(InfoScore(table.bucket(key).infoA), 32764);
    EXPECT_EQ(Probe(table, key, 6, 64, &score, &move), ExactScore);
    EXPECT_EQ(score, 32758);
    EXPECT_EQ(move, 77);
    table.Store(key, 4, -32760, ExactScore, 0, false, 64);
    Probe(table, key, 2, 64, &score);
    EXPECT_EQ(score, -32762);

    struct Case {
        const char* name;
        int depth;      // of the second store, after one at depth 64
        bool toSlotB;
    } cases[] = {{"shallower goes to slot B", 32, true}, {"deeper replaces slot A", 80, false},
                 {"equal replaces slot A", 64, false}};
    for (const Case& c : cases) {
        table.Clear();
        table.Store(key, 0, 10, LowerBound, 1, false, 64);
        table.Store(other, 0, 20, LowerBound, 2, false, c.depth);
        EXPECT_EQ(table.bucket(key).keyA == key, c.toSlotB) << c.name;
        EXPECT_EQ(table.bucket(key).keyB == other, c.toSlotB) << c.name;
        EXPECT_EQ(Probe(table, other, 0, 0, &score), LowerBound) << c.name;
        EXPECT_EQ(score, 20) << c.name;
    }

    // A probe asking for more depth than stored.
    EXPECT_EQ(Probe(table, other, 0, 200), TableTooShallow);
    EXPECT_EQ(Probe(table, 0x5555, 0, 0), TableMiss);

    // Slot A of an old age is not seen (slot B is), and is seen again after the wrap.
    table.Clear();
    table.Store(key, 0, 30, ExactScore, 3, false, 64);
    const int written = table.age();
    for (int i = 0; i < 6; ++i) {
        table.AdvanceAge();
        EXPECT_EQ(Probe(table, key, 0, 0), TableMiss) << "age " << table.age();
    }
    table.AdvanceAge();
    EXPECT_EQ(table.age(), written);
    EXPECT_EQ(Probe(table, key, 0, 0), ExactScore);
    // A deep old-age slot A is overwritten by a shallower store.
    table.AdvanceAge();
    table.Store(other, 0, 40, ExactScore, 4, false, 16);
    EXPECT_EQ(table.bucket(key).keyA, other);

    // An upper bound deep enough and below beta forbids the null move even when too shallow.
    table.Clear();
    table.Store(key, 0, -50, UpperBound, 0, false, 40);
    bool nullAllowed = true;
    EXPECT_EQ(Probe(table, key, 0, 80, &score, &move, &nullAllowed, 0), TableTooShallow);
    EXPECT_FALSE(nullAllowed);
    EXPECT_EQ(Probe(table, key, 0, 100, &score, &move, &nullAllowed, 0), TableTooShallow);
    EXPECT_TRUE(nullAllowed) << "more than three plies short";
    EXPECT_EQ(Probe(table, key, 0, 80, &score, &move, &nullAllowed, -60), TableTooShallow);
    EXPECT_TRUE(nullAllowed) << "not below beta";
}

TEST_F(HashTableTest, BestMoveOfThePosition)
{
    const Move valid = p.ParseMove("g1f3");
    const Move stale = MakeMoveWord(Sq("e4"), Sq("e5"), WhitePawn);
    table.Store(p.key, 0, 0, ExactScore, valid, false, 32);
    EXPECT_EQ(table.BestMove(p), valid);
    // Slot A with a move that no longer fits: 0, slot B is not looked at.
    table.Store(p.key, 0, 0, ExactScore, stale, false, 64);
    table.Store(p.key, 0, 0, ExactScore, valid, false, 16);
    ASSERT_EQ(table.bucket(p.key).keyB, p.key);
    EXPECT_EQ(table.BestMove(p), 0);
    // Slot B alone.
    table.Clear();
    table.Store(p.key ^ 0xffff00000000ULL, 0, 0, ExactScore, 0, false, 64);
    table.Store(p.key, 0, 0, ExactScore, valid, false, 16);
    EXPECT_EQ(table.BestMove(p), valid);
}

TEST_F(HashTableTest, FillPermille)
{
    EXPECT_EQ(table.FillPermille(), 0u);
    const std::uint64_t n = table.bucketCount();
    for (std::uint64_t i = 0; i < n; ++i) {
        table.Store((1ULL << 40) | i, 0, 0, ExactScore, 0, false, 64);
        table.Store((2ULL << 40) | i, 0, 0, ExactScore, 0, false, 16);
        if (i + 1 == n / 2) {
            EXPECT_EQ(table.FillPermille(), 499u);
        }
    }
    EXPECT_EQ(table.FillPermille(), 999u);
    table.Clear();
    EXPECT_EQ(table.FillPermille(), 0u);
}

TEST_F(HashTableTest, AllocationLogLinesAndZeroTables)
{
    test::ScratchLog log;
    struct Case {
        std::uint32_t megabytes;
        std::uint64_t buckets;
    } cases[] = {{1, 32768}, {3, 65536}, {64, 2097152}};
    for (const Case& c : cases) {
        Settings.HashMB = c.megabytes;
        table.Allocate();
        EXPECT_EQ(table.bucketCount(), c.buckets);
    }
    AllocateEvalCache();
    AllocatePawnCache();
    EXPECT_EQ(EvalCache.count(), 65536u);
    EXPECT_EQ(PawnCache.count(), 8192u);
    EXPECT_EQ(log.Text(),
              "## Allocated 65536 hash entries = 1048576 bytes\n"
              "## Allocated 131072 hash entries = 2097152 bytes\n"
              "## Allocated 4194304 hash entries = 67108864 bytes\n"
              "## Allocated 65536 ehash entries = 1048576 bytes\n"
              "## Allocated 8192 phash entries = 589824 bytes\n");

    // Zero after allocation and after Clear.
    auto zero = [](const auto& bytes, std::size_t size) {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(&bytes);
        for (std::size_t i = 0; i < size; ++i)
            if (b[i]) return false;
        return true;
    };
    bool allZero = true;
    for (std::uint64_t i = 0; i < PawnCache.count(); ++i) allZero = allZero && zero(PawnCache.at(i), 72);
    for (std::uint64_t i = 0; i < EvalCache.count(); ++i) allZero = allZero && zero(EvalCache.at(i), 16);
    EXPECT_TRUE(allZero);
    Settings.HashMB = 1;
    table.Allocate();
    table.AdvanceAge();
    table.Store(12345, 0, 1, ExactScore, 1, false, 16);
    EvalCache.Slot(12345).key = 12345;
    table.Clear();
    EvalCache.Clear();
    for (std::uint64_t i = 0; i < table.bucketCount(); ++i) allZero = allZero && zero(table.bucket(i), 32);
    EXPECT_EQ(EvalCache.Slot(12345).key, 0u);
    EXPECT_TRUE(allZero);
}

} // namespace
} // namespace torvek
