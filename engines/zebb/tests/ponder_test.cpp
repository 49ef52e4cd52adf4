// The ponder move sent with "bestmove", and the clock after "ponderhit".
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine_fixture.h"
#include "program.h"

namespace zebb::test {
namespace {

namespace chess = enginetest::chess;

// The square number of a square's text (10 x file + rank).
int Square(const std::string& text) { return 10 * (text[0] - 'a' + 1) + (text[1] - '0'); }
std::uint16_t Code(const std::string& move) { return static_cast<std::uint16_t>(Square(move) * 100 + Square(move.substr(2))); }

class PonderTest : public Engine {};

// The last position of the recorded game: after Qd4+ the king cannot go to d1.
constexpr const char* kQueenChecks = "1k6/1p6/8/2b5/2P5/8/3K4/q7 b - - 1 102";

TEST_F(PonderTest, ReplyComesFromTheBestMovesVariationAndIsLegal) {
    ASSERT_TRUE(Load(kQueenChecks));
    const std::string board = BoardToEpd();
    struct Case { std::vector<std::string> pv; const char* reply; const char* what; };
    const Case cases[] = {
        {{"a1d4", "d2c2", "d4c4"}, "d2c2", "the reply of the best move's line"},
        {{"a1b2", "d2d1"}, "", "a line that begins with another move"},
        {{"a1d4", "d2d1"}, "", "a reply that is not legal after the best move"},
        {{"a1d4"}, "", "a line of the best move alone"},
    };
    for (const Case& c : cases) {
        RootBestMove = FindLegalMove("a1d4");
        ASSERT_NE(RootBestMove.from, 0);
        PvEnd[1] = static_cast<int>(c.pv.size());
        for (std::size_t j = 0; j < c.pv.size(); ++j) PvTable[1][j + 1] = Code(c.pv[j]);
        EXPECT_EQ(PonderReply(), c.reply) << c.what;
        EXPECT_EQ(BoardToEpd(), board) << c.what;
        EXPECT_EQ(TreePly, 0) << c.what;
    }
    RootBestMove = MoveRec{};
    EXPECT_EQ(PonderReply(), "") << "no best move";
}

TEST_F(PonderTest, PonderHitCountsThePonderTimeTowardTheMove) {
    // wtime 3000 winc 100: a normal search gets hard 280, soft 88 and absolute 875 ms.
    struct Case { std::int64_t pondered; int scoreChange; bool stops; const char* what; };
    const Case cases[] = {
        {10, 0, false, "a short ponder: the search goes on within the normal limits"},
        {2000, 0, true, "past the hard limit: the search ends at once"},
        {500, -80, false, "past the hard limit with a dropping score: the absolute limit decides"},
        {2000, -80, true, "past the absolute limit"},
    };
    for (const Case& c : cases) {
        TimeMode = 1;
        EngineSide = kWhite;
        TimeLeft[kWhite] = 3000;
        Increment = 100;
        EngineState = 1;
        // A normal search on the same clock.
        AllotTime();
        EXPECT_EQ(HardLimit - SearchStartTick, 280) << c.what;
        NodeLimitOn = true;
        Stop = false;
        IterDepth = 9;
        IterScore[8] = 40;
        RootScore = 40 + c.scoreChange;
        const std::int64_t start = Now() - c.pondered;
        SearchStartTick = start;
        AllotPonderHitTime();
        EXPECT_EQ(SearchStartTick, start) << c.what;
        EXPECT_EQ(HardLimit - start, 280) << c.what;
        EXPECT_EQ(SoftLimit - start, 88) << c.what;
        EXPECT_EQ(AbsoluteLimit - start, 875) << c.what;
        // The next poll of the tree.
        LastPoll = 0;
        PollInput();
        EXPECT_EQ(Stop, c.stops) << c.what;
    }
}

TEST_F(PonderTest, InputIsReadAtOnceWhilePondering) {
    ASSERT_TRUE(Load(InitialFen));
    EngineState = 1;
    NodeLimitOn = true;
    AbsoluteLimit = Now() + 100000;
    struct Case { bool uci, xboard, first; bool read; const char* what; };
    const Case cases[] = {
        {false, false, false, false, "a timed search reads input at most every few milliseconds"},
        {false, false, true, true, "the first poll of a search reads at once"},
        {true, false, false, true, "UCI pondering"},
        {false, true, false, true, "XBoard pondering"},
    };
    auto answers = [this] {
        const std::string text = Output();
        int n = 0;
        for (std::size_t at = text.find("readyok"); at != std::string::npos; at = text.find("readyok", at + 1)) ++n;
        return n;
    };
    for (const Case& c : cases) {
        UciPondering = c.uci;
        XboardPondering = c.xboard;
        Stop = false;
        Input("isready\n");
        const int before = answers();
        // A poll has just read (a stall of the test does not open the gap).
        LastPoll = Now() + 60000;
        FirstPollDue = c.first;
        // A pipe read is cut into lines on the following call.
        PollInput();
        PollInput();
        EXPECT_EQ(answers() - before, c.read ? 1 : 0) << c.what;
        // A line left unread is taken now, so the next case starts clean.
        UciPondering = XboardPondering = false;
        for (int i = 0; i < 2; ++i) {
            LastPoll = 0;
            PollInput();
        }
        EXPECT_EQ(answers() - before, 1) << c.what;
    }
}

// The move after "bestmove" and the one after "ponder" ("" when none).
std::pair<std::string, std::string> BestAndPonder(const std::string& line) {
    std::istringstream in(line);
    std::string word, best, ponder;
    in >> word >> best >> word >> ponder;
    return {best, ponder};
}

// What is wrong with the ponder move of a search's answer: it must be legal
// after the best move (in `position`) and be the reply of the last line sent
// that begins with the best move.
std::string PonderFault(const chess::Position& position, const Lines& search) {
    const auto [best, ponder] = BestAndPonder(search.back());
    chess::Position after = position;
    if (!chess::makeMove(after, best)) return "the best move " + best + " is not legal";
    if (ponder.empty()) return "";
    if (!chess::isLegal(after, ponder)) return "the ponder move " + ponder + " is not legal after " + best;
    std::string reply;
    for (const std::string& line : search) {
        const std::size_t at = line.find(" pv ");
        if (line.rfind("info ", 0) != 0 || at == std::string::npos) continue;
        std::istringstream pv(line.substr(at + 4));
        std::string first, second;
        pv >> first >> second;
        if (first == best) reply = second;
    }
    if (reply != ponder) return "the ponder move " + ponder + " is not the reply " + reply + " of the line of " + best;
    return "";
}

TEST(PonderProtocolTest, PonderIsTheReplyOfTheBestMovesLine) {
    // Positions where a later root move failed high and then low again
    // before the search ended, each searched to the depth where it happens.
    struct Case { const char* fen; int depth; };
    const Case cases[] = {
        {"1k6/1p2q3/8/b2B1K2/3p4/p2Q4/2P5/8 b - - 23 68", 5},
        {"8/kp6/1b6/3B1q2/2Kp4/8/p1P5/3Q4 b - - 1 95", 4},
    };
    for (const Case& c : cases) {
        Program p;
        ASSERT_TRUE(p.started);
        p.uci();
        const std::string position = std::string("position fen ") + c.fen;
        p.send({position, "go depth " + std::to_string(c.depth)});
        const Lines search = p.until("bestmove");
        const auto board = chess::fromUciPosition(position);
        ASSERT_TRUE(board) << c.fen;
        EXPECT_EQ(PonderFault(*board, search), "") << c.fen << ": " << search.back();
        EXPECT_NE(BestAndPonder(search.back()).second, "") << c.fen << ": the best move's line has a reply";
        EXPECT_EQ(p.quit(), 0);
    }
}

TEST(PonderProtocolTest, RecordedGameSendsOnlyLegalPonderMoves) {
    const std::filesystem::path file = enginetest::sharedDataDir() + "/sessions/zebb-ponder-game.txt";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "the recorded game is not there: " << file;
    std::ifstream in(file);
    Lines session;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        session.push_back(line);
    }
    Program p;
    ASSERT_TRUE(p.started);
    std::string position;
    int searches = 0;
    for (const std::string& line : session) {
        p.send({line});
        if (line.rfind("position ", 0) == 0) position = line;
        if (line == "uci") p.until("uciok");
        if (line == "isready") p.until("readyok");
        if (line.rfind("go", 0) != 0) continue;
        ++searches;
        // Each search is answered before the next line goes out.
        const Lines search = p.until("bestmove");
        const auto board = chess::fromUciPosition(position);
        ASSERT_TRUE(board) << position;
        ASSERT_EQ(PonderFault(*board, search), "") << "search " << searches << ": " << search.back();
    }
    EXPECT_GT(searches, 0);
    EXPECT_EQ(p.process.readUntilExit(Wait).code, 0);
}

} // namespace
} // namespace zebb::test
