// The real program over pipes: identification, options, logging and the ways it ends.
#include <gtest/gtest.h>
#include "testing/scratch_dir.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>

#include "testing/chess_rules.h"
#include "testing/engine_process.h"

namespace velsun {
namespace {

using Lines = std::vector<std::string>;

const Lines UciBlock = {
    "id name Velsun 10 64-bit ",
    "id author the Velsun developers",
    "option name Threads type spin default 1 min 1 max 64",
    "option name Ponder type check default true",
    "option name Hash type spin default 128 min 1 max 65536",
    "option name Clear Hash type button",
    "option name Table Memory type spin default 128 min 1 max 1024",
    "option name MultiPV type spin default 1 min 1 max 218",
    "option name OwnBook type check default true",
    "option name Book File type string default velsun.bin",
    "option name Best Book Line type check default false",
    "option name Log File type string default <empty>",
    "option name Hash File Name type string default <empty>",
    "option name Save Hash to File type button",
    "option name Load Hash from File type button",
    "option name UCI_Chess960 type check default false",
    "option name UCI_AnalyseMode type check default false",
    "option name Use LMR type check default true",
    "option name Null Move Pruning type check default true",
    "option name Minimal Reporting type check default false",
    "option name Suppress type spin default 0 min 0 max 200",
    "option name Overhead ms type spin default 30 min 0 max 10000",
    "option name Time Usage type spin default 0 min -9 max 9",
    "option name Use Syzygy type check default true",
    "option name SyzygyPath type string default <empty>",
    "option name Syzygy Probe Depth type spin default 2 min 0 max 99",
    "option name Syzygy Probe Limit type spin default 6 min 0 max 6",
    "option name Syzygy 50 Move Rule type check default true",
    "option name King Safety type spin default 65 min 0 max 200",
    "option name Selectivity type spin default 131 min 10 max 200",
    "option name Reduction type spin default 0 min -1000 max 150",
    "option name Dynamism type spin default 110 min 0 max 200",
    "option name Contempt type spin default 10 min -500 max 500",
    "option name White Contempt type check default false",
    "option name Magnify type spin default 88 min 0 max 200",
    "uciok",
};

// Runs the program in a scratch folder of its own.
class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.start(enginetest::programPath("velsun"), {}, folder.string()));
        startLines = waitUntilReady();
    }
    // The lines up to the answer of an "isready" (start-up clears the tables: slow under a
    // thread sanitizer on a loaded machine).
    Lines waitUntilReady()
    {
        engine.send("isready");
        EXPECT_TRUE(engine.expect("readyok"));
        return engine.before();
    }
    void TearDown() override
    {
        engine.kill();
    }
    // Sends the lines without closing the input and waits for the exit.
    enginetest::ExitResult sendAndWaitForExit(const Lines& lines)
    {
        for (const std::string& line : lines)
            engine.send(line);
        auto deadline = std::chrono::steady_clock::now() + enginetest::defaultTimeout();
        enginetest::ExitResult result;
        // readUntilExit closes the input; first give the program time to end by itself.
        while (std::chrono::steady_clock::now() < deadline) {
            auto line = engine.readLine();
            if (!line)
                break;
            result.lines.push_back(*line);
        }
        enginetest::ExitResult end = engine.readUntilExit();
        end.lines.insert(end.lines.begin(), result.lines.begin(), result.lines.end());
        return end;
    }
    enginetest::ScratchDir scratch;
    const std::filesystem::path& folder = scratch.path();
    enginetest::EngineProcess engine;
    Lines startLines;
};

TEST_F(Program, BannerAndIdentification)
{
    ASSERT_FALSE(startLines.empty());
    EXPECT_EQ(startLines[0].rfind("Velsun 10 64-bit ", 0), 0u) << startLines[0];
    // The optional processor line comes right after the banner.
    EXPECT_TRUE(startLines.size() == 1 || (startLines.size() == 2 && startLines[1] == "using hardware POPCNT"));
    engine.send("uci");
    ASSERT_TRUE(engine.expect("uciok"));
    Lines block = engine.before();
    block.push_back("uciok");
    EXPECT_EQ(block, UciBlock);
}

// Scid's serious game: "setoption", "stop" and "isready" before "uci", then a game.
TEST(ProgramStart, ScidSeriousGame)
{
    enginetest::ScratchDir scratch;
    enginetest::EngineProcess engine;
    ASSERT_TRUE(engine.start(enginetest::programPath("velsun"), {}, scratch.path().string()));
    engine.send("setoption name Ponder value true");
    engine.send("stop");
    engine.send("isready");
    ASSERT_TRUE(engine.expect("readyok"));
    EXPECT_EQ(engine.before().at(0).rfind("Velsun 10 64-bit ", 0), 0u);
    engine.send("uci");
    ASSERT_TRUE(engine.expect("uciok"));
    engine.send("isready");
    ASSERT_TRUE(engine.expect("readyok"));
    std::string moves;
    enginetest::chess::Position pos = enginetest::chess::startPosition();
    for (int ply = 0; ply < 6; ++ply) {
        engine.send("position startpos" + moves);
        engine.send("go wtime 2000 btime 2000 winc 100 binc 100");
        auto best = engine.expectPrefix("bestmove ");
        ASSERT_TRUE(best);
        const std::string move = best->substr(9, best->find(' ', 9) - 9);
        ASSERT_TRUE(enginetest::chess::makeMove(pos, move)) << *best;
        moves += (moves.empty() ? " moves " : " ") + move;
    }
}

TEST_F(Program, ListingShowsChangedValues)
{
    engine.send("setoption name threads value 100");
    // 63 helpers get their tables first.
    ASSERT_TRUE(engine.expect("info string Threads now set to 64"));
    engine.send("setoption name Table Memory value 512");
    engine.send("uci");
    ASSERT_TRUE(engine.expect("option name Threads type spin default 64 min 1 max 64"));
    ASSERT_TRUE(engine.expect("option name Table Memory type spin default 128 min 1 max 1024"));
    engine.send("setoption name Threads value 1");
    ASSERT_TRUE(engine.expect("info string Threads now set to 1"));
    engine.send("setoption name Threads value 1");
    engine.send("isready");
    ASSERT_TRUE(engine.expect("readyok"));
    EXPECT_TRUE(engine.before().empty());
}

TEST_F(Program, LogFile)
{
    std::string path = (folder / "velsun.log").string();
    engine.send("setoption name Log File value " + path);
    ASSERT_TRUE(engine.expect("info string Log file is " + path));
    // The log opens after that line; once this "isready" is answered it is open.
    engine.send("isready");
    ASSERT_TRUE(engine.expect("readyok"));
    engine.send("isready");
    ASSERT_TRUE(engine.expect("readyok"));
    engine.send("setoption name Log File value <empty>");
    engine.send("isready");
    ASSERT_TRUE(engine.expect("readyok"));
    EXPECT_TRUE(engine.before().empty());
    // The log is closed now: nothing from here on reaches it.
    engine.send("uci");
    ASSERT_TRUE(engine.expect("option name Log File type string default <empty>"));
    engine.send("isready");
    ASSERT_TRUE(engine.expect("readyok"));

    std::ifstream in(path);
    Lines lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Input lines are logged as the reader queues them, so the closing line
    // and the "isready" after it may or may not be logged before the log
    // closes; the "uci" sent after the answer to that "isready" never is.
    ASSERT_GE(lines.size(), 1u);
    ASSERT_LE(lines.size(), 4u);
    const std::regex isready("^ *[0-9]+\\.[0-9]{3} uci inp: isready$");
    int logged = 0;
    for (const std::string& line : lines)
        logged += std::regex_match(line, isready);
    EXPECT_GE(logged, 1);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], isready) ||
                    lines[i].find(" uci inp: setoption name Log File value <empty>") != std::string::npos)
            << lines[i];
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("uci inp: uci"), std::string::npos);
}

TEST_F(Program, EndsPromptly)
{
    struct Case {
        Lines input;
        int code;
    } cases[] = {
        {{"quit"}, 0}, {{"quitx"}, 0}, {{" quit"}, 0}, {{"isready", "quit"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.back());
        if (!engine.running()) {
            ASSERT_TRUE(engine.start(enginetest::programPath("velsun"), {}, folder.string()));
            waitUntilReady();
        }
        enginetest::ExitResult result = sendAndWaitForExit(c.input);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.code, c.code);
    }
}

// A refused position leaves nothing to search: "go" answers the null move
// until a valid position arrives. A bare "position" changes nothing.
TEST_F(Program, RefusedPositions)
{
    struct Case {
        const char* line;
        const char* info;
    } cases[] = {
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1",
         "info string Position refused (a side without exactly one king): 8/8/8/8/8/8/8/8 w - -"},
        {"position fen 4k3/8/8/8/8/8/8/4K2P w - - 0 1 moves e1e2",
         "info string Position refused (a pawn on the first or last rank): 4k3/8/8/8/8/8/8/4K2P w - -"},
        {"position fen 4k3/8/8/8/8/8/8/r3K3 b - -",
         "info string Position refused (the side not to move in check): 4k3/8/8/8/8/8/8/r3K3 b - -"},
        {"position fen 4k3/8/8/8/8/8/4K3 w - - 0 1",
         "info string Position refused (a board other than 8 ranks of 8 squares): 4k3/8/8/8/8/8/4K3 w - -"},
        {"position fen 4k3/8/8/8/8/8/8/4K2 w - - 0 1",
         "info string Position refused (a board other than 8 ranks of 8 squares): 4k3/8/8/8/8/8/8/4K2 w - -"},
        {"position fen 4k3/8/8/8/8/8/8/4K3/8 w - - 0 1",
         "info string Position refused (a board other than 8 ranks of 8 squares): 4k3/8/8/8/8/8/8/4K3/8 w - -"},
        {"position fen 4k3/8/8/8/8/8/8/4K3", "info string Position refused (no side to move): 4k3/8/8/8/8/8/8/4K3"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1 moves e1e2",
         "info string Position refused (Error in ctm for fen): 4k3/8/8/8/8/8/8/4K3 x - -"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 W KQkq - 0 1",
         "info string Position refused (Error in ctm for fen): 4k3/8/8/8/8/8/8/4K3 W KQkq -"},
        {"position fen moves e2e4", "info string Position refused (no side to move)"},
        {"position foo", "info string Position refused (neither startpos nor fen): foo"},
        {"position startpos moves e2e4 e2e5", "info string Position refused (an illegal move): e2e5"},
        // A knight, not a pawn, in front of the en-passant square: no capture onto it.
        {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6",
         "info string Position refused (an illegal move): d5e6"},
        {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6 e5d3",
         "info string Position refused (an illegal move): d5e6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        engine.send("position startpos moves e2e4");
        engine.send(c.line);
        ASSERT_TRUE(engine.expect(c.info));
        // The refusal lasts until the next valid position.
        for (const char* go : {"go depth 1", "go wtime 1000 btime 1000", "go nodes 500"}) {
            engine.send(go);
            auto best = engine.expectPrefix("bestmove");
            ASSERT_TRUE(best) << go;
            EXPECT_EQ(*best, "bestmove 0000") << go;
            EXPECT_EQ(engine.before(), Lines{}) << go;
        }
        // Infinite and ponder searches hold the answer until "stop" or "ponderhit".
        for (const char* go : {"go infinite", "go ponder wtime 1000 btime 1000"}) {
            engine.send(go);
            Lines held = waitUntilReady();
            EXPECT_EQ(held, Lines{}) << go;
            engine.send(std::string(go).find("ponder") != std::string::npos ? "ponderhit" : "stop");
            held = waitUntilReady();
            EXPECT_EQ(held, Lines{"bestmove 0000"}) << go;
        }
        engine.send("position fen 4k3/8/8/8/8/8/8/4K2R w - - 0 1");
        engine.send("go depth 1");
        auto best = engine.expectMatch("bestmove (e1|h1)[a-h][1-8]( ponder .*)?");
        EXPECT_TRUE(best) << (engine.before().empty() ? "" : engine.before().back());
    }
    // A bare "position" keeps the game of the last one.
    for (const char* bare : {"position", "position   "}) {
        engine.send("position fen 4k3/8/8/8/8/8/8/4K2R b - - 0 1");
        engine.send(bare);
        ASSERT_TRUE(engine.expect("info string position without startpos or fen ignored"));
        engine.send("go depth 1");
        auto best = engine.expectMatch("bestmove e8[a-h][1-8]( ponder .*)?");
        EXPECT_TRUE(best) << bare;
    }
}

// The lines before the end of input (or before a quit) are answered first.
TEST_F(Program, EndOfInputEnds)
{
    const std::string hash2 = "info string Hash table size is now 2 meg";
    struct Case {
        Lines input, output;
    } cases[] = {
        {{}, {}},
        {{"isready", "setoption name Hash value 2", "uci", "isready"}, {"readyok", hash2, "uciok", "readyok"}},
        {{"isready", "quit", "isready"}, {"readyok"}},
        {{"setoption name Hash value 2", "quitx", "isready"}, {hash2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.empty() ? "no input" : c.input.back());
        if (!engine.running()) {
            ASSERT_TRUE(engine.start(enginetest::programPath("velsun"), {}, folder.string()));
            waitUntilReady();
        }
        for (const std::string& line : c.input)
            engine.send(line);
        enginetest::ExitResult result = engine.readUntilExit();
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.code, 0);
        Lines answers;
        for (const std::string& line : result.lines)
            if (line.rfind("option ", 0) != 0 && line.rfind("id ", 0) != 0)
                answers.push_back(line);
        EXPECT_EQ(answers, c.output);
    }
}

TEST_F(Program, HashOptions)
{
    engine.send("setoption name Hash value 128");
    engine.send("setoption name hash value 2");
    ASSERT_TRUE(engine.expect("info string Hash table size is now 2 meg"));
    EXPECT_TRUE(engine.before().empty());
    engine.send("setoption name Hash value 0");
    ASSERT_TRUE(engine.expect("info string Hash table size is now 1 meg"));
    engine.send("setoption name Clear Hash");
    ASSERT_TRUE(engine.expect("info string Clearing Hash"));
    std::string file = (folder / "table.hash").string();
    engine.send("setoption name Hash File Name value " + file);
    engine.send("setoption name Save Hash to File");
    ASSERT_TRUE(engine.expect("info string Saving Hash"));
    ASSERT_TRUE(engine.expect("info string Hash Saved"));
    EXPECT_EQ(std::filesystem::file_size(file), 786432u);
    engine.send("setoption name Load Hash from File");
    ASSERT_TRUE(engine.expect("info string Loading Hash from " + file));
    ASSERT_TRUE(engine.expect("info string Hash Loaded"));
    engine.send("setoption name Hash value 2");
    engine.send("setoption name Load Hash from File");
    ASSERT_TRUE(engine.expect("info string File size does not match Hash size"));
    // "<empty>" empties a string option: no file of that name is written.
    engine.send("setoption name Hash File Name value <empty>");
    engine.send("setoption name Save Hash to File");
    ASSERT_TRUE(engine.expect("info string failed to open "));
    EXPECT_FALSE(std::filesystem::exists(folder / "<empty>"));
    EXPECT_FALSE(std::filesystem::exists(folder / "<empty>.part"));
    engine.send("uci");
    ASSERT_TRUE(engine.expect("option name Hash File Name type string default <empty>"));
}

// A game of `plies` moves from the start position, knights out and back.
std::string knightShuffle(int plies)
{
    static const char* const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string line = "position startpos moves";
    for (int i = 0; i < plies; ++i)
        line += std::string(" ") + cycle[i % 4];
    return line;
}

// The game record holds 2047 moves: a list that fits is played whole, a
// longer one refused whole, never cut.
TEST_F(Program, MoveListsLongerThanTheGameRecordAreRefused)
{
    const auto startAfter = [](int plies) {
        auto position = enginetest::chess::fromUciPosition(knightShuffle(plies));
        EXPECT_TRUE(position);
        return *position;
    };
    for (int plies : {2046, 2047}) {
        SCOPED_TRACE(plies);
        engine.send(knightShuffle(plies));
        engine.send("go depth 3");
        auto best = engine.expectPrefix("bestmove");
        ASSERT_TRUE(best);
        EXPECT_TRUE(enginetest::chess::isLegal(startAfter(plies), best->substr(9, best->find(' ', 9) - 9))) << *best;
        for (const std::string& line : engine.before())
            EXPECT_FALSE(line.starts_with("info string")) << line;
    }
    for (int plies : {2048, 3000}) {
        SCOPED_TRACE(plies);
        engine.send(knightShuffle(plies));
        ASSERT_TRUE(engine.expect("info string Position refused (more moves than the game record holds): " +
                                  std::to_string(plies) + " moves, at most 2047"));
        for (int go = 0; go < 2; ++go) {
            engine.send("go depth 3");
            EXPECT_EQ(engine.expectPrefix("bestmove"), "bestmove 0000");
            EXPECT_EQ(engine.before(), Lines{});
        }
    }
}

TEST_F(Program, LongLinesAndLineEnds)
{
    engine.send(std::string(10000, 'x'));
    engine.send("setoption name Foo " + std::string(9000, 'z') + " value 1");
    engine.send("isready");
    ASSERT_TRUE(engine.expect("readyok"));
    ASSERT_EQ(engine.before().size(), 1u);
    EXPECT_EQ(engine.before()[0], "info string Foo " + std::string(9000, 'z') + " not recognized");
    engine.send("isready\r");
    ASSERT_TRUE(engine.expect("readyok"));
    engine.send("");
    engine.send("setoption name Clear Hash\r");
    engine.send("uci\r");
    // Clearing the whole table comes first: slow on a loaded machine.
    ASSERT_TRUE(engine.expect("uciok"));
}

} // namespace
} // namespace velsun
