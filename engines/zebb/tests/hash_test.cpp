#include "fixture.h"

namespace zebb::test {
namespace {

class HashTest : public Kernel {
protected:
    void Table(int mb) {
        HashInit(mb);
        ASSERT_TRUE(Load(InitialFen));
    }
    bool Probe(int& value) {
        int depth = 0;
        return HashProbe(0, 1, 50, -50, value, depth);
    }
};

TEST_F(HashTest, SizeRuleAndDisabledTable) {
    Table(2);
    EXPECT_EQ(HashBlockCount, 33);
    EXPECT_EQ(HashEntries, 33u * 1310u);
    Table(0);
    EXPECT_FALSE(HashEnabled);
    HashStore(10, -50, 50, 0, 3);
    int value = 0;
    EXPECT_FALSE(Probe(value));
}

TEST_F(HashTest, KeysFromSeedZeroArePinned) {
    Table(1);
    // Seed 0 stepped by the generator: 1, 134775814, ...
    EXPECT_EQ(ZobristKey[0][0], 1u);
    EXPECT_EQ(ZobristKey[0][1], 134775814u & 0x7fffffffu);
    std::uint32_t seed = 0;
    for (int i = 0; i < 12 * 78 + 1; ++i) seed = seed * 134775813u + 1u;
    EXPECT_EQ(SideKey, seed & 0x7fffffffu);
    const std::uint32_t before = RandomSeed;
    const std::uint32_t r = RandomBelow(10);
    EXPECT_LT(r, 10u);
    EXPECT_EQ(RandomSeed, before * 134775813u + 1u);
    EXPECT_EQ(r, static_cast<std::uint32_t>((static_cast<std::uint64_t>(RandomSeed) * 10) >> 32));
}

TEST_F(HashTest, StoreProbeAndWeakLevel) {
    Table(1);
    HashStore(10, -50, 50, 0, 3);
    int value = 0;
    EXPECT_TRUE(Probe(value));
    EXPECT_EQ(value, 10);
    WeakLevel = 3;
    EXPECT_FALSE(Probe(value));
    ASSERT_TRUE(Load("4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
    HashStore(20, -50, 50, 0, 3);
    WeakLevel = 0;
    EXPECT_TRUE(Probe(value));
    EXPECT_EQ(value, 20);
}

TEST_F(HashTest, AgeingHidesOldEntries) {
    Table(1);
    HashStore(10, -50, 50, 0, 3);
    int value = 0;
    for (int i = 0; i < 9; ++i) HashAgeStep1();
    EXPECT_TRUE(Probe(value));
    HashAgeStep10();
    EXPECT_FALSE(Probe(value));
}

TEST_F(HashTest, LostCastlingRightHidesTheEntry) {
    Table(1);
    HashStore(10, -50, 50, 0, 3);
    KingSideLost[kWhite] = 1;
    int value = 0;
    EXPECT_FALSE(Probe(value));
    KingSideLost[kWhite] = 0;
    EXPECT_TRUE(Probe(value));
}

TEST_F(HashTest, MateScoresAreClamped) {
    Table(1);
    HashStore(32500, -32767, 32767, 0, 3);
    HashEntry& e = HashSlot((HashKey % HashEntries) & ~1u);
    EXPECT_EQ(e.bound, BoundLower);
    EXPECT_EQ(e.value, 32000);
    ASSERT_TRUE(Load("4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
    HashStore(-32500, -32767, 32767, 0, 3);
    HashEntry& f = HashSlot((HashKey % HashEntries) & ~1u);
    EXPECT_EQ(f.bound, BoundUpper);
    EXPECT_EQ(f.value, -32000);
}

TEST_F(HashTest, LearnedEntriesArePermanent) {
    Table(1);
    StoreLearned(77, 5);
    int value = 0;
    for (int i = 0; i < 30; ++i) HashAgeStep10();
    EXPECT_TRUE(Probe(value));
    EXPECT_EQ(value, 77);
    // A deeper search result for the same position does not replace it.
    HashStore(-5, -50, 50, 0, 20);
    EXPECT_TRUE(Probe(value));
    EXPECT_EQ(value, 77);
    EXPECT_EQ(HashSlot((HashKey % HashEntries) & ~1u).age, kAgeLearned);
}

TEST_F(HashTest, IncrementalKeyMatchesFullKey) {
    Table(1);
    const std::uint32_t start = HashKey;
    ComputeHashKey();
    EXPECT_EQ(HashKey, start);
    ASSERT_TRUE(Play("e2e4"));
    const std::uint32_t after = HashKey;
    ComputeHashKey();
    EXPECT_EQ(HashKey, after);
}

} // namespace
} // namespace zebb::test
