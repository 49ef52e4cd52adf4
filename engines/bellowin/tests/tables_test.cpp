#include "fixture.h"
#include "moves/movegen.h"

namespace bellowin {
namespace {

using test::EngineTables;

PositionKeys keyOf(std::uint64_t hash) {
    PositionKeys k{};
    k.hash = hash;
    return k;
}

TEST_F(EngineTables, TableSizesRoundDownToAPowerOfTwo) {
    const struct {
        std::size_t megabytes;
        std::size_t bytes;
    } cases[] = {{3, 2u << 20}, {0, 1u << 20}, {1, 1u << 20}, {100, 64u << 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.megabytes);
        ASSERT_TRUE(resizeTable(c.megabytes << 20));
        EXPECT_EQ(tableInfo().bytes, c.bytes);
        EXPECT_EQ(tableInfo().entries, c.bytes / 16);
        EXPECT_EQ(tableBytesFor(c.megabytes << 20), c.bytes);
    }
    // The largest sizes are not allocated here: 1 GB would crowd the machine.
    EXPECT_EQ(tableBytesFor(std::size_t{1024} << 20) / 16, 67108864u);
    EXPECT_EQ(tableBytesFor(std::size_t{5000} << 20), std::size_t{1024} << 20);
    EXPECT_EQ(tableBytesFor(std::size_t{1023} << 20), std::size_t{512} << 20);
}

TEST_F(EngineTables, ReplacementTakesOlderGenerationsThenTheSmallestDepth) {
    // Keys equal in their low words share a bucket.
    const std::uint64_t low = 0x1234;
    const int depths[4] = {16, 4, 12, 8};
    for (int i = 0; i < 4; ++i) store(keyOf((std::uint64_t(i + 1) << 32) | low), 10, depths[i], 0, 3);
    store(keyOf((std::uint64_t(9) << 32) | low), 20, 40, 0, 3);
    EXPECT_EQ(probe(keyOf((std::uint64_t(2) << 32) | low)), nullptr);  // depth 4 went
    for (int i : {0, 2, 3}) EXPECT_NE(probe(keyOf((std::uint64_t(i + 1) << 32) | low)), nullptr) << i;
    // A new generation: the oldest entries go first, whatever their depth.
    advanceGeneration();
    store(keyOf((std::uint64_t(3) << 32) | low), 10, 200, 0, 3);  // refreshes the depth-12 entry
    store(keyOf((std::uint64_t(10) << 32) | low), 30, 1, 0, 3);
    EXPECT_NE(probe(keyOf((std::uint64_t(3) << 32) | low)), nullptr);
    EXPECT_NE(probe(keyOf((std::uint64_t(10) << 32) | low)), nullptr);
    // Of the old generation (depths 16, 8 and 40) the smallest depth, 8, went.
    EXPECT_EQ(probe(keyOf((std::uint64_t(4) << 32) | low)), nullptr);
    EXPECT_NE(probe(keyOf((std::uint64_t(1) << 32) | low)), nullptr);
}

TEST_F(EngineTables, StoreKeepsTheOldMoveAndLowWordsAloneMiss) {
    const Board b = test::boardOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const PositionKeys k = computeKeys(b);
    const Move e2e4 = makeMoveWord(makeSquare(4, 1), makeSquare(4, 3));
    store(k, 30, 8, e2e4, kLowerBound);
    store(k, -5, 12, 0, kUpperBound);
    const TableEntry* e = probe(k);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(decodeCompactMove(e->move), e2e4);
    EXPECT_EQ(e->score, -5);
    EXPECT_EQ(e->depth, 12);
    EXPECT_EQ(e->bounds, kUpperBound);
    PositionKeys other = k;
    other.hash ^= std::uint64_t{1} << 40;
    EXPECT_EQ(probe(other), nullptr);
    TableInfo info = tableInfo();
    EXPECT_EQ(info.stores, 2u);
    EXPECT_EQ(info.probes, 2u);
    EXPECT_EQ(info.hits, 1u);
    clearTable();
    info = tableInfo();
    EXPECT_EQ(info.stores + info.probes + info.hits, 0u);
    EXPECT_EQ(probe(k), nullptr);
}

}  // namespace
}  // namespace bellowin
