#include "tarno_support/growing_array.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "tarno_support/string.h"

namespace {

using tarno_support::GrowingArray;

TEST(GrowingArray, StepGrowthGoesToTheNextMultipleAboveTheNeed)
{
    struct Case { std::int32_t need; std::int32_t capacity; };
    const Case cases[] = {{0, 50}, {49, 50}, {50, 100}, {51, 100}, {120, 150}};
    for (const auto& c : cases) {
        GrowingArray<int> a(c.need, 50); // the first reservation is for the initial count
        EXPECT_EQ(a.Capacity(), c.capacity) << c.need;
        EXPECT_EQ(a.count, c.need);
        a.Reserve(c.capacity); // enough room already: nothing changes
        EXPECT_EQ(a.Capacity(), c.capacity);
    }
}

TEST(GrowingArray, RatioGrowth)
{
    GrowingArray<int> doubling(0, 500, true);
    doubling.Reserve(10);
    EXPECT_EQ(doubling.Capacity(), 20);
    GrowingArray<int> exact(0, 1000, true);
    exact.Reserve(37);
    EXPECT_EQ(exact.Capacity(), 37);
    // A ratio above 1000 would shrink the room below the need.
    GrowingArray<int> shrinking(0, 2000, true);
    shrinking.SetAt(9, 1);
    EXPECT_GE(shrinking.Capacity(), 10);
    // The intermediate product does not overflow 32 bits.
    GrowingArray<char> big(0, 500, true);
    big.Reserve(3000000);
    EXPECT_EQ(big.Capacity(), 6000000);
}

TEST(GrowingArray, SetAtExtendsCountAndKeepsElements)
{
    GrowingArray<int> a;
    EXPECT_EQ(a.Capacity(), 50);
    for (int i = 0; i < 10; ++i)
        a.SetAt(a.count, i * i);
    a.SetAt(120, 7);
    EXPECT_EQ(a.count, 121);
    EXPECT_EQ(a.Capacity(), 150);
    EXPECT_EQ(a[9], 81);
    EXPECT_EQ(a[50], 0); // default-constructed gap
    EXPECT_EQ(a[120], 7);
    a.SetAt(3, -1); // below count: count unchanged
    EXPECT_EQ(a.count, 121);
    EXPECT_EQ(a[3], -1);
    a.count = 0; // emptying keeps the buffer
    EXPECT_EQ(a.Capacity(), 150);
}

TEST(GrowingArray, InitialCountHoldsDefaultValues)
{
    GrowingArray<unsigned int> offsets(10, 10);
    EXPECT_EQ(offsets.count, 10);
    EXPECT_EQ(offsets.Capacity(), 20);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(offsets[i], 0u);
}

TEST(GrowingArray, CharArrayAllocatesOnFirstReservation)
{
    GrowingArray<char> text;
    EXPECT_EQ(text.Capacity(), 0);
    EXPECT_EQ(text.Data(), nullptr);
    EXPECT_EQ(text.Step(), 1000);
    text.Reserve(1);
    EXPECT_EQ(text.Capacity(), 1000);
}

TEST(GrowingArray, CopyIsDeep)
{
    GrowingArray<tarno_support::String> a(0, 5);
    a.SetAt(0, "one");
    a.SetAt(1, "two");
    GrowingArray<tarno_support::String> b(a);
    b[0] = "uno";
    EXPECT_EQ(b.count, 2);
    EXPECT_EQ(b.Capacity(), a.Capacity());
    EXPECT_TRUE(a[0] == "one");
    EXPECT_TRUE(b[1] == "two");
    GrowingArray<tarno_support::String> c(0, 1);
    c = a;
    EXPECT_TRUE(c[1] == "two");
    EXPECT_EQ(c.Step(), 5);
}

} // namespace
