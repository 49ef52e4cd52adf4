// Searching over the protocol.
#include <chrono>
#include <regex>
#include <set>
#include <thread>

#include "protocol.h"
#include "testing/chess_rules.h"
#include "testing/uci_score_checks.h"

namespace dvin {
namespace {

using test::Lines;

class GoTest : public test::ProgramTest {
protected:
    Lines search(const Lines& lines, enginetest::Milliseconds timeout = enginetest::scaled(std::chrono::seconds(60)))
    {
        send(lines);
        auto last = engine.expectPrefix("tree_nodes ", timeout);
        EXPECT_TRUE(last) << lines.back();
        Lines out = engine.before();
        if (last)
            out.push_back(*last);
        return out;
    }
};

TEST_F(GoTest, DepthSearchLinesInOrder)
{
    start();
    Lines out = search({"position startpos", "go depth 6"});
    std::regex info("info depth ([0-9]+) seldepth [0-9]+ score cp -?[0-9]+ time [0-9]+ nodes [0-9]+ pv( [a-h][1-8][a-h][1-8][nbrq]?)+");
    std::set<int> depths;
    std::size_t seldepth6 = 0, first6 = 0, nodesLine = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::smatch m;
        if (std::regex_match(out[i], m, info)) {
            int d = std::stoi(m[1]);
            depths.insert(d);
            if (d == 6 && !first6)
                first6 = i;
        }
        if (std::regex_match(out[i], std::regex("info depth 6 seldepth [0-9]+")))
            seldepth6 = i;
        if (out[i].rfind("info nodes ", 0) == 0)
            nodesLine = i;
    }
    EXPECT_EQ(depths, (std::set<int>{2, 3, 4, 5, 6}));
    EXPECT_GT(seldepth6, 0u);
    EXPECT_LT(seldepth6, first6);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(nodesLine, out.size() - 3);
    std::smatch nodes, tree;
    ASSERT_TRUE(std::regex_match(out[nodesLine], nodes, std::regex("info nodes ([0-9]+) nps [0-9]+")));
    ASSERT_TRUE(std::regex_match(out.back(), tree, std::regex("tree_nodes ([0-9]+) q_nodes ([0-9]+)")));
    EXPECT_EQ(std::stoull(nodes[1]), std::stoull(tree[1]) + std::stoull(tree[2]));
    std::string best = out[out.size() - 2];
    EXPECT_TRUE(std::regex_match(best, std::regex("bestmove [a-h][1-8][a-h][1-8]"))) << best;

    // A fresh process answers the same.
    enginetest::EngineProcess again;
    ASSERT_TRUE(again.start(enginetest::programPath("dvin"), {}, folder.path().string()));
    again.send("position startpos");
    again.send("go depth 6");
    auto line = again.expectPrefix("tree_nodes ", enginetest::scaled(std::chrono::seconds(60)));
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, out.back());
    EXPECT_EQ(again.before().back(), best);
}

TEST_F(GoTest, MateInOneAndShortSearches)
{
    start();
    Lines out = search({"position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go depth 4"});
    EXPECT_EQ(out[out.size() - 2], "bestmove a1a8");
    bool mate = false;
    for (const std::string& l : out)
        mate = mate || l.find("score mate 1 ") != std::string::npos;
    EXPECT_TRUE(mate);

    out = search({"position startpos", "go depth 1"});
    for (const std::string& l : out)
        EXPECT_EQ(l.find("seldepth"), std::string::npos) << l;

    out = search({"position startpos", "go mate 3"});
    for (const std::string& l : out)
        EXPECT_FALSE(std::regex_search(l, std::regex("^info depth ([7-9]|[1-9][0-9])"))) << l;

    search({"position startpos", "go depth 5"});
    out = search({"go"});
    std::set<std::string> depths;
    for (const std::string& l : out)
        if (l.rfind("info depth ", 0) == 0)
            depths.insert(l.substr(11, l.find(' ', 11) - 11));
    EXPECT_EQ(*depths.rbegin(), "5");
    EXPECT_EQ(depths.count("6"), 0u);

    for (const char* fen : {"R5k1/5ppp/8/8/8/8/5PPP/6K1 b - -", "7k/5Q2/6K1/8/8/8/8/8 b - -"}) {
        out = search({std::string("position fen ") + fen, "go depth 3"});
        EXPECT_EQ(out[out.size() - 2], "bestmove 0000") << fen;
    }
}

TEST_F(GoTest, AMoveListWithAnIllegalMoveIsAnsweredWithNoMove)
{
    start();
    // d5e6 is no capture here (a knight, not a double-stepped pawn, stands on e5),
    // so the e6 field is dropped and the move is illegal: no position to search.
    for (const char* position : {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6",
                                 "position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6 e5d3",
                                 "position startpos moves e2e4 e2e4 e7e5"}) {
        Lines out = search({position, "go depth 4"});
        ASSERT_GE(out.size(), 3u);
        EXPECT_EQ(out.front().rfind("info string illegal move ", 0), 0u) << position;
        EXPECT_EQ(out[out.size() - 2], "bestmove 0000") << position;
        EXPECT_EQ(test::count_prefix(out, "info depth"), 0) << position;
    }
    // Every go answers so until a position is accepted; an infinite one waits for "stop".
    EXPECT_EQ(search({"go wtime 60000 btime 60000"}).end()[-2], "bestmove 0000");
    engine.send("go infinite");
    EXPECT_EQ(test::count_prefix(exchange({}), "bestmove"), 0);
    Lines out = search({"stop"});
    EXPECT_EQ(out[out.size() - 2], "bestmove 0000");

    // With the pawn that made the double step, d5e6 takes it.
    out = search({"position fen 4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1 moves d5e6", "go depth 3"});
    std::set<std::string> kingMoves = {"bestmove e8d8", "bestmove e8f8", "bestmove e8e7", "bestmove e8f7", "bestmove e8d7"};
    EXPECT_EQ(kingMoves.count(out[out.size() - 2]), 1u) << out[out.size() - 2];
    out = search({"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", "go depth 3"});
    EXPECT_NE(out[out.size() - 2], "bestmove 0000");
    EXPECT_NE(out[out.size() - 2], "bestmove d5e6");
}

TEST_F(GoTest, OverwhelmingMaterialIsNeverReadAsAMate)
{
    start();
    // Far more than 63.5 pawns: the evaluation stays a pawn score, the one mate is a real one.
    struct Case {
        const char* fen;
        const char* best;
    } cases[] = {
        {"kn6/pp6/8/8/2QQQQQQ/8/8/2RRBBNK w - - 0 1", "bestmove f4b8"},
        {"2rrbbnk/8/8/2qqqqqq/8/8/PP6/KN6 b - - 0 1", "bestmove f5b1"},
    };
    for (const Case& c : cases) {
        Lines out = search({std::string("position fen ") + c.fen, "go depth 5"});
        EXPECT_EQ(out[out.size() - 2], c.best) << c.fen;
        std::string last;
        for (const std::string& l : out) {
            if (l.rfind("info depth", 0) != 0 || l.find(" score ") == std::string::npos)
                continue;
            // The pv ends the line.
            EXPECT_TRUE(std::regex_search(l, std::regex(" score (cp [0-9]+|mate 2) time [0-9]+ nodes [0-9]+ pv [a-h1-8qrbn ]+$")))
                << c.fen << ": " << l;
            last = l;
        }
        EXPECT_TRUE(std::regex_match(last, std::regex(std::string("info depth 5 seldepth [0-9]+ score mate 2 time [0-9]+ nodes [0-9]+ pv ") +
                                                      (c.best + 9) + "( [a-h][1-8][a-h][1-8][qrbn]?)+")))
            << last;
    }
}

// Every scored line, the bound ones before a re-search too, carries time and
// nodes, and every mate it gives is the true distance of its first move. The
// first search is PyChess's MultiPV switch, which Dvin ignores: a search
// stopped at 0.5 s, MultiPV 3, the same position again.
TEST_F(GoTest, ScoredLinesCarryTimeNodesAndTrueMates)
{
    const std::string kings = "position fen 1k6/8/1K6/8/8/8/8/7R b - - 0 1";       // Kc8 mated in 2, Ka8 in 1
    const std::string back_rank = "position fen 6k1/5ppp/8/8/8/8/1Q3PPP/R5K1 w - - 0 1"; // Ra8# and Qb8#
    const std::string opening = "position startpos moves e2e4 e7e5 g1f3";
    start();
    send({kings, "go movetime 3000"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    send({"stop"});
    ASSERT_TRUE(engine.expectPrefix("tree_nodes "));
    const struct {
        std::string position, go;
    } cases[] = {{kings, "go movetime 2000"}, {kings, "go depth 8"}, {back_rank, "go depth 5"}, {back_rank, "go movetime 1000"}, {opening, "go depth 7"}};
    int bounds = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position + ", " + c.go);
        const Lines lines = search({"setoption name MultiPV value 3", c.position, c.go});
        for (const std::string& line : lines)
            bounds += line.find(" lowerbound ") != std::string::npos;
        EXPECT_GT(test::count_prefix(lines, "info depth "), 0);
        for (const std::string& fault : enginetest::mateProofFaults(*enginetest::chess::fromUciPosition(c.position), lines))
            ADD_FAILURE() << fault;
    }
    EXPECT_GT(bounds, 0);
}

// A mated root move is no score of the board while other root moves are
// unsearched, and "bestmove" is the first move of the last scored line. On
// the pawn ending Kc3 is mated in 2, Ka3 only in 3; in the middle game
// b5b4 is mated in 1, and Black has moves not mated within 3.
TEST_F(GoTest, MatedRootMoveWaitsForTheRestOfTheList)
{
    const std::string ending = "position fen 8/7p/p6P/P7/4k3/1K2p3/3p4/1q6 w - - 2 55";
    const std::string middle = "position fen 3k4/2Rn1pr1/p2Bp2p/1p1pP3/3q4/2R3P1/r4P2/4Q1K1 b - - 3 34";
    const std::string back_rank = "position fen 6k1/5ppp/8/8/8/8/1Q3PPP/R5K1 w - - 0 1";
    const struct {
        std::string position, go;
        bool judged; // the mate solver proves the board quickly
    } cases[] = {{ending, "go depth 3", true}, {ending, "go depth 4", true}, {middle, "go depth 2", false},
                 {middle, "go depth 4", false}, {back_rank, "go depth 2", true}};
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position + ", " + c.go);
        const Lines lines = search({c.position, c.go});
        std::string lastFirst;
        for (const std::string& line : lines) {
            std::smatch m;
            if (std::regex_search(line, m, std::regex(" score .* pv ([a-h1-8qrbn]+)")))
                lastFirst = m[1];
            if (!c.judged) {
                EXPECT_EQ(line.find("score mate -"), std::string::npos) << line;
            }
        }
        if (c.judged)
            for (const std::string& fault : enginetest::mateProofFaults(*enginetest::chess::fromUciPosition(c.position), lines))
                ADD_FAILURE() << fault;
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "bestmove " + lastFirst);
    }
}

TEST_F(GoTest, ClockSearchesAnswer)
{
    start();
    for (const char* go : {"go movetime 1000", "go wtime 60000 btime 60000", "go wtime 1500 btime 1500", "go nodes 20000"}) {
        Lines out = search({"position startpos moves e2e4", go});
        EXPECT_TRUE(std::regex_match(out[out.size() - 2], std::regex("bestmove [a-h][1-8][a-h][1-8]"))) << go;
    }
}

TEST_F(GoTest, InfiniteAndPonderWaitForTheInterface)
{
    start();
    engine.send("position startpos");
    engine.send("go infinite");
    engine.send("isready");
    EXPECT_TRUE(engine.expect("readyok", test::kWait));
    EXPECT_EQ(test::count_prefix(engine.before(), "bestmove"), 0);
    engine.send("stop");
    EXPECT_TRUE(engine.expectPrefix("bestmove ", test::kWait));
    Lines out = exchange({});
    EXPECT_EQ(test::count_prefix(out, "bestmove"), 0);

    engine.send("position fen 7k/5Q2/6K1/8/8/8/8/8 b - -");
    engine.send("go infinite");
    out = exchange({});
    EXPECT_EQ(test::count_prefix(out, "bestmove"), 0);
    engine.send("stop");
    EXPECT_TRUE(engine.expect("bestmove 0000", test::kWait));

    engine.send("position startpos");
    engine.send("go ponder wtime 60000 btime 60000");
    out = exchange({});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    out = exchange({});
    EXPECT_EQ(test::count_prefix(out, "bestmove"), 0);
    engine.send("ponderhit");
    EXPECT_TRUE(engine.expectPrefix("bestmove ", test::kWait));
    out = exchange({});
    EXPECT_EQ(test::count_prefix(out, "bestmove"), 0);
}

// A board and search written while a search runs wait for its bestmove; the
// boards differ in side to move, so the two answers tell which board each is
// for. A bounded first search runs to its limit, an infinite or ponder one
// ends for the waiting board, and a "stop" behind the waiting "go" stops that
// go's search as well as one with a far limit.
TEST_F(GoTest, ABoardAndSearchWrittenDuringASearchWaitForItsBestmove)
{
    struct Case {
        const char* first;
        const char* second;
        const char* after;
    };
    const Case cases[] = {
        {"go movetime 300", "go movetime 300", "isready"},
        {"go infinite", "go infinite", "stop"},
        {"go ponder wtime 60000 btime 60000", "go depth 3", "isready"},
        {"go infinite", "go ponder wtime 60000 btime 60000", "stop"},
        {"go depth 999", "go infinite", "stop"},
    };
    start();
    const std::regex white("bestmove [a-h][12][a-h][1-8]"), black("bestmove [a-h][78][a-h][1-8]");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        ASSERT_TRUE(engine.sendRaw(std::string("position startpos\n") + c.first + "\nposition startpos moves e2e4\n" +
                                   c.second + "\n" + c.after + "\n"));
        const std::string first = bestmove();
        EXPECT_TRUE(std::regex_match(first, white)) << first;
        const std::string second = bestmove();
        EXPECT_TRUE(std::regex_match(second, black)) << second;
        EXPECT_EQ(test::count_prefix(exchange({}), "bestmove"), 0);
    }
}

TEST_F(GoTest, QuitAndEndOfInputDuringASearch)
{
    start();
    engine.send("position startpos");
    engine.send("go infinite");
    engine.send("quit");
    auto r = engine.readUntilExit(test::kWait);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(test::count_prefix(r.lines, "bestmove"), 0);

    // Nor does it wait for a far search to end when a search is waiting; the
    // end of input acts as "quit".
    for (const char* input : {"position startpos\ngo depth 999\nposition startpos moves e2e4\ngo\nquit\n", "go infinite\n"}) {
        SCOPED_TRACE(input);
        enginetest::EngineProcess e;
        ASSERT_TRUE(e.start(enginetest::programPath("dvin"), {}, folder.path().string()));
        e.sendRaw(input);
        r = e.readUntilExit(test::kWait);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(test::count_prefix(r.lines, "bestmove"), 0);
    }
}

TEST_F(GoTest, EndingsFromTheBuiltInTables)
{
    start();
    auto has = [](const Lines& out, const std::string& text) {
        for (const std::string& l : out)
            if (l.rfind("info depth", 0) == 0 && l.find(text) != std::string::npos)
                return true;
        return false;
    };
    Lines out = search({"position fen k7/7Q/1K6/8/8/8/8/8 w - -", "go depth 4"});
    EXPECT_TRUE(has(out, "tbhits "));
    EXPECT_TRUE(has(out, "score mate 1 "));
    std::set<std::string> mates = {"bestmove h7h8", "bestmove h7g8", "bestmove h7b7", "bestmove h7a7"};
    EXPECT_EQ(mates.count(out[out.size() - 2]), 1u) << out[out.size() - 2];

    out = search({"position fen 4k3/8/4K3/4P3/8/8/8/8 w - -", "go depth 3"});
    EXPECT_TRUE(has(out, "score mate 11 "));
    out = search({"position fen 4k3/8/8/8/8/8/4P3/4K3 b - -", "go depth 3"});
    EXPECT_TRUE(has(out, "score cp 0 "));

    engine.send("position fen k7/8/8/8/8/8/8/K7 w - -");
    engine.send("go infinite");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    out = exchange({});
    EXPECT_EQ(test::count_prefix(out, "bestmove"), 0);
    engine.send("stop");
    EXPECT_TRUE(engine.expectPrefix("bestmove ", test::kWait));
}

TEST_F(GoTest, ProfileRunSearchesUntilQuit)
{
    for (const char* arg : {"PROFILE", "profilexyz"}) {
        enginetest::EngineProcess e;
        ASSERT_TRUE(e.start(enginetest::programPath("dvin"), {arg}, folder.path().string()));
        EXPECT_TRUE(e.expectPrefix("info depth 3 ", test::kWait)) << arg;
        e.send("quit");
        auto r = e.readUntilExit(test::kWait);
        EXPECT_TRUE(r.exited) << arg;
        EXPECT_EQ(r.code, 0) << arg;
    }
}

} // namespace
} // namespace dvin
