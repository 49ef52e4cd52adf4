// The search: time allotment, killers, the node rules and the benchmark.
#include <regex>
#include <sstream>

#include "engine/engine.h"
#include "eval/evaluate.h"
#include "fixture.h"
#include "program.h"
#include "search/search.h"
#include "testing/engine_process.h"

namespace keltu::test {
namespace {

using KeltuSearchTest = KeltuTest;

struct AllotCase {
    int sessionMoves;  // 0: sudden death
    int plyCount, timeLeft, increment;
    std::int64_t moveTime;
};

TEST_F(KeltuSearchTest, TimeAllotment) {
    const AllotCase cases[] = {
        {40, 40, 30000, 0, 1250},           // 30000 / min(42, 24)
        {0, 0, 30000, 0, 483},              // 30000 / 62
        {0, 0, 30000, 1000, 483 + 875},     // clock at least 4 increments: 7/8
        {0, 0, 3000, 1000, 48 + 833},       // below: 5/6
        {0, 80, 33000, 0, 1000},            // from move 30 on: / 33
        {40, 70, 30000, 0, 30000 / 9},      // 5 moves left + 4
    };
    SearchState& s = *state;
    for (const AllotCase& c : cases) {
        s.sessionControl = c.sessionMoves != 0;
        s.movesPerSession = c.sessionMoves ? c.sessionMoves : 60;
        s.timeLeft = c.timeLeft;
        s.increment = c.increment;
        allotTime(s, c.plyCount, 1000);
        EXPECT_EQ(s.moveTime, c.moveTime) << c.plyCount << " " << c.timeLeft;
        EXPECT_EQ(s.deadline, 1000 + c.moveTime);
        EXPECT_EQ(s.hardLimit, std::min<std::int64_t>(1000 + 7 * c.moveTime, 1000 + c.timeLeft - 250));
    }
    s.sessionControl = 0;
    s.increment = 0;
    s.timeLeft = 100;
    allotTime(s, 0, 500);
    EXPECT_EQ(s.deadline, 500);  // a clock of 100 puts the deadline at the start
    EXPECT_LT(s.hardLimit, 500);  // below 250 the hard limit lies before it
    s.fixedDepth = 1;
    allotTime(s, 0, 500);
    EXPECT_EQ(s.deadline, 2147000000);
}

TEST_F(KeltuSearchTest, KillersMoveToTheFront) {
    SearchState& s = *state;
    auto killers = [&] {
        return std::vector<int>{s.killer1[5].from, s.killer2[5].from, s.killer3[5].from, s.killer4[5].from};
    };
    const struct {
        int from;
        std::vector<int> after;
    } steps[] = {
        {11, {11, 0, 0, 0}}, {12, {12, 11, 0, 0}}, {13, {13, 12, 11, 0}}, {14, {14, 13, 12, 11}},
        {14, {14, 13, 12, 11}},  // already first
        {13, {13, 14, 12, 11}},  // second: swapped
        {12, {12, 13, 14, 11}},  // third: to the front
        {11, {11, 12, 13, 14}},  // fourth: to the front
        {15, {15, 11, 12, 13}},  // new: the last drops out
    };
    for (const auto& step : steps) {
        updateKillers(s, 5, step.from, step.from + 10);
        EXPECT_EQ(killers(), step.after) << step.from;
    }
}

// Searches the working board as a node at `ply` with the caller's window (a, b).
// No input polls.
int node(SearchState& s, int ply, int depth, int a, int b) {
    s.depth = depth;
    s.nextPoll = s.pollInterval = INT64_MAX / 4;
    return searchNode(s, ply, depth, a, b, 0);
}

TEST_F(KeltuSearchTest, OneRepetitionIsADraw) {
    SearchState& s = *state;
    setFen("4k3/8/8/8/8/8/8/3QK3 w - - 4 10");
    s.rootPly = 2;
    EXPECT_GT(node(s, 4, 6, -30000, 30000), 1000);
    s.clearTranspositionTable();
    // The same position four plies back (history entry 0 never counts).
    s.keyHistory1[2] = board().hashKey[1];
    s.keyHistory2[2] = board().hashKey[2];
    EXPECT_EQ(node(s, 4, 6, -30000, 30000), 0);
}

TEST_F(KeltuSearchTest, TakingBackTheLastMoveScoresAtLeastZero) {
    SearchState& s = *state;
    setFen("4k3/8/8/8/8/8/8/3QK3 w - - 2 10");
    board().makeMove(14, 24);  // Qd1-d2; Black, a queen down, is to move
    s.lastMove[1 + 2] = SquarePair{24, 14};  // two plies earlier: Qd2-d1
    s.rootPly = 0;
    EXPECT_EQ(node(s, 3, 4, 0, 30000), 0);  // beta <= 0 for Black
    s.clearTranspositionTable();
    EXPECT_GE(node(s, 3, 4, -30000, 30000), 0);
    s.clearTranspositionTable();
    s.lastMove[1 + 2] = SquarePair{};
    EXPECT_LT(node(s, 3, 4, -30000, 30000), -1000);
}

TEST_F(KeltuSearchTest, RookAgainstBareKingReturnsBeta) {
    SearchState& s = *state;
    setFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_EQ(node(s, 2, 4, -808, 30000), 808);
    s.clearTranspositionTable();
    EXPECT_EQ(node(s, 2, 4, -700, 30000), 700);
}

TEST_F(KeltuSearchTest, NullMoveNeedsMaterial) {
    SearchState& s = *state;
    SearchTrace trace;
    s.trace = &trace;
    // r = 5, a window far below the static score.
    setFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    node(s, 2, 7, 5000, 30000);
    EXPECT_GT(trace.nullMoves, 0);
    // A queen and four pawns: 4 / 2 + 10 < 4 * 1 + 9.
    trace.nullMoves = 0;
    s.clearTranspositionTable();
    setFen("4k3/pppp4/8/8/8/8/PPPP4/3QK3 w - - 0 1");
    node(s, 2, 7, 5000, 30000);
    EXPECT_EQ(trace.nullMoves, 0);

    // r = 3: the queen en prise keeps the threat test from cutting, the null
    // move is tried when the static score is at least beta.
    trace.nullMoves = 0;
    s.clearTranspositionTable();
    setFen("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR w KQkq - 4 4");
    node(s, 2, 5, -30000, 30000);
    const int e = s.staticEval[2];
    ASSERT_NE(e, 20000);
    s.clearTranspositionTable();
    trace.nullMoves = 0;
    node(s, 2, 5, -(e - 60), 30000);  // beta = e - 60
    EXPECT_GT(trace.nullMoves, 0);
}

TEST_F(KeltuSearchTest, ChecksOnlyModeSearchesOnlyChecks) {
    SearchState& s = *state;
    SearchTrace trace;
    trace.ply = 2;
    s.trace = &trace;
    // White, a queen and more down, to move; with alpha 0 at r = 1 only
    // captures and quiet checks are searched.
    setFen("4k3/3rq3/8/8/8/8/8/R3K3 w - - 0 1");
    node(s, 2, 3, -30000, 0);
    ASSERT_FALSE(trace.moves.empty());
    EXPECT_TRUE(std::any_of(trace.moves.begin(), trace.moves.end(),
                            [](const SquarePair& m) { return m.from == 11 && m.to == 81; }));  // Ra8+
    for (const SquarePair& m : trace.moves) {
        Board& b = board();
        const bool capture = b.squares[m.to] != 0;
        const bool check = b.givesCheck(m.from, m.to, b.squares[m.from] & 7, b.kingSquare[BLACK]) != 0;
        EXPECT_TRUE(capture || check) << m.from << "-" << m.to;
    }
}

TEST_F(KeltuSearchTest, TableScoreBeyondTheLimit) {
    SearchState& s = *state;
    setFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    TTEntry& e = s.hash.ttSlot(board().hashKey[0]);
    storeEntry(e, board(), 20, 0, 19900, BOUND_EXACT, 0, 0, s.hash.generation());
    EXPECT_EQ(node(s, 2, 4, -19000, 19000), 19800);
    storeEntry(e, board(), 20, 0, -19900, BOUND_EXACT, 0, 0, s.hash.generation());
    EXPECT_EQ(node(s, 2, 4, -19000, 19000), -19800);
}

TEST_F(KeltuSearchTest, QuiesceStopsEightPliesPastTheDepth) {
    SearchState& s = *state;
    setFen("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR w KQkq - 4 4");
    const Board& b = board();
    selectEvalSlots(s, b);
    const int stand = 0 - evaluateSide(s, b, BLACK) + evaluateSide(s, b, WHITE);
    EXPECT_EQ(quiesce(s, 0, 10, 2, -30000, 30000, 0), stand);
    EXPECT_EQ(quiesce(s, 0, 59, 55, -30000, 30000, 0), stand);
    // Far above beta: material - 1000 at once.
    EXPECT_EQ(quiesce(s, 3000, 3, 2, -30000, 1000, 0), 2000);
}

TEST(KeltuBench, NodeCountIsPinned) {
    // A change meant to alter the search updates this figure and says so in
    // its commit message.
    for (int run = 0; run < 2; ++run) {
        enginetest::EngineProcess p;
        ASSERT_TRUE(p.start(enginetest::programPath("keltu_bench"), {"6"}));
        const auto line = p.expectPrefix("bench nodes ", enginetest::scaled(enginetest::Milliseconds{60000}));
        ASSERT_TRUE(line);
        EXPECT_EQ(*line, "bench nodes 185230");
        EXPECT_EQ(p.before().size(), 8u);
        for (const std::string& l : p.before())
            EXPECT_TRUE(std::regex_match(l, std::regex(R"(^depth 6 nodes \d+ ms \d+ nps \d+$)"))) << l;
        EXPECT_EQ(p.readUntilExit().code, 0);
    }
}

// The benchmark searches without input polls; the program polls its input
// every few hundred nodes of a fixed-depth search, which counts the same nodes.
TEST(KeltuBench, APollingSearchCountsTheBenchNodes) {
    enginetest::EngineProcess bench;
    ASSERT_TRUE(bench.start(enginetest::programPath("keltu_bench"), {"6"}));
    ASSERT_TRUE(bench.expectPrefix("bench nodes ", enginetest::scaled(enginetest::Milliseconds{60000})));
    const std::regex benchLine(R"(^depth 6 nodes (\d+) .*)");
    std::vector<std::string> benchNodes;
    for (const std::string& l : bench.before())
        if (std::smatch m; std::regex_match(l, m, benchLine)) benchNodes.push_back(m[1]);
    ASSERT_EQ(benchNodes.size(), 8u);
    // The first two benchmark boards, as the opening walk has them.
    const std::pair<std::string, std::string> boards[] = {{openingWalk()[0], benchNodes[0]},
                                                          {openingWalk()[4], benchNodes[1]}};
    for (const auto& [fen, nodes] : boards) {
        Program p;
        p.enter();
        p.send({"post", "setboard " + fen, "sd 6", "go"});
        const auto move = p.process.expectPrefix("move ", wait);
        ASSERT_TRUE(move) << fen;
        std::string last;
        for (const std::string& l : p.process.before())
            if (l.rfind("6 ", 0) == 0 && isThinkingLine(l)) last = l;
        std::istringstream words(last);
        std::string depth, score, time, counted;
        words >> depth >> score >> time >> counted;
        EXPECT_EQ(counted, nodes) << fen << ": " << last;
    }
}

} // namespace
} // namespace keltu::test

namespace keltu::test {
namespace {

// The first root move's re-search windows after an aspiration failure. High:
// (s - 1, s + 57), then (s - 1, max(s + 350, 350)), then (B, 30000). Low:
// (s - 57, s + 1), then (min(s - 350, -350), s + 1).
TEST(KeltuRootSearch, AspirationLadders) {
    initGlobals();
    const struct {
        const char* fen;
        int depth;
    } positions[] = {
        {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 6},
        {"r5k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1", 6},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 9},
    };
    int highs = 0, lows = 0, deep = 0;
    for (const auto& pos : positions) {
        Engine engine;
        SearchState& s = *engine.searchState;
        SearchTrace trace;
        s.trace = &trace;
        engine.setPost(0);
        engine.setDepth(pos.depth);
        ASSERT_GE(engine.setPositionFen(pos.fen), 0) << pos.fen;
        s.pollInterval = INT64_MAX / 4;
        think(s, engine.game);
        const auto& r = trace.rootSearches;
        for (std::size_t i = 0; i + 1 < r.size(); ++i) {
            const RootSearchRecord& a = r[i];
            if (a.hi - a.lo != 110 && a.hi - a.lo != 140) continue;  // aspiration windows only
            if (a.result > a.lo && a.result < a.hi) continue;
            const RootSearchRecord& b = r[i + 1];
            ASSERT_EQ(b.move, a.move) << pos.fen;
            if (a.result >= a.hi) {
                ++highs;
                EXPECT_EQ(b.lo, a.result - 1);
                EXPECT_EQ(b.hi, a.result + 57);
                if (b.result < b.hi || i + 2 >= r.size()) continue;
                const RootSearchRecord& c = r[i + 2];
                ++deep;
                EXPECT_EQ(c.lo, b.result - 1);
                EXPECT_EQ(c.hi, std::max(b.result + 350, 350));
                if (c.result < c.hi || i + 3 >= r.size()) continue;
                EXPECT_EQ(r[i + 3].lo, c.hi);
                EXPECT_EQ(r[i + 3].hi, 30000);
            } else {
                ++lows;
                EXPECT_EQ(b.lo, a.result - 57);
                EXPECT_EQ(b.hi, a.result + 1);
                if (b.result > b.lo || i + 2 >= r.size()) continue;
                ++deep;
                EXPECT_EQ(r[i + 2].lo, std::min(b.result - 350, -350));
                EXPECT_EQ(r[i + 2].hi, b.result + 1);
            }
        }
    }
    EXPECT_GT(highs, 0);
    EXPECT_GT(lows, 0);
    EXPECT_GT(deep, 0);
}

} // namespace
} // namespace keltu::test
