// The tarno program over UCI: start-up summary, identity, commands, searches,
// threads (stop, isready, options and quit during a search), input limits, log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/position_text.h"
#include "board_checker.h"
#include "book/book_iterator.h"
#include "book/book_manage.h"
#include "book/book_moves.h"
#include "book/compressed_book.h"
#include "tarno_settings/config_file.h"
#include "tarno_settings/protocol_config.h"
#include "testing/chess_rules.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"
#include "testing/uci_score_checks.h"

namespace tarno {
namespace {

using enginetest::EngineProcess;
using namespace std::chrono_literals;

// Is the move legal in the position of the FEN after the moves?
bool LegalIn(const char* fen, const std::vector<std::string>& moves, const std::string& move)
{
    std::unique_ptr<Board> b = test::NewBoard();
    if (!b->SetPosition(fen))
        return false;
    for (const std::string& m : moves)
        DoMove(*b, ParseMove(*b, m.c_str()));
    GenerateMoves(*b);
    const PlyState& st = b->Current();
    for (int i = 0; i < st.legalCount; ++i)
        if (move == MoveToText(st.moves[i]).Text())
            return true;
    return false;
}

class UciProtocolTest : public ::testing::Test {
protected:
    void Start(const std::vector<std::string>& args = {})
    {
        ASSERT_TRUE(engine.start(enginetest::programPath("tarno"), args, dir.path().string()));
    }
    void Uci()
    {
        engine.send("uci");
        // Start-up is quick, but slow under a thread sanitizer on a loaded machine.
        ASSERT_TRUE(engine.expect("uciok", enginetest::scaled(90s)));
    }
    // The move of the next bestmove line; the info lines before it are kept.
    std::string BestMove(std::chrono::milliseconds timeout = enginetest::defaultTimeout())
    {
        auto line = engine.expectPrefix("bestmove ", timeout);
        EXPECT_TRUE(line) << "no bestmove";
        if (!line)
            return "";
        infos = engine.before();
        std::istringstream words(*line);
        std::string word, move;
        words >> word >> move;
        return move;
    }
    // Is the move legal after the moves from the start position?
    static bool Legal(const std::vector<std::string>& moves, const std::string& move)
    {
        return LegalIn("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", moves, move);
    }
    static std::string PositionCommand(const std::vector<std::string>& moves)
    {
        std::string line = "position startpos";
        if (!moves.empty())
            line += " moves";
        for (const auto& m : moves)
            line += " " + m;
        return line;
    }
    // The lines in this order (others may come between).
    void ExpectInOrder(std::initializer_list<const char*> lines)
    {
        for (const char* line : lines)
            ASSERT_TRUE(engine.expect(line)) << line;
    }
    // An option during an infinite search stops it first: one legal
    // bestmove, and the engine goes on answering.
    void OptionStopsTheSearch(const std::string& option)
    {
        engine.send("position startpos");
        engine.send("go infinite");
        engine.send(option);
        EXPECT_TRUE(Legal({}, BestMove())) << option;
        engine.send("isready");
        ASSERT_TRUE(engine.expect("readyok"));
        EXPECT_TRUE(std::none_of(engine.before().begin(), engine.before().end(),
                                 [](const std::string& l) { return l.rfind("bestmove", 0) == 0; }))
            << option;
    }
    static long NodesOf(const std::vector<std::string>& lines)
    {
        std::regex nodes(".* nodes ([0-9]+) tbhits .*");
        long n = -1;
        std::smatch m;
        for (const std::string& l : lines)
            if (l.rfind("info depth", 0) == 0 && std::regex_match(l, m, nodes))
                n = std::stol(m[1]);
        return n;
    }

    enginetest::ScratchDir dir;
    EngineProcess engine;
    std::vector<std::string> infos;
};

TEST_F(UciProtocolTest, StartUpSummaryAndIdentity)
{
    Start();
    ASSERT_TRUE(engine.expectMatch("Tarno 1\\.4 \\(Build 84\\) by .*", enginetest::scaled(90s)));
    engine.send("uci");
    for (const char* line :
         {"Failed to open configuration file Tarno.cnfg", "CPUs used      : 1", "Log file       : disabled",
          "Book file      : internal book", "Max. book depth: 60 ", "Hash size      : 32", "Resign value   : 700 cp",
          "Contempt       : 0", "EGTB Horizont  : 4", "Engame tables  : not found", "Pos. learning  : false",
          "Learn filename : TarnoPosLearn.txt", "Book learning  : true", "Book learn file: TarnoBookLearn.tcbl",
          "id name Tarno 1.4"})
        ASSERT_TRUE(engine.expect(line)) << line;
    ASSERT_TRUE(engine.expectPrefix("id author "));
    std::vector<std::string> options;
    for (int i = 0; i < 19; ++i) {
        auto l = engine.readLine();
        ASSERT_TRUE(l);
        options.push_back(*l);
    }
    EXPECT_EQ(options[0], "option name UCI_ShowCurrLine type check default false");
    EXPECT_EQ(options[3], "option name CPUs type spin default 1 min 1 max 12");
    EXPECT_EQ(options[4], "option name OwnBook type check default true");
    EXPECT_EQ(options[5], "option name Hash type spin default 32 min 2 max 1024");
    EXPECT_EQ(options[13], "option name EGTB depth type combo default desktop var never var rootonly var laptop var "
                           "desktop var server var usb var allways");
    EXPECT_EQ(options[17].rfind("option name UCI_EngineAbout type string default ", 0), 0u);
    EXPECT_EQ(options[18], "uciok");
    engine.send("quit");
    auto exit = engine.readUntilExit();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0);
}

TEST_F(UciProtocolTest, CommandLineLocksItsValues)
{
    Start({"/cpu", "20", "/hash", "64", "/book", "OFF"});
    engine.send("uci");
    ExpectInOrder({"CPUs used      : 12", "Book disabled", "Hash size      : 64",
                   "option name CPUs type spin default 12 min 1 max 12",
                   "option name OwnBook type check default false"});
    engine.send("quit");
    engine.readUntilExit();

    EngineProcess second;
    ASSERT_TRUE(second.start(enginetest::programPath("tarno"), {"/cpu", "3", "/cpu", "5"}, dir.path().string()));
    second.send("uci");
    ASSERT_TRUE(second.expect("CPUs used      : 3"));
    second.send("quit");
    EXPECT_EQ(second.readUntilExit().code, 0);
}

// A depth holds with a clock beside it, in either order (interfaces with
// levels send "go depth N wtime ... btime ..."); the clock holds as well.
TEST_F(UciProtocolTest, DepthHoldsBesideAClock)
{
    Start();
    Uci();
    const std::string board = "position fen r3k2r/2pb1ppp/2pp1q2/p7/1nP1B3/1P2P3/P2N1PPP/R2QK2R w KQkq a6 0 14";
    const std::regex depthWord("^info depth ([0-9]+) ");
    for (const char* go : {"go depth 4 wtime 600000 btime 600000 winc 2000 binc 2000",
                           "go wtime 600000 btime 600000 winc 2000 binc 2000 depth 4", "go movetime 600000 depth 4",
                           "go depth 4 nodes 100000000"}) {
        engine.send(board);
        engine.send(go);
        EXPECT_FALSE(BestMove().empty()) << go;
        int deepest = 0;
        for (const std::string& l : infos) {
            std::smatch m;
            if (std::regex_search(l, m, depthWord))
                deepest = std::max(deepest, std::stoi(m[1]));
        }
        EXPECT_EQ(deepest, 4) << go;
    }
    // A clock run out still answers at once, whatever the depth.
    engine.send(board);
    engine.send("go depth 32 wtime 0 btime 0 winc 2000 binc 2000");
    EXPECT_FALSE(BestMove().empty());
}

TEST_F(UciProtocolTest, SearchesAnswerWithLegalMoves)
{
    Start();
    Uci();
    engine.send("position startpos moves e2e4 e7e5");
    engine.send("go depth 6");
    std::string move = BestMove();
    EXPECT_TRUE(Legal({"e2e4", "e7e5"}, move)) << move;
    ASSERT_FALSE(infos.empty());
    EXPECT_TRUE(std::any_of(infos.begin(), infos.end(), [](const std::string& l) {
        return std::regex_match(l, std::regex("info depth 6 score cp -?[0-9]+ hashfull [0-9]+ nps [0-9]+ time [0-9]+ "
                                              "nodes [0-9]+ tbhits 0 pv [a-h][1-8][a-h][1-8][qrbn]?"
                                              "( [a-h][1-8][a-h][1-8][qrbn]?)*"));
    }));
    // Interfaces read every word after "pv" as a move: it ends the line, and
    // no line has a run of blanks.
    for (const std::string& l : infos) {
        EXPECT_EQ(l.find("  "), std::string::npos) << l;
        EXPECT_NE(l.back(), ' ') << l;
        const std::size_t pv = l.find(" pv ");
        if (pv != std::string::npos) {
            EXPECT_TRUE(std::regex_match(l.substr(pv + 4), std::regex("([a-h][1-8][a-h][1-8][qrbn]? ?)+"))) << l;
        }
    }

    engine.send("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    engine.send("go depth 4");
    EXPECT_EQ(BestMove(), "d1d8");
    EXPECT_TRUE(std::any_of(infos.begin(), infos.end(),
                            [](const std::string& l) { return l.find("score mate 1 ") != std::string::npos; }));

    engine.send("position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"); // mated
    engine.send("go depth 3");
    ASSERT_TRUE(engine.expect("info string Error: Fatal no best move"));
    ASSERT_TRUE(engine.expect("bestmove 0000"));

    engine.send("position startpos");
    engine.send("go nodes 20000");
    EXPECT_TRUE(Legal({}, BestMove()));
}

TEST_F(UciProtocolTest, FixedDepthSearchesRepeatAfterNewGame)
{
    Start();
    Uci();
    long nodes[2];
    for (long& n : nodes) {
        engine.send("ucinewgame");
        engine.send("position startpos moves d2d4");
        engine.send("go depth 8");
        BestMove(enginetest::scaled(60s));
        n = NodesOf(infos);
    }
    EXPECT_GT(nodes[0], 0);
    EXPECT_EQ(nodes[0], nodes[1]);
}

// The option's name matches whatever its letter case.
TEST_F(UciProtocolTest, MultiPvLines)
{
    Start();
    Uci();
    for (const char* name : {"MultiPV", "multipv", "MultiPv"}) {
        engine.send("setoption name MultiPV value 1");
        engine.send(std::string("setoption name ") + name + " value 3");
        engine.send("position startpos moves e2e4 c7c5 g1f3 d7d6");
        engine.send("go depth 5");
        BestMove();
        for (const char* n : {" multipv 1 ", " multipv 2 ", " multipv 3 "})
            EXPECT_TRUE(std::any_of(infos.begin(), infos.end(),
                                    [n](const std::string& l) { return l.find(n) != std::string::npos; }))
                << name << n;
    }
}

// Every "go" searches the position set last, however many searches ran on it
// and whatever came between ("stop", "setoption", "isready", a ponder search).
TEST_F(UciProtocolTest, GoWithoutANewPositionSearchesThePositionSetLast)
{
    Start({"/book", "off"});
    Uci();
    const std::string position = "position fen 5n1k/8/1r4pp/3q4/6p1/6P1/4K3/8 w - - 22 55";
    const std::string afterMoves = "position startpos moves e2e4 e7e5 g1f3";
    struct Case {
        std::string position;
        std::vector<std::string> first; // the first search, up to its bestmove
        std::vector<std::string> between;
    } cases[] = {
        {position, {"go movetime 400"}, {}},
        {position, {"go depth 5"}, {"go depth 4"}},
        {position, {"go depth 5"}, {"setoption name MultiPV value 2"}},
        {position, {"go depth 5"}, {"isready"}},
        {position, {"go infinite", "stop"}, {}},
        {position, {"go infinite", "stop"}, {"setoption name MultiPV value 2", "isready"}},
        {afterMoves, {"go depth 5"}, {"stop"}},
        {afterMoves, {"go ponder wtime 60000 btime 60000", "stop"}, {}},
        {afterMoves, {"go ponder depth 5", "ponderhit"}, {}},
    };
    for (const Case& c : cases) {
        std::string trace = c.position;
        for (const auto& l : c.first)
            trace += " | " + l;
        for (const auto& l : c.between)
            trace += " | " + l;
        SCOPED_TRACE(trace);
        const auto sent = enginetest::chess::fromUciPosition(c.position);
        ASSERT_TRUE(sent);
        engine.send("setoption name MultiPV value 1"); // shows the last search's line again
        engine.send("isready");
        ASSERT_TRUE(engine.expect("readyok"));
        engine.send(c.position);
        for (const auto& l : c.first)
            engine.send(l);
        std::string move = BestMove();
        EXPECT_TRUE(enginetest::chess::isLegal(*sent, move)) << move;
        for (const auto& l : c.between) {
            engine.send(l);
            if (l == "isready") {
                EXPECT_TRUE(engine.expect("readyok"));
            } else if (l.rfind("go ", 0) == 0) {
                move = BestMove();
                EXPECT_TRUE(enginetest::chess::isLegal(*sent, move)) << move;
            }
        }
        for (int i = 0; i < 2; ++i) {
            engine.send("go depth 4");
            move = BestMove();
            EXPECT_TRUE(enginetest::chess::isLegal(*sent, move)) << i << ": " << move;
        }
    }
    // The position the interface sends next holds the engine's move with its score.
    engine.send(afterMoves + " b8c6");
    engine.send("go depth 4");
    EXPECT_TRUE(Legal({"e2e4", "e7e5", "g1f3", "b8c6"}, BestMove()));
}

// Option names, and the values true and false of check options, match
// whatever their letter case; the names listed keep theirs.
TEST_F(UciProtocolTest, OptionNamesAndCheckValuesIgnoreLetterCase)
{
    Start();
    Uci();
    const std::pair<const char*, const char*> checks[] = {
        {"setoption name uci_chess960 value TRUE", "Enabling Shredder-Chess960 variant"},
        {"setoption name UCI_CHESS960 value False", "Disabling Shredder-Chess960 variant"},
        {"setoption name UCI_Chess960 value True", "Enabling Shredder-Chess960 variant"},
        {"setoption name Uci_Chess960 value false", "Disabling Shredder-Chess960 variant"},
    };
    for (const auto& [line, answer] : checks) {
        engine.send(line);
        engine.send("isready");
        ASSERT_TRUE(engine.expect("readyok"));
        EXPECT_EQ(engine.before(), std::vector<std::string>{answer}) << line;
    }
    engine.send("uci");
    ASSERT_TRUE(engine.expect("option name MultiPV type spin default 1 min 1 max 99"));
    ASSERT_TRUE(engine.expect("option name UCI_Chess960 type check default false"));
}

TEST_F(UciProtocolTest, InfiniteSearchUntilStopWithCommandsMeanwhileNoBestmoveWithinShortWindow)
{
    Start();
    Uci();
    engine.send("position startpos");
    engine.send("go infinite");
    engine.send("isready");
    ASSERT_TRUE(engine.expect("readyok"));
    EXPECT_FALSE(engine.expectPrefix("bestmove", 300ms)) << "an infinite search answers only after stop";
    engine.send("stop");
    EXPECT_TRUE(Legal({}, BestMove()));

    OptionStopsTheSearch("setoption name Hash value 64");

    // A new position during a search: the search ends, the next one starts.
    engine.send("position startpos");
    engine.send("go infinite");
    engine.send("position startpos moves e2e4");
    EXPECT_TRUE(Legal({}, BestMove()));
    engine.send("go depth 3");
    EXPECT_TRUE(Legal({"e2e4"}, BestMove()));

    // Ponder, then the hit: the search goes on as a timed one and answers.
    engine.send("position startpos");
    engine.send("go ponder wtime 2000 btime 2000");
    EXPECT_FALSE(engine.expectPrefix("bestmove", 300ms));
    engine.send("ponderhit");
    EXPECT_TRUE(Legal({}, BestMove()));

    // The settings summary of "xboard" stops the search before it replaces the hash table and books.
    engine.send("position startpos");
    engine.send("go infinite");
    engine.send("xboard");
    EXPECT_TRUE(Legal({}, BestMove()));
    ExpectInOrder({"feature done=0", "Hash size      : 32"});

    engine.send("go infinite");
    engine.send("quit");
    auto exit = engine.readUntilExit();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0);
}

// A search stopped before any root move has its score (an interface that
// restarts its analysis sends "go infinite" and "stop" together) reports no
// mate: these boards have none within reach. A mated side still reads mate 0.
TEST_F(UciProtocolTest, SearchStoppedAtOnceReportsNoMate)
{
    Start({"/book", "off"});
    Uci();
    const char* const boards[] = {"position startpos",
                                  "position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"};
    const char* const searches[] = {"go infinite\nstop\n", "go depth 1\nstop\n", "go nodes 1\n",
                                    "go depth 1\nisready\nstop\n"};
    for (const char* board : boards)
        for (const char* search : searches)
            for (int round = 0; round < 3; ++round) {
                SCOPED_TRACE(std::string(board) + " / " + search);
                engine.send(board);
                ASSERT_TRUE(engine.sendRaw(search));
                EXPECT_FALSE(BestMove().empty());
                for (const std::string& l : infos)
                    EXPECT_EQ(l.find(" score mate"), std::string::npos) << l;
            }

    engine.send("position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    ASSERT_TRUE(engine.sendRaw("go infinite\nstop\n"));
    ASSERT_TRUE(engine.expectMatch("info depth 1 score mate 0 .*"));
    ASSERT_TRUE(engine.expect("bestmove 0000"));
}

TEST_F(UciProtocolTest, TimedSearchesAnswer)
{
    Start();
    Uci();
    engine.send("setoption name OwnBook value false");
    engine.send("position startpos");
    engine.send("go movetime 1000");
    EXPECT_TRUE(Legal({}, BestMove()));
    engine.send("position startpos");
    engine.send("go wtime 60000 btime 60000");
    EXPECT_TRUE(Legal({}, BestMove()));
}

// Clocks at 0 or below, a move time of 0 and depth 0 answer without "stop";
// no report carries the no-move text "nm" as its variation.
TEST_F(UciProtocolTest, RunOutClocksAndZeroLimitsAnswer)
{
    Start({"/book", "off"});
    Uci();
    const struct { std::vector<std::string> moves; const char* go; } cases[] = {
        {{}, "go wtime 0 btime 0 winc 2000 binc 2000"},
        {{}, "go movetime 0"},
        {{"e2e4"}, "go wtime 30000 btime 0 binc 1000"},
        {{}, "go wtime 0 btime 0"},
        {{"e2e4"}, "go wtime -500 btime -500"},
        {{}, "go depth 0"},
    };
    for (const auto& c : cases) {
        engine.send(PositionCommand(c.moves));
        engine.send(c.go);
        EXPECT_TRUE(Legal(c.moves, BestMove())) << c.go;
        for (const std::string& l : infos) {
            EXPECT_EQ(l.find(" pv nm"), std::string::npos) << c.go << ": " << l;
            if (l.rfind("info depth 0 ", 0) == 0) {
                EXPECT_EQ(l.find(" pv "), std::string::npos) << l;
            }
        }
    }
}

// A root score beyond the mate bound ends each iteration instead of re-searching it without end.
TEST_F(UciProtocolTest, SearchAtTheMateBoundAnswers)
{
    Start({"/book", "off"});
    Uci();
    engine.send("position fen 3Q4/1Q4Q1/4Q3/2Q4R/Q4Q2/3Q4/1Q4Rp/1K1BBNNk w - - 0 1");
    engine.send("go depth 4");
    EXPECT_EQ(BestMove(), "h5h2");
    EXPECT_LT(infos.size(), 50u);
}

// A mated root move is no score of the board while other root moves are
// unsearched: in the first board Black's Qb2 is mated in 2 and Black is not
// mated within 3; in the pawn ending Kc3 is mated in 2, Ka3 only in 3. Each
// line's first move is the move played at the end.
TEST_F(UciProtocolTest, MatedRootMoveWaitsForTheRestOfTheList)
{
    Start({"/book", "off"});
    Uci();
    const char* const boards[] = {"position fen 5Rrk/p5pp/8/1p4r1/8/4RQ2/PP4PP/2q1B1K1 b - - 4 33",
                                  "position fen 8/7p/p6P/P7/4k3/1K2p3/3p4/1q6 w - - 2 55"};
    for (int lines : {1, 3})
        for (const char* board : boards)
            for (const char* go : {"go depth 2", "go depth 3"}) {
                SCOPED_TRACE(std::string(board) + ", " + go + ", MultiPV " + std::to_string(lines));
                // A change of MultiPV shows the last search's lines again: they
                // come before the next board.
                engine.send("setoption name MultiPV value " + std::to_string(lines));
                engine.send("isready");
                ASSERT_TRUE(engine.expect("readyok"));
                engine.send(board);
                engine.send(go);
                const std::string best = BestMove();
                for (const std::string& fault : enginetest::mateProofFaults(*enginetest::chess::fromUciPosition(board), infos))
                    ADD_FAILURE() << fault;
                std::string first;
                std::smatch m;
                for (const std::string& l : infos)
                    if ((l.find(" multipv ") == std::string::npos || l.find(" multipv 1 ") != std::string::npos) &&
                        std::regex_search(l, m, std::regex(" pv ([a-h1-8qrbn]+)")))
                        first = m[1];
                EXPECT_EQ(first, best);
            }
}

// Each refutation line is the root move and the line found below it: legal in turn.
TEST_F(UciProtocolTest, RefutationLinesFollowTheirRootMove)
{
    Start({"/book", "off"});
    Uci();
    engine.send("setoption name UCI_ShowRefutations value true");
    engine.send(PositionCommand({"e2e4", "e7e5"}));
    engine.send("go depth 6"); // refutations come from iteration 6 on
    BestMove();
    std::size_t lines = 0, replies = 0;
    for (const std::string& l : infos) {
        if (l.rfind("info refutation ", 0) != 0)
            continue;
        ++lines;
        std::istringstream words(l.substr(16));
        std::vector<std::string> played = {"e2e4", "e7e5"};
        for (std::string m; words >> m;) {
            ASSERT_TRUE(Legal(played, m)) << l;
            played.push_back(m);
        }
        replies += played.size() > 3;
    }
    EXPECT_GT(lines, 0u);
    EXPECT_GT(replies, 0u) << "a refuted move names its refutation";
}

// What-if after an infinite search: "stop" ends infinite mode, the run goes on
// on the search thread and the input stays served.
TEST_F(UciProtocolTest, WhatIfAfterAnInfiniteSearch)
{
    Start({"/book", "off"});
    Uci();
    engine.send("position startpos");
    engine.send("go infinite");
    engine.send("stop");
    ASSERT_TRUE(Legal({}, BestMove()));
    engine.send("whatif e2e4");
    ASSERT_TRUE(engine.expectPrefix("[HI:"));
    engine.send("isready");
    ASSERT_TRUE(engine.expect("readyok"));
    engine.send("stop");
    engine.send("isready");
    ASSERT_TRUE(engine.expect("readyok"));
    engine.send("whatif");
    ASSERT_TRUE(engine.expectPrefix("[HI:"));
    engine.send("quit");
    auto exit = engine.readUntilExit();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0);
}

// The Hash option and the configuration file's size keep to "min 2 max 1024";
// a table that cannot be had falls back to a smaller one with a message.
TEST_F(UciProtocolTest, HashSizesKeepToTheirBounds)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit a limited address space";
#endif
    tarno_settings::ProtocolConfig uci, winboard;
    std::string file = dir.file("Tarno.cnfg");
    ASSERT_EQ(tarno_settings::WriteConfigFile(tarno_support::String(file.c_str()), uci, winboard), "");
    std::string text = enginetest::ScratchDir::read(file);
    std::size_t at = text.find("<hash size=\"32\"/>");
    ASSERT_NE(at, std::string::npos);
    dir.write("Tarno.cnfg", text.replace(at, 17, "<hash size=\"99999999999\"/>"));
    // Too little address space for 1024 MB: the fallback shows which size was asked for.
    std::string limited = "ulimit -v 300000 && exec '" + enginetest::programPath("tarno") + "' /book off";
    ASSERT_TRUE(engine.start("/bin/sh", {"-c", limited}, dir.path().string()));
    engine.send("uci");
    ASSERT_TRUE(engine.expectPrefix("Hash table of 1024 MB cannot be had, using "));
    ASSERT_TRUE(engine.expect("Hash size      : 1024"));
    ASSERT_TRUE(engine.expectMatch("option name Hash type spin default [0-9]+ min 2 max 1024"));
    ASSERT_TRUE(engine.expect("uciok"));
    engine.send("setoption name Hash value 999999");
    engine.send("isready");
    ASSERT_TRUE(engine.expectPrefix("Hash table of 1024 MB cannot be had, using "));
    ASSERT_TRUE(engine.expect("readyok"));
    engine.send("setoption name Hash value 0"); // the lower bound, 2 MB
    engine.send("setoption name Hash value x"); // no number: no change
    engine.send("position startpos");
    engine.send("go depth 3");
    EXPECT_TRUE(Legal({}, BestMove()));
    EXPECT_TRUE(std::none_of(infos.begin(), infos.end(),
                             [](const std::string& l) { return l.find("cannot be had") != std::string::npos; }));
}

TEST_F(UciProtocolTest, IllegalInputLines)
{
    Start();
    Uci();
    engine.send("position fen 8/8/8/8/8/8/8/8 w - - 0 1");
    ASSERT_TRUE(engine.expect("info string Fatal: illegal fen sent by gui : 8/8/8/8/8/8/8/8 w - - 0 1 "));
    engine.send("position startpos moves e2e5");
    ASSERT_TRUE(engine.expect("info string Fatal: illegal move sent by gui : e2e5"));
    engine.send("setoption name UCI_Chess960 value true");
    ASSERT_TRUE(engine.expect("Enabling Shredder-Chess960 variant"));
    engine.send("setoption name UCI_Chess960 value false");
    ASSERT_TRUE(engine.expect("Disabling Shredder-Chess960 variant"));
}

// A refused FEN or move is named in an info string and every go answers the
// null move until a valid position arrives; no move of another position.
TEST_F(UciProtocolTest, RefusedPositionsAnswerTheNullMove)
{
    Start();
    Uci();
    const struct { const char* position; const char* refusal; } cases[] = {
        {"fen 8/8/8/8/8/8/8/4K3 w - - 0 1", "illegal fen sent by gui : 8/8/8/8/8/8/8/4K3 w - - 0 1 "},
        {"fen 4k3/8/8/8/8/8/8/8 w - - 0 1", "illegal fen sent by gui : 4k3/8/8/8/8/8/8/8 w - - 0 1 "},
        {"fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1", "illegal fen sent by gui : 4k3/8/8/8/8/8/8/4KK2 w - - 0 1 "},
        {"fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "illegal fen sent by gui : 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1 "},
        {"fen P3k3/8/8/8/8/8/8/4K3 b - - 0 1", "illegal fen sent by gui : P3k3/8/8/8/8/8/8/4K3 b - - 0 1 "},
        {"fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1", "illegal fen sent by gui : 4k3/8/8/8/8/8/8/4K3 x - - 0 1 "},
        // No black pawn passed e6: the field is dropped and d5e6 is no move.
        {"fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6", "illegal move sent by gui : d5e6"},
        {"fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6 e5d3", "illegal move sent by gui : d5e6"},
        {"startpos moves e2e4 e7e5 e1e3 e8e7", "illegal move sent by gui : e1e3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        engine.send(std::string("position ") + c.position);
        engine.send("go depth 4");
        EXPECT_EQ(BestMove(), "0000");
        ASSERT_FALSE(infos.empty());
        EXPECT_EQ(infos.front(), std::string("info string Fatal: ") + c.refusal);
        EXPECT_EQ(infos.size(), 1u);
        engine.send("go wtime 1000 btime 1000");
        EXPECT_EQ(BestMove(), "0000");
        // Moves alone go on from a refused position: still refused.
        engine.send("position moves e1e2");
        engine.send("go depth 2");
        EXPECT_EQ(BestMove(), "0000");
        engine.send("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1");
        engine.send("go depth 2");
        EXPECT_TRUE(LegalIn("4k3/8/8/8/8/8/8/4K2R w K - 0 1", {}, BestMove()));
    }
}

// The game record holds 999 moves: a list that fits is played whole, a longer
// one refused by name (never cut to the record and answered there).
TEST_F(UciProtocolTest, MoveListsLongerThanTheGameRecordAreRefused)
{
    Start();
    Uci();
    const auto knights = [](int plies) {
        static const char* const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
        std::vector<std::string> moves;
        for (int i = 0; i < plies; ++i)
            moves.push_back(cycle[i % 4]);
        return moves;
    };
    const auto positionLine = [](const std::vector<std::string>& moves) {
        std::string line = "position startpos moves";
        for (const std::string& m : moves)
            line += " " + m;
        return line;
    };
    for (int plies : {998, 999}) {
        SCOPED_TRACE(plies);
        const std::string line = positionLine(knights(plies));
        engine.send(line);
        engine.send("go depth 3");
        // The test board's plies cannot hold such a game: the shared rules judge.
        auto sent = enginetest::chess::fromUciPosition(line);
        ASSERT_TRUE(sent);
        EXPECT_TRUE(enginetest::chess::isLegal(*sent, BestMove()));
        // With the record full the engine's own move, which a search plays
        // into it, is not recorded: the game record's error says so.
        const auto full = std::count(infos.begin(), infos.end(), "Error: Cannot handle more than 1000 moves in a Game");
        EXPECT_EQ(full, plies == 999 ? 1 : 0);
        for (const std::string& line : infos)
            EXPECT_FALSE(line.starts_with("info string")) << line;
    }
    // 1,800 plies keep the line within the input reader's 9,998 characters.
    for (int plies : {1000, 1001, 1800}) {
        SCOPED_TRACE(plies);
        engine.send(positionLine(knights(plies)));
        engine.send("go depth 3");
        EXPECT_EQ(BestMove(), "0000");
        EXPECT_EQ(infos, std::vector<std::string>{
                             "info string Fatal: too many moves sent by gui : the game record holds 999"});
        engine.send("go depth 3");
        EXPECT_EQ(BestMove(), "0000");
    }
    engine.send("position startpos moves e2e4");
    engine.send("go depth 3");
    EXPECT_TRUE(Legal({"e2e4"}, BestMove()));
}

// An open-ended go on a refused position holds its answer until "stop" or
// "ponderhit" (checked over a short window).
TEST_F(UciProtocolTest, RefusedPositionHoldsAnOpenEndedAnswerShortWindow)
{
    Start();
    Uci();
    for (const char* go : {"go infinite", "go ponder wtime 1000 btime 1000"}) {
        SCOPED_TRACE(go);
        engine.send("position fen 8/8/8/8/8/8/8/4K3 w - - 0 1");
        engine.send(go);
        engine.send("isready");
        ASSERT_TRUE(engine.expect("readyok"));
        EXPECT_FALSE(engine.expectPrefix("bestmove", 300ms));
        engine.send(std::string(go) == "go infinite" ? "stop" : "ponderhit");
        EXPECT_EQ(BestMove(), "0000");
    }
}

// Rights without their rook and an en-passant field without the pawn that
// passed it are dropped; the position is played with every piece on it.
TEST_F(UciProtocolTest, DroppedFieldsLeaveAPlayablePosition)
{
    Start();
    Uci();
    const struct { const char* fen; std::vector<std::string> moves; } cases[] = {
        {"4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", {}},
        {"4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", {"e8g8"}},
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", {}},
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", {"d5d6", "e5d3"}}, // White in check from d3
        {"4k3/4r3/8/3Pp3/8/8/8/4K3 w - e6 0 1", {}},
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", {"d5e6"}}, // a real en-passant capture
    };
    for (const auto& c : cases) {
        std::string line = std::string("position fen ") + c.fen;
        if (!c.moves.empty())
            line += " moves";
        for (const std::string& m : c.moves)
            line += " " + m;
        SCOPED_TRACE(line);
        engine.send(line);
        engine.send("go depth 4");
        std::string move = BestMove();
        EXPECT_TRUE(LegalIn(c.fen, c.moves, move)) << move;
        EXPECT_TRUE(std::none_of(infos.begin(), infos.end(),
                                 [](const std::string& l) { return l.rfind("info string", 0) == 0; }));
    }
}

TEST_F(UciProtocolTest, GameOfSeveralDozenMoves)
{
    Start();
    Uci();
    std::vector<std::string> moves;
    for (int ply = 0; ply < 40; ++ply) {
        engine.send(PositionCommand(moves));
        engine.send("go depth 3");
        std::string move = BestMove();
        if (move == "0000")
            break; // the game is over
        ASSERT_TRUE(Legal(moves, move)) << move << " at ply " << ply;
        moves.push_back(move);
    }
    EXPECT_GE(moves.size(), 10u);
}

TEST_F(UciProtocolTest, InputLimitsAndEndOfInput)
{
    Start();
    engine.send(std::string(9998, 'a'));
    engine.send("isready");
    engine.send("uci");
    ASSERT_TRUE(engine.expect("uciok"));
    engine.closeInput();
    auto exit = engine.readUntilExit();
    EXPECT_TRUE(std::find(exit.lines.begin(), exit.lines.end(), "Error: EOF encountered, quit program") !=
                exit.lines.end());
    EXPECT_EQ(exit.code, 0);

}

// A line of 9,999 characters or more (a position of some 2,000 moves) is
// dropped whole and refused as a position: "go" answers "bestmove 0000"
// until a valid one, and the engine goes on.
TEST_F(UciProtocolTest, ALineTooLongIsARefusedPosition)
{
    Start();
    Uci();
    std::string moves;
    for (int i = 0; i < 520; ++i)
        moves += " g1f3 g8f6 f3g1 f6g8";
    for (const std::string& line : {std::string(9999, 'b') + std::string(5, 'c'), "position startpos moves" + moves}) {
        SCOPED_TRACE(line.size());
        engine.send("position startpos moves e2e4");
        engine.send(line);
        engine.send("go depth 3");
        EXPECT_EQ(BestMove(), "0000");
        EXPECT_EQ(infos, std::vector<std::string>{"info string Error: Illegal Input, no end-of-line or line too long"});
        engine.send("go depth 3");
        EXPECT_EQ(BestMove(), "0000");
        engine.send("isready");
        ASSERT_TRUE(engine.expect("readyok"));
        engine.send("position startpos moves d2d4");
        engine.send("go depth 3");
        EXPECT_TRUE(Legal({"d2d4"}, BestMove()));
    }
    engine.send("quit");
    auto end = engine.readUntilExit();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 0);
}

TEST_F(UciProtocolTest, ReadErrorEndsTheEngineWithExitCodeOne)
{
    // Standard input is a folder: it opens, but every read fails.
    std::string command = "cd '" + dir.path().string() + "' && '" + enginetest::programPath("tarno") +
                          "' < / ; echo \"exit $?\"";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string l(buffer);
        if (!l.empty() && l.back() == '\n')
            l.pop_back();
        lines.push_back(l);
    }
    ::pclose(pipe);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Fatal error while reading from sdtin " + std::string(std::strerror(EISDIR)));
    EXPECT_EQ(lines[2], "exit 1");
}

TEST_F(UciProtocolTest, LogRecordsTheConversation)
{
    Start({"/log", "x.log"});
    Uci();
    engine.send("isready");
    ASSERT_TRUE(engine.expect("readyok"));
    engine.send("quit");
    engine.readUntilExit();
    std::string log = enginetest::ScratchDir::read(dir.file("x.log"));
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "> ");
    EXPECT_EQ(lines[1], "> " + std::string(59, '-'));
    EXPECT_EQ(lines[2].rfind("> Command: ", 0), 0u);
    EXPECT_NE(lines[2].find(" /log x.log "), std::string::npos);
    auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
    EXPECT_LT(at("< uci"), at("> uciok"));
    EXPECT_LT(at("> uciok"), at("< isready"));
    EXPECT_LT(at("< isready"), at("> readyok"));
    EXPECT_LT(at("> readyok"), static_cast<long>(lines.size()));
}

} // namespace
} // namespace tarno

namespace tarno {
namespace {

TEST_F(UciProtocolTest, TablebasesThroughTheOption)
{
    std::string folder = std::string(TARNO_TABLEBASE_TABLES) + "/plain";
    if (!std::filesystem::exists(folder + "/kqk.nbw"))
        GTEST_SKIP() << "no generated tables under " << TARNO_TABLEBASE_TABLES;
    Start();
    Uci();
    engine.send("setoption name NalimovPath value " + folder);
    ASSERT_TRUE(engine.expect("Using 4.000 MB cache for TBs"));
    engine.send("position fen 8/8/8/8/8/2k5/8/KQ6 w - - 0 1");
    engine.send("go depth 2");
    BestMove();
    EXPECT_TRUE(std::any_of(infos.begin(), infos.end(), [](const std::string& l) {
        return std::regex_match(l, std::regex("info depth 2 score mate [0-9]+ .*"));
    }));
}

} // namespace
} // namespace tarno

namespace tarno {
namespace {

TEST_F(UciProtocolTest, SettingsFromTheConfigurationFile)
{
    tarno_settings::ProtocolConfig uci, winboard;
    uci.hashSize.value = 64;
    uci.resignValue.value = 50;
    ASSERT_EQ(tarno_settings::WriteConfigFile(tarno_support::String(dir.file("Tarno.cnfg").c_str()), uci, winboard),
              "");
    Start();
    engine.send("uci");
    ExpectInOrder({"Hash size      : 64", "Error: Resign-Value from config file too small ", "Resign value   : 50 cp",
                   "uciok"});
}

} // namespace
} // namespace tarno

namespace tarno {
namespace {

// The opening book over UCI: the summary lines, book moves, options that turn
// it off mid-search, and book learning from a game the engine played.
class UciBookTest : public UciProtocolTest {
protected:
    void SetUp() override { embedded.LoadFromFile(TARNO_BUILTIN_BOOK_FILE); }
    bool EmptyBook() const { return std::string(TARNO_BUILTIN_BOOK_KIND) == "empty"; }

    // The board after the moves from the start position.
    static std::unique_ptr<Board> After(const std::vector<std::string>& moves)
    {
        std::unique_ptr<Board> b = test::NewBoard();
        b->SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        for (const std::string& m : moves)
            DoMove(*b, ParseMove(*b, m.c_str()));
        return b;
    }
    // Every move that the book lists after the moves.
    std::vector<std::string> BookMoves(const std::vector<std::string>& moves) const
    {
        std::unique_ptr<Board> b = After(moves);
        GenPosition p = BookPositionFromBoard(*b);
        std::vector<std::string> out;
        CompressedBookIterator it(embedded);
        for (it.Find(p); !it.atEnd;) {
            StdMove m = DecodeBookMove(p, RecordCode(embedded.records[it.position]));
            out.push_back(MoveToText(BookMoveToSearchMove(m, p)).Text());
            if (!it.HasSibling())
                break;
            it.NextSibling();
        }
        return out;
    }
    bool Searched() const
    {
        return std::any_of(infos.begin(), infos.end(), [](const std::string& l) { return l.rfind("info depth", 0) == 0; });
    }
    // The engine's score of its last search in centipawns (0 for a book
    // move); mate scores count as 100000 minus the distance.
    long LastScore() const
    {
        std::regex score("info depth [0-9]+ score (cp|mate) (-?[0-9]+) .*");
        long s = 0;
        std::smatch m;
        for (const std::string& l : infos)
            if (std::regex_match(l, m, score)) {
                long v = std::stol(m[2]);
                s = m[1] == "cp" ? v : (v > 0 ? 100000 - v : -100000 - v);
            }
        return s;
    }

    CompressedBook embedded;
};

TEST_F(UciBookTest, SummaryShowsTheEmbeddedBook)
{
    Start();
    engine.send("uci");
    ASSERT_TRUE(engine.expect("Max. book depth: 60 "));
    for (std::string line : {"Book author    : " + std::string(embedded.author.Text()),
                             "Book name      : " + std::string(embedded.name.Text()),
                             "Book version   : " + std::string(embedded.version.Text()), std::string("Book type (no.): 2"),
                             "Book moves     : " + std::to_string(embedded.GetSize()), std::string("Hash size      : 32")}) {
        auto l = engine.readLine();
        ASSERT_TRUE(l);
        EXPECT_EQ(*l, line);
    }
    if (EmptyBook())
        GTEST_SKIP() << "the build embedded the empty book (no ../shared/data/polyglot)";
    EXPECT_EQ(std::string(embedded.name.Text()), "Tarno Standard Book 2010");
    EXPECT_EQ(std::string(embedded.version.Text()), "1.4");
}

TEST_F(UciBookTest, BookMovesAndTheOptionsThatTurnThemOffNoBestmoveWithinShortWindowWhilePondering)
{
    if (EmptyBook())
        GTEST_SKIP() << "the build embedded the empty book (no ../shared/data/polyglot)";
    std::vector<std::string> root = BookMoves({});
    ASSERT_FALSE(root.empty());
    auto inBook = [&](const std::string& m) { return std::find(root.begin(), root.end(), m) != root.end(); };
    Start();
    Uci();
    engine.send("position startpos");
    engine.send("go wtime 60000 btime 60000");
    std::string move = BestMove();
    EXPECT_TRUE(inBook(move)) << move;
    EXPECT_FALSE(Searched());

    std::vector<std::string> reply = BookMoves({"e2e4"});
    ASSERT_FALSE(reply.empty());
    engine.send("position startpos moves e2e4");
    engine.send("go wtime 60000 btime 60000");
    move = BestMove();
    EXPECT_NE(std::find(reply.begin(), reply.end(), move), reply.end()) << move;

    engine.send("position startpos");
    engine.send("go depth 5");
    EXPECT_TRUE(Legal({}, BestMove()));
    EXPECT_TRUE(Searched()) << "a fixed depth searches in book positions";

    // Pondering in book: the hit plays the book move at once.
    engine.send("position startpos");
    engine.send("go ponder wtime 60000 btime 60000");
    EXPECT_FALSE(engine.expectPrefix("bestmove", 300ms));
    engine.send("ponderhit");
    EXPECT_TRUE(inBook(BestMove()));

    // Turning the book off during a search stops it; later searches think.
    OptionStopsTheSearch("setoption name OwnBook value false");
    engine.send("position startpos");
    engine.send("go wtime 60000 btime 60000");
    EXPECT_TRUE(Legal({}, BestMove()));
    EXPECT_TRUE(Searched()) << "OwnBook false still played from the book";

    // The learn settings during a search stop it too.
    engine.send("setoption name OwnBook value true");
    OptionStopsTheSearch("setoption name Book Learn Filename value other learn.tcbl");
    OptionStopsTheSearch("setoption name Book Learn value false");
    engine.send("position startpos");
    engine.send("go wtime 60000 btime 60000");
    EXPECT_TRUE(inBook(BestMove()));
}

TEST_F(UciBookTest, MissingBookFileKeepsNoBookAndThePlayGoesOn)
{
    Start({"/book", "nosuch.tcb"});
    engine.send("uci");
    ExpectInOrder({"Book file      : nosuch.tcb", "Max. book depth: 60 ", "Book type (no.): 1", "Book moves     : 0",
                   "uciok"});
    engine.send("position startpos");
    engine.send("go wtime 60000 btime 60000");
    EXPECT_TRUE(Legal({}, BestMove()));
    EXPECT_TRUE(Searched());
}

TEST_F(UciBookTest, ADamagedBookAnswersOutOfBook)
{
    // One root move whose sibling bit points past the last record.
    std::unique_ptr<Board> start = After({});
    GenPosition p = BookPositionFromBoard(*start);
    CompressedBook damaged;
    damaged.type = "2";
    StdMove e4 = 0;
    for (int code = 0; code < 2048 && e4 == 0; ++code) {
        StdMove m = DecodeBookMove(p, code);
        if (m != 0 && MoveToText(BookMoveToSearchMove(m, p)) == "e2e4")
            e4 = m;
    }
    ASSERT_NE(e4, 0u);
    damaged.records.SetAt(0, MakeRecord(EncodeBookMove(e4), 5, false, true));
    damaged.SaveToFile(dir.file("damaged.tcb").c_str());

    Start({"/book", "damaged.tcb"});
    engine.send("uci");
    ExpectInOrder({"Book moves     : 1", "uciok"});
    engine.send("position startpos moves d2d4");
    engine.send("go wtime 60000 btime 60000");
    EXPECT_TRUE(Legal({"d2d4"}, BestMove()));
    EXPECT_TRUE(Searched());
    EXPECT_TRUE(std::any_of(infos.begin(), infos.end(),
                            [](const std::string& l) { return l.rfind("<InternalError:Error>", 0) == 0; }));
}

TEST_F(UciBookTest, AWonGameIsLearnedAndItsMovesArePreferred)
{
    if (EmptyBook())
        GTEST_SKIP() << "the build embedded the empty book (no ../shared/data/polyglot)";
    Start();
    Uci();
    // The engine plays White; Black plays the first legal move of each position.
    std::vector<std::string> moves;
    bool decided = false;
    while (!decided && moves.size() < 160) {
        engine.send(PositionCommand(moves));
        engine.send("go depth 4"); // a timed search this short would print no scores
        std::string move = BestMove();
        ASSERT_TRUE(Legal(moves, move)) << move << " at ply " << moves.size();
        moves.push_back(move);
        decided = moves.size() >= 20 && LastScore() > 500; // above 1000 internal units: adjudicated
        std::unique_ptr<Board> b = After(moves);
        GenerateMoves(*b);
        if (b->Current().legalCount == 0)
            break; // mated (or stalemated)
        if (!decided)
            moves.push_back(MoveToText(b->Current().moves[0]).Text());
    }
    ASSERT_TRUE(decided) << "White did not get a winning score in " << moves.size() << " plies";
    engine.send("ucinewgame");
    engine.send("isready");
    ASSERT_TRUE(engine.expect("readyok"));
    std::string learnFile = dir.file("TarnoBookLearn.tcbl");
    ASSERT_TRUE(std::filesystem::exists(learnFile));
    CompressedBook learned;
    learned.LoadFromFile(learnFile.c_str());
    EXPECT_EQ(std::string(learned.type.Text()), "2");
    EXPECT_GT(learned.GetSize(), 0);

    // In every position where the engine moved, its move is the only answer.
    BookManage manage([](const char*) {});
    manage.OpenBook(TARNO_BUILTIN_BOOK_FILE);
    manage.SetLearnFileName(learnFile.c_str());
    for (std::size_t ply = 0; ply < moves.size() && ply < 60; ply += 2) {
        std::vector<std::string> before(moves.begin(), moves.begin() + static_cast<long>(ply));
        std::unique_ptr<Board> b = After(before);
        for (std::uint32_t seed : {1u, 2u, 3u, 12345u}) {
            manage.seedSource = [seed] { return seed; };
            EXPECT_EQ(MoveToText(manage.GetBookMove(BookPositionFromBoard(*b))).Text(), moves[ply])
                << "at ply " << ply << ", seed " << seed;
        }
    }
}

} // namespace
} // namespace tarno
