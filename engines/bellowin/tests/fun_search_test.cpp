#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "collect_sink.h"
#include "fixture.h"
#include "moves/notation.h"
#include "search/fun_search.h"

namespace bellowin {
namespace {

using TextSink = test::CollectSink;

class Strength : public test::EngineTables {
protected:
    // One record per legal root move, each with its move alone as the line, scored in turn.
    std::vector<RootRecord> recordsFor(Board& b, const std::vector<int>& scores) {
        Move list[kMaxMoves];
        const int n = static_cast<int>(generateLegal(b, list) - list);
        std::vector<RootRecord> out(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            out[i] = RootRecord{};
            out[i].pv[0] = list[i];
            out[i].score = i < static_cast<int>(scores.size()) ? scores[i] : scores.back();
        }
        return out;
    }
    RootRecord line(Board& b, int score, std::initializer_list<const char*> moves) {
        RootRecord r{};
        r.score = score;
        Board c;
        copy(c, b);
        PositionKeys k = computeKeys(c);
        int i = 0;
        for (const char* m : moves) {
            const Move mv = parseCoordinateMove(c, m);
            EXPECT_NE(mv, 0u) << m;
            r.pv[i++] = mv;
            UndoRecord undo{c.epSquare, c.halfmoveClock, c.castling, kEmpty, nullptr, nullptr};
            makeMove(k, c, mv, undo);
        }
        r.pv[i] = 0;
        return r;
    }
};

TEST_F(Strength, PickRanges) {
    const struct {
        int e, loss, percent;
    } cases[] = {{-101, 40, 80}, {-100, 45, 80}, {-1, 45, 80}, {0, 50, 85}, {99, 50, 85},
                 {100, 60, 90}, {250, 150, 95}, {350, 200, 99}, {1000, 200, 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.e);
        EXPECT_EQ(pickRanges(c.e), std::make_pair(c.loss, c.percent));
    }
}

TEST_F(Strength, MoveChoice) {
    Board start = test::boardOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    FunSettings settings;  // blunders disabled, range 0 -> 10
    // Close scores: a move from [0,2].
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        std::vector<RootRecord> r = recordsFor(start, {30, 28, 26, 20, 10, 0});
        platform::Rand15 random(seed);
        TextSink log;
        const int d = chooseMove(r.data(), static_cast<int>(r.size()), start, settings, random, log);
        EXPECT_TRUE(log.has("-> move in range [0,2] = " + std::to_string(d) + " out of 20")) << log.text;
        EXPECT_FALSE(log.has("blunder"));
        EXPECT_TRUE(log.has("-> move " + std::string(moveToText(r[d].pv[0])) + " = " + std::to_string(r[d].score)));
    }
    // The second move loses more than the maximum loss (50 here): walk back to the best.
    bool adjusted = false;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        std::vector<RootRecord> r = recordsFor(start, {100, 40, 30});
        platform::Rand15 random(seed);
        TextSink log;
        const int d = chooseMove(r.data(), static_cast<int>(r.size()), start, settings, random, log);
        EXPECT_EQ(d, 0);
        adjusted = adjusted || log.has("-> move looks too bad, adjusting...");
    }
    EXPECT_TRUE(adjusted);
    // A move 300 better is played nearly always.
    int best = 0;
    for (std::uint32_t seed = 1; seed <= 100; ++seed) {
        std::vector<RootRecord> r = recordsFor(start, {10, 10, 10, 10, 400});
        settings.pickPercentMax = 100;  // the range alone would often pick another move
        platform::Rand15 random(seed);
        TextSink log;
        const int d = chooseMove(r.data(), static_cast<int>(r.size()), start, settings, random, log);
        best += r[d].score == 400;
    }
    EXPECT_GE(best, 96);
}

TEST_F(Strength, EasyRecaptureAndBlunders) {
    // White is a knight down and takes it back.
    Board b = test::boardOf("4k3/8/8/8/3n4/4P3/8/4K3 w - - 0 1");
    std::vector<RootRecord> r = recordsFor(b, {-125});
    for (RootRecord& rec : r)
        if (std::string(moveToText(rec.pv[0])) == "e3d4") rec.score = 100;
    platform::Rand15 random(3);
    TextSink log;
    FunSettings settings;
    const int d = chooseMove(r.data(), static_cast<int>(r.size()), b, settings, random, log);
    EXPECT_TRUE(log.has("-> easy (re)capture")) << log.text;
    EXPECT_EQ(std::string(moveToText(r[d].pv[0])), "e3d4");

    // The queen is lost on the fourth move of one line and on the second of another.
    Board q = test::boardOf("3r2k1/8/8/8/8/8/7P/3Q2K1 w - - 0 1");
    std::vector<RootRecord> lines = {
        line(q, 300, {"d1d8"}),
        line(q, 25, {"h2h3", "g8h8", "g1h2", "d8d1", "h2g3"}),
        line(q, 25, {"h2h3", "d8d1", "g1h2", "d1d2"}),
        line(q, -19900, {"h2h3", "g8h8", "g1h2", "d8d1", "h2g3"}),
    };
    int value = 0, distance = 0;
    EXPECT_TRUE(isBlunder(lines.data(), 1, q, &value, &distance));
    EXPECT_EQ(value, 275);
    EXPECT_EQ(distance, 4);
    EXPECT_FALSE(isBlunder(lines.data(), 2, q, &value, &distance));
    EXPECT_FALSE(isBlunder(lines.data(), 3, q, &value, &distance));
    // With a blunder distance of 4 the entry at distance 4 is found and may be played.
    settings.blunderDistance = 4;
    TextSink blunders;
    platform::Rand15 r2(5);
    chooseMove(lines.data(), 4, q, settings, r2, blunders);
    EXPECT_TRUE(blunders.has("-> found 1 blunder(s)!")) << blunders.text;
    EXPECT_TRUE(blunders.has("    h2h3 (value=275, distance=4)")) << blunders.text;
    EXPECT_EQ(blunders.has("-> playing blunder h2h3 (delta=0)"), blunders.has("-> move h2h3 = 25")) << blunders.text;
}

TEST_F(Strength, NodeRateSleepsAddUp) {
    static std::uint64_t now = 0;
    static std::uint64_t slept = 0, longest = 0;
    now = slept = longest = 0;
    struct Quiet : SearchObserver {
        int poll() override { return 0; }
        void start(std::uint32_t) override {}
        void progress(std::uint32_t, int, int, int, std::uint64_t, int) override {}
        void bestMove(Move, Move) override {}
        void principalVariation(std::uint32_t, int, int, int, std::uint64_t, const Move*, int) override {}
    } quiet;
    SearchPosition p;
    p.setUp(test::boardOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
    p.observer = &quiet;
    SearchContext* c = new SearchContext;
    c->clock = [] { return now; };
    c->sleep = [](std::uint32_t ms) {
        now += ms;
        slept += ms;
        longest = std::max<std::uint64_t>(longest, ms);
    };
    prepareSearch(*c, p);
    c->nodeRate = 10000;  // Limit KNPS 10
    c->checkInterval = c->nodesToCheck = rateCheckInterval(c->nodeRate);
    while (c->nodes < 100000) {
        c->nodes += static_cast<std::uint64_t>(c->nodesToCheck);
        periodicCheck(*c);
    }
    delete c;
    EXPECT_NEAR(static_cast<double>(slept), 10000.0, 200.0);
    EXPECT_LE(longest, 50u);
}

}  // namespace
}  // namespace bellowin
