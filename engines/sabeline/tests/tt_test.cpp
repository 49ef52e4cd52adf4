// Transposition table sizing, store rules and victims; the evaluation cache.
#include "fixture.h"

namespace sabeline {
namespace {

class TableTest : public test::EngineTest {};

TEST_F(TableTest, Sizing)
{
    EXPECT_EQ(tt_entries_for(4), 262144u);
    EXPECT_EQ(tt_entries_for(128), 8388608u);
    EXPECT_EQ(tt_entries_for(1024), 67108864u);
    EXPECT_EQ(tt_entries_for(0), 2048u);
    tt_resize(16);
    EXPECT_EQ(tt_entries, 1048576u);
    EXPECT_EQ(tt_mask, 1048575u);
    EXPECT_EQ(tt_megabytes, 16);
    EXPECT_EQ(tt_age, 0);
    EXPECT_EQ(tt_table[tt_entries - 1].check, 0u);
}

// A key with home slot `home` and low half `check`.
std::uint64_t key_at(std::uint64_t home, std::uint32_t check) { return (home << 32) | check; }

TEST_F(TableTest, TwoBoundsInOneEntry)
{
    std::uint64_t key = key_at(100, 77);
    tt_store(key, 3, 40, 0, BOUND_UPPER, 0);
    tt_store(key, 5, 10, 0x1234, BOUND_LOWER, 0);
    HashEntry* e = tt_probe(key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->upper, 40);
    EXPECT_EQ(e->upper_depth, 3);
    EXPECT_EQ(e->lower, 10);
    EXPECT_EQ(e->lower_depth, 5);
    EXPECT_EQ(e->move, 0x1234u);

    // A shallower upper bound only refreshes the age.
    tt_new_search();
    HashEntry before = *e;
    tt_store(key, 2, -500, 0, BOUND_UPPER, 0);
    EXPECT_EQ(e->age, tt_age);
    EXPECT_EQ(e->upper, before.upper);
    EXPECT_EQ(e->upper_depth, before.upper_depth);
    EXPECT_EQ(e->lower, before.lower);

    // An exact value below upper_depth only refreshes the age.
    std::uint64_t other = key_at(200, 9);
    tt_store(other, 6, 30, 0, BOUND_UPPER, 0);
    tt_new_search();
    tt_store(other, 4, 5, 0x55, BOUND_EXACT, 0);
    HashEntry* o = tt_probe(other);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->upper, 30);
    EXPECT_EQ(o->upper_depth, 6);
    EXPECT_EQ(o->move, 0u);
    EXPECT_EQ(o->age, tt_age);
}

TEST_F(TableTest, BoundsKeepEachOtherConsistent)
{
    std::uint64_t key = key_at(7, 5);
    tt_store(key, 4, 100, 0, BOUND_LOWER, 0);
    EXPECT_EQ(tt_probe(key)->upper, INFINITE_SCORE);
    EXPECT_EQ(tt_probe(key)->upper_depth, 0);
    // An upper bound below the lower one at no less depth pulls lower down.
    tt_store(key, 4, 60, 0, BOUND_UPPER, 0);
    EXPECT_EQ(tt_probe(key)->lower, 60);
    // A lower bound above the upper one at no less depth lifts upper.
    tt_store(key, 5, 90, 0, BOUND_LOWER, 0);
    EXPECT_EQ(tt_probe(key)->upper, 90);
    // An exact value at its depth sets both.
    tt_store(key, 6, 70, 0x99, BOUND_EXACT, 0);
    HashEntry* e = tt_probe(key);
    EXPECT_EQ(e->upper, 70);
    EXPECT_EQ(e->lower, 70);
    EXPECT_EQ(e->upper_depth, 6);
    EXPECT_EQ(e->lower_depth, 6);
    EXPECT_EQ(e->move, 0x99u);
}

TEST_F(TableTest, VictimOfAFullWindow)
{
    const std::uint64_t home = 1000;
    // Four entries of this search: depths 9, 3, 8, 9.
    const int depths[4] = {9, 3, 8, 9};
    for (int i = 0; i < 4; ++i)
        tt_store(key_at(home + i, 10 + i), depths[i], 0, 0, BOUND_EXACT, 0);
    // A new key at depth 6: the slot with depth 3 gains most (3).
    tt_store(key_at(home, 50), 6, 1, 0, BOUND_EXACT, 0);
    EXPECT_EQ(tt_table[home + 1].check, 50u);

    // Ties go to the home slot: all worth 0 for a shallow store.
    tt_store(key_at(home, 51), 1, 1, 0, BOUND_EXACT, 0);
    EXPECT_EQ(tt_table[home].check, 51u);

    // Age counts 32 per search: an entry two searches old beats a depth gain.
    tt_new_search();
    tt_new_search();
    tt_probe(key_at(home + 0, 51));
    tt_probe(key_at(home + 1, 50));
    tt_probe(key_at(home + 2, 12));
    tt_store(key_at(home, 52), 20, 1, 0, BOUND_EXACT, 0);
    EXPECT_EQ(tt_table[home + 3].check, 52u);
}

TEST_F(TableTest, NoSlotPastTheEnd)
{
    const std::uint64_t last = tt_entries - 1;
    tt_store(key_at(last, 1), 5, 0, 0, BOUND_EXACT, 0);
    tt_store(key_at(last, 2), 5, 0, 0, BOUND_EXACT, 0);
    EXPECT_EQ(tt_table[last].check, 2u);
    EXPECT_EQ(tt_probe(key_at(last, 1)), nullptr);
    tt_store(key_at(last - 1, 3), 9, 0, 0, BOUND_EXACT, 0);
    tt_store(key_at(last - 1, 4), 9, 0, 0, BOUND_EXACT, 0);
    EXPECT_NE(tt_probe(key_at(last - 1, 3)), nullptr);
    EXPECT_NE(tt_probe(key_at(last - 1, 4)), nullptr);
}

TEST_F(TableTest, MateScoresAreStoredRelativeToTheNode)
{
    std::uint64_t key = key_at(3, 3);
    tt_store(key, 4, 99997, 0, BOUND_EXACT, 2);
    HashEntry* e = tt_probe(key);
    EXPECT_EQ(e->lower, 99999);
    EXPECT_EQ(score_from_tt(e->lower, 2), 99997);
    tt_store(key_at(4, 4), 4, -99996, 0, BOUND_EXACT, 3);
    EXPECT_EQ(tt_probe(key_at(4, 4))->upper, -99999);
    EXPECT_EQ(score_to_tt(INFINITE_SCORE, 5), INFINITE_SCORE);
    EXPECT_EQ(score_to_tt(-INFINITE_SCORE, 5), -INFINITE_SCORE);
    EXPECT_EQ(score_to_tt(99744, 5), 99744);
}

TEST_F(TableTest, ClearAndAge)
{
    tt_store(key_at(5, 5), 3, 1, 0, BOUND_LOWER, 0);
    tt_new_search();
    EXPECT_EQ(tt_age, 1);
    tt_clear();
    EXPECT_EQ(tt_age, 0);
    EXPECT_EQ(tt_probe(key_at(5, 5)), nullptr);
}

TEST_F(TableTest, EvaluationCacheBucket)
{
    const std::uint64_t a = (std::uint64_t{42} << 32) | 1;
    const std::uint64_t b = (std::uint64_t{42} << 32) | 2;
    const std::uint64_t c = (std::uint64_t{42} << 32) | 3;
    eval_cache_store(a, 10, 0xF0);
    eval_cache_store(b, 20, 0x0F);
    ASSERT_NE(eval_cache_probe(a), nullptr);
    ASSERT_NE(eval_cache_probe(b), nullptr);
    EXPECT_EQ(eval_cache_probe(b), eval_cache + 43);
    EXPECT_EQ(eval_cache_probe(b)->value, 20);
    EXPECT_EQ(eval_cache_probe(b)->info, 0x0Fu);
    // Both slots taken by others: the home slot is replaced.
    eval_cache_store(c, 30, 0);
    EXPECT_EQ(eval_cache_probe(a), nullptr);
    EXPECT_EQ(eval_cache_probe(c), eval_cache + 42);
    // The last home index uses the extra entry.
    const std::uint64_t last = (std::uint64_t{EVAL_CACHE_MASK} << 32) | 1;
    const std::uint64_t last2 = (std::uint64_t{EVAL_CACHE_MASK} << 32) | 2;
    eval_cache_store(last, 1, 0);
    eval_cache_store(last2, 2, 0);
    EXPECT_EQ(eval_cache_probe(last2), eval_cache + EVAL_CACHE_MASK + 1);
}

} // namespace
} // namespace sabeline
