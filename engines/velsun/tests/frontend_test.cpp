// Front end in-process: options, "go" limits, the thread pool, move text, the
// interpreter's queue and the start-up square sets.
#include <gtest/gtest.h>
#include "testing/scratch_dir.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "board/square_sets.h"
#include "frontend/go_limits.h"
#include "frontend/options.h"
#include "frontend/startup.h"
#include "frontend/threads.h"
#include "frontend/uci.h"
#include "frontend/utilities.h"

namespace velsun {
namespace {

// Puts the engine back into its start-up state.
class Frontend : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override
    {
        closeLog();
        reset();
    }
    static void reset()
    {
        resetInterpreter();
        registerOptions();
        appliedTableMemory = options.tableMemory;
        if (activeThreads != 1 || !threadBlocks[0].evalCacheTable || materialHashMask + 1 != 131072) {
            requestedThreads = 1;
            resizeThreadPool();
        }
    }
    // Runs one command line through the interpreter and returns what it printed.
    static std::string run(const std::string& line)
    {
        queueLine(line);
        ::testing::internal::CaptureStdout();
        dispatchCommand();
        return ::testing::internal::GetCapturedStdout();
    }
};

using Words = std::vector<std::string>;

TEST_F(Frontend, SetOptionCases)
{
    struct Case {
        const char* line;
        const char* output;
        const char* listed;  // expected option line in the "uci" list, or nullptr
    } cases[] = {
        {"setoption name threads value 100", "info string Threads now set to 64\n",
         "option name Threads type spin default 64 min 1 max 64"},
        {"setoption name Foo value 1", "info string Foo not recognized\n", nullptr},
        {"setoption name Table Memory value 512", "",
         "option name Table Memory type spin default 128 min 1 max 1024"},
        {"setoption name Syzygy Probe Limit value 9", "info string Probing tablebases up to 0-man.\n",
         "option name Syzygy Probe Limit type spin default 6 min 0 max 6"},
        {"setoption name Threads value 1", "", "option name Threads type spin default 1 min 1 max 64"},
        {"setoption name Hash value 128", "", "option name Hash type spin default 128 min 1 max 65536"},
        {"setoption name Ponder value True", "", "option name Ponder type check default true"},
        {"setoption name Contempt value -900", "", "option name Contempt type spin default -500 min -500 max 500"},
        {"setoption name Magnify value abc", "", "option name Magnify type spin default 0 min 0 max 200"},
        {"setoption name Book File value my book.bin", "info string Book file is my book.bin\n",
         "option name Book File type string default my book.bin"},
        {"setoption name SyzygyPath value /nowhere", "info string Found 0 tablebases (up to 0-man).\ninfo string Probing tablebases up to 0-man.\n",
         "option name SyzygyPath type string default /nowhere"},
        {"setoption name UCI_Chess960 value 1", "", "option name UCI_Chess960 type check default true"},
        {"setoption name Clear Hash", "info string Clearing Hash\n", "option name Clear Hash type button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset();
        EXPECT_EQ(run(c.line), c.output);
        if (c.listed) {
            EXPECT_NE(optionList().find(std::string(c.listed) + "\n"), std::string::npos) << optionList();
        }
    }
}

TEST_F(Frontend, SetOptionReadsNameAndValue)
{
    struct Case {
        const char* line;
        const char* name;
        bool found;
        bool changed;
    } cases[] = {
        {"setoption name Hash value 64", "Hash", true, true},
        {"setoption name hash value 128", "hash", true, false},
        {"setoption junk name Clear   Hash", "Clear Hash", true, true},
        {"setoption name Best Book Line value false", "Best Book Line", true, false},
        {"setoption name", "", false, false},
        {"setoption", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset();
        std::string line = c.line;
        SetOptionResult result = applySetOption(splitWords(line), line);
        EXPECT_EQ(result.name, c.name);
        EXPECT_EQ(result.found, c.found);
        EXPECT_EQ(result.changed, c.changed);
    }
    // The value is the rest of the line, blanks included.
    std::string line = "setoption name Hash File Name value  a  b ";
    applySetOption(splitWords(line), line);
    EXPECT_EQ(options.hashFileName, " a  b ");
}

TEST_F(Frontend, OptionMapIgnoresCaseAndKeepsRegistrationOrder)
{
    EXPECT_EQ(optionMap.size(), 33u);
    EXPECT_NE(optionMap.find("MULTIPV"), optionMap.end());
    EXPECT_NE(optionMap.find("syzygy 50 move rule"), optionMap.end());
    std::string list = optionList();
    EXPECT_EQ(list.rfind("option name Threads ", 0), 0u);
    EXPECT_LT(list.find("name Hash "), list.find("name Clear Hash "));
    EXPECT_LT(list.find("name White Contempt "), list.find("name Magnify "));
    CaseInsensitiveLess less;
    EXPECT_TRUE(less("hash", "Hash File Name"));
    EXPECT_FALSE(less("HASH", "hash"));
}

TEST_F(Frontend, GoLimits)
{
    struct Case {
        const char* line;
        int ply;
        double target;
        double maximum;
        int maxDepth;
        int maxTimePercent;  // -1: left alone
    } cases[] = {
        {"go wtime 60000 btime 60000", 0, 1.229, 54.0, 99, 600},
        {"go movestogo 1 wtime 10000", 0, 3.3003356, NoTimeLimit, 99, 269},
        {"go", 0, 0.004, 0.0, 99, 600},
        {"go depth 200", 0, NoTimeLimit, NoTimeLimit, 150, -1},
        {"go infinite", 0, NoTimeLimit, NoTimeLimit, 99, -1},
        {"go movetime 2500", 0, 2.5, NoTimeLimit, 99, -1},
        {"go nodes 1000", 0, NoTimeLimit, NoTimeLimit, 99, -1},
        {"go wtime -5 btime 60000", 0, 0.004, 0.0, 99, 600},
        {"go wtime 60000 btime 3000", 1, 0.028, 2.7, 99, 600},
        {"go wtime 10000 movestogo 0", 0, 0.175, 9.0, 99, 600},
        {"go wtime 10000 movestogo -3", 0, 0.175, 9.0, 99, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        GoCommand go = parseGo(splitWords(c.line));
        SearchRequest r = computeSearchRequest(go, c.ply, 30, 0, 0, false);
        EXPECT_NEAR(r.targetSeconds, c.target, 1e-3);
        EXPECT_NEAR(r.maxSeconds, c.maximum, 1e-9);
        EXPECT_EQ(r.maxDepth, c.maxDepth);
        EXPECT_EQ(r.maxTimePercent, c.maxTimePercent);
    }
    GoCommand go = parseGo(splitWords("go searchmoves e2e4 d2d4 wtime 1000"));
    EXPECT_EQ(go.searchMoves, "e2e4 d2d4 ");
    EXPECT_EQ(go.time[0], 1.0);
    EXPECT_EQ(go.time[1], 0.0);
    // A word that is no keyword ends the reading outside a move list.
    go = parseGo(splitWords("go wtime 1000 e2e4 btime 5000"));
    EXPECT_EQ(go.searchMoves, "");
    EXPECT_EQ(go.time[1], 0.0);
    EXPECT_EQ(parseGo(splitWords("go ponder")).ponder, true);
    EXPECT_EQ(parseGo(splitWords("go wtime")).time[0], 0.0);
}

TEST_F(Frontend, GoCommandRecordsPonderAndContempt)
{
    recordGo(splitWords("go ponder wtime 60000 btime 60000"));
    EXPECT_TRUE(pondering);
    EXPECT_EQ(ponderBoost, 2);
    EXPECT_NEAR(lastSearchRequest.targetSeconds, std::floor(1264.6487 * 1.3) / 1000 - 0.035, 1e-6);
    run("ponderhit");
    EXPECT_FALSE(pondering);
    recordGo(splitWords("go infinite"));
    EXPECT_TRUE(lastSearchRequest.zeroContempt);
    EXPECT_EQ(ponderBoost, 1);
    run("setoption name White Contempt value true");
    recordGo(splitWords("go infinite"));
    EXPECT_FALSE(lastSearchRequest.zeroContempt);
    recordGo(splitWords("go movetime 100 nodes 5"));
    EXPECT_EQ(moveTimeSeconds, 0.1);
    EXPECT_EQ(nodeLimit, 5u);
    // Black to move after "moves": the clock words of Black count.
    run("position startpos moves e2e4");
    EXPECT_EQ(currentPosition().ply, 1);
    recordGo(splitWords("go wtime 1 btime 60000"));
    EXPECT_NEAR(lastSearchRequest.targetSeconds, 1.229, 1e-9);
}

TEST_F(Frontend, PositionWords)
{
    run("position fen 8/8/8/8/8/8/8/K1k5 w - - 0 1 moves a1a2");
    EXPECT_EQ(gameIndex, 1);
    EXPECT_EQ(writeFen(gamePositions[0]), "8/8/8/8/8/8/8/K1k5 w - -");
    EXPECT_EQ(writeFen(currentPosition()), "8/8/8/8/8/8/K7/2k5 b - -");
    run("position startpos");
    EXPECT_EQ(gameIndex, 0);
    EXPECT_EQ(writeFen(currentPosition()), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    // Missing castling and en-passant fields count as "-".
    run("position fen 8/8/8/8/8/8/8/K1k5 b moves c1c2 a1a2");
    EXPECT_EQ(gameIndex, 2);
    EXPECT_EQ(writeFen(gamePositions[0]), "8/8/8/8/8/8/8/K1k5 b - -");
    // The moves stop at the first word that is not a legal move.
    run("position startpos moves e2e4 e7e5 e1e3 g1f3");
    EXPECT_EQ(gameIndex, 2);
    run("position startpos moves e2e4 x");
    EXPECT_EQ(gameIndex, 1);
    // A refused placement keeps the game.
    ::testing::internal::CaptureStderr();
    run("position fen 8/8/8/8/8/8/8/K7 w - - 0 1 moves a1a2");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
    EXPECT_EQ(gameIndex, 1);
    EXPECT_EQ(currentPosition().ply, 1);
    // The game record holds 2047 moves; a longer list is refused whole.
    std::string line = "position startpos moves";
    for (int i = 0; i < 2047; ++i)
        line += std::string(" ") + (i % 4 == 0 ? "g1f3" : i % 4 == 1 ? "g8f6" : i % 4 == 2 ? "f3g1" : "f6g8");
    EXPECT_EQ(run(line), "");
    EXPECT_EQ(gameIndex, 2047);
    EXPECT_EQ(currentPosition().rule50, 2047);
    EXPECT_EQ(run(line + " g7g6"),
              "info string Position refused (more moves than the game record holds): 2048 moves, at most 2047\n");
    EXPECT_EQ(gameIndex, 2047);
}

TEST_F(Frontend, LinesWaitDuringASearch)
{
    searchRunning = true;
    EXPECT_EQ(run("setoption name Contempt value 5"), "");
    EXPECT_EQ(run("position startpos moves e2e4"), "");
    EXPECT_EQ(run("isready"), "readyok\n");
    run("stop");
    EXPECT_EQ(stopFlags[0], 1);
    // The stopped search's move is owed before the next "readyok".
    EXPECT_EQ(run("isready"), "");
    EXPECT_EQ(options.contempt, 10);
    EXPECT_EQ(gameIndex, 0);
    EXPECT_FALSE(commandWaiting());
    searchRunning = false;
    ASSERT_TRUE(commandWaiting());
    ::testing::internal::CaptureStdout();
    dispatchCommand();
    dispatchCommand();
    dispatchCommand();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "readyok\n");
    EXPECT_EQ(options.contempt, 5);
    EXPECT_EQ(gameIndex, 1);
    EXPECT_FALSE(commandWaiting());
}

TEST_F(Frontend, LineHandling)
{
    std::string line = "go\tdepth  5\r\nrest";
    trimLineEnd(line);
    EXPECT_EQ(line, "go\tdepth  5");
    EXPECT_EQ(splitWords(line), (Words{"go", "depth", "5"}));
    EXPECT_TRUE(splitWords(" \t ").empty());
    // Case-sensitive commands, non-ASCII first bytes and unknown words are ignored.
    EXPECT_EQ(run("ISREADY"), "");
    EXPECT_EQ(run("\xc3\xa9 isready"), "");
    EXPECT_EQ(run("   "), "");
    EXPECT_EQ(run("ucinewgame"), "");
    EXPECT_EQ(run(std::string(10000, 'x')), "");
    EXPECT_EQ(run("  isready  "), "readyok\n");
}

TEST_F(Frontend, TableSizes)
{
    struct Case {
        std::uint64_t x, entries;
    } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {20, 16}, {184, 128}, {1018, 512}, {167772, 131072}};
    for (const Case& c : cases)
        EXPECT_EQ(tableEntries(c.x), c.entries) << c.x;
    EXPECT_EQ(materialHashMask + 1, 131072u);
    EXPECT_EQ(pawnHashMask + 1, 1048576u);
    EXPECT_EQ(evalCacheMask + 1, 4194304u);
    EXPECT_TRUE(threadBlocks[0].materialHashTable);
    EXPECT_FALSE(threadBlocks[1].pawnHashTable);

    options.tableMemory = 1;
    requestedThreads = 64;
    resizeThreadPool();
    EXPECT_EQ(materialHashMask + 1, 16u);
    EXPECT_EQ(pawnHashMask + 1, 128u);
    EXPECT_EQ(evalCacheMask + 1, 512u);
    EXPECT_EQ(runningHelpers(), 63);
    EXPECT_TRUE(threadBlocks[63].evalCacheTable);
    EXPECT_FALSE(threadBlocks[63].materialHashTable);
}

TEST_F(Frontend, ResizesJoinEveryHelper)
{
    options.tableMemory = 1;
    for (int i = 0; i < 50; ++i) {
        requestedThreads = i % 2 ? 1 : 1 + (i * 13) % 64;
        resizeThreadPool();
        EXPECT_EQ(runningHelpers(), activeThreads - 1);
    }
    requestedThreads = 1;
    resizeThreadPool();
    EXPECT_EQ(runningHelpers(), 0);
    for (int k = 1; k < MaxThreads; ++k)
        EXPECT_FALSE(threadBlocks[k].thread.joinable()) << k;
}

TEST_F(Frontend, LatchOpensAtZero)
{
    SearchLatch latch;
    latch.arm(3);
    std::thread a([&] { latch.countDown(); });
    std::thread b([&] { latch.countDown(); });
    latch.countDown();
    latch.wait();
    EXPECT_EQ(latch.count(), 0);
    a.join();
    b.join();
}

TEST_F(Frontend, MoveText)
{
    const int e1 = 4, h1 = 7, a1 = 0, b1 = 1, g1 = 6, e7 = 52, e8 = 60, e2 = 12, e4 = 28;
    struct Case {
        Move move;
        bool chess960;
        const char* text;
    } cases[] = {
        {makeMoveWord(e1, h1, Castle), false, "e1g1"}, {makeMoveWord(e1, a1, Castle), false, "e1c1"},
        {makeMoveWord(e1, h1, Castle), true, "e1h1"},  {makeMoveWord(e1, a1, Castle), true, "e1a1"},
        {makeMoveWord(b1, a1, Castle), false, "b1a1"}, {makeMoveWord(g1, h1, Castle), false, "g1h1"},
        {makeMoveWord(b1, g1, Castle), false, "b1g1"},
        {makeMoveWord(e7, e8, PromoQueen), false, "e7e8q"}, {makeMoveWord(e7, e8, PromoKnight), false, "e7e8n"},
        {makeMoveWord(e7, e8, PromoRook), false, "e7e8r"},  {makeMoveWord(e7, e8, PromoBishop), false, "e7e8b"},
        {makeMoveWord(e2, e4, DoublePush), false, "e2e4"},  {0, false, "0000"},
    };
    for (const Case& c : cases) {
        options.chess960 = c.chess960;
        EXPECT_EQ(moveToText(c.move), c.text);
    }
}

TEST_F(Frontend, LogLinesAreStampedAndCut)
{
    enginetest::ScratchDir scratch;
    std::filesystem::path path = scratch.path() / "velsun.log";
    openLog(path.string());
    ASSERT_TRUE(logOpen());
    logLine("uci inp: %s\n", "isready");
    logLine("%s\n", std::string(400, 'y').c_str());
    logLine("after\n");
    closeLog();
    logLine("not written\n");
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::filesystem::remove(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(11), "uci inp: isready");
    EXPECT_EQ(lines[0][6], '.');
    EXPECT_EQ(lines[1].substr(11), std::string(255, 'y'));
    EXPECT_EQ(lines[2].substr(11), "after");
}

TEST_F(Frontend, StartUpSquareSets)
{
    initSquareBits();
    initFileMasks();
    const Bitboard fileA = 0x0101010101010101ULL;
    EXPECT_EQ(threeFileMask[0], fileA * 7);              // a1: a-c
    EXPECT_EQ(threeFileMask[63], (fileA * 7) << 5);      // h8: f-h
    EXPECT_EQ(threeFileMask[28], (fileA * 7) << 3);      // e4: d-f
    EXPECT_EQ(adjacentFilesUpToRank[0][4], 0u);          // e1: nothing
    EXPECT_EQ(adjacentFilesUpToRank[1][60], 0u);         // e8: nothing
    EXPECT_EQ(adjacentFilesUpToRank[0][12], 0x282828u & 0x2828u);  // e2: d1-d2, f1-f2
    EXPECT_EQ(adjacentFilesUpToRank[0][28], 0x28282828u);  // e4: d1-d4, f1-f4
    EXPECT_EQ(adjacentFilesUpToRank[1][28], 0x2828282828000000ULL);  // e4: d4-d8, f4-f8
    EXPECT_EQ(adjacentFilesUpToRank[1][8], 0x0202020202020202ULL & ~0xffULL);  // a2: b2-b8
    EXPECT_EQ(std::popcount(squareBit[17]), 1);
}

TEST_F(Frontend, BenchArgumentsAndPositions)
{
    struct Case {
        Words args;
        int threads, maxDepth, repeats;
    } cases[] = {
        {{"bench"}, 1, 12, 1}, {{"bench", "0", "5"}, 1, 5, 1}, {{"bench", "65", "5"}, 1, 5, 1},
        {{"bench", "4", "6", "2"}, 4, 6, 2}, {{"bench", "x"}, 1, 12, 1},
    };
    for (const Case& c : cases) {
        BenchArguments b = readBenchArguments(c.args);
        EXPECT_EQ(b.threads, c.threads);
        EXPECT_EQ(b.maxDepth, c.maxDepth);
        EXPECT_EQ(b.repeats, c.repeats);
    }
    for (const char* fen : benchPositions)
        EXPECT_EQ(splitWords(fen).size(), 4u) << fen;
    EXPECT_STREQ(benchPositions[16], "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
}

} // namespace
} // namespace velsun
