// Transposition table sizing, store and probe.
#include <algorithm>
#include <cstring>

#include "fixture.h"
#include "search/hashtable.h"

namespace dvin {
namespace {

class HashTableTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        hashtable_clear();
    }
    void at_key(u64 key) { g_position.state[g_position.ply].hash_key = key; }
    struct Probe {
        bool hit;
        Move move;
        int score, bound, depth, threat;
    };
    Probe probe(int ply)
    {
        Probe r{};
        r.bound = r.score = r.threat = -7;
        SearchStats stats;
        r.hit = hashtable_probe(g_position, r.move, r.score, r.bound, r.depth, ply, r.threat, stats);
        return r;
    }
    const u64 keyA = 0x1234567800000010ULL;
    const u64 keyB = 0x9999999900000010ULL;  // same bucket, other position
};

TEST_F(HashTableTest, BucketCounts)
{
    struct Case {
        std::int64_t mb;
        u64 buckets;
    } cases[] = {{1, 32768}, {32, 1u << 20}, {48, 1u << 20}, {4096, u64(1) << 27}, {0, 32768}, {-5, 32768}, {5000, u64(1) << 27}};
    for (const Case& c : cases)
        EXPECT_EQ(hashtable_bucketCount(c.mb), c.buckets) << c.mb;
    EXPECT_EQ(sizeof(HashBucket), 32u);
    EXPECT_EQ(hashMask, (u64(1) << 20) - 1);
}

TEST_F(HashTableTest, MateScoresAreKeptRelativeToTheNode)
{
    at_key(keyA);
    hashtable_store(g_position, 1, 5, 63990, 77, 0, 5);
    EXPECT_EQ(int((hashtable_bucket(keyA).deep.data >> 14) & 0x1FFFF) - 65535, 63994);
    Probe r = probe(9);
    ASSERT_TRUE(r.hit);
    EXPECT_EQ(r.score, 63986);
    EXPECT_EQ(r.move, 77u);
    EXPECT_EQ(r.bound, 1);

    hashtable_store(g_position, 3, 6, -63990, 0, 1, 5);
    EXPECT_EQ(int((hashtable_bucket(keyA).deep.data >> 14) & 0x1FFFF) - 65535, -63994);
    r = probe(9);
    EXPECT_EQ(r.score, -63986);
    EXPECT_EQ(r.threat, 1);
    EXPECT_EQ(r.bound, 3);

    hashtable_store(g_position, 2, 70, 1234, 0, 0, 3);
    r = probe(3);
    EXPECT_EQ(r.depth, 63);
    EXPECT_EQ(r.score, 1234);
}

TEST_F(HashTableTest, DepthPreferredSlotProtection)
{
    hashAge = 1;
    at_key(keyA);
    hashtable_store(g_position, 1, 8, 100, 1, 0, 2);
    hashtable_store(g_position, 1, 5, 200, 2, 0, 2);  // same key, shallower: nothing written
    HashBucket& b = hashtable_bucket(keyA);
    EXPECT_EQ(b.deep.move, 1u);
    EXPECT_EQ(b.always.key, 0u);

    at_key(keyB);
    hashtable_store(g_position, 1, 5, 300, 3, 0, 2);  // other key, shallower: always-replace slot
    EXPECT_EQ(b.deep.move, 1u);
    EXPECT_EQ(b.always.move, 3u);

    hashtable_store(g_position, 1, 9, 400, 4, 0, 2);  // deeper: the old entry moves over first
    EXPECT_EQ(b.deep.move, 4u);
    EXPECT_EQ(b.always.key, keyA);

    hashtable_store(g_position, 1, 12, 500, 5, 0, 2);  // same key deeper: no move-over
    EXPECT_EQ(b.deep.move, 5u);
    EXPECT_EQ(b.always.key, keyA);

    hashAge = 2;  // a later search: the old deep entry loses its protection
    at_key(keyA);
    hashtable_store(g_position, 1, 1, 600, 6, 0, 2);
    EXPECT_EQ(b.deep.move, 6u);
    EXPECT_EQ(b.always.key, keyB);

    hashAge = 70;  // many searches without a clear: 6-bit ages still protect the current search
    hashtable_store(g_position, 1, 10, 700, 7, 0, 2);
    at_key(keyB);
    hashtable_store(g_position, 1, 3, 800, 8, 0, 2);
    EXPECT_EQ(b.deep.move, 7u);
    EXPECT_EQ(b.always.move, 8u);
}

TEST_F(HashTableTest, MissAndClear)
{
    at_key(keyA);
    Probe r = probe(1);
    EXPECT_FALSE(r.hit);
    EXPECT_EQ(r.depth, -256);
    EXPECT_EQ(r.move, 0u);
    EXPECT_EQ(r.bound, -7);
    hashtable_store(g_position, 1, 4, 10, 9, 0, 1);
    hashAge = 9;
    hashtable_clear();
    EXPECT_EQ(hashAge, 0);
    EXPECT_FALSE(probe(1).hit);
}

// A new table is the cleared one whatever the memory held before: every byte
// zero and age 0; its buckets do not split cache lines.
TEST_F(HashTableTest, ResizeGivesAClearedTable)
{
    for (std::int64_t mb : {1, 32}) {
        std::memset(static_cast<void*>(hashTable), 0xA5, (hashMask + 1) * sizeof(HashBucket));
        hashAge = 11;
        hashtable_resize(mb);
        EXPECT_EQ(hashMask + 1, hashtable_bucketCount(mb));
        EXPECT_EQ(hashAge, 0);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(hashTable) % 64, 0u);
        const auto* bytes = reinterpret_cast<const unsigned char*>(hashTable);
        const std::size_t size = (hashMask + 1) * sizeof(HashBucket);
        EXPECT_EQ(std::count(bytes, bytes + size, 0), std::ptrdiff_t(size)) << mb << " MB";
    }
}

} // namespace
} // namespace dvin
