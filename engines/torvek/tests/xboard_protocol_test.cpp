// The real program over pipes in XBoard mode: features, moves, pondering,
// analysis, results and resignation, the initialisation file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "app/controller.h"
#include "app/console_io.h"
#include "app/settings.h"
#include "app/xboard_handler.h"
#include "search/time_control.h"
#include "testing/chess_rules.h"
#include "testing/engine_process.h"
#include "tests/board_fixture.h"
#include "tests/scratch.h"

namespace torvek {
namespace {

using Lines = std::vector<std::string>;
const enginetest::Milliseconds Wait = enginetest::defaultTimeout();
const std::string Feature =
    "feature ping=1 setboard=1 usermove=1 draw=0 ics=1 name=1 sigint=0 sigterm=0 myname=\"Torvek 4.0.3\" "
    "variants=\"normal,fischerandom,nocastle\" analyze=1 done=1";

class XBoardProgram : public ::testing::Test {
protected:
    void Start(const std::string& ini = "")
    {
        if (!ini.empty()) std::ofstream(scratch.path() / "torvek.ini") << ini;
        ASSERT_TRUE(engine.start(enginetest::programPath("torvek"), {}, scratch.path().string()));
        engine.send("xboard");
        ASSERT_TRUE(engine.expect("feature done=0", Wait));
        engine.send("protover 2");
        ASSERT_TRUE(engine.expect(Feature, Wait));
    }
    // The engine's "move" line; checks the empty lines around it.
    std::string MoveLine(enginetest::Milliseconds timeout = Wait)
    {
        auto line = engine.expectPrefix("move ", timeout);
        if (!line) return "(none)";
        EXPECT_EQ(engine.before().empty() ? "(nothing)" : engine.before().back(), "");
        auto after = engine.readLine(Wait);
        EXPECT_EQ(after.value_or("(none)"), "");
        return *line;
    }
    // A Chess960 board as XBoard sets one up.
    void SetUpChess960(const std::string& fen)
    {
        engine.send("new");
        engine.send("variant fischerandom");
        engine.send("force");
        engine.send("setboard " + fen);
    }
    std::string Log() { return test::TextFilesUnder(scratch.path()); }
    test::ScratchFolder scratch;
    enginetest::EngineProcess engine;
};

TEST_F(XBoardProgram, FeaturesAndVersionOne)
{
    ASSERT_TRUE(engine.start(enginetest::programPath("torvek"), {}, scratch.path().string()));
    engine.send("xboard");
    engine.send("protover 1");
    engine.send("quit");
    enginetest::ExitResult result = engine.readUntilExit(Wait);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.lines, Lines{"feature done=0"});
}

TEST_F(XBoardProgram, MovesErrorsAndPing)
{
    Start();
    engine.send("new");
    engine.send("sd 4");
    engine.send("easy");
    engine.send("usermove e2e4");
    const std::string move = MoveLine();
    EXPECT_TRUE(std::regex_match(move, std::regex("move [a-h][1-8][a-h][1-8]"))) << move;
    engine.send("ping 3");
    EXPECT_TRUE(engine.expect("pong 3", Wait));
    engine.send("foo");
    EXPECT_TRUE(engine.expect("Error (Unknown command): foo", Wait));
    EXPECT_EQ(engine.readLine(Wait).value_or("(none)"), "");
    engine.send("usermove e2e5");
    EXPECT_TRUE(engine.expect("Illegal move: e2e5", Wait));
    engine.send("setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    engine.send("ping 4");
    ASSERT_TRUE(engine.expect("pong 4", Wait));
    for (const std::string& l : engine.before()) EXPECT_NE(l.rfind("move", 0), 0u) << "force mode after setboard";
    engine.send("go");
    EXPECT_EQ(MoveLine(), "move d1d8");
    EXPECT_TRUE(engine.expect("1-0 {White mates}", Wait));
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit(Wait).code, 0);
}

// A refused board is named; the start position stands in its place, but
// until "new" or a valid board nothing is played there: every move is
// illegal, and "go" and "analyze" bring no search, move or thinking.
TEST_F(XBoardProgram, RefusedSetboardPlaysNothingUntilANewBoard)
{
    Start();
    engine.send("post");
    engine.send("sd 3");
    const struct {
        const char* fen;
        const char* reply;
    } cases[] = {
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", "FEN error: There isn't black king"},
        {"4k3/8/8/8/8/8/8/4KK2 w - - 0 1", "FEN error: There is more than one white king"},
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "FEN error: the side not to move is in check"},
        {"4k3/8/8/8/8/8/8/p3K3 b - - 0 1", "FEN error: There is a black pawn at rank 1"},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "FEN error: the side to move is neither w nor b"},
    };
    int ping = 10;
    auto nothingPlayed = [&](const std::string& after) {
        engine.send("ping " + std::to_string(++ping));
        ASSERT_TRUE(engine.expect("pong " + std::to_string(ping), Wait)) << after;
        for (const std::string& l : engine.before())
            EXPECT_EQ(l.rfind("Illegal move: ", 0), 0u) << after << ": " << l;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        engine.send("new");
        engine.send("force");
        engine.send("usermove e2e4");
        engine.send(std::string("setboard ") + c.fen);
        engine.send("ping " + std::to_string(++ping));
        ASSERT_TRUE(engine.expect("pong " + std::to_string(ping), Wait));
        EXPECT_EQ(engine.before(), Lines{c.reply});
        for (const char* move : {"e7e5", "e2e4"}) {
            engine.send(std::string("usermove ") + move);
            EXPECT_TRUE(engine.expect(std::string("Illegal move: ") + move, Wait));
        }
        engine.send("go");
        nothingPlayed("go");
        engine.send("usermove e2e4");
        nothingPlayed("a move after go");
        engine.send("analyze");
        engine.send("usermove e2e4");
        engine.send("exit");
        nothingPlayed("analyze");
    }
    // Rights without their rooks are dropped, the rest of the FEN stands.
    engine.send("setboard 4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1");
    engine.send("usermove e8g8");
    engine.send("ping 99");
    ASSERT_TRUE(engine.expect("pong 99", Wait));
    EXPECT_EQ(engine.before(), Lines{});
    // "new" plays again.
    engine.send("setboard 8/8/8/8/8/8/8/4K3 w - - 0 1");
    engine.send("new");
    engine.send("sd 3");
    engine.send("usermove e2e4");
    const std::string move = MoveLine();
    ASSERT_EQ(move.rfind("move ", 0), 0u) << move;
    EXPECT_TRUE(test::LegalAfter({"e2e4"}, move.substr(5))) << move;
}

// The rules module's text of a move Torvek wrote: its castling ("O-O",
// "O-O-O") is the king taking its own rook there.
std::string RulesText(const enginetest::chess::Position& position, const std::string& text)
{
    if (text != "O-O" && text != "O-O-O") return text;
    return enginetest::chess::castlingMove(position, text == "O-O");
}

// Chess960 boards as XBoard sends them, castling rights as rook files or as
// K, Q, k, q: both keep the rights.
TEST_F(XBoardProgram, FischerRandomCastlingFields)
{
    Start();
    const struct {
        const char* fen;
        const char* count;
    } cases[] = {
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "   1  25             25"},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1", "   1  25             25"},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 b GBgb - 0 1", "   1  25             25"},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w - - 0 1", "   1  24             24"},
        {"qbbnrnkr/pppppppp/8/8/8/8/PPPPPPPP/QBBNRNKR w HEhe - 0 1", "   1  20             20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        SetUpChess960(c.fen);
        engine.send("perft 1");
        ASSERT_TRUE(engine.expect("Results for perft 1", Wait));
        EXPECT_EQ(engine.before(), Lines{""});
        EXPECT_EQ(engine.readLine(Wait).value_or("(none)"), "Depth Nodes          Total nodes");
        EXPECT_EQ(engine.readLine(Wait).value_or("(none)"), c.count);
        EXPECT_TRUE(engine.expectPrefix("telluser Nodes: ", Wait));
    }
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit(Wait).code, 0);
}

// The opponent's castling as XBoard writes it in Chess960 is taken in force
// mode, and the engine answers with a legal move.
TEST_F(XBoardProgram, FischerRandomCastlingMovesAreTaken)
{
    Start();
    engine.send("easy");
    const struct {
        const char* fen;
        std::vector<const char*> moves; // as sent
        std::vector<const char*> rules; // the same moves for the rules module
        const char* refused;            // sent first: castling onto an attacked square
    } cases[] = {
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", {"usermove O-O-O"}, {"e1b1"}, "usermove O-O"},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 b KQkq - 0 1", {"O-O-O"}, {"e8b8"}, "O-O"},
        {"r1k4r/ppp2ppp/2n5/8/8/2N5/PPP2PPP/R1K4R w HAha - 0 1", {"usermove O-O", "usermove O-O-O"},
         {"c1h1", "c8a8"}, nullptr},
    };
    int ping = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        std::string why;
        auto rules = enginetest::chess::readFen(c.fen, &why, true);
        ASSERT_TRUE(rules) << why;
        SetUpChess960(c.fen);
        if (c.refused) {
            engine.send(c.refused);
            const std::string text = std::string(c.refused).substr(std::string(c.refused).rfind(' ') + 1);
            EXPECT_TRUE(engine.expect("Illegal move: " + text, Wait));
            EXPECT_EQ(enginetest::chess::castlingMove(*rules, text == "O-O"), "");
        }
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            engine.send(c.moves[i]);
            ASSERT_TRUE(enginetest::chess::makeMove(*rules, c.rules[i])) << c.rules[i];
        }
        engine.send("ping " + std::to_string(++ping));
        ASSERT_TRUE(engine.expect("pong " + std::to_string(ping), Wait));
        EXPECT_EQ(engine.before(), Lines{}) << "no Illegal move line";
        engine.send("sd 3");
        engine.send("go");
        const std::string move = MoveLine();
        ASSERT_EQ(move.rfind("move ", 0), 0u) << move;
        EXPECT_TRUE(enginetest::chess::isLegal(*rules, RulesText(*rules, move.substr(5)))) << move;
    }
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit(Wait).code, 0);
}

// Castling is the only legal move: the engine writes it as "O-O".
TEST_F(XBoardProgram, FischerRandomEngineCastles)
{
    Start();
    for (const char* fen : {"k4r2/8/8/8/8/7p/7P/6KR w H - 0 1", "k4r2/8/8/8/8/7p/7P/6KR w K - 0 1",
                            "6kr/7p/7P/8/8/8/8/K4R2 b h - 0 1"}) {
        SCOPED_TRACE(fen);
        SetUpChess960(fen);
        engine.send("sd 3");
        engine.send("go");
        EXPECT_EQ(MoveLine(), "move O-O");
    }
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit(Wait).code, 0);
}

TEST_F(XBoardProgram, PonderingOnTheHint)
{
    Start("CreateLog: true\nLogInSingleFile: true\n");
    engine.send("new");
    engine.send("hard");
    engine.send("sd 5");
    engine.send("usermove e2e4");
    MoveLine();
    auto hint = engine.expectPrefix("Hint: ", Wait);
    ASSERT_TRUE(hint);
    engine.send("ping 7");
    EXPECT_TRUE(engine.expect("pong 7", Wait)) << "answered while pondering";
    // The hint is a SAN text; play it back as coordinates through the engine's own list.
    engine.send("force");
    engine.send("ping 8");
    ASSERT_TRUE(engine.expect("pong 8", Wait));
    for (const std::string& l : engine.before()) EXPECT_NE(l.rfind("move", 0), 0u) << "force while pondering plays nothing";
    engine.send("new");
    engine.send("sd 5");
    engine.send("usermove d2d4");
    MoveLine();
    ASSERT_TRUE(engine.expectPrefix("Hint: ", Wait));
    engine.send("usermove a2a3"); // most likely not the hint
    const std::string reply = MoveLine();
    EXPECT_NE(reply, "(none)");
    engine.send("new");
    engine.send("ping 9");
    ASSERT_TRUE(engine.expect("pong 9", Wait));
    for (const std::string& l : engine.before()) EXPECT_NE(l.rfind("move", 0), 0u) << "no stray move after new";
    engine.send("quit");
    engine.readUntilExit(Wait);
    EXPECT_NE(Log().find("Starting pondering -> Hint: "), std::string::npos);
}

TEST_F(XBoardProgram, PonderHitBecomesANormalSearch)
{
    Start("CreateLog: true\nLogInSingleFile: true\n");
    engine.send("new");
    engine.send("sd 5");
    engine.send("usermove e2e4");
    const std::string move = MoveLine().substr(5);
    // The hint (SAN) is the move it ponders on: playing it is a ponder hit,
    // also when the ponder search has already ended by itself (at depth 5 it
    // mostly has).
    const auto hint = engine.expectPrefix("Hint: ", Wait);
    ASSERT_TRUE(hint);
    const std::string reply = test::CoordinatesOfSan({"e2e4", move}, hint->substr(6));
    ASSERT_NE(reply, "") << *hint << " after e2e4 " << move;
    engine.send("usermove " + reply);
    const std::string answer = MoveLine().substr(5);
    EXPECT_TRUE(test::LegalAfter({"e2e4", move, reply}, answer)) << answer;
    engine.send("force");
    engine.send("quit");
    engine.readUntilExit(Wait);
    const std::string log = Log();
    EXPECT_NE(log.find("Search mode switched to normal"), std::string::npos) << log;
    EXPECT_EQ(log.find("Problem with hashPonder"), std::string::npos) << log;
}

TEST_F(XBoardProgram, AnalysisAndFixedTime)
{
    Start();
    engine.send("new");
    engine.send("post");
    engine.send("analyze");
    engine.send("usermove e2e4");
    engine.send(".");
    EXPECT_TRUE(engine.expectPrefix("stat01: ", Wait));
    engine.send("ping 5");
    EXPECT_TRUE(engine.expect("pong 5", Wait));
    engine.send("exit");
    engine.send("ping 6");
    ASSERT_TRUE(engine.expect("pong 6", Wait));
    for (const std::string& l : engine.before()) EXPECT_NE(l.rfind("move", 0), 0u) << "exit plays no move";
    // The moves, take-backs and set-ups sent during the analysis were carried out.
    // "exit" left the engine in force mode: its side (black after "new") is
    // to move, yet it does not think, and takes black's move.
    auto expectAccepted = [&](const std::string& move, const std::string& ping) {
        engine.send("usermove " + move);
        engine.send("ping " + ping);
        ASSERT_TRUE(engine.expect("pong " + ping, Wait));
        for (const std::string& l : engine.before()) {
            EXPECT_NE(l.rfind("Illegal move", 0), 0u) << l;
            EXPECT_NE(l.rfind("Error", 0), 0u) << l;
            EXPECT_NE(l.rfind("move", 0), 0u) << l;
        }
    };
    expectAccepted("e7e5", "7");
    engine.send("analyze");
    engine.send("undo");
    engine.send("usermove d7d5");
    engine.send("remove");
    engine.send("setboard 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    engine.send("usermove e1c1");
    engine.send("exit");
    expectAccepted("e8e7", "8");
    engine.send("new");
    engine.send("force");
    engine.send("usermove e2e4");
    engine.send("st 2");
    engine.send("go");
    EXPECT_NE(MoveLine(), "(none)");
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit(Wait).code, 0);
}

// A board set up with "setboard" is played under the control sent before it:
// its allotment is that of the same clock without the set-up (the default
// of 40 moves per period would give the 38th move a third of the clock).
TEST_F(XBoardProgram, SetboardKeepsTheTimeControl)
{
    struct Case {
        const char* control;
        const char* think;
    };
    const Case cases[] = {
        {"level 0 1 0", "## (Think) Left time: 6000 Thinking time: 100"},
        {"st 3", "## (Think) Left time: 6000 Thinking time: 300"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        for (const char* line : {"new", c.control, "post", "force",
                                 "setboard r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 38",
                                 "time 6000", "otim 6000", "go"})
            engine.send(line);
        const auto think = engine.expectPrefix("## (Think) ", Wait);
        ASSERT_TRUE(think) << "no search after go";
        EXPECT_EQ(*think, c.think);
        engine.send("?");
        EXPECT_NE(MoveLine(), "(none)");
        engine.send("force");
    }
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit(Wait).code, 0);
}

namespace chess = enginetest::chess;

// The legal move (coordinates) that the SAN `san` names on `board`, or ""
// when it names none or more than one.
std::string SanMove(const chess::Position& board, std::string san)
{
    std::erase_if(san, [](char c) { return c == '+' || c == '#' || c == 'x' || c == '='; });
    if (san == "O-O" || san == "O-O-O") return chess::castlingMove(board, san == "O-O");
    char piece = 'P', promotion = 0;
    if (!san.empty() && std::string("KQRBN").find(san[0]) != std::string::npos) {
        piece = san[0];
        san.erase(0, 1);
    }
    if (!san.empty() && std::string("QRBN").find(san.back()) != std::string::npos) {
        promotion = static_cast<char>(std::tolower(san.back()));
        san.pop_back();
    }
    if (san.size() < 2) return "";
    const std::string to = san.substr(san.size() - 2), from = san.substr(0, san.size() - 2);
    std::string found;
    for (const std::string& m : chess::legalMoves(board)) {
        const int square = (m[0] - 'a') + 8 * (m[1] - '1');
        if (std::toupper(board.board[square]) != piece || m.substr(2, 2) != to) continue;
        if (promotion ? m.size() != 5 || m[4] != promotion : m.size() != 4) continue;
        if (from.find_first_not_of(m.substr(0, 2)) != std::string::npos) continue;
        if (!found.empty()) return "";
        found = m;
    }
    return found;
}

// The moves of a thinking line's principal variation ("1. Nc3 Nf6 2. Nf3"
// between the emoticon and the bracketed statistics) played from `board`:
// true when there is at least one and each is legal where it stands.
bool PvIsLegal(chess::Position board, const std::string& line)
{
    std::istringstream words(line);
    std::string word;
    for (int i = 0; i < 4; ++i) words >> word; // depth, score, time and nodes
    int played = 0;
    while (words >> word && word[0] != '[') {
        if (std::isdigit(static_cast<unsigned char>(word[0])) && word.find('.') != std::string::npos) continue;
        if (!std::isalpha(static_cast<unsigned char>(word[0]))) continue; // the emoticon
        if (!chess::makeMove(board, SanMove(board, word))) return false;
        ++played;
    }
    return played > 0;
}

// After a game's result the final position can still be analysed; "exit",
// "new" and "go" then start a game as ever.
TEST_F(XBoardProgram, AnalysisAfterAResult)
{
    Start();
    const std::vector<std::string> game = {"e2e4", "e7e5", "g1f3"};
    chess::Position final = chess::startPosition();
    for (const std::string& m : game) ASSERT_TRUE(chess::makeMove(final, m));
    const std::string thinking = " *\\d+\\.? +-?\\d+ +\\d+ +\\d+ .*";
    for (const Lines& ending : {Lines{"result 1-0 {x}"}, Lines{"result 1-0 {x}", "force"}}) {
        SCOPED_TRACE(ending.back());
        engine.send("new");
        engine.send("force");
        for (const std::string& m : game) engine.send("usermove " + m);
        for (const std::string& line : ending) engine.send(line);
        engine.send("post");
        engine.send("analyze");
        auto report = engine.expectMatch(thinking, Wait);
        if (report) EXPECT_TRUE(PvIsLegal(final, *report)) << *report;
        else ADD_FAILURE() << "no thinking line";
        engine.send("exit");
        engine.send("foo");
        EXPECT_TRUE(engine.expect("Error (Unknown command): foo", Wait));
        for (const std::string& l : engine.before()) EXPECT_NE(l.rfind("move", 0), 0u) << "exit plays no move";
        engine.send("new");
        engine.send("st 1");
        engine.send("go");
        const std::string first = MoveLine();
        chess::Position board = chess::startPosition();
        EXPECT_TRUE(chess::makeMove(board, first.substr(std::min<std::size_t>(5, first.size())))) << first;
        const std::string reply = chess::legalMoves(board).front();
        ASSERT_TRUE(chess::makeMove(board, reply));
        engine.send("usermove " + reply);
        const std::string second = MoveLine();
        EXPECT_TRUE(chess::isLegal(board, second.substr(std::min<std::size_t>(5, second.size())))) << second;
        // The ponder search's lines end before the "pong".
        engine.send("force");
        engine.send("ping 9");
        ASSERT_TRUE(engine.expect("pong 9", Wait));
    }
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit(Wait).code, 0);
}

TEST_F(XBoardProgram, Results)
{
    Start();
    // A further "go" claims the result again; where moves are left (the
    // fifty-move draw), the engine plays one first.
    struct Case {
        const char* fen;
        const char* result;
        bool movesLeft;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "1-0 {White mates}", false},
        {"3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "0-1 {Black mates}", false},
        {"7K/5q2/6k1/8/8/8/8/8 w - - 0 1", "1/2-1/2 {Stalemate}", false},
        {"k7/8/8/8/8/8/8/4K1NR w - - 100 80", "1/2-1/2 {Fifty moves rule}", true},
        {"8/8/8/8/8/8/1q6/K1k5 w - - 0 1", "0-1 {Black mates}", false},
        {"7k/8/8/8/8/8/8/4K2b w - - 0 1", "1/2-1/2 {Insufficient material}", false},
        // A board without legal moves set up for the engine to move.
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}", false},
        {"k1Q5/8/1K6/8/8/8/8/8 b - - 0 1", "1-0 {White mates}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        engine.send("new");
        engine.send("sd 4");
        engine.send(std::string("setboard ") + c.fen);
        engine.send("go");
        EXPECT_TRUE(engine.expect(c.result, Wait));
        engine.send("go");
        EXPECT_TRUE(engine.expect(c.result, Wait)) << "the second go";
        const Lines before = engine.before();
        const auto moves = std::count_if(before.begin(), before.end(),
                                         [](const std::string& l) { return l.rfind("move ", 0) == 0; });
        EXPECT_EQ(moves, c.movesLeft ? 1 : 0);
        engine.send("ping 1");
        ASSERT_TRUE(engine.expect("pong 1", Wait));
        EXPECT_EQ(engine.before(), Lines{});
    }
    // Knights shuffled back and forth until the position stands three times.
    engine.send("new");
    engine.send("force");
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"}) engine.send(m);
    engine.send("sd 3");
    engine.send("go");
    auto move = engine.expectPrefix("move ", Wait);
    ASSERT_TRUE(move);
    if (*move == "move f6g8") {
        EXPECT_TRUE(engine.expect("1/2-1/2 {Three fold repetition}", Wait));
    }
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit(Wait).code, 0);
}

// XBoard sends "black" and "white" before "go" to an engine without
// "colors=0": the game and its take-backs stay as they were.
TEST_F(XBoardProgram, TakeBacksAfterTheSideCommands)
{
    Start();
    const Lines opening = {"e2e4", "e7e5"};
    int ping = 0;
    // Plays the game to the engine's first move as white and returns it.
    auto engineMoves = [&](bool ponder) {
        engine.send("new");
        engine.send(ponder ? "hard" : "easy");
        engine.send("level 40 1 0");
        engine.send("sd 4");
        engine.send("force");
        for (const std::string& m : opening) engine.send("usermove " + m);
        engine.send("black");
        engine.send("white");
        engine.send("go");
        const std::string line = MoveLine();
        EXPECT_TRUE(test::LegalAfter(opening, line.substr(std::min<std::size_t>(5, line.size())))) << line;
    };
    // Neither a move nor a refusal since the last check; a move the engine
    // searches for may follow the "pong", so each check comes after "force".
    auto nothingElse = [&](const std::string& after) {
        engine.send("force");
        engine.send("ping " + std::to_string(++ping));
        ASSERT_TRUE(engine.expect("pong " + std::to_string(ping), Wait)) << after;
        for (const std::string& l : engine.before()) {
            EXPECT_NE(l.rfind("move", 0), 0u) << after << ": " << l;
            EXPECT_NE(l.rfind("Illegal", 0), 0u) << after << ": " << l;
            EXPECT_NE(l.rfind("Error", 0), 0u) << after << ": " << l;
        }
    };
    for (bool ponder : {false, true}) {
        SCOPED_TRACE(ponder ? "hard" : "easy");
        // "remove": two plies back, the user's turn again; the next user move
        // (legal only after e2e4) is the first thing answered.
        engineMoves(ponder);
        engine.send("remove");
        engine.send("usermove e7e6");
        const std::string reply = MoveLine();
        for (const std::string& l : engine.before()) {
            EXPECT_NE(l.rfind("Illegal", 0), 0u) << l;
            EXPECT_NE(l.rfind("Error", 0), 0u) << l;
        }
        EXPECT_TRUE(test::LegalAfter({"e2e4", "e7e6"}, reply.substr(std::min<std::size_t>(5, reply.size()))))
            << reply;
        nothingElse("the reply after remove");
        // "undo" twice in force mode: the engine then plays black after e2e4.
        engineMoves(ponder);
        engine.send("force");
        engine.send("undo");
        engine.send("undo");
        engine.send("go");
        const std::string black = MoveLine();
        EXPECT_TRUE(test::LegalAfter({"e2e4"}, black.substr(std::min<std::size_t>(5, black.size())))) << black;
        nothingElse("the move after undo");
    }
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit(Wait).code, 0);
}

// "go" after "result" without "new", as XBoard sends it for Machine White or
// Black at a finished game: the engine plays the side to move.
TEST_F(XBoardProgram, GoAfterAResultPlays)
{
    Start();
    for (const char* ponder : {"easy", "hard"}) {
        SCOPED_TRACE(ponder);
        engine.send("new");
        engine.send(ponder);
        engine.send("level 0 1 0");
        engine.send("time 6000");
        engine.send("otim 6000");
        engine.send("usermove e2e4");
        const std::string reply = MoveLine();
        ASSERT_EQ(reply.rfind("move ", 0), 0u) << reply;
        const Lines game = {"e2e4", reply.substr(5)};
        ASSERT_TRUE(test::LegalAfter({"e2e4"}, game.back()));
        engine.send("result 1-0 {White resigns}");
        engine.send("force");
        engine.send("time 6000");
        engine.send("otim 6000");
        engine.send("go");
        const std::string white = MoveLine();
        EXPECT_TRUE(test::LegalAfter(game, white.substr(std::min<std::size_t>(5, white.size())))) << white;
        engine.send("force");
    }
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit(Wait).code, 0);
}

// Machine White or Black chosen while the engine ponders: XBoard sends the
// side commands, the clocks and "go" to an engine without "colors=0". The
// engine plays White from a quiet opening, then ponders on Black's reply.
class GoWhilePondering : public XBoardProgram {
protected:
    // The engine's move in the game so far, legal there and made on `board`;
    // empty when none or an illegal one came.
    std::string EngineMove(enginetest::Milliseconds timeout = Wait)
    {
        const std::string line = MoveLine(timeout);
        const std::string move = line.substr(std::min<std::size_t>(5, line.size()));
        if (!chess::makeMove(board, move)) {
            ADD_FAILURE() << "not a legal move: " << line;
            return "";
        }
        return move;
    }
    // The engine's hint (SAN) read after its move, as a legal move in coordinates.
    std::string Hint()
    {
        const auto hint = engine.expectPrefix("Hint: ", Wait);
        if (!hint) return "";
        const std::string move = chess::readMove(board, hint->substr(6));
        EXPECT_NE(move, "") << *hint;
        return move;
    }
    // The opening in force mode, the clock, and "go" for White's move; a
    // thinking line at depth 6 or more is enough of it ("?"). Returns the hint.
    std::string PonderAfterWhiteMove(const std::string& level, const std::string& centiseconds)
    {
        engine.send("new");
        engine.send("force");
        for (const char* m : {"a2a3", "h7h6", "b1c3", "a7a5", "g2g3", "g8f6", "f1g2", "e7e6", "d2d3", "d7d5", "e2e4",
                              "f8e7", "g1e2", "e8g8", "e1g1", "b8c6"}) {
            engine.send(std::string("usermove ") + m);
            EXPECT_TRUE(chess::makeMove(board, m)) << m;
        }
        engine.send("level " + level);
        engine.send("hard");
        engine.send("post");
        engine.send("time " + centiseconds);
        engine.send("otim " + centiseconds);
        engine.send("go");
        EXPECT_TRUE(engine.expectMatch(" *([6-9]|[1-9][0-9])\\. .*", Wait)) << "no thinking line at depth 6";
        engine.send("?");
        if (EngineMove().empty()) return "";
        return Hint();
    }
    // One second into the ponder search, the lines of Machine Black.
    void MachineBlack(const std::string& centiseconds)
    {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        for (const std::string& line : Lines{"white", "time " + centiseconds, "otim " + centiseconds, "black", "go"})
            engine.send(line);
    }
    chess::Position board = chess::startPosition();
};

// The ponder move is taken back unplayed, and Black is played on its own
// clock (the one sent while pondering); the game then goes on.
TEST_F(GoWhilePondering, PlaysTheSideToMoveOnItsClock)
{
    Start();
    ASSERT_NE(PonderAfterWhiteMove("0 5 0", "30000"), "");
    MachineBlack("29000");
    // Its clock is 290 s; the search is allotted a thirtieth of it.
    const auto onItsClock = enginetest::scaled(enginetest::Milliseconds(60000));
    const auto think = engine.expectPrefix("## (Think) Left time: ", onItsClock);
    ASSERT_TRUE(think) << "no search after go";
    EXPECT_EQ(think->rfind("## (Think) Left time: 29000 ", 0), 0u) << *think;
    ASSERT_FALSE(board.whiteToMove);
    ASSERT_NE(EngineMove(onItsClock), "") << "Black's move";
    // A White reply other than the hint, then Black's answer.
    const std::string hint = Hint();
    const std::vector<std::string> moves = chess::legalMoves(board);
    const auto reply = std::find_if(moves.begin(), moves.end(), [&](const std::string& m) { return m != hint; });
    ASSERT_NE(reply, moves.end());
    engine.send("usermove " + *reply);
    ASSERT_TRUE(chess::makeMove(board, *reply));
    ASSERT_TRUE(engine.expectPrefix("## (Think) Left time: ", Wait)) << "no search for the answer";
    engine.send("?");
    EXPECT_NE(EngineMove(), "") << "Black's answer";
    engine.send("force");
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit(Wait).code, 0);
}

// On a long clock, "?" one second after the side switch moves at once.
TEST_F(GoWhilePondering, MoveNowAfterTheSideSwitch)
{
    Start();
    ASSERT_NE(PonderAfterWhiteMove("0 180 0", "1080000"), "");
    MachineBlack("1079000");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    engine.send("?");
    ASSERT_FALSE(board.whiteToMove);
    EXPECT_NE(EngineMove(enginetest::scaled(enginetest::Milliseconds(10000))), "") << "no move after ?";
    engine.send("force");
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit(Wait).code, 0);
}

// After a ponder hit the search is the engine's own: "force" (or a take-back)
// ends it and keeps the reply, which is the game's move; "?" moves at once.
TEST_F(GoWhilePondering, ForceAfterAPonderHitKeepsTheReply)
{
    Start();
    const std::string hint = PonderAfterWhiteMove("0 180 0", "1080000");
    ASSERT_NE(hint, "");
    engine.send("usermove " + hint);
    ASSERT_TRUE(chess::makeMove(board, hint));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    engine.send("force");
    engine.send("go");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    engine.send("?");
    ASSERT_TRUE(board.whiteToMove);
    EXPECT_NE(EngineMove(enginetest::scaled(enginetest::Milliseconds(10000))), "") << "White's move after the hit";
    // A second hit, and "?" in the search it became.
    const std::string again = Hint();
    ASSERT_NE(again, "");
    engine.send("usermove " + again);
    ASSERT_TRUE(chess::makeMove(board, again));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    engine.send("?");
    EXPECT_NE(EngineMove(enginetest::scaled(enginetest::Milliseconds(10000))), "") << "no move after ? in the hit";
    engine.send("force");
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit(Wait).code, 0);
}

// Side and clock lines without "go" leave the ponder search as it was: the
// hint played (a ponder hit) and another move (a miss) are both answered.
TEST_F(GoWhilePondering, SideAndClockLinesKeepThePonder)
{
    Start("CreateLog: true\nLogInSingleFile: true\n");
    engine.send("new");
    engine.send("hard");
    engine.send("level 0 1 0");
    engine.send("time 6000");
    engine.send("otim 6000");
    engine.send("usermove e2e4");
    ASSERT_TRUE(chess::makeMove(board, "e2e4"));
    // The engine's move, with no refusal before it.
    auto answered = [&](const std::string& what) {
        ASSERT_NE(EngineMove(), "") << what;
        for (const std::string& l : engine.before()) {
            EXPECT_NE(l.rfind("Illegal", 0), 0u) << what << ": " << l;
            EXPECT_NE(l.rfind("Error", 0), 0u) << what << ": " << l;
        }
    };
    answered("the answer to e2e4");
    for (const bool hit : {true, false}) {
        SCOPED_TRACE(hit ? "the hint played" : "another move played");
        const std::string hint = Hint();
        ASSERT_NE(hint, "");
        for (const char* line : {"white", "time 5000", "otim 5000", "black"}) engine.send(line);
        std::string reply = hint;
        if (!hit) {
            const std::vector<std::string> moves = chess::legalMoves(board);
            reply = *std::find_if(moves.begin(), moves.end(), [&](const std::string& m) { return m != hint; });
        }
        engine.send("usermove " + reply);
        ASSERT_TRUE(chess::makeMove(board, reply));
        answered("the answer to " + reply);
    }
    engine.send("force");
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit(Wait).code, 0);
    EXPECT_NE(Log().find("Search mode switched to normal"), std::string::npos) << "the hit";
}

TEST_F(XBoardProgram, GameOfAThousandPlies)
{
    Start();
    engine.send("new");
    engine.send("force");
    std::vector<std::string> game = test::KnightShuffle(1000);
    game.push_back("e2e4");
    for (const std::string& m : game) engine.send("usermove " + m);
    engine.send("ping 1");
    ASSERT_TRUE(engine.expect("pong 1", Wait));
    for (const std::string& l : engine.before()) EXPECT_NE(l.rfind("Illegal move", 0), 0u) << l;
    engine.send("sd 3");
    engine.send("go");
    // The engine plays black, then answers white's next move: the game goes on.
    for (const char* reply : {"d2d4", ""}) {
        const std::string line = MoveLine();
        ASSERT_EQ(line.rfind("move ", 0), 0u) << line;
        EXPECT_TRUE(test::LegalAfter(game, line.substr(5))) << line;
        game.push_back(line.substr(5));
        if (*reply == 0) break;
        ASSERT_TRUE(test::LegalAfter(game, reply));
        engine.send(std::string("usermove ") + reply);
        game.push_back(reply);
    }
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit(Wait).code, 0);
}

TEST_F(XBoardProgram, Resignation)
{
    Start();
    engine.send("new");
    engine.send("force");
    engine.send("setboard q3k3/8/8/8/8/8/8/4K3 w - - 0 1");
    engine.send("otim 30000");
    engine.send("sd 6");
    engine.send("go");
    bool resigned = false;
    for (int moves = 0; moves < 12 && !resigned; ++moves) {
        auto line = engine.expectPrefix("move ", Wait);
        if (!line) break;
        // Answer with a quiet black queen move, if the engine still plays.
        engine.send("ping 1");
        auto pong = engine.expect("pong 1", Wait);
        for (const std::string& l : engine.before()) resigned = resigned || l == "0-1 {White resigns}";
        ASSERT_TRUE(pong);
        if (resigned) break;
        static const char* const replies[] = {"a8a7", "a7a8", "a8a7", "a7a8", "a8a7", "a7a8",
                                              "a8a7", "a7a8", "a8a7", "a7a8", "a8a7", "a7a8"};
        engine.send(std::string("usermove ") + replies[moves]);
    }
    EXPECT_TRUE(resigned) << "the engine playing white resigns";
    engine.send("quit");
    engine.readUntilExit(Wait);
}

TEST_F(XBoardProgram, IniSizesAndProtocolSwitches)
{
    std::ofstream(scratch.path() / "torvek.ini") << "HashMB: 64\nCreateLog: true\n";
    ASSERT_TRUE(engine.start(enginetest::programPath("torvek"), {}, scratch.path().string()));
    engine.send("uci");
    ASSERT_TRUE(engine.expect("uciok", Wait));
    engine.send("xboard");
    ASSERT_TRUE(engine.expect("feature done=0", Wait));
    engine.send("uci");
    ASSERT_TRUE(engine.expect("uciok", Wait));
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit(Wait).code, 0);
    const std::string log = Log();
    EXPECT_NE(log.find("## Allocated 4194304 hash entries = 67108864 bytes\n"), std::string::npos);
    EXPECT_NE(log.find("WB support closed"), std::string::npos);
    EXPECT_NE(log.find("UCI support started"), std::string::npos);
}

// In-process: "level" set-ups and the side-to-move commands.
class XBoardUnit : public test::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        Settings = EngineSettings{};
        SetOutputSink([](const std::string&) {});
    }
    void TearDown() override
    {
        SetOutputSink(nullptr);
        Settings = EngineSettings{};
        BoardTest::TearDown();
    }
    test::ScratchFolder scratch;
};

TEST_F(XBoardUnit, LevelAndSides)
{
    ProtocolController controller;
    XBoardHandler xboard(controller);
    auto send = [&](const std::string& line) { xboard.HandleCommand(line + "\n"); };
    send("level 40 5 0");
    EXPECT_EQ(Timing.mode, TimeMovesPerPeriod);
    EXPECT_EQ(Timing.movesPerPeriod, 40u);
    EXPECT_EQ(Timing.ownClock, 30000u);
    send("level 0 2 12");
    EXPECT_EQ(Timing.mode, TimeIncrement);
    EXPECT_EQ(Timing.ownIncrement, 1200u);
    EXPECT_EQ(Timing.ownClock, 12000u);
    send("level 0 5:30 0");
    EXPECT_EQ(Timing.mode, TimeSuddenDeath);
    EXPECT_EQ(Timing.ownClock, 30000u) << "only the minutes count";
    send("level 40");
    EXPECT_EQ(Timing.mode, TimeSuddenDeath) << "too few numbers: ignored";
    send("sd 999");
    EXPECT_EQ(GameSearch().maxDepth, 40);
    send("sd 0");
    EXPECT_EQ(GameSearch().maxDepth, 1);
    send("sd 40");
    send("black");
    EXPECT_EQ(GamePosition().side, BlackSide);
    EXPECT_EQ(GamePosition().key, GamePosition().ComputeKey());
    send("white");
    EXPECT_EQ(GamePosition().key, GamePosition().ComputeKey());
    send("undo");
    EXPECT_EQ(GamePosition().undoCount, 0);
    // The side to move set against the game: a take-back still leaves the
    // mover of the move taken back to move, on a sound board.
    send("new");
    send("force");
    send("e2e4");
    send("e7e5");
    send("black");
    Position& p = GamePosition();
    EXPECT_EQ(p.undoCount, 2) << "the game is kept";
    send("undo");
    EXPECT_EQ(p.side, BlackSide);
    EXPECT_EQ(p.board[test::Sq("e4")], WhitePawn);
    EXPECT_EQ(p.board[test::Sq("e7")], BlackPawn);
    EXPECT_EQ(p.board[test::Sq("e5")], Empty);
    EXPECT_EQ(p.key, p.ComputeKey());
    send("white");
    send("remove");
    EXPECT_EQ(p.side, WhiteSide);
    EXPECT_EQ(p.undoCount, 0);
    EXPECT_EQ(p.board[test::Sq("e2")], WhitePawn);
    EXPECT_EQ(p.board[test::Sq("e4")], Empty);
    EXPECT_EQ(p.key, p.ComputeKey());
    send("e2e4");
    EXPECT_EQ(p.board[test::Sq("e4")], WhitePawn);
    send("new");
}

} // namespace
} // namespace torvek
