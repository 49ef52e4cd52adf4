#include "tarno_support/tokenizer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using tarno_support::String;
using tarno_support::Tokenizer;

std::vector<std::string> AllTokens(const char* text)
{
    Tokenizer t{String(text)};
    std::vector<std::string> tokens;
    for (;;) {
        const String& token = t.NextToken();
        if (token.IsEmpty())
            break;
        tokens.emplace_back(token.Text());
    }
    return tokens;
}

TEST(Tokenizer, Cases)
{
    using V = std::vector<std::string>;
    struct Case { const char* text; V tokens; };
    const Case cases[] = {
        {"go wtime 1000", V{"go", "wtime", "1000"}},
        {"a=b", V{"a", "=", "b"}},
        {"e2e4/1:+x", V{"e2e4/1:+x"}},
        {"name-with_under+plus x", V{"name-with_under+plus", "x"}},
        {"a.b;c", V{"a", ".", "b", ";", "c"}},
        {"  usermove\te7e8q\r\n", V{"usermove", "e7e8q"}},
        {"level 40 5:30 0", V{"level", "40", "5:30", "0"}},
        {"f(x,y)", V{"f", "(", "x", ",", "y", ")"}},
        {"ab\xC3\xA9" "cd", V{"ab", "cd"}}, // bytes above 127 separate like blanks
        {"", V{}},
        {"   ", V{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AllTokens(c.text), c.tokens) << '\'' << c.text << '\'';
}

TEST(Tokenizer, RestOfLine)
{
    Tokenizer t{String("setoption name Hash value 64")};
    EXPECT_STREQ(t.NextToken().Text(), "setoption");
    EXPECT_STREQ(t.NextToken().Text(), "name");
    EXPECT_STREQ(t.RestOfLine().Text(), "Hash value 64");
    EXPECT_STREQ(t.NextToken().Text(), "");

    // Stops at the line feed; trailing blanks and a carriage return stay.
    Tokenizer u{String("name   Book File  \r\nnext")};
    u.NextToken();
    EXPECT_STREQ(u.RestOfLine().Text(), "Book File  \r");
    EXPECT_STREQ(u.NextToken().Text(), "next");
}

} // namespace
