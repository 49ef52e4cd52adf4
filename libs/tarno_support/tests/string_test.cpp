#include "tarno_support/string.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

using tarno_support::String;

TEST(String, NullPointersGiveOrKeepEmptyText)
{
    String a(static_cast<const char*>(nullptr));
    EXPECT_STREQ(a.Text(), "");
    EXPECT_EQ(a.Length(), 0);

    String b("x");
    b = static_cast<const char*>(nullptr);
    EXPECT_STREQ(b.Text(), "");

    String c("abc");
    c += static_cast<const char*>(nullptr);
    EXPECT_STREQ(c.Text(), "abc");
    EXPECT_STREQ((c + static_cast<const char*>(nullptr)).Text(), "abc");
}

TEST(String, AllocationIsExact)
{
    String empty;
    EXPECT_EQ(empty.Capacity(), 1);
    String s("abc");
    EXPECT_EQ(s.Capacity(), 4);
    s += "de";
    EXPECT_EQ(s.Capacity(), 6);
    s = "x"; // a shorter text reuses the buffer
    EXPECT_EQ(s.Capacity(), 6);
    EXPECT_EQ(s.Length(), 1);
    EXPECT_EQ((String("ab") + String("cde")).Capacity(), 6);
}

TEST(String, CopiesAreDeepAndSelfAssignmentKeepsText)
{
    String a("hello");
    String b(a);
    b[0] = 'j';
    EXPECT_STREQ(a.Text(), "hello");
    EXPECT_STREQ(b.Text(), "jello");

    String& same = a;
    a = same;
    EXPECT_STREQ(a.Text(), "hello");
    a += a;
    EXPECT_STREQ(a.Text(), "hellohello");
    a = a.Text() + 5; // assigning a tail of its own buffer
    EXPECT_STREQ(a.Text(), "hello");
}

TEST(String, ComparisonIsExactAndStopsAtZero)
{
    String s("Abc");
    EXPECT_TRUE(s == "Abc");
    EXPECT_FALSE(s == "abc");
    EXPECT_TRUE(s != "abc");
    EXPECT_TRUE(s != String("Ab"));
    EXPECT_TRUE(String("ab\0x", 4) == "ab");
    EXPECT_TRUE(String() == static_cast<const char*>(nullptr));
}

TEST(String, NumberTexts)
{
    EXPECT_STREQ(String(std::int32_t{0}).Text(), "0");
    EXPECT_STREQ(String(std::int32_t{-200}).Text(), "-200");
    EXPECT_STREQ(String(std::numeric_limits<std::int32_t>::max()).Text(), "2147483647");
    EXPECT_STREQ(String(std::numeric_limits<std::int32_t>::min()).Text(), "-2147483648");
    EXPECT_STREQ(String(std::numeric_limits<std::uint32_t>::max()).Text(), "4294967295");
    EXPECT_STREQ(String(std::int64_t{0}).Text(), "0");
    EXPECT_STREQ(String(std::int64_t{-1}).Text(), "-1");
    EXPECT_STREQ(String(std::numeric_limits<std::int64_t>::max()).Text(), "9223372036854775807");
    EXPECT_STREQ(String(std::numeric_limits<std::int64_t>::min()).Text(), "-9223372036854775808");
    EXPECT_STREQ(String(1.5).Text(), "1.500000");
    EXPECT_STREQ(String('q').Text(), "q");
}

TEST(String, Trim)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {{"", ""}, {"   ", ""}, {"  x  ", "x"}, {"\tx\t", "\tx\t"}, {" a b ", "a b"}};
    for (const auto& c : cases) {
        String s(c.in);
        EXPECT_STREQ(s.Trim().Text(), c.out) << '\'' << c.in << '\'';
        EXPECT_EQ(s.Length(), static_cast<std::int32_t>(std::char_traits<char>::length(c.out)));
    }
}

TEST(String, ToLowerChangesOnlyAsciiCapitals)
{
    String s("AbZ[\xC4");
    EXPECT_STREQ(s.ToLower().Text(), "abz[\xC4");
}

TEST(String, TruncateClearAndSubString)
{
    String s("abcdef");
    EXPECT_STREQ(s.SubString(1, 4).Text(), "bcd");
    EXPECT_STREQ(s.SubString(4, 1).Text(), "");
    EXPECT_STREQ(s.Truncate(3).Text(), "abc");
    EXPECT_EQ(s.Length(), 3);
    s.Clear(100);
    EXPECT_STREQ(s.Text(), "");
    EXPECT_EQ(s.Capacity(), 100);
    s.Clear(0);
    EXPECT_EQ(s.Capacity(), 100);
}

TEST(String, CountFields)
{
    struct Case { const char* text; std::int32_t fields; };
    const Case cases[] = {{"", 0}, {",", 1}, {",a", 1}, {"a,b", 2}, {"a,b,c", 3}, {"a,,b", 3}, {"x", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(String(c.text).CountFields(','), c.fields) << '\'' << c.text << '\'';
}

TEST(String, GetField)
{
    struct Case { const char* text; std::int32_t n; const char* field; };
    const Case cases[] = {
        {"a,b,c", 0, "a"}, {"a,b,c", 1, "b"}, {"a,b,c", 2, "c"}, {"a,b,c", 3, ""},
        {",a", 0, "a"}, {"a,,b", 0, "a"}, {"a,,b", 1, "b"}, {"a,,b", 2, "b"}, {"", 0, ""},
        {"uci;winboard", 1, "winboard"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(String(c.text).GetField(c.n, c.text[0] == 'u' ? ';' : ',').Text(), c.field)
            << '\'' << c.text << "' field " << c.n;
}

TEST(ParseLong, ReadsLikeDecimalScanAndSaturates)
{
    struct Case { const char* text; bool ok; std::int32_t value; };
    const Case cases[] = {
        {"12abc", true, 12}, {"  -7", true, -7}, {"+5", true, 5}, {"abc", false, 99}, {"", false, 99},
        {"-", false, 99}, {"99999999999", true, 2147483647}, {"-99999999999", true, -2147483647 - 1},
        {"2147483647", true, 2147483647}, {"\t\n3", true, 3},
    };
    for (const auto& c : cases) {
        std::int32_t v = 99;
        EXPECT_EQ(tarno_support::ParseLong(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

} // namespace
