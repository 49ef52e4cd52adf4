// Search tables, histories, score helpers, polling and the quiescence search,
// driven on a root set up as the search prepares it.
#include <climits>
#include <cmath>
#include <cstring>

#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "frontend/uci.h"
#include "moves/history.h"
#include "search/node_search.h"
#include "search/quiescence.h"
#include "search/iterate.h"
#include "moves/perft.h"
#include "frontend/go_limits.h"
#include "search/search_output.h"
#include "frontend/utilities.h"
#include "search/search_tables.h"
#include "test_positions.h"

namespace velsun {
namespace {

// One thread, fresh tables, a small transposition table.
class Search : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        resetInterpreter();
        if (activeThreads != 1 || !threadBlocks[0].evalCacheTable) {
            requestedThreads = 1;
            resizeThreadPool();
        }
        std::memset(static_cast<void*>(threadBlocks[0].evalCacheTable.get()), 0, (evalCacheMask + 1) * sizeof(EvalCacheEntry));
        std::memset(static_cast<void*>(threadBlocks[0].materialHashTable.get()), 0, (materialHashMask + 1) * sizeof(MaterialEntry));
        buildEndgameTable();
        initEvaluation();
        initSearchTables();
        ttAllocate(1);
        fillHistoriesForFirstSearch();
        clearKillersAndCounterMoves();
        searchClock.hardStop = searchClock.firstMoveLimit = searchClock.nextProgress = 1e18;
        searchClock.timeUp = false;
        threadBlocks[0].nodes = 0;
        searchData[0].pollCounter = 0;
    }
    void TearDown() override
    {
        resetInterpreter();
        resetSearchState();
        registerOptions();
        initEvaluation();
        BoardTest::TearDown();
    }
    static Position root(const std::string& fen)
    {
        Position pos = fromFen(fen);
        pos.psq = sumPieceSquare(pos);
        pos.phase = static_cast<std::int16_t>(sumPhase(pos));
        return pos;
    }
};

TEST_F(Search, Tables)
{
    EXPECT_EQ(historyThreshold[0], 0);
    EXPECT_EQ(historyThreshold[1], 18000);
    EXPECT_EQ(historyThreshold[2], 16560);
    EXPECT_EQ(historyThreshold[3], 15235);
    const int k0[16] = {66, 66, 68, 74, 84, 98, 116, 138, 164, 194, 228, 266, 308, 354, 404, 458};
    const int k1[16] = {41, 41, 43, 49, 59, 73, 91, 113, 139, 169, 203, 241, 283, 329, 379, 433};
    for (int d = 0; d < 16; ++d) {
        EXPECT_EQ(futilityMargin[d][0], k0[d]) << d;
        EXPECT_EQ(futilityMargin[d][1], k1[d]) << d;
    }
    for (int d = 0; d < 14; ++d) {
        EXPECT_EQ(rfpMargin[1][d], 56 + 26 * d);
        EXPECT_EQ(rfpMargin[0][d], -14 + 26 * d);
    }
    EXPECT_EQ(bonusDepthFactor[21], 110);
    EXPECT_EQ(bonusDepthFactor[22], 110);
    EXPECT_EQ(historyDepthFactor[30], 156);
    EXPECT_EQ(lmrNonPv[0][20][20], 9);
    for (int i = 1; i < 64; ++i) {
        EXPECT_EQ(lmrNonPv[0][1][i], 0);
        EXPECT_EQ(lmrNonPv[0][i][1], 0);
    }
    // Four threads lower every den by 30.
    requestedThreads = 4;
    initReductionTables();
    const double x = std::log(20.0) * std::log(20.0) * 100 / 170 + 0.2;
    EXPECT_EQ(lmrNonPv[0][20][20], static_cast<int>(std::round(2 * x)));
    EXPECT_EQ(lmrPv[1][30][30], static_cast<int>(std::round(2 * (std::log(30.0) * std::log(30.0) * 100 / 320))));
    requestedThreads = 1;
    initReductionTables();
}

TEST_F(Search, HistoryUpdate)
{
    Position pos = root("4k3/8/8/8/8/8/8/R3K3 w Q -");
    const QuietMove moves[2] = {{Rook, 8}, {King, 5}};
    const int depth = 8;  // A = 16, B = 16
    pos.historyTable[0 * 512 + Rook * 64 + 8] = 16000 + 1000;
    continuationHistory[pos.contIndex][Rook * 64 + 8] = 16000 + 640;
    updateQuietHistory(pos, depth, moves, 2, 0, true);
    EXPECT_EQ(pos.historyTable[Rook * 64 + 8], 16000 + 1000 - 1000 * 16 / 1280 + 50 * 16);
    EXPECT_EQ(continuationHistory[pos.contIndex][Rook * 64 + 8], 16000 + 640 - 640 * 16 / 640 + 100 * 16);
    EXPECT_EQ(pos.historyTable[King * 64 + 5], 16000 - 50 * 16);
    EXPECT_EQ(followupHistory[pos.prevContIndex][King * 64 + 5], 16000 - 100 * 16);
    // A 16-bit entry keeps the low 16 bits of a result above 65535.
    continuationHistory[pos.contIndex][Rook * 64 + 8] = 65000;
    updateQuietHistory(pos, 20, moves, 1, 0, false);
    const int u = 65000 - 16000;
    EXPECT_EQ(continuationHistory[pos.contIndex][Rook * 64 + 8], (16000 + u - u * 100 / 640 + 100 * 100) & 0xffff);
    EXPECT_EQ(rawHistory(pos, King, 5), continuationHistory[pos.contIndex][King * 64 + 5] +
                                            pos.historyTable[King * 64 + 5] + followupHistory[pos.prevContIndex][King * 64 + 5]);
    // Depths of 200 half plies and more read the last factors.
    updateQuietHistory(pos, 250, moves, 1, 0, false);
}

TEST_F(Search, ScoreHelpers)
{
    TTEntry e{};
    struct Case {
        int bound, stored, eval, expected;
    } cases[] = {
        {BoundExact, 50, 10, 50}, {BoundLower, 50, 10, 50}, {BoundLower, 5, 10, 10},
        {BoundUpper, 5, 10, 5},   {BoundUpper, 50, 10, 10}, {BoundNone, 50, 10, 10}, {7, 0, 10, 0},
    };
    for (const Case& c : cases) {
        e.flags = static_cast<std::uint8_t>(c.bound);
        e.value = static_cast<std::int16_t>(c.stored);
        EXPECT_EQ(ttAdjustEval(e, c.eval, 3), c.expected) << c.bound;
    }
    // A mate score never stands for the evaluation: the margins taken from it
    // made up mate distances (a line of "mate -95" from a mate in 12).
    for (int bound : {int(BoundExact), int(BoundLower), int(BoundUpper), 7})
        for (int mate : {mateIn(9), matedIn(8), mateIn(190), matedIn(199)}) {
            e.flags = static_cast<std::uint8_t>(bound);
            e.value = static_cast<std::int16_t>(scoreToTT(mate, 4));
            EXPECT_EQ(ttAdjustEval(e, 25, 4), 25) << bound << " " << mate;
        }
    // The largest scores below the mates still count.
    e.flags = BoundExact;
    e.value = MateBound;
    EXPECT_EQ(ttAdjustEval(e, 25, 4), MateBound);

    for (int wdl : {-2, -1, 0, 1, 2}) {
        EXPECT_EQ(tbScoreFromWdl(wdl, 7, true), wdl == -2 ? 7 - 31800 : wdl == 2 ? 31800 - 7 : 2 * wdl) << wdl;
        EXPECT_EQ(tbScoreFromWdl(wdl, 7, false), wdl == 0 ? 0 : wdl > 0 ? 31800 - 7 : 7 - 31800) << wdl;
    }
    int score = 0;
    EXPECT_FALSE(tbProbeScore(root("4k3/8/8/8/8/8/8/3QK3 w - -"), 0, score));
}

TEST_F(Search, Repetitions)
{
    Position chain[12];
    chain[0] = root("4k3/8/8/8/8/8/8/4K1N1 w - -");
    const char* moves[] = {"g1f3", "e8d8", "f3g1", "d8e8", "g1f3", "e8d8", "f3g1", "d8e8"};
    int n = 0;
    for (const char* m : moves) {
        ASSERT_TRUE(applyMoveText(chain[n], chain[n + 1], m));
        ++n;
    }
    EXPECT_FALSE(isRepetitionTwice(chain[4]));  // once only
    EXPECT_TRUE(isRepetitionTwice(chain[8]));   // the start position twice before
    Position late = chain[3];
    late.rule50 = 100;
    EXPECT_TRUE(isRepetitionTwice(late));
    late.rule50 = 3;
    EXPECT_FALSE(isRepetitionTwice(late));
}

TEST_F(Search, PollAnswersAndStops)
{
    queueLine("isready");
    for (int i = 0; i < 4095; ++i)
        ASSERT_FALSE(nodePoll(0));
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(nodePoll(0));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "readyok\n");
    queueLine("stop");
    bool stopped = false;
    for (int i = 0; i < 4096 && !stopped; ++i)
        stopped = nodePoll(0);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(nodePoll(1));
    stopFlags[0] = 0;
    pondering = true;
    searchClock.hardStop = 0;
    EXPECT_FALSE(pollInputAndTime(0));
    pondering = false;
    EXPECT_TRUE(pollInputAndTime(0));
    EXPECT_EQ(stopFlags[0], 1);
    stopFlags[0] = 0;
}

// The progress line comes every three seconds of a search, never in bench mode.
TEST_F(Search, ProgressLineOutsideBenchMode)
{
    for (bool bench : {false, true}) {
        benchMode = bench;
        searchClock.nextProgress = 0;
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(pollInputAndTime(0));
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind("info nodes ", 0) == 0, !bench) << out;
    }
    benchMode = false;
}

TEST_F(Search, QuiescenceMateAndAlpha)
{
    Position mated = root("R5k1/5ppp/8/8/8/8/8/6K1 b - -");
    ASSERT_TRUE(mated.inCheck);
    PvLine pv;
    EXPECT_EQ(quiescence(mated, -32000, 32000, 0, 3, pv), matedIn(3));
    TTEntry e;
    ASSERT_TRUE(ttProbe(mated.key, e));
    EXPECT_EQ(e.bound(), BoundExact);
    EXPECT_EQ(scoreFromTT(e.value, 3), matedIn(3));

    // Far below alpha: alpha at once, no move made.
    Position start = root("");
    const std::uint64_t before = threadBlocks[0].nodes;
    EXPECT_EQ(quiescence(start, 1400, 1500, 0, 2, pv), 1400);
    EXPECT_EQ(threadBlocks[0].nodes, before);
}

TEST_F(Search, QuiescenceRecapturesOnlyDeep)
{
    Position parent = root("6k1/1b6/8/q7/4N3/3P4/3B1PPP/6K1 b - -");
    Position pos;
    ASSERT_TRUE(makeMove(parent, pos, moveAt("b7", "e4")));
    pos.inCheck = 0;
    PvLine pv;
    quiescence(pos, -32000, 32000, -18, 5, pv);
    EXPECT_EQ(pv.move[0], moveAt("d3", "e4"));
    ttClear();
    quiescence(pos, -32000, 32000, -2, 5, pv);
    EXPECT_EQ(pv.move[0], moveAt("d2", "a5"));
}

// Quiescence nodes entered (each entry counts one poll step).
std::uint32_t nodesEntered(Position pos)
{
    PvLine pv;
    const std::uint32_t before = searchData[0].pollCounter;
    quiescence(pos, -32000, 32000, 0, 2, pv);
    return searchData[0].pollCounter - before;
}

TEST_F(Search, QuiescenceQuietMoves)
{
    // A pawn push to the seventh rank is searched; one to the sixth is not.
    EXPECT_EQ(nodesEntered(root("6k1/8/1P6/8/8/8/8/6K1 w - -")), 2u);
    ttClear();
    const Position sixth = root("6k1/8/8/1P6/8/8/8/6K1 w - -");
    EXPECT_EQ(nodesEntered(sixth), 1u);
    // A quiet TT move is searched in the check modes.
    ttClear();
    ttStore(sixth.key, -10, 0, BoundNone, moveAt("g1", "f2"), 0);
    EXPECT_EQ(nodesEntered(sixth), 2u);
}

TEST_F(Search, MateInOne)
{
    Position pos = root("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
    PvLine pv;
    EXPECT_EQ(searchPv(pos, -32000, 32000, 4, 0, pv), 31999);
    EXPECT_EQ(pv.move[0], moveAt("a1", "a8"));
}

TEST_F(Search, StalemateStoredAsFinal)
{
    Position pos = root("7k/5Q2/6K1/8/8/8/8/8 b - -");
    PvLine pv;
    EXPECT_EQ(searchNonPv(pos, -2000, 4, 2, pv, 0, 0, false), 0);
    TTEntry e;
    ASSERT_TRUE(ttProbe(pos.key, e));
    EXPECT_EQ(e.bound(), 7);
    // A principal-variation visit answers from the table without a move.
    const std::uint64_t before = threadBlocks[0].nodes;
    EXPECT_EQ(searchPv(pos, -100, 100, 6, 2, pv), 0);
    EXPECT_EQ(threadBlocks[0].nodes, before);
}

TEST_F(Search, ExcludedOnlyMove)
{
    Position pos = root("k7/8/8/8/7p/1q6/7P/K7 w - -");
    PvLine pv;
    EXPECT_EQ(searchNonPv(pos, -5000, 4, 2, pv, moveAt("h2", "h3"), 1, false), -5001);
}

TEST_F(Search, FixedDepthIsDeterministic)
{
    const char* fen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - -";
    std::uint64_t counts[2];
    int scores[2];
    for (int run = 0; run < 2; ++run) {
        SetUp();
        Position pos = root(fen);
        PvLine pv;
        scores[run] = searchPv(pos, -32000, 32000, 18, 0, pv);
        counts[run] = threadBlocks[0].nodes;
        EXPECT_NE(pv.move[0], 0);
    }
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_EQ(scores[0], scores[1]);
    EXPECT_GT(counts[0], 5000u) << counts[0];
}

TEST_F(Search, WithoutReductionsTheTreeGrows)
{
    const char* fen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - -";
    std::uint64_t nodes[2];
    for (int lmr : {1, 0}) {
        SetUp();
        options.useLmr = lmr;
        Position pos = root(fen);
        PvLine pv;
        searchPv(pos, -32000, 32000, 16, 0, pv);
        nodes[lmr] = threadBlocks[0].nodes;
    }
    EXPECT_GT(nodes[0], nodes[1]);
}

// Nodes of a fixed-depth principal-variation search from fresh tables.
std::uint64_t pvNodes(const Position& start, int depth)
{
    Position pos = start;
    PvLine pv;
    searchPv(pos, -32000, 32000, depth, 0, pv);
    return threadBlocks[0].nodes;
}

TEST_F(Search, NullMoveNeedsPieces)
{
    // Kings and locked pawns only (no promotion in reach): switching the null move off changes nothing.
    struct Case {
        const char* fen;
        bool pawnsOnly;
    } cases[] = {{"8/5k2/8/3p4/2pP4/2P5/1K6/8 w - -", true},
                 {"8/5k2/8/3p4/2pP4/2P2N2/1K6/8 w - -", false}};
    for (const Case& c : cases) {
        std::uint64_t nodes[2];
        for (int nullMove : {1, 0}) {
            SetUp();
            options.nullMovePruning = nullMove;
            nodes[nullMove] = pvNodes(root(c.fen), 14);
        }
        if (c.pawnsOnly)
            EXPECT_EQ(nodes[0], nodes[1]) << c.fen;
        else
            EXPECT_NE(nodes[0], nodes[1]) << c.fen;
    }
}

TEST_F(Search, UnderPromotionsOnlyDeep)
{
    // The knight on e8 can only come from the promotion: its table entry shows the child was searched.
    const Position pos = root("7k/4P3/8/8/8/8/8/K7 w - -");
    Position child;
    ASSERT_TRUE(makeMove(pos, child, moveAt("e7", "e8", PromoKnight)));
    struct Case {
        bool pv;
        int depth;
        bool searched;
    } cases[] = {{false, 28, false}, {false, 30, true}, {true, 18, false}, {true, 20, true}};
    for (const Case& c : cases) {
        SetUp();
        Position p = pos;
        PvLine pv;
        if (c.pv)
            searchPv(p, -32000, 32000, c.depth, 0, pv);
        else
            searchNonPv(p, 31000, c.depth, 0, pv, 0, 1, false);
        TTEntry e;
        EXPECT_EQ(ttProbe(child.key, e), c.searched) << c.pv << " " << c.depth;
    }
}

TEST_F(Search, ScoreText)
{
    struct Case {
        int tableScore, score, bound;
        const char* text;
        int printed;
    } cases[] = {
        {INT_MAX, 31999, 0, "mate 1", 31999},
        {INT_MAX, -31998, 0, "mate -1", -31998},
        {INT_MAX, 31996, 1, "mate 3 lowerbound", 31996},
        {INT_MAX, -31801, 2, "mate -100 upperbound", -31801},
        {INT_MAX, 30000, 0, "cp 25000", 30000},
        {INT_MAX, -25, 2, "cp -25 upperbound", -25},
        {INT_MAX, 40, 1, "cp 40 lowerbound", 40},
        {31799, 150, 1, "mate 1000", 31799},
        {-31799, -150, 0, "mate -1000", -31799},
        {0, 150, 2, "cp 0", 0},
        // Nothing beats a mate in 1 or is worse than being mated in 1: those bounds are exact.
        {31799, 31999, 1, "mate 1", 31999},
        {INT_MAX, 31999, 1, "mate 1", 31999},
        {INT_MAX, -31998, 2, "mate -1", -31998},
        {INT_MAX, 31999, 2, "mate 1 upperbound", 31999},
        {INT_MAX, -31998, 1, "mate -1 lowerbound", -31998},
        {INT_MAX, -31996, 2, "mate -2 upperbound", -31996},
    };
    for (const Case& c : cases) {
        tbRootScore = c.tableScore;
        int printed = 0;
        EXPECT_EQ(scoreText(c.score, c.bound, printed), c.text) << c.score;
        EXPECT_EQ(printed, c.printed) << c.score;
    }
    tbRootScore = INT_MAX;
    // An elapsed time of 0 counts as one millisecond.
    searchClock.startTime = engineClock() + 1000;
    EXPECT_EQ(searchElapsed(), 0.001);
    const Move line[3] = {moveAt("e2", "e4"), moveAt("e7", "e5"), 0};
    EXPECT_EQ(pvText(line), "e2e4 e7e5");
}

TEST_F(Search, RootListHoldsTheLegalMoves)
{
    benchMode = true;
    struct Case {
        const char* fen;
        const char* searchMoves;
        int count;
    } cases[] = {
        {"", "", 20},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "", 48},
        {"4k3/8/8/8/8/8/3q4/4K3 w - -", "", 2},       // in check: evasions only
        {"n3k3/1P6/8/8/8/8/8/4K3 w - -", "", 13},     // promotions with and without capture
        {"", "e2e4 d2d4 ", 2},
        {"7k/5Q2/6K1/8/8/8/8/8 b - -", "", 0},
    };
    for (const Case& c : cases) {
        Position pos = root(c.fen);
        startSearch(pos, NoTimeLimit, 1, c.searchMoves, NoTimeLimit);
        EXPECT_EQ(rootMoveCount, c.count) << c.fen;
        if (!*c.searchMoves) {
            EXPECT_EQ(static_cast<std::uint64_t>(rootMoveCount), perft(pos, 1)) << c.fen;
        }
    }
}

} // namespace
} // namespace velsun
