// Thinking-time allotment and extension, and the search report formats.
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "app/console_io.h"
#include "app/log_file.h"
#include "app/protocol.h"
#include "app/settings.h"
#include "search/reports.h"
#include "search/search_state.h"
#include "search/statistics.h"
#include "search/transposition.h"
#include "tests/board_fixture.h"
#include "tests/scratch_log.h"

namespace torvek {
namespace {

TEST(TimeAllotment, Cases)
{
    struct Case {
        const char* name;
        std::function<void(TimeControl&)> setUp;
        std::uint32_t expected;
    } cases[] = {
        {"40 moves in 5 minutes, 40 to go",
         [](TimeControl& t) {
             t.SetMovesPerPeriod(40, 5);
             t.movesToGo = 40;
         },
         675},
        {"5 to go with 5000 left",
         [](TimeControl& t) {
             t.SetMovesPerPeriod(40, 5);
             t.movesToGo = 5;
             t.ownClock = 5000;
         },
         765},
        {"sudden death, equal clocks", [](TimeControl& t) { t.SetSuddenDeath(5); }, 1000},
        {"UCI clocks behind",
         [](TimeControl& t) {
             t.Clear();
             t.uciClock = true;
             t.ownClock = 30000;
             t.opponentClock = 40000;
         },
         600},
        {"XBoard base, same clocks",
         [](TimeControl& t) {
             t.SetSuddenDeath(5);
             t.opponentClock = 40000;
         },
         1000},
        {"little time left",
         [](TimeControl& t) {
             t.Clear();
             t.uciClock = true;
             t.ownClock = t.opponentClock = 5000;
         },
         83},
        {"increment",
         [](TimeControl& t) {
             t.SetIncrement(5, 2);
         },
         1200},
        {"fixed time", [](TimeControl& t) { t.SetFixedTime(250); }, 250},
        {"UCI clock under 600 ms keeps one centisecond",
         [](TimeControl& t) {
             t.Clear();
             t.uciClock = true;
             t.ownClock = t.opponentClock = 50;
         },
         1},
        {"movetime under 10 ms", [](TimeControl& t) { t.SetFixedTime(0); }, 1},
        {"no clock: no limit", [](TimeControl& t) { t.Clear(); }, 0},
    };
    for (const Case& c : cases) {
        TimeControl t;
        c.setUp(t);
        EXPECT_EQ(t.Allot(), c.expected) << c.name;
    }
}

TEST(TimeAllotment, Extension)
{
    TimeControl t;
    t.SetSuddenDeath(5);
    t.allotted = 1000;
    EXPECT_TRUE(t.TryExtend());
    EXPECT_EQ(t.allotted, 2000u);
    t.ownClock = 5000;
    EXPECT_FALSE(t.TryExtend()) << "needs at least 6000";
    t.SetMovesPerPeriod(40, 5);
    t.movesToGo = 30;
    t.allotted = 900;
    t.ownClock = 20000;
    EXPECT_FALSE(t.TryExtend());
    t.ownClock = 27900;
    EXPECT_TRUE(t.TryExtend());
}

class ReportTest : public test::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        Settings = EngineSettings{};
        HashTable.Allocate();
        Stats = SearchStatistics{};
        SetOutputSink([this](const std::string& text) { output += text; });
        CurrentProtocol = ProtocolUci;
        search.iteration = 5;
        search.selectiveDepth = 9;
        search.stopwatch.Restart();
        const char* line[] = {"e2e4", "e7e5", "g1f3"};
        p.pvLength[1] = 4;
        Position copy = p;
        for (int i = 0; i < 3; ++i) {
            p.pv[1][i + 1] = copy.ParseMove(line[i]);
            copy.MakeMove(p.pv[1][i + 1]);
        }
    }
    void TearDown() override
    {
        SetOutputSink(nullptr);
        CurrentProtocol = ProtocolConsole;
        BoardTest::TearDown();
    }
    std::string output;
    SearchState search{p};
};

TEST_F(ReportTest, UciLines)
{
    struct Case {
        int score;
        int bound;
        const char* part;
    } cases[] = {
        {32766, 0, "score mate 1 nodes "}, {32765, 0, "score mate 1 nodes "}, {32764, 0, "score mate 2 nodes "},
        {-32765, 0, "score mate -1 nodes "}, {-32767, 0, "score mate 0 nodes "}, {32267, 0, "score cp 32267 nodes "},
        {35, 1, "score cp 35 lowerbound nodes "}, {-35, 2, "score cp -35 upperbound nodes "},
    };
    for (const Case& c : cases) {
        output.clear();
        PrintUciInfo(search, c.score, 0, c.bound);
        EXPECT_NE(output.find(c.part), std::string::npos) << output;
        EXPECT_EQ(output.rfind(c.bound ? "pv e2e4\n" : "pv e2e4 e7e5 g1f3 \n"), output.size() - (c.bound ? 8 : 19))
            << output;
        EXPECT_TRUE(std::regex_search(output, std::regex("^info depth 5 seldepth 9 time \\d+ score ")))
            << output;
        EXPECT_NE(output.find("nodes 0 nps 1 hashfull 0 "), std::string::npos) << "no division by zero";
        EXPECT_EQ(output.find("hashfull"), output.rfind("hashfull")) << "one hashfull: " << output;
    }
    // A search stopped before its first move has no line to show: no "pv" field.
    p.pvLength[1] = 1;
    p.pv[1][1] = 0;
    for (int bound : {0, 1, 2}) {
        output.clear();
        PrintUciInfo(search, 35, 0, bound);
        EXPECT_EQ(output.find(" pv"), std::string::npos) << output;
        EXPECT_EQ(output.back(), '\n');
        EXPECT_NE(output.find("nodes 0 nps 1 hashfull 0 \n"), std::string::npos) << output;
    }
    output.clear();
    search.currentMoveText = "e2e4";
    search.rootMovesTotal = 20;
    search.rootMovesLeft = 17;
    PrintUciInfo(search, 0, 1, 0);
    PrintUciInfo(search, 0, 2, 0);
    EXPECT_EQ(output, "info currmove e2e4 currmovenumber 3 nodes 0 hashfull 0 \n"
                      "info nodes 0 nps 1 hashfull 0 \n");
}

TEST_F(ReportTest, ThinkingLines)
{
    CurrentProtocol = ProtocolXBoard;
    struct Case {
        int score;
        const char* mood;
    } moods[] = {{-500, " X-("}, {-499, ":'-("}, {-50, " :-("}, {50, " :-|"}, {51, " :-)"}, {500, ":-))"}, {501, " :-D"}};
    for (const Case& c : moods) EXPECT_STREQ(MoodText(c.score), c.mood) << c.score;

    output.clear();
    PrintThinking(search, 20, 1, 0, false, false, 2.5f);
    // The time column (centiseconds) is whatever passed.
    EXPECT_TRUE(std::regex_match(output, std::regex(" 5\\.    20 +\\d+          0   :-\\| 1\\. e4 e5 2\\. Nf3 "
                                                    "\\[nps:1\\|depth:5/9\\|BF:2\\.50\\]\n")))
        << output;
    Settings.ExtraInfo = false;
    output.clear();
    PrintThinking(search, 20, 0, 0, false, false, 0);
    EXPECT_TRUE(std::regex_match(output, std::regex(" 5     20 +\\d+          0 1\\. e4 e5 2\\. Nf3 \n"))) << output;

    // A fail high with black to move at game ply 11.
    ASSERT_TRUE(p.SetFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 6"));
    EXPECT_EQ(p.gamePly, 11);
    p.pv[1][1] = p.ParseMove("e7e5");
    output.clear();
    PrintThinking(search, 90, 0, 1, false, false, 0);
    EXPECT_TRUE(std::regex_match(output, std::regex(" 5     90 +\\d+          0 6\\. \\.\\.\\. e5 \\+\\+\n"))) << output;

    output.clear();
    search.currentMoveText = "e5";
    search.rootMovesTotal = 20;
    search.rootMovesLeft = 4;
    search.lastScore = 12;
    PrintAnalysisStatus(search);
    EXPECT_TRUE(std::regex_match(output, std::regex("stat01: \\d+ 0 5 4 20 e5\n"))) << output;
}

TEST(StatisticsBlock, Format)
{
    Settings = EngineSettings{};
    test::ScratchLog log;
    SearchStatistics s{};
    s.nodes = 1000;
    s.quiescenceNodes = 499;
    s.cutoffs = 9;
    s.firstMoveCutoffs = 9;
    s.hashStores = 1;
    s.hashProbes = 3;
    s.hashHits = 2;
    s.seeCuts = 4;
    LogSearchStatistics(s);
    const std::string text = log.Text();
    EXPECT_EQ(text.substr(0, text.find("## EGTB")),
              "## Nodes: 1000 Qnodes: 499 (49.850%) Ordering efficiency: 90.000%\n"
              "## Transposition Hash: (S/P/H): 1/3/2 (50.000%)\n"
              "## Pawn Hash: (S/P/H): 0/0/0 (0.000%)\n"
              "## Evaluation Hash: (S/P/H): 0/0/0 (0.000%)\n");
    EXPECT_NE(text.find("## Null-Move: (TMin/TMax/CMin/CMax): 0/0/0/0\n"
                              "## Extensions: (C/OR/RC/T/PP/EC): 0/0/0/0/0/0\n"
                              "## Evaluations: (F/L): 0/0\n"
                              "## SEE cuts: 4\n"),
              std::string::npos);
    EXPECT_EQ(text.find("IID"), std::string::npos);
}

} // namespace
} // namespace torvek
