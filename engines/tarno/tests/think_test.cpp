// The root search and the think: windows, stop rules, MultiPV, reports,
// debug output and the bench figure.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/make_move.h"
#include "board/position_text.h"
#include "frontend/adapters.h"
#include "frontend/protocol_adapter.h"
#include "search/hash_table.h"
#include "search/reports.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/search_bench.h"
#include "search/search_settings.h"
#include "search/tablebase_glue.h"
#include "search/think.h"
#include "search/time_control.h"
#include "testing/scratch_dir.h"

namespace tarno {
namespace {

using tarno_support::String;

// Records what the search reports.
class RecordingAdapter : public IProtocolAdapter {
public:
    struct Pv {
        int score, alpha, beta, depth;
        std::string text;
    };
    void SendText(const String& line) override { texts.push_back(line.Text()); }
    bool HandleCommand(const String&, tarno_settings::ProtocolConfig&) override { return false; }
    void SendBestMove(const String&, const String&, bool, bool) override {}
    void SendCurrentMove(std::int64_t, std::int64_t, std::int64_t, int, const String& move, int, std::int64_t,
                         std::int64_t, const String& line) override
    {
        currentMoves.push_back(move.Text());
        currentLines.push_back(line.Text());
    }
    void SendMultiPv(const RootMoveList& list) override
    {
        ++multiPvLists;
        lastListCount = list.count;
    }
    void SendStatistics(const RootMoveList& list, std::int64_t, std::int64_t, std::int64_t, std::int64_t,
                        std::int64_t) override
    {
        ++statistics;
        lastListCount = list.count;
    }
    void SendPv(int score, int alpha, int beta, std::int64_t, std::int64_t, std::int64_t, int depth, std::int64_t,
                std::int64_t, const String& pv) override
    {
        pvs.push_back({score, alpha, beta, depth, pv.Text()});
    }
    void SendRefutation(const String& line) override { refutations.push_back(line.Text()); }
    void SendIdentity(const String&, tarno_settings::ProtocolConfig&) override {}
    void SendResult(int) override {}
    ISearch* GetSearch() override { return nullptr; }
    bool IsCurrLineOn() const override { return currLine; }
    bool IsRefutationsOn() const override { return refutationsOn; }
    void StartSearch() override {}
    void StopSearch() override {}
    void TerminateWorkers() override {}
    void WaitForSearch() override {}

    std::vector<Pv> pvs;
    std::vector<std::string> texts, currentMoves, currentLines, refutations;
    int statistics = 0, lastListCount = 0, multiPvLists = 0;
    bool currLine = false, refutationsOn = false;
};

class ThinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedPositionState();
        search = &SearchPool(0);
        search->Initialize(8);
        search->ClearHash();
        search->SetOutputAdapter(&adapter);
        searchSettings.stopFlag = 0;
        searchSettings.maxBookPly = 0;
        searchSettings.multiPV = 1;
        searchSettings.cpuCount = 1;
        timeControl.ownTime = 0;
        timeControl.pondering = false;
        search->SetMaxDepth(5);
    }
    void TearDown() override
    {
        search->SetOutputAdapter(nullptr);
        searchSettings.multiPV = 1;
        searchSettings.infiniteMode = false;
        timeControl.ownTime = 0;
        ResetSharedPositionState();
    }
    std::vector<RecordingAdapter::Pv> ReportsAt(int depth) const
    {
        std::vector<RecordingAdapter::Pv> out;
        for (const auto& p : adapter.pvs)
            if (p.depth == depth)
                out.push_back(p);
        return out;
    }

    PonderSearch* search = nullptr;
    RecordingAdapter adapter;
};

TEST_F(ThinkTest, AdjustWindowWidensAndNarrows)
{
    AspirationWindow w;
    for (int d = 1; d <= 5; ++d) {
        AdjustWindow(w, 100, d);
        EXPECT_EQ(w.alpha, -20000);
        EXPECT_EQ(w.beta, 20000);
    }
    AdjustWindow(w, 100, 6);
    EXPECT_EQ(w.alpha, 100 - 16); // after the open window: narrowest
    EXPECT_EQ(w.beta, 100 + 16);
    AdjustWindow(w, 50, 7); // fails low: width doubles
    EXPECT_EQ(w.direction, -1);
    EXPECT_EQ(w.beta - w.alpha, 2 * 32);
    AdjustWindow(w, 0, 7); // fails low again
    EXPECT_EQ(w.beta - w.alpha, 2 * 64);
    AdjustWindow(w, 10, 7); // inside: four steps narrower
    EXPECT_EQ(w.beta - w.alpha, 2 * 16);
    AdjustWindow(w, 19990, 8); // mating: up to the top
    EXPECT_EQ(w.alpha, 19987);
    EXPECT_EQ(w.beta, 20000);
    AdjustWindow(w, 5000, 9);
    EXPECT_EQ(w.beta, 20000); // both bounds far above
}

TEST_F(ThinkTest, WindowsOfTheIterations)
{
    // The window of an iteration is made after the one before: open through
    // the window made after iteration 5, then the last score +- 16.
    search->SetPosition("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    search->SetMaxDepth(8);
    search->Think();
    for (int d = 1; d <= 6; ++d) {
        std::vector<RecordingAdapter::Pv> at = ReportsAt(d);
        ASSERT_FALSE(at.empty()) << d;
        EXPECT_EQ(at.front().alpha, -20000) << d;
        EXPECT_EQ(at.front().beta, 20000) << d;
    }
    std::vector<RecordingAdapter::Pv> six = ReportsAt(6), seven = ReportsAt(7);
    ASSERT_FALSE(seven.empty());
    int score6 = six.back().score;
    EXPECT_EQ(seven.front().alpha, score6 - 16);
    EXPECT_EQ(seven.front().beta, score6 + 16);
}

TEST_F(ThinkTest, DepthFiveAfterInitializeAndDeterminism)
{
    search->Initialize(8);
    search->SetOutputAdapter(&adapter);
    search->SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    search->Think();
    EXPECT_EQ(adapter.pvs.back().depth, 5);
    EXPECT_TRUE(ReportsAt(6).empty());

    search->ClearHash();
    search->SetMaxDepth(6);
    search->Think();
    std::int64_t nodes = search->TotalNodes();
    BoardMove move = search->rootMoves.moves[0].move;
    search->ClearHash();
    search->SetMaxDepth(6);
    search->Think();
    EXPECT_EQ(search->TotalNodes(), nodes);
    EXPECT_EQ(search->rootMoves.moves[0].move, move);
}

TEST_F(ThinkTest, StopRules)
{
    // A mate in reach ends a timed think, but not one without a clock.
    search->SetPosition("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    search->SetMoveTime(100000);
    EXPECT_EQ(search->Think(), 19999);
    EXPECT_EQ(search->iterationDepth, 1);
    EXPECT_EQ(MoveToText(search->rootMoves.moves[0].move), "d1d8");
    search->SetMaxDepth(4);
    EXPECT_EQ(search->Think(), 19999);
    EXPECT_EQ(search->iterationDepth, 5); // ran through depth 4
    // A single legal move ends a timed think at iteration 10.
    search->SetPosition("k7/8/8/8/8/8/1r6/K6r w - - 0 1");
    search->SetMoveTime(100000);
    search->Think();
    EXPECT_EQ(search->iterationDepth, 10);
    EXPECT_EQ(search->rootMoves.count, 1);
    timeControl.ownTime = 0;
}

TEST_F(ThinkTest, RootHashMoveOutsideTheListIsIgnored)
{
    search->SetPosition("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
    Board& b = search->board;
    b.ply = 0;
    PrepareRootMoves(b, false);
    int n = b.plies[0].legalCount;
    OrderRootMoves(*search, MakeBoardMove(kSquareA1, kSquareA8, kWhiteRook));
    EXPECT_EQ(b.plies[0].legalCount, n);
    EXPECT_EQ(MoveToText(b.plies[0].moves[0]), "d1d5"); // best by its score
    PrepareRootMoves(b, false);
    OrderRootMoves(*search, ParseMove(b, "e1f2"));
    EXPECT_EQ(MoveToText(b.plies[0].moves[0]), "e1f2");
    EXPECT_EQ(MoveToText(b.plies[0].moves[1]), "d1d5");
}

TEST_F(ThinkTest, MultiPvSearchesThreeLinesAsPv)
{
    searchSettings.multiPV = 3;
    search->SetPosition("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    search->SetMaxDepth(5);
    search->Think();
    EXPECT_GT(adapter.statistics, 3);
    EXPECT_TRUE(adapter.pvs.empty());
    const RootMoveList& list = search->rootMoves;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.moves[i].pvDepth, 20) << i;
        EXPECT_EQ(list.moves[i].alpha, -20000) << i;
        EXPECT_GT(list.moves[i].pvText.Length(), 0) << i;
    }
    EXPECT_GE(list.moves[0].score, list.moves[1].score);
    EXPECT_GE(list.moves[1].score, list.moves[2].score);
}

TEST_F(ThinkTest, AChangedMultiPvCountHandsTheRootListToTheFrontEnd)
{
    search->SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    search->SetMaxDepth(2);
    search->Think();
    search->SetMultiPV(1);
    EXPECT_EQ(adapter.multiPvLists, 0) << "the same count";
    search->SetMultiPV(3);
    EXPECT_EQ(adapter.multiPvLists, 1);
    EXPECT_EQ(adapter.lastListCount, search->rootMoves.count);
    EXPECT_EQ(searchSettings.multiPV, 3);
}

// The lines the UCI front end shows of a root list (after a MultiPV change,
// and in the statistics of a MultiPV search) are exact results only: the
// first record without one ends them, so each line keeps its rank.
TEST_F(ThinkTest, TheUciFrontEndShowsOnlyExactRootResults)
{
    search->SetPosition("k4b2/5ppp/2N5/5p2/8/8/PPP2PPP/2K2B1R w - - 3 21");
    RootMoveList& list = search->rootMoves;
    auto exact = [&](int i, const char* move, int score) {
        RootMove& r = list.moves[i];
        ResetRootMove(r);
        r.move = ParseMove(search->board, move);
        r.depth = r.pvDepth = 28;
        r.score = score;
        r.pvText = String(move) + " ";
        r.nodesAtResult = 1000 + i;
    };
    list.count = 4;
    exact(0, "f1a6", 2500);
    exact(1, "f1d3", 2400);
    // A MultiPV 1 search leaves the other moves a zero-window bound: below
    // the best score (alpha), searched deeper than its last principal
    // variation (here at the mate the best move was found to give).
    exact(2, "f1c4", 19990);
    list.moves[2].pvDepth = 16;
    list.moves[2].alpha = 19990;
    exact(3, "c6d4", 2300);
    UCIAdapter uci;
    uci.multiPv = 3;
    auto shown = [&](bool statistics) {
        ::testing::internal::CaptureStdout();
        if (statistics)
            uci.SendStatistics(list, 5000, 0, 10, 0, 1);
        else
            uci.SendMultiPv(list);
        return ::testing::internal::GetCapturedStdout();
    };
    EXPECT_EQ(shown(false), "info nodes 1000 tbhits 0 time 0 nps 1000000 depth 7 multipv 1 score cp 1250 pv f1a6\n"
                            "info nodes 1001 tbhits 0 time 0 nps 1001000 depth 7 multipv 2 score cp 1200 pv f1d3\n");
    EXPECT_EQ(shown(true), "info hashfull 0 nps 500000 time 10 nodes 5000 tbhits 0\n"
                           "info nodes 1000 tbhits 0 time 0 nps 1000000 depth 7 multipv 1 score cp 1250 pv f1a6\n"
                           "info nodes 1001 tbhits 0 time 0 nps 1001000 depth 7 multipv 2 score cp 1200 pv f1d3\n");
    // A principal-variation search that left its window (a fail low, a
    // fail high) holds a bound too.
    list.moves[1].alpha = 2400;
    EXPECT_EQ(shown(false), "info nodes 1000 tbhits 0 time 0 nps 1000000 depth 7 multipv 1 score cp 1250 pv f1a6\n");
    list.moves[1].alpha = -20000;
    list.moves[1].beta = 2400;
    EXPECT_EQ(shown(false), "info nodes 1000 tbhits 0 time 0 nps 1000000 depth 7 multipv 1 score cp 1250 pv f1a6\n");
    list.moves[0].beta = 2500;
    EXPECT_EQ(shown(false), "");
    // With every record exact, the count decides.
    list.moves[0].beta = list.moves[1].beta = 20000;
    list.moves[2] = list.moves[3];
    uci.multiPv = 1;
    EXPECT_EQ(shown(false), "info nodes 1000 tbhits 0 time 0 nps 1000000 depth 7 score cp 1250 pv f1a6\n");
}

// A principal-variation line carries the bound word whenever the score left
// the window, a mate as well as a centipawn score; the edges of the full
// window (a mated board's -20000) are no bounds.
TEST_F(ThinkTest, TheUciPvLineMarksBoundsOfEveryScore)
{
    struct Case {
        int score, alpha, beta;
        const char* shown;
    };
    const Case cases[] = {
        {100, 150, 250, "score cp 50 upperbound"},
        {300, 150, 250, "score cp 150 lowerbound"},
        {200, 150, 250, "score cp 100"},
        {19991, 19991, 19996, "score mate 5 upperbound"},
        {19995, 19980, 19995, "score mate 3 lowerbound"},
        {-19990, -19994, -19990, "score mate -5 lowerbound"},
        {-19994, -19994, -19980, "score mate -3 upperbound"},
        {19991, -20000, 20000, "score mate 5"},
        {-20000, -20000, 20000, "score mate 0"},
    };
    UCIAdapter uci;
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        uci.SendPv(c.score, c.alpha, c.beta, 10, 0, 1, 4, 0, 1, String("e2e4 "));
        std::string line = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(line.substr(0, line.find(" hashfull")), std::string("info depth 4 ") + c.shown) << c.score;
    }
}

TEST_F(ThinkTest, ReportRules)
{
    search->SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    timeControl.timer.StartWall();
    search->iterationDepth = 7;
    std::int64_t now = ElapsedMilliseconds();
    lastInfoTime = now + 10000;
    ReportCurrentMove(*search, 0, 0);
    EXPECT_TRUE(adapter.currentMoves.empty());
    lastInfoTime = now - 1000;
    adapter.currLine = true;
    Board& b = search->board;
    for (const char* m : {"e2e4", "e7e5", "g1f3", "b8c6"})
        DoMove(b, ParseMove(b, m));
    ReportCurrentMove(*search, b.plies[0].movePlayed, 0);
    ASSERT_EQ(adapter.currentMoves.size(), 1u);
    EXPECT_EQ(adapter.currentMoves[0], "e2e4");
    EXPECT_EQ(adapter.currentLines[0], " e2e4 e7e5"); // min(7 - 5, ply 4) moves
    EXPECT_GE(lastInfoTime, now);

    timeControl.ownTime = 499;
    ReportIteration(*search, 0, 1, 0, 0, 0, -20000, 20000);
    EXPECT_TRUE(adapter.pvs.empty());
    timeControl.ownTime = 0;
    search->rootMoves.count = 0;
    ReportIteration(*search, 0, 0, 12, 0, 0, -20000, 20000);
    ASSERT_EQ(adapter.pvs.size(), 1u);
    EXPECT_EQ(adapter.pvs[0].text, "nm");
}

TEST_F(ThinkTest, TextsOfGamesAndLines)
{
    Board& b = search->board;
    search->SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    b.ply = 0;
    for (const char* m : {"e2e4", "e7e5", "g1f3"})
        DoMove(b, ParseMove(b, m));
    EXPECT_EQ(GameText(b), "1. e2e4 e7e5 2. g1f3 ");
    b.SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    search->pv.Reset();
    // A chain of three moves (the last cell ends with a zero move behind it).
    BoardMove e4 = ParseMove(b, "e2e4");
    DoMove(b, e4);
    BoardMove e5 = ParseMove(b, "e7e5");
    DoMove(b, e5);
    BoardMove nf3 = ParseMove(b, "g1f3");
    UndoMove(b, e5);
    UndoMove(b, e4);
    search->pv.RecordPvMove(2, nf3);
    search->pv.RecordPvMove(1, e5);
    search->pv.RecordPvMove(0, e4);
    EXPECT_EQ(PvChainText(*search, search->pv.head[0]), "e2e4 e7e5 g1f3 ");
    timeControl.protocolMode = 1;
    EXPECT_EQ(BuildPvText(*search, search->pv.head[0], 0, 40), "1. e2e4 e7e5 2. g1f3 ");
    timeControl.protocolMode = 2;
    EXPECT_EQ(BuildPvText(*search, search->pv.head[0], 0, 2), "e2e4 e7e5 ");
    // A table move that is no legal move here ends the text.
    hashTable.Clear();
    b.CompleteKey();
    StorePvEntry(b.Current().fullKeyHigh, b.Current().fullKeyLow, 0, MakeBoardMove(kSquareE1, kSquareE8, kWhiteKing),
                 0, -1, 1, 8);
    EXPECT_EQ(BuildPvText(*search, -1, 0, 40), "");
    EXPECT_EQ(b.GetFen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

TEST_F(ThinkTest, DebugOutput)
{
    search->SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    ::testing::internal::CaptureStdout();
    search->PrintBoard();
    std::string board = ::testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    std::istringstream in(board);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "  ABCDEFGH");
    EXPECT_EQ(lines[2], "8 rnbqkbnr 8");
    EXPECT_EQ(lines[5], "5 ........ 5");
    EXPECT_EQ(lines[9], "1 RNBQKBNR 1");
    EXPECT_EQ(lines[10], "  ABCDEFGH");

    ::testing::internal::CaptureStdout();
    search->PrintMPSettings();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              " Max. moves in cut          (mpmaxcutamount) : 4\n"
              " Min. distance to leaf      (mpmindistleaf)  : 3\n"
              " Optimal amount moves played(mpmovesplayed)  : 2\n"
              " Optimal min depth          (mpoptimaldepth) : 1\n"
              " Optimal min moves          (mpoptimalmoves) : 1\n");

    enginetest::ScratchDir dir;
    std::string hash = dir.file("hash.bin"), history = dir.file("history.bin");
    search->SaveHashTable(hash.c_str());
    search->SaveHistory(history.c_str());
    EXPECT_EQ(enginetest::ScratchDir::read(hash).size(), 4u + 16u * static_cast<std::size_t>(hashTable.SlotCount()));
    EXPECT_EQ(enginetest::ScratchDir::read(history).size(), 65536u);
    EXPECT_THROW(search->SaveHistory(dir.file("missing/folder/history.bin").c_str()), String);
}

TEST_F(ThinkTest, IterationsAtTheMateBoundEnd)
{
    // The root evaluation is far beyond a pawn up; the full window cannot widen.
    search->SetPosition("3Q4/1Q4Q1/4Q3/2Q4R/Q4Q2/3Q4/1Q4Rp/1K1BBNNk w - - 0 1");
    search->SetMaxDepth(4);
    int score = search->Think();
    EXPECT_EQ(MoveToText(search->rootMoves.moves[0].move), "h5h2");
    EXPECT_EQ(score, 19999);
    EXPECT_LE(adapter.pvs.size(), 20u) << "one report per root result and iteration";
}

TEST_F(ThinkTest, BenchSignature)
{
    BenchResult r = RunSearchBench(kBenchDepth, false);
    EXPECT_EQ(r.nodes, 357733) << "A change meant to alter the search must update this number and say so in its "
                                  "commit message.";
}

} // namespace
} // namespace tarno
