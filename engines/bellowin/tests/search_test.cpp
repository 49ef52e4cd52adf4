#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "moves/notation.h"
#include "search/bench.h"
#include "search/search.h"

namespace bellowin {
namespace {

// Records what the search reports; answers polls from a script.
class Recorder : public SearchObserver {
public:
    int poll() override {
        ++polls;
        if (pollAnswers.empty()) return 0;
        const int r = pollAnswers.front();
        pollAnswers.erase(pollAnswers.begin());
        return r;
    }
    void start(std::uint32_t) override {}
    void progress(std::uint32_t, int, int, int, std::uint64_t, int) override {}
    void bestMove(Move m, Move p) override {
        best = m;
        ponder = p;
        ++bestCount;
    }
    void principalVariation(std::uint32_t, int depth, int, int score, std::uint64_t, const Move*, int line) override {
        depths.push_back(depth);
        scores.push_back(score);
        lines.push_back(line);
    }
    std::vector<int> pollAnswers;
    int polls = 0;
    Move best = 0, ponder = 0;
    int bestCount = 0;
    std::vector<int> depths, scores, lines;
};

class Search : public test::EngineTables {
protected:
    void SetUp() override {
        EngineTables::SetUp();
        position.observer = &recorder;
    }
    void setUp(const char* fen, std::initializer_list<const char*> moves = {}) {
        position.setUp(test::boardOf(fen));
        for (const char* m : moves) {
            const Move mv = parseCoordinateMove(position.board, m);
            ASSERT_NE(mv, 0u) << m;
            position.play(mv);
        }
        position.observer = &recorder;
    }
    SearchPosition position;
    Recorder recorder;
};

TEST_F(Search, DepthOneReportsNoVariation) {
    setUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    position.limits.depth = 1;
    searchRoot(position);
    EXPECT_EQ(recorder.bestCount, 1);
    EXPECT_NE(recorder.best, 0u);
    EXPECT_TRUE(recorder.depths.empty());
    position.limits.depth = 3;
    searchRoot(position);
    ASSERT_FALSE(recorder.depths.empty());
    EXPECT_EQ(recorder.depths.front(), 2);
    EXPECT_EQ(recorder.depths.back(), 3);
    for (int line : recorder.lines) EXPECT_EQ(line, 0);
}

TEST_F(Search, RootsWithoutMoves) {
    const struct {
        const char* fen;
        int score;
    } cases[] = {
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},       // stalemate
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", -20000},   // mate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        setUp(c.fen);
        position.limits.depth = 4;
        EXPECT_EQ(searchRoot(position), kNoScore);
        EXPECT_EQ(recorder.best, 0u);
        SearchContext* context = new SearchContext;
        prepareSearch(*context, position);
        EXPECT_EQ(runIterations(*context), c.score);
        delete context;
    }
}

TEST_F(Search, MateFoundAndMateLimit) {
    // A back-rank mate in one.
    setUp("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    position.limits.mate = 1;
    position.limits.whiteTime = 100000;
    position.limits.blackTime = 100000;
    std::uint64_t nodes = 0;
    const int score = searchRoot(position, &nodes);
    EXPECT_EQ(score, 19999);
    EXPECT_EQ(moveToText(recorder.best), std::string("d1d8"));
    EXPECT_EQ(recorder.depths.size(), 0u);  // stopped in iteration 1: no report yet
}

TEST_F(Search, SingleReplyStopsAfterIterationFive) {
    setUp("k7/8/8/8/8/7N/6PP/r6K w - - 0 1");
    position.limits.whiteTime = 1000000;
    position.limits.blackTime = 1000000;
    searchRoot(position);
    EXPECT_EQ(moveToText(recorder.best), std::string("h3g1"));
    ASSERT_FALSE(recorder.depths.empty());
    EXPECT_EQ(recorder.depths.back(), 5);
}

TEST_F(Search, RepetitionInTheGameScoresZero) {
    // Knights out and back twice: the start position recurs.
    setUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
          {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"});
    SearchContext* context = new SearchContext;
    prepareSearch(*context, position);
    // Black's f6g8 repeats the start position.
    const Move back = parseCoordinateMove(context->board, "f6g8");
    UndoRecord undo{context->board.epSquare, context->board.halfmoveClock, context->board.castling, kEmpty, nullptr,
                    nullptr};
    makeMove(context->keys, context->board, back, undo);
    context->nodesAt[1].move = back;
    setUpNode(*context, 1);
    EXPECT_TRUE(isDraw(*context, 1));
    delete context;
    // A FEN clock larger than the history reads nothing before it.
    setUp("4k3/8/8/8/8/8/8/4K2R w - - 90 1", {"e1f1"});
    context = new SearchContext;
    prepareSearch(*context, position);
    EXPECT_FALSE(isDraw(*context, 0));
    delete context;
}

TEST_F(Search, MultiPvNumbersItsLines) {
    setUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    position.limits.depth = 3;
    position.limits.multiPv = 3;
    searchRoot(position);
    ASSERT_GE(recorder.lines.size(), 3u);
    const std::vector<int> last(recorder.lines.end() - 3, recorder.lines.end());
    EXPECT_EQ(last, (std::vector<int>{1, 2, 3}));
    const std::vector<int> scores(recorder.scores.end() - 3, recorder.scores.end());
    EXPECT_GE(scores[0], scores[1]);
    EXPECT_GE(scores[1], scores[2]);
}

TEST_F(Search, NodeLimitEndsAfterIterationTwo) {
    setUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    position.limits.nodes = 1000;
    std::uint64_t nodes = 0;
    searchRoot(position, &nodes);
    EXPECT_NE(recorder.best, 0u);
    ASSERT_GE(recorder.depths.size(), 1u);  // iteration 2 completed and reported
    EXPECT_GE(nodes, 1000u);
    EXPECT_LT(nodes, 1100u);
    // Iteration 2 always completes, however small the limit.
    Recorder second;
    position.observer = &second;
    position.limits.nodes = 1;
    searchRoot(position, &nodes);
    ASSERT_FALSE(second.depths.empty());
    EXPECT_EQ(second.depths.back(), 2);
}

TEST_F(Search, ClockOffWaitsForStopAndStopDuringEarlyIterationsWaits) {
    setUp("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    position.limits.infinite = true;
    recorder.pollAnswers = {0, 0, 1};
    searchRoot(position);
    EXPECT_EQ(recorder.bestCount, 1);
    EXPECT_EQ(moveToText(recorder.best), std::string("d1d8"));
    EXPECT_GE(recorder.polls, 3);
}

TEST(TimeAllotment, ShortClocksConvergeOnTheIncrement) {
    const struct {
        std::int64_t time;
        bool given;
        std::uint64_t increment;
        std::uint32_t movesToGo;
        bool ponder;
        bool limited;
        std::uint32_t target, maximum;
    } cases[] = {
        {0, false, 0, 0, false, false, 0, 0},          // no clock: untimed
        {0, true, 1000, 0, false, true, 0, 0},         // out of time: the quickest answer
        {-5, true, 1000, 0, false, true, 0, 0},
        {2000, true, 50, 0, false, true, 81, 324},     // (1000 + 29 x 50) / 30, four times that at most
        {1500, true, 50, 0, false, true, 65, 250},     // at most half of what lies above the last second
        {1050, true, 50, 0, false, true, 50, 50},      // within the last second: the increment
        {1000, true, 50, 0, false, true, 50, 50},
        {600, true, 50, 0, false, true, 30, 30},       // below it, a twentieth of the clock
        {100, true, 50, 0, false, true, 5, 5},
        {900, true, 0, 0, false, true, 0, 0},          // no increment to spend
        {61000, true, 0, 0, false, true, 2000, 8000},
        {61000, true, 0, 0, true, true, 2400, 9600},   // pondering: a fifth more
        {61000, true, 0, 1, false, true, 30000, 30000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.time) + " + " + std::to_string(c.increment));
        const TimeAllotment a = allotTime(c.time, c.given, c.increment, c.movesToGo, c.ponder);
        EXPECT_EQ(a.limited, c.limited);
        EXPECT_EQ(a.target, c.target);
        EXPECT_EQ(a.maximum, c.maximum);
    }
    // Over the last two seconds the allotment only shrinks, and from the last second on it stays
    // within the increment.
    std::uint32_t previous = 0xffffffffu;
    for (std::int64_t t = 2000; t > 0; t -= 10) {
        const TimeAllotment a = allotTime(t, true, 50, 0, false);
        EXPECT_LE(a.maximum, previous) << t;
        if (t <= 1000) {
            EXPECT_LE(a.maximum, 50u) << t;
        }
        previous = a.maximum;
    }
}

// A clock that runs with the node count: a slow node rate of 10 nodes per ms.
const SearchContext* slowContext = nullptr;
std::uint64_t slowClock() { return 1000000 + slowContext->nodes / 10; }

TEST_F(Search, ATimedSearchReadsTheClockOftenWhateverItsNodeRate) {
    const struct {
        const char* name;
        std::uint32_t whiteTime, whiteIncrement, moveTime;
        std::uint32_t maximum;
    } cases[] = {
        {"clock", 2000, 50, 0, 324},
        {"short clock", 900, 50, 0, 45},
        {"move time", 0, 0, 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setUp("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
        position.limits.whiteTime = c.whiteTime;
        position.limits.whiteClock = c.whiteTime > 0;
        position.limits.whiteIncrement = c.whiteIncrement;
        position.limits.moveTime = c.moveTime;
        std::unique_ptr<SearchContext> context(new SearchContext);
        slowContext = context.get();
        context->clock = slowClock;
        prepareSearch(*context, position);
        EXPECT_EQ(context->maximumTime, c.maximum);
        runIterations(*context);
        EXPECT_NE(context->bestMove, 0u);
        // The stop comes within a few ms of the limit (a check interval every 32768 nodes
        // would have been 3 s at this rate).
        EXPECT_LE(context->elapsed(), c.maximum + 10) << context->nodes << " nodes";
    }
}

TEST_F(Search, BenchNodesArePinned) {
    EXPECT_EQ(benchNodes(kBenchDepth, false), 495964u);
}

}  // namespace
}  // namespace bellowin
