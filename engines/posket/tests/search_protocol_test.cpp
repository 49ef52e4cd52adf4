#include <regex>
#include <thread>

#include "fixture.h"
#include "testing/engine_process.h"

namespace posket::test {
namespace {

using enginetest::EngineProcess;
using ms = std::chrono::milliseconds;

class Play : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(p.start(enginetest::programPath("posket")));
        ASSERT_TRUE(p.expect("info string Posket 1800 32bit Build 4"));
    }
    std::string bestmove(ms timeout = ms(20000))
    {
        auto l = p.expectPrefix("bestmove ", timeout);
        return l ? *l : "";
    }
    EngineProcess p;
};

TEST_F(Play, MateInOneAndTheReportLines)
{
    p.send("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    p.send("go depth 3");
    EXPECT_EQ(bestmove(), "bestmove d1d8");
    const auto& before = p.before();
    ASSERT_GE(before.size(), 2u);
    EXPECT_TRUE(std::regex_match(before[0], std::regex(
        R"(info depth \d+ seldepth \d+ score mate 1 time \d+ nodes \d+ nps \d+ pv d1d8)")));
    EXPECT_TRUE(std::regex_match(before.back(), std::regex(R"(info nodes \d+ time \d+)")));
}

TEST_F(Play, PonderWordWithThePonderOption)
{
    p.send("setoption name Ponder value true");
    p.send("position startpos");
    p.send("go depth 4");
    EXPECT_TRUE(std::regex_match(bestmove(), std::regex(R"(bestmove [a-h][1-8][a-h][1-8] ponder [a-h][1-8][a-h][1-8])")));
}

TEST_F(Play, NoMoveAndOddGoLines)
{
    const std::pair<std::string, std::string> cases[] = {
        {"go foo", "info string unknown command \"go foo\"??"},
        {"go depth", "info string missing depth param??"},
        {"go movetime", "info string missing movetime param??"},
        {"go movetime x", "info string movetime param is not a digit??"},
    };
    for (const auto& [line, answer] : cases) {
        p.send("position startpos");
        p.send(line);
        EXPECT_TRUE(p.expect(answer, ms(3000))) << line;
        p.send("isready");
        EXPECT_TRUE(p.expect("readyok", ms(5000))) << line;
    }
    p.send("go depth 0");
    EXPECT_TRUE(p.expectMatch(R"(info nodes 0 time \d+)"));
    EXPECT_EQ(bestmove(), "bestmove 0000");
    p.send("position fen 3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1");
    p.send("go depth 2");
    EXPECT_EQ(bestmove(), "bestmove 0000");
    p.send("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    p.send("go depth 2");
    EXPECT_EQ(bestmove(), "bestmove 0000");
    p.send("position startpos moves e2e4 e7e5 zzzz g1f3");
    p.send("go depth 1");
    EXPECT_TRUE(std::regex_match(bestmove(), std::regex(R"(bestmove [a-h][12][a-h][1-4])")));
    p.send("position startpos");
    p.send("go depth 2 searchmoves zz");
    EXPECT_TRUE(p.expect("info string the move (zz) to search is illegal??"));
    EXPECT_NE(bestmove(), "");
    p.send("position startpos");
    p.send("go depth 3 searchmoves e2e3");
    EXPECT_EQ(bestmove(), "bestmove e2e3");
    p.send("go");
    p.send("isready");
    EXPECT_TRUE(p.expect("readyok"));
    for (const auto& l : p.before()) EXPECT_EQ(l.rfind("bestmove", 0), std::string::npos);
}

TEST_F(Play, MultiPvTwoLinesPerDepth)
{
    p.send("setoption name MultiPV value 3");
    p.send("position fen k7/8/8/8/8/7P/1r6/K7 w - - 0 1");
    p.send("go depth 3");
    EXPECT_EQ(bestmove(), "bestmove a1b2");
    for (int d = 1; d <= 3; ++d) {
        int one = 0, two = 0, other = 0;
        for (const auto& l : p.before()) {
            const std::string head = "info depth " + std::to_string(d) + " multipv ";
            if (l.rfind(head + "1 score cp ", 0) == 0 && l.find(" pv a1b2") != std::string::npos) ++one;
            else if (l.rfind(head + "2 score cp ", 0) == 0 && l.find(" pv h3h4") != std::string::npos) ++two;
            else if (l.rfind(head, 0) == 0) ++other;
        }
        EXPECT_EQ(one, 1) << d;
        EXPECT_EQ(two, 1) << d;
        EXPECT_EQ(other, 0) << d;
    }
}

TEST_F(Play, InfiniteAnswersIsreadyAndWaitsForStop)
{
    for (const char* pos : {"position startpos", "position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1"}) {
        p.send(pos);
        p.send("go infinite");
        std::this_thread::sleep_for(ms(300));
        p.send("isready");
        EXPECT_TRUE(p.expect("readyok", ms(2000)));
        for (const auto& l : p.before()) EXPECT_EQ(l.rfind("bestmove", 0), std::string::npos);
        std::this_thread::sleep_for(ms(200));
        p.send("stop");
        EXPECT_NE(bestmove(ms(3000)), "");
    }
}

TEST_F(Play, PonderhitAndStopWhilePondering)
{
    p.send("position startpos moves e2e4");
    p.send("go ponder movetime 2000");
    std::this_thread::sleep_for(ms(3000));
    p.send("ponderhit");
    EXPECT_NE(bestmove(ms(1000)), "");
    p.send("setoption name Ponder value true");
    p.send("position startpos moves e2e4 e7e5");
    p.send("go ponder movetime 2000");
    std::this_thread::sleep_for(ms(200));
    p.send("stop");
    const std::string b = bestmove(ms(3000));
    EXPECT_TRUE(std::regex_match(b, std::regex(R"(bestmove [a-h][1-8][a-h][1-8])"))) << b;
}

TEST_F(Play, SameSearchTwiceAndInAFreshProcess)
{
    auto run = [](EngineProcess& e) {
        e.send("position startpos");
        e.send("go depth 4");
        auto l = e.expectPrefix("bestmove ", ms(20000));
        std::string nodes;
        for (const auto& x : e.before())
            if (x.rfind("info nodes ", 0) == 0) nodes = x.substr(0, x.find(" time"));
        return (l ? *l : "") + "|" + nodes;
    };
    const std::string a = run(p), b = run(p);
    EngineProcess fresh;
    ASSERT_TRUE(fresh.start(enginetest::programPath("posket")));
    const std::string c = run(fresh);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
}

} // namespace
} // namespace posket::test
