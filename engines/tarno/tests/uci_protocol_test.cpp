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
#include "tarno_settings/config_file.h"
#include "tarno_settings/protocol_config.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace tarno {
namespace {

using enginetest::EngineProcess;
using namespace std::chrono_literals;

class UciProtocolTest : public ::testing::Test {
protected:
    void Start(const std::vector<std::string>& args = {})
    {
        ASSERT_TRUE(engine.start(enginetest::programPath("tarno"), args, dir.path().string()));
    }
    void Uci()
    {
        engine.send("uci");
        ASSERT_TRUE(engine.expect("uciok", 10s));
    }
    // The move of the next bestmove line; the info lines before it are kept.
    std::string BestMove(std::chrono::milliseconds timeout = 20s)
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
        std::unique_ptr<Board> b = test::NewBoard();
        b->SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        for (const std::string& m : moves)
            DoMove(*b, ParseMove(*b, m.c_str()));
        GenerateMoves(*b);
        const PlyState& st = b->Current();
        for (int i = 0; i < st.legalCount; ++i)
            if (move == MoveToText(st.moves[i]).Text())
                return true;
        return false;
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
    ASSERT_TRUE(engine.expectMatch("Tarno 1\\.4 \\(Build 84\\) by .*"));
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
    auto exit = engine.readUntilExit(10s);
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0);
}

TEST_F(UciProtocolTest, CommandLineLocksItsValues)
{
    Start({"/cpu", "20", "/hash", "64", "/book", "OFF"});
    engine.send("uci");
    ASSERT_TRUE(engine.expect("CPUs used      : 12"));
    ASSERT_TRUE(engine.expect("Book disabled"));
    ASSERT_TRUE(engine.expect("Hash size      : 64"));
    ASSERT_TRUE(engine.expect("option name CPUs type spin default 12 min 1 max 12"));
    ASSERT_TRUE(engine.expect("option name OwnBook type check default false"));
    engine.send("quit");
    engine.readUntilExit(10s);

    EngineProcess second;
    ASSERT_TRUE(second.start(enginetest::programPath("tarno"), {"/cpu", "3", "/cpu", "5"}, dir.path().string()));
    second.send("uci");
    ASSERT_TRUE(second.expect("CPUs used      : 3"));
    second.send("quit");
    EXPECT_EQ(second.readUntilExit(10s).code, 0);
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
        return std::regex_match(l, std::regex("info depth 6 score cp -?[0-9]+ pv ([a-h][1-8][a-h][1-8][qrbn]? )+  "
                                              "hashfull [0-9]+ nps [0-9]+ time [0-9]+ nodes [0-9]+ tbhits 0"));
    }));

    engine.send("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    engine.send("go depth 4");
    EXPECT_EQ(BestMove(), "d1d8");
    EXPECT_TRUE(std::any_of(infos.begin(), infos.end(),
                            [](const std::string& l) { return l.find("score mate 1 ") != std::string::npos; }));

    engine.send("position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"); // mated
    engine.send("go depth 3");
    ASSERT_TRUE(engine.expect("Error: Fatal no best move"));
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
        BestMove(60s);
        n = NodesOf(infos);
    }
    EXPECT_GT(nodes[0], 0);
    EXPECT_EQ(nodes[0], nodes[1]);
}

TEST_F(UciProtocolTest, MultiPvLines)
{
    Start();
    Uci();
    engine.send("setoption name MultiPV value 3");
    engine.send("position startpos");
    engine.send("go depth 5");
    BestMove();
    for (const char* n : {" multipv 1 ", " multipv 2 ", " multipv 3 "})
        EXPECT_TRUE(std::any_of(infos.begin(), infos.end(),
                                [n](const std::string& l) { return l.find(n) != std::string::npos; }))
            << n;
}

TEST_F(UciProtocolTest, InfiniteSearchUntilStopWithCommandsMeanwhile)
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

    // An option during a search stops it first: one bestmove, then the engine goes on.
    // (A search plays its move into the game: each go below follows a position.)
    engine.send("position startpos");
    engine.send("go infinite");
    engine.send("setoption name Hash value 64");
    EXPECT_TRUE(Legal({}, BestMove()));
    engine.send("isready");
    ASSERT_TRUE(engine.expect("readyok"));
    EXPECT_TRUE(std::none_of(engine.before().begin(), engine.before().end(),
                             [](const std::string& l) { return l.rfind("bestmove", 0) == 0; }));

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
    EXPECT_TRUE(Legal({}, BestMove(20s)));

    engine.send("go infinite");
    engine.send("quit");
    auto exit = engine.readUntilExit(10s);
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0);
}

TEST_F(UciProtocolTest, TimedSearchesAnswer)
{
    Start();
    Uci();
    engine.send("setoption name OwnBook value false");
    engine.send("position startpos");
    engine.send("go movetime 1000");
    EXPECT_TRUE(Legal({}, BestMove(20s)));
    engine.send("position startpos");
    engine.send("go wtime 60000 btime 60000");
    EXPECT_TRUE(Legal({}, BestMove(20s)));
}

TEST_F(UciProtocolTest, IllegalInputLines)
{
    Start();
    Uci();
    engine.send("position fen 8/8/8/8/8/8/8/8 w - - 0 1");
    ASSERT_TRUE(engine.expect("Fatal: illegal fen sent by gui : 8/8/8/8/8/8/8/8 w - - 0 1 "));
    engine.send("position startpos moves e2e5");
    ASSERT_TRUE(engine.expect("Fatal: illegal move sent by gui : e2e5"));
    engine.send("setoption name UCI_Chess960 value true");
    ASSERT_TRUE(engine.expect("Enabling Shredder-Chess960 variant"));
    engine.send("setoption name UCI_Chess960 value false");
    ASSERT_TRUE(engine.expect("Disabling Shredder-Chess960 variant"));
}

TEST_F(UciProtocolTest, GameOfSeveralDozenMoves)
{
    Start();
    Uci();
    std::vector<std::string> moves;
    for (int ply = 0; ply < 40; ++ply) {
        std::string line = "position startpos";
        if (!moves.empty()) {
            line += " moves";
            for (const auto& m : moves)
                line += " " + m;
        }
        engine.send(line);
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
    auto exit = engine.readUntilExit(10s);
    EXPECT_TRUE(std::find(exit.lines.begin(), exit.lines.end(), "Error: EOF encountered, quit program") !=
                exit.lines.end());
    EXPECT_EQ(exit.code, 0);

    EngineProcess longLine;
    ASSERT_TRUE(longLine.start(enginetest::programPath("tarno"), {}, dir.path().string()));
    std::string text(9999, 'b');
    longLine.send(text + std::string(5, 'c')); // no line feed within the first 9,999 characters
    ASSERT_TRUE(longLine.expect("Error: Illegal Input, no end-of-line or line too long"));
    ASSERT_TRUE(longLine.expect("Quit Program"));
    auto end = longLine.readUntilExit(10s);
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
    engine.readUntilExit(10s);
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
    ASSERT_TRUE(engine.expect("Hash size      : 64"));
    ASSERT_TRUE(engine.expect("Error: Resign-Value from config file too small "));
    ASSERT_TRUE(engine.expect("Resign value   : 50 cp"));
    ASSERT_TRUE(engine.expect("uciok"));
}

} // namespace
} // namespace tarno
