// Transposition table: sizing, mate scores, move keeping, replacement, side buckets.
#include "search/hash_table.h"
#include "test_util.h"

namespace nessary::test {
namespace {

class HashTableTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ::testing::internal::CaptureStdout();
        SizeHashTable(1);
        ::testing::internal::GetCapturedStdout();
        ClearHashTable();
        hashTable.generation = 0;
    }
};

TEST_F(HashTableTest, SizesAndPrintedMegabytes) {
    const struct {
        int64_t megabytes;
        const char* printed;
        uint64_t entries;
    } cases[] = {
        {1, "Hash size 1 Mbytes\n", 65536},      {3, "Hash size 2 Mbytes\n", 131072},
        {32, "Hash size 32 Mbytes\n", 1u << 21}, {16, "Hash size 16 Mbytes\n", 1u << 20},
        {0, "Hash size 1 Mbytes\n", 65536},      {-7, "Hash size 1 Mbytes\n", 65536},
        {5000, "Hash size 1024 Mbytes\n", uint64_t{1} << 26},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        SizeHashTable(c.megabytes);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed) << c.megabytes;
        EXPECT_EQ(hashTable.count, c.entries) << c.megabytes;
        EXPECT_EQ(hashTable.mask, c.entries - 2);
        EXPECT_EQ(hashTable.entries[c.entries - 1].lock, 0u);
    }
}

TEST_F(HashTableTest, MateScoresAreRelativeToTheNode) {
    StoreHashWhite(32767 - 5, 8, kExactScore, 3, 0);
    HashEntry* e = ProbeHash(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(hashScoreAtPly(e->score, 7), 32767 - 9);
    StoreHashWhite(-(32767 - 5), 8, kExactScore, 3, 0);
    EXPECT_EQ(hashScoreAtPly(ProbeHash(0)->score, 7), -(32767 - 9));
    StoreHashWhite(250, 8, kLowerBound, 3, 0);
    EXPECT_EQ(hashScoreAtPly(ProbeHash(0)->score, 7), 250);
    EXPECT_EQ(ProbeHash(0)->flags, kLowerBound);
    EXPECT_EQ(ProbeHash(1), nullptr);  // the other side to move uses another bucket
}

TEST_F(HashTableTest, TwoStoresKeepNewerAndOlderMove) {
    const Move a = makeMove(85, 65, Empty), b = makeMove(97, 76, Empty);
    StoreHashBlack(10, 4, kUpperBound, 1, a);
    StoreHashBlack(12, 8, kExactScore, 1, b);
    StoreHashBlack(12, 8, kExactScore, 1, 0);
    HashEntry* e = ProbeHash(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->move1, b);
    EXPECT_EQ(e->move2, a);
    EXPECT_EQ(e->depth, 8);
}

TEST_F(HashTableTest, ReplacementByGenerationAndDepth) {
    HashEntry* bucket = hashTable.entries + hashIndex(0);
    const uint64_t key = board.fullKey;
    const auto storeFor = [&](uint32_t high, int depth) {
        board.fullKey = (uint64_t{high} << 32) | static_cast<uint32_t>(key);
        StoreHashWhite(depth, depth, kExactScore, 0, makeMove(85, 65, Empty));
    };
    storeFor(1, 20);
    storeFor(2, 10);  // shallower in the same generation: goes to the second entry
    EXPECT_EQ(bucket[0].lock, 1u);
    EXPECT_EQ(bucket[1].lock, 2u);
    storeFor(3, 30);  // deeper: first entry moves to the second
    EXPECT_EQ(bucket[0].lock, 3u);
    EXPECT_EQ(bucket[1].lock, 1u);
    storeFor(1, 5);  // a hit in the second entry swaps it to the front
    EXPECT_EQ(bucket[0].lock, 1u);
    EXPECT_EQ(bucket[0].depth, 5);
    EXPECT_EQ(bucket[1].lock, 3u);
    AdvanceHashGeneration();
    storeFor(4, 1);  // older generation in front: replaced whatever the depth
    EXPECT_EQ(bucket[0].lock, 4u);
    EXPECT_EQ(bucket[0].flags, kExactScore | 1);
    EXPECT_EQ(bucket[0].move2, 0u);
    EXPECT_EQ(bucket[1].lock, 1u);
    for (int i = 0; i < 7; ++i) AdvanceHashGeneration();
    EXPECT_EQ(hashTable.generation, 0);
}

TEST_F(HashTableTest, SideBucketsDifferByTheMaskedSideKey) {
    EXPECT_EQ(hashIndex(0) ^ hashIndex(1), static_cast<uint32_t>(sideKey) & hashTable.mask);
    EXPECT_EQ(hashIndex(0) % 2, 0u);
}

TEST_F(HashTableTest, NewGameClearsTheTable) {
    StoreHashWhite(1, 1, kExactScore, 0, 0);
    ASSERT_NE(ProbeHash(0), nullptr);
    SetupStartPosition();
    EXPECT_EQ(ProbeHash(0), nullptr);
    EXPECT_EQ(hashTable.entries[hashIndex(0)].flags, 0);
}

} // namespace
} // namespace nessary::test
