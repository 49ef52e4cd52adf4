#include <algorithm>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

#include "fixture.h"
#include "testing/chess_rules.h"
#include "testing/engine_process.h"
#include "testing/fixed_time.h"
#include "testing/last_line.h"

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
    std::string bestmove()
    {
        auto l = p.expectPrefix("bestmove ");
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
    // A go it cannot take is named, then answered "bestmove 0000".
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"go foo", {"info string unknown command \"go foo\"??"}},
        {"go nodes 10000", {"info string unknown command \"go 10000\"??"}},
        {"go", {"info string unknown command \"go\"??"}},
        {"go depth", {"info string missing depth param??"}},
        {"go movetime", {"info string missing movetime param??"}},
        {"go movetime x", {"info string movetime param is not a digit??", "info string unknown command \"go x\"??"}},
    };
    for (const auto& [line, answer] : cases) {
        p.send("position startpos");
        p.send(line);
        EXPECT_TRUE(p.expect("bestmove 0000")) << line;
        EXPECT_EQ(p.before(), answer) << line;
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
    p.send("position startpos");
    p.send("go depth 2 searchmoves zz");
    EXPECT_TRUE(p.expect("info string the move (zz) to search is illegal??"));
    EXPECT_NE(bestmove(), "");
    p.send("position startpos");
    p.send("go depth 3 searchmoves e2e3");
    EXPECT_EQ(bestmove(), "bestmove e2e3");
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

// Depth 3 fails high over the window around depth 2's 45 (one move inside
// it, a later one above it): that line is a bound at every depth, then the
// wider window resolves it.
TEST_F(Play, AFailHighIsShownAsALowerBound)
{
    p.send("position fen r1bq1rk1/ppp1npbp/3p1np1/3Pp3/2P1P3/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 9");
    p.send("go depth 3");
    EXPECT_NE(bestmove(), "");
    std::vector<std::string> depth3;
    for (const auto& l : p.before())
        if (l.rfind("info depth 3 ", 0) == 0) depth3.push_back(l.substr(0, l.find(" time ")));
    EXPECT_EQ(depth3, (std::vector<std::string>{"info depth 3 seldepth 9 score cp 82 lowerbound",
                                                "info depth 3 seldepth 9 score cp 95"}));
}

// The time runs out in an iteration where another root move took the lead:
// that move is played, and its line (a lower bound) comes before the answer.
TEST_F(Play, TheMovePlayedIsTheFirstMoveOfTheLastLine)
{
    const struct {
        std::string position, go;
    } searches[] = {
        {std::string("position fen ") + enginetest::kLastLineFen, "go movetime 3000"},
        {std::string("position fen ") + enginetest::kFixedTimeFen, "go wtime 10000 btime 10000"},
    };
    for (const auto& search : searches) {
        p.send("ucinewgame");
        p.send(search.position);
        p.send(search.go);
        const std::string answer = bestmove();
        ASSERT_NE(answer, "") << search.go;
        EXPECT_EQ(enginetest::uciLastLineFault(p.before(), answer), "") << search.go;
    }
}

TEST_F(Play, MultiPvShowsMatesAsMates)
{
    p.send("setoption name MultiPV value 2");
    p.send("position fen 7k/8/5K2/8/8/8/8/R7 w - - 0 1");
    p.send("go depth 6");
    EXPECT_NE(bestmove(), "");
    std::string best;
    const std::regex cp(R"( score cp (-?\d+) )");
    for (const auto& l : p.before()) {
        if (l.rfind("info depth 6 multipv 1 ", 0) == 0) best = l;
        std::smatch m;
        if (std::regex_search(l, m, cp)) {
            EXPECT_LT(std::abs(std::stoi(m[1])), 9000) << l;
        }
        EXPECT_EQ(l.find("bound"), std::string::npos) << l;
    }
    EXPECT_NE(best.find(" score mate 2 "), std::string::npos) << best;
}

TEST_F(Play, InfiniteAnswersIsreadyAndWaitsForStop)
{
    for (const char* pos : {"position startpos", "position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1"}) {
        p.send(pos);
        p.send("go infinite");
        std::this_thread::sleep_for(ms(300));
        p.send("isready");
        EXPECT_TRUE(p.expect("readyok"));
        for (const auto& l : p.before()) EXPECT_EQ(l.rfind("bestmove", 0), std::string::npos);
        std::this_thread::sleep_for(ms(200));
        p.send("stop");
        EXPECT_NE(bestmove(), "");
    }
}

TEST_F(Play, PonderhitAndStopWhilePondering)
{
    p.send("position startpos moves e2e4");
    p.send("go ponder movetime 2000");
    std::this_thread::sleep_for(ms(3000));
    p.send("ponderhit");
    EXPECT_NE(bestmove(), "");
    p.send("setoption name Ponder value true");
    p.send("position startpos moves e2e4 e7e5");
    p.send("go ponder movetime 2000");
    std::this_thread::sleep_for(ms(200));
    p.send("stop");
    const std::string b = bestmove();
    EXPECT_TRUE(std::regex_match(b, std::regex(R"(bestmove [a-h][1-8][a-h][1-8])"))) << b;
}

// An interface's flow with pondering on: each "bestmove X ponder Y" is
// followed by a ponder search after X Y and "ponderhit". The driver judges
// every bestmove and ponder move against the position it answers.
TEST_F(Play, APonderingGameOnAShortClockSendsLegalPonderMoves)
{
    p.send("setoption name Ponder value true");
    std::string moves;
    int ponderhits = 0;
    const std::string clock = " wtime 1500 btime 1500 winc 50 binc 50";
    auto words = [](const std::string& line) {
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string x; in >> x;) w.push_back(x);
        return w;
    };
    for (int turn = 0; turn < 20; ++turn) {
        p.send("position startpos" + (moves.empty() ? "" : " moves" + moves));
        p.send("go" + clock);
        auto w = words(bestmove());
        ASSERT_GE(w.size(), 2u);
        if (w[1] == "0000") break;
        moves += " " + w[1];
        if (w.size() < 4) continue;
        p.send("position startpos moves" + moves + " " + w[3]);
        p.send("go ponder" + clock);
        std::this_thread::sleep_for(ms(40));
        p.send("ponderhit");
        ++ponderhits;
        auto after = words(bestmove());
        ASSERT_GE(after.size(), 2u);
        if (after[1] == "0000") break;
        moves += " " + w[3] + " " + after[1];
    }
    EXPECT_GE(ponderhits, 5) << moves;
}

TEST_F(Play, SameSearchTwiceAndInAFreshProcess)
{
    auto run = [](EngineProcess& e) {
        e.send("position startpos");
        e.send("go depth 4");
        auto l = e.expectPrefix("bestmove ");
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

// Every "go" searches the position set last, however many searches ran on it
// and whatever came between ("stop", "setoption", "isready", a ponder search).
TEST_F(Play, GoWithoutANewPositionSearchesThePositionSetLast)
{
    const std::string position = "position fen 5n1k/8/1r4pp/3q4/6p1/6P1/4K3/8 w - - 22 55";
    const std::string afterMoves = "position startpos moves e2e4 e7e5 g1f3";
    struct Case {
        std::string position;
        std::vector<std::string> first; // the first search, up to its bestmove
        std::vector<std::string> between;
    } cases[] = {
        {position, {"go depth 4"}, {}},
        {position, {"go depth 4"}, {"go depth 3"}},
        {position, {"go depth 4"}, {"setoption name MultiPV value 2"}},
        {position, {"go depth 4"}, {"isready"}},
        {position, {"go infinite", "stop"}, {}},
        {position, {"go infinite", "stop"}, {"setoption name MultiPV value 2", "isready"}},
        {afterMoves, {"go depth 4"}, {"stop"}},
        {afterMoves, {"setoption name Ponder value true", "go ponder movetime 5000", "stop"}, {}},
        {afterMoves, {"setoption name Ponder value true", "go ponder depth 4", "ponderhit"}, {}},
    };
    for (const Case& c : cases) {
        std::string trace = c.position;
        for (const auto& l : c.first) trace += " | " + l;
        for (const auto& l : c.between) trace += " | " + l;
        SCOPED_TRACE(trace);
        const auto sent = enginetest::chess::fromUciPosition(c.position);
        ASSERT_TRUE(sent);
        p.send("setoption name MultiPV value 1");
        p.send("setoption name Ponder value false");
        p.send(c.position);
        for (const auto& l : c.first) p.send(l);
        const auto answer = [this] {
            const std::string l = bestmove();
            return l.size() > 9 ? l.substr(9, l.find(' ', 9) - 9) : l;
        };
        std::string move = answer();
        EXPECT_TRUE(enginetest::chess::isLegal(*sent, move)) << move;
        for (const auto& l : c.between) {
            p.send(l);
            if (l == "isready") {
                EXPECT_TRUE(p.expect("readyok"));
            } else if (l.rfind("go ", 0) == 0) {
                move = answer();
                EXPECT_TRUE(enginetest::chess::isLegal(*sent, move)) << move;
            }
        }
        for (int i = 0; i < 2; ++i) {
            p.send("go depth 3");
            move = answer();
            EXPECT_TRUE(enginetest::chess::isLegal(*sent, move)) << i << ": " << move;
        }
    }
}

// Commands an interface writes at once, before the search they follow has
// answered. Every "go" gets one bestmove, in order, for its own position: a
// bounded search runs to its end first, an infinite or ponder one ends on the
// next command that needs the board. The positions differ in the side to move.
TEST(PosketPipelined, EveryGoGetsItsOwnBestmoveInOrder)
{
    const std::string white = "position startpos", black = "position startpos moves e2e4";
    const std::string predicted = "position startpos moves e2e4 e7e5";
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> answered; // the position of each bestmove, in order
        int multipv_lines;                 // "multipv 2" lines after the first bestmove
    } cases[] = {
        {{white, "go depth 1", "isready", black, "go infinite", "stop"}, {white, black}, 0},
        {{white, "go depth 3", black, "go depth 1"}, {white, black}, 0},
        {{white, "go depth 2", "go depth 1"}, {white, white}, 0},
        {{white, "go infinite", black, "go depth 2"}, {white, black}, 0},
        {{white, "go depth 3", "ucinewgame", black, "go depth 2"}, {white, black}, 0},
        {{white, "go depth 3", "setoption name MultiPV value 2", black, "go depth 2"}, {white, black}, 2},
        // "stop" behind a waiting line still ends the running search.
        {{white, "go depth 60", "setoption name MultiPV value 2", "stop", black, "go depth 2"}, {white, black}, 2},
        // A "stop" behind a waiting search ends the running one as well as that one.
        {{white, "go depth 60", black, "go infinite", "stop"}, {white, black}, 0},
        {{"setoption name Ponder value true", predicted, "go ponder wtime 60000 btime 60000", black, "go depth 2"},
         {predicted, black}, 0},
    };
    // A failed case ends itself only.
    const auto run = [](const Case& c) {
        std::string text;
        for (const auto& l : c.lines) text += l + "\n";
        SCOPED_TRACE(text);
        EngineProcess e;
        ASSERT_TRUE(e.start(enginetest::programPath("posket")));
        ASSERT_TRUE(e.sendRaw(text + "isready\n"));
        const int ready = 1 + int(std::count(c.lines.begin(), c.lines.end(), "isready"));
        // The last "isready" may be answered during the last search.
        std::vector<std::string> best;
        int readyok = 0, multipv = 0;
        const auto deadline = std::chrono::steady_clock::now() + enginetest::scaled(ms(15000));
        while (readyok < ready || best.size() < c.answered.size()) {
            const auto left = std::chrono::duration_cast<ms>(deadline - std::chrono::steady_clock::now());
            const auto l = e.readLine(std::max(left, ms(0)));
            ASSERT_TRUE(l) << best.size() << " bestmoves, " << readyok << " readyok";
            if (*l == "readyok") ++readyok;
            if (l->rfind("bestmove ", 0) == 0) best.push_back(l->substr(9, l->find(' ', 9) - 9));
            if (!best.empty() && l->find(" multipv 2 ") != std::string::npos) ++multipv;
        }
        e.send("isready");
        ASSERT_TRUE(e.expect("readyok"));
        for (const auto& l : e.before()) EXPECT_EQ(l.rfind("bestmove", 0), std::string::npos) << l;
        for (std::size_t i = 0; i < best.size(); ++i) {
            const auto at = enginetest::chess::fromUciPosition(c.answered[i]);
            ASSERT_TRUE(at);
            EXPECT_TRUE(enginetest::chess::isLegal(*at, best[i])) << i << ": " << best[i];
        }
        EXPECT_EQ(multipv, c.multipv_lines);
    };
    for (const Case& c : cases) run(c);
}

// Positions it cannot take: named, then every go answers "bestmove 0000"
// (never a move of the start position or of the position before a bad move).
TEST_F(Play, RefusedPositionsAnswerNoMove)
{
    const std::string reset = "info string reset to orig board position";
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"fen 8/8/8/8/8/8/8/4K3 w - - 0 1", {"info string fen error there's no dark king", reset}},
        {"fen 4k3/8/8/8/8/8/8/8 w - - 0 1", {"info string fen error there's no white king", reset}},
        {"fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1", {"info string fen error too many white king", reset}},
        {"fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", {"info string fen error the side not to move is in check", reset}},
        {"fen 4k3/8/8/8/8/8/8/4K2P w - - 0 1", {"info string fen error bad board field", reset}},
        {"fen 4k3/8/8/8/8/8/4K3 w - - 0 1", {"info string fen error bad board field", reset}},
        {"fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1 moves e1e2", {"info string fen error bad side field", reset}},
        // e6 is no en-passant square (a knight stands on e5): d5e6 is no move.
        {"fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6", {"info string the move (d5e6) of the position is illegal??"}},
        {"fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6 e5d3",
         {"info string the move (d5e6) of the position is illegal??"}},
        {"startpos moves e2e4 e7e5 zzzz g1f3", {"info string the move (zzzz) of the position is illegal??"}},
        {"startpos moves e2e4 zz", {"info string the move (zz) of the position is illegal??"}},
    };
    for (const auto& [position, answer] : cases) {
        p.send("position " + position);
        p.send("go depth 4");
        EXPECT_TRUE(p.expect("bestmove 0000")) << position;
        EXPECT_EQ(p.before(), answer) << position;
        p.send("go depth 1");
        EXPECT_EQ(p.readLine(), "bestmove 0000") << position;
    }
    // An infinite or ponder go holds its answer until "stop" or "ponderhit".
    p.send("position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1");
    for (const char* go : {"go infinite", "go ponder wtime 1000 btime 1000"}) {
        p.send(go);
        p.send("isready");
        EXPECT_TRUE(p.expect("readyok")) << go;
        for (const auto& l : p.before()) EXPECT_EQ(l.rfind("bestmove", 0), std::string::npos) << go;
        p.send(std::string(go) == "go infinite" ? "stop" : "ponderhit");
        EXPECT_EQ(p.readLine(), "bestmove 0000") << go;
    }
    // A sound position afterwards is searched: rights without their rook are
    // dropped, the king's right with its rook stays.
    const std::vector<std::string> legal = {"e8d8", "e8d7", "e8e7", "e8f7", "e8f8", "e8g8", "h8h7", "h8h6",
                                            "h8h5", "h8h4", "h8h3", "h8h2", "h8h1", "h8g8", "h8f8"};
    p.send("position fen 4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1");
    p.send("go depth 4");
    const auto best = p.expectPrefix("bestmove ");
    ASSERT_TRUE(best);
    EXPECT_NE(std::find(legal.begin(), legal.end(), best->substr(9)), legal.end()) << *best;
    p.send("position fen 4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1 moves e8g8");
    p.send("go depth 2");
    const auto castled = p.expectPrefix("bestmove ");
    ASSERT_TRUE(castled);
    EXPECT_EQ(castled->substr(9, 2), "e1") << *castled;
}

// "go mate N" and a finite go in analysis mode end by themselves.
TEST_F(Play, MateGoalAndAnalysisModeAnswerAtTheirDepth)
{
    for (bool analysis : {false, true}) {
        if (analysis) {
            p.send("setoption name UCI_AnalyseMode value true");
            EXPECT_TRUE(p.expect("info string UCI_AnalyseMode is set to true"));
        }
        p.send("position startpos");
        p.send(analysis ? "go depth 3" : "go mate 2");
        const auto best = p.expectPrefix("bestmove ");
        ASSERT_TRUE(best) << analysis;
        std::string last;
        for (const auto& l : p.before())
            if (l.rfind("info depth ", 0) == 0) last = l;
        EXPECT_EQ(last.rfind("info depth 3 ", 0), 0u) << last;
        EXPECT_NE(last.find(" pv " + best->substr(9)), std::string::npos) << last;
    }
}

namespace chess = enginetest::chess;

// Whether the side to move mates in one move.
bool mates_in_one(const chess::Position& at)
{
    for (const auto& m : chess::legalMoves(at)) {
        chess::Position next = at;
        chess::makeMove(next, m);
        if (chess::legalMoves(next).empty() && chess::inCheck(next, next.whiteToMove)) return true;
    }
    return false;
}

// Empty when `line` (the words after "pv"), played from `fen`, gives mate on
// the side's `n`-th move; otherwise what is wrong. A mate given by a capture
// below the horizon leaves the last move out of the line: then the side must
// still mate in one where the line ends.
std::string mate_line_fault(const std::string& fen, const std::vector<std::string>& line, int n)
{
    auto at = chess::readFen(fen);
    if (!at) return "bad fen";
    for (std::size_t i = 0; i < line.size(); ++i)
        if (!chess::makeMove(*at, line[i])) return "illegal move " + line[i];
    const int plies = int(line.size());
    if (plies == 2 * n - 1 && chess::legalMoves(*at).empty() && chess::inCheck(*at, at->whiteToMove)) return "";
    if (plies == 2 * n - 2 && mates_in_one(*at)) return "";
    return "no mate in " + std::to_string(n) + " along the line";
}

// Every announced "score mate N" (N > 0) is a line that mates on the N-th
// move, the last one begins with the move played, and it is the shortest
// mate. Most of these positions have the mating move fail high on the
// aspiration window at depth 4 or later.
TEST_F(Play, AnnouncedMatesAreTrueAndPlayed)
{
    const std::pair<const char*, int> cases[] = {
        {"r3k2r/pbp2pp1/3b1n2/1p6/3P3p/1B2N1Pq/PP1PQP1P/R1B2RK1 b kq - 0 1", 3},
        {"4k3/8/K7/5n2/8/8/8/6q1 b - - 0 1", 4},
        {"7r/1b4k1/p1n1p3/2Pp4/3q1P1P/7K/8/8 b - - 0 1", 3},
        {"8/P6p/3pn3/4p3/7k/8/7K/q7 b - - 0 1", 3},
        {"4k3/8/P6R/3P4/1P5p/4P2P/5P2/5K2 w - - 0 1", 4},
        {"7R/6p1/2B2pk1/P2P4/7P/7P/1BK1P3/8 w - - 0 1", 4},
        {"8/8/8/1N6/4P3/Q5P1/2k5/5K2 w - - 0 1", 3},
        {"6k1/8/5Q2/2P5/6K1/8/8/8 w - - 0 1", 4},
        {"rn2k2r/pp3n1p/5p2/5R2/1bp1p3/3q1PP1/P7/q1B3K1 b kq - 0 1", 3},
    };
    for (const auto& [fen, n] : cases) {
        p.send("ucinewgame");
        p.send(std::string("position fen ") + fen);
        p.send("go depth 6");
        const std::string best = bestmove();
        ASSERT_FALSE(best.empty()) << fen;
        const std::regex mate_line(R"(info depth \d+ seldepth \d+ score mate (-?\d+) time \d+ nodes \d+ nps \d+ pv (.*))");
        std::vector<std::string> last;
        int announced = 0;
        for (const auto& l : p.before()) {
            std::smatch m;
            if (!std::regex_match(l, m, mate_line) || std::stoi(m[1]) <= 0) continue;
            std::istringstream in(m[2].str());
            last.assign(std::istream_iterator<std::string>(in), {});
            announced = std::stoi(m[1]);
            EXPECT_EQ(mate_line_fault(fen, last, announced), "") << fen << ": " << l;
        }
        EXPECT_EQ(announced, n) << fen;
        ASSERT_FALSE(last.empty()) << fen;
        EXPECT_EQ(best, "bestmove " + last[0]) << fen;
    }
}

// Once the searches have taken 1.5 s, each root move is named with its place
// in the root list, counted from 1.
TEST_F(Play, CurrentMoveLinesCountFromOne)
{
    // Few moves: the iterations grow slowly past 1.5 s.
    const std::string fen = "8/8/4k3/8/8/4K3/4P3/8 w - - 0 1";
    p.send("position fen " + fen);
    p.send("go infinite");
    const auto first = p.expectPrefix("info currmove ", enginetest::scaled(ms(60000)));
    ASSERT_TRUE(first);
    std::vector<std::string> lines{*first};
    const auto second = p.expectPrefix("info currmove ", enginetest::scaled(ms(10000)));
    ASSERT_TRUE(second);
    lines.insert(lines.end(), p.before().begin(), p.before().end());
    lines.push_back(*second);
    p.send("stop");
    ASSERT_TRUE(p.expectPrefix("bestmove "));
    lines.insert(lines.end(), p.before().begin(), p.before().end());
    const auto root = chess::readFen(fen);
    ASSERT_TRUE(root);
    const int count = int(chess::legalMoves(*root).size());
    const std::regex current(R"(info currmove (\S+) currmovenumber (-?\d+))");
    int seen = 0;
    for (const auto& l : lines) {
        std::smatch m;
        if (!std::regex_match(l, m, current)) continue;
        ++seen;
        EXPECT_TRUE(chess::isLegal(*root, m[1].str())) << l;
        EXPECT_GE(std::stoi(m[2]), 1) << l;
        EXPECT_LE(std::stoi(m[2]), count) << l;
    }
    EXPECT_GE(seen, 1);
}

// A clock too short for a budget still gets a depth-1 search.
TEST_F(Play, ShortClockSearchesDepthOne)
{
    p.send("position startpos");
    p.send("go wtime 100 btime 100");
    const auto best = p.expectPrefix("bestmove ");
    ASSERT_TRUE(best);
    const auto& lines = p.before();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(info depth 1 seldepth \d+ score cp -?\d+ time \d+ nodes \d+ nps \d+ pv [a-h][1-8][a-h][1-8])")))
        << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 4), best->substr(9));
}

} // namespace
} // namespace posket::test
