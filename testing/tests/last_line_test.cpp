#include "testing/last_line.h"

#include <gtest/gtest.h>

namespace {

using enginetest::uciLastLineFault;
using enginetest::xboardLastLineFault;

// The lines of a search, its answer, and whether the judge fails it.
struct JudgeCase {
    const char* name;
    std::vector<std::string> lines;
    const char* answer;
    bool fails;
};

TEST(LastLine, TheMovePlayedIsTheFirstMoveOfTheLastUciLineOne)
{
    const JudgeCase cases[] = {
        {"no line", {}, "bestmove e2e4", false},
        {"the last line", {"info depth 1 score cp 5 pv d2d4", "info depth 2 score cp 9 pv e2e4 e7e5"},
         "bestmove e2e4 ponder e7e5", false},
        {"an earlier line", {"info depth 1 score cp 5 pv e2e4", "info depth 2 score cp 9 pv d2d4 d7d5"},
         "bestmove e2e4", true},
        {"lines without a pv after it", {"info depth 3 score cp 9 pv e2e4", "info nodes 500 nps 1000",
                                         "info depth 4 currmove d2d4 currmovenumber 2"},
         "bestmove e2e4", false},
        {"a bound", {"info depth 3 score cp 9 pv e2e4", "info depth 4 score cp 40 lowerbound pv d2d4"},
         "bestmove e2e4", true},
        {"line 2 after line 1", {"info depth 3 multipv 1 score cp 9 pv e2e4", "info depth 3 multipv 2 score cp 1 pv d2d4"},
         "bestmove e2e4", false},
        {"line 1 of the last set", {"info depth 3 multipv 1 score cp 9 pv e2e4", "info depth 4 multipv 1 score cp 20 pv d2d4",
                                    "info depth 4 multipv 2 score cp 9 pv e2e4"},
         "bestmove e2e4", true},
        {"a pv in a string", {"info depth 3 score cp 9 pv e2e4", "info string pv d2d4"}, "bestmove e2e4", false},
        {"no move", {"info depth 3 score cp 9 pv e2e4"}, "bestmove 0000", true},
    };
    for (const auto& c : cases) {
        const std::string fault = uciLastLineFault(c.lines, c.answer);
        EXPECT_EQ(!fault.empty(), c.fails) << c.name << ": " << fault;
    }
    EXPECT_EQ(uciLastLineFault({"info depth 1 score cp 22 pv c4d5 e7g5"}, "bestmove h2h4"),
              "\"bestmove h2h4\" plays another move than the first, c4d5, of the last info line with a pv printed "
              "for the search, \"info depth 1 score cp 22 pv c4d5 e7g5\": an interface shows that line beside the "
              "move played");
}

TEST(LastLine, TheMovePlayedIsTheFirstMoveOfTheLastThinkingLine)
{
    const auto start = enginetest::chess::startPosition();
    const JudgeCase cases[] = {
        {"no line", {"# book"}, "move e2e4", false},
        {"coordinates", {"1 5 0 10 d2d4", "2 9 1 40 e2e4 e7e5"}, "move e2e4", false},
        {"algebraic after a move number", {"2 9 1 40 1. e4 e5", "3 7 2 90 1. Nf3 d5"}, "move g1f3", false},
        {"an earlier line", {"2 9 1 40 e4 e5", "3 7 2 90 Nf3 d5"}, "move e2e4", true},
        {"a line without a pv after it", {"3 7 2 90 Nf3 d5", "4 7 3 200"}, "move g1f3", false},
        {"after a mood sign", {"4 -351 1 9686 :'-( 1. Nf3 ++", "5 -370 3 22522 :'-( 1. e4 e5 [nps:563050]"},
         "move g1f3", true},
    };
    for (const auto& c : cases) {
        const std::string fault = xboardLastLineFault(start, c.lines, c.answer);
        EXPECT_EQ(!fault.empty(), c.fails) << c.name << ": " << fault;
    }
}

enginetest::LastLineConfig fake(std::vector<std::string> faults, bool xboard)
{
    enginetest::LastLineConfig config;
    config.program = enginetest::programPath("stress_fake_engine");
    config.args = std::move(faults);
    config.xboard = xboard;
    return config;
}

TEST(LastLine, TheSoundFakePassesOverBothProtocols)
{
    for (const auto& config : {fake({"--shows-line"}, false), fake({"--no-hint"}, true), fake({}, false)}) {
        const auto result = enginetest::runLastLineCheck(config);
        EXPECT_TRUE(result.passed) << result.report;
        EXPECT_FALSE(result.passedCases.empty());
    }
}

TEST(LastLine, AMoveOffTheLastLineFailsOverBothProtocols)
{
    for (bool xboard : {false, true}) {
        const auto result = enginetest::runLastLineCheck(fake({"--plays-off-line", "--no-hint"}, xboard));
        EXPECT_FALSE(result.passed) << (xboard ? "XBoard" : "UCI");
        EXPECT_NE(result.report.find("plays another move than the first"), std::string::npos) << result.report;
        EXPECT_TRUE(result.passedCases.empty()) << result.passedCases.front();
    }
}

} // namespace
