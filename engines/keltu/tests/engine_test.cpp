// The engine state: time control, depth, move text, game record and draw tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/xboard.h"
#include "engine/engine.h"

namespace keltu::test {
namespace {

class KeltuEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        initGlobals();
        engine = std::make_unique<Engine>();
    }
    void play(const std::vector<std::string>& moves) {
        for (const std::string& m : moves) {
            ASSERT_TRUE(engine->checkMoveText(m, 0)) << m;
            engine->playMoveText(m, 0);
        }
    }
    SearchState& state() { return *engine->searchState; }
    GameRecord& game() { return engine->game; }
    std::unique_ptr<Engine> engine;
};

TEST_F(KeltuEngineTest, LevelSetsTheClock) {
    struct Case {
        const char* line;
        int sessionControl, moves, time, increment;
    };
    const Case cases[] = {
        {"level 40 5 0", 1, 40, 30000, 0},
        {"level 0 2 12", 0, 60, 12000, 1200},
        {"level 0 2:30 12", 0, 60, 12000, 1200},
        {"level 40 5 3", 1, 40, 30000, 0},  // no increment with a move count
        {"level -5 1 2", 0, 60, 6000, 200},  // negative count: sudden death
    };
    for (const Case& c : cases) {
        SetUp();
        applyLevel(*engine, c.line);
        EXPECT_EQ(state().sessionControl, c.sessionControl) << c.line;
        EXPECT_EQ(state().movesPerSession, c.moves) << c.line;
        EXPECT_EQ(state().timeLeft, c.time) << c.line;
        EXPECT_EQ(state().increment, c.increment) << c.line;
    }
    SetUp();
    applyLevel(*engine, "level");
    EXPECT_EQ(state().timeLeft, 30000);
}

TEST_F(KeltuEngineTest, DepthLimits) {
    struct Case {
        int n, fixed, min, max;
    };
    for (const Case& c : {Case{0, 0, 3, 52}, Case{-1, 1, 2, 1}, Case{5, 1, 6, 5}, Case{60, 1, 53, 52}}) {
        engine->setDepth(c.n);
        EXPECT_EQ(state().fixedDepth, c.fixed) << c.n;
        EXPECT_EQ(state().minDepth, c.min) << c.n;
        EXPECT_EQ(state().maxDepth, c.max) << c.n;
    }
}

TEST_F(KeltuEngineTest, PromotionLetters) {
    struct Case {
        const char* text;
        int square, type;
    };
    for (const Case& c : {Case{"e7e8", 85, QUEEN}, Case{"e7e8n", 85, KNIGHT}, Case{"e7d8r", 84, ROOK},
                          Case{"e7e8b", 85, BISHOP}, Case{"e7e8x", 85, QUEEN}}) {
        ASSERT_EQ(engine->setPositionFen("3r3k/4P3/8/8/8/8/8/K7 w - - 0 1"), 0);
        ASSERT_TRUE(engine->checkMoveText(c.text, 0)) << c.text;
        EXPECT_EQ(game().lastWasPromotion, 1);
        engine->playMoveText(c.text, 0);
        EXPECT_EQ(game().currentBoard.squares[c.square] & 7, c.type) << c.text;
        EXPECT_EQ(game().plyCount, 1);
        EXPECT_EQ(game().keyHistory1[1], game().currentBoard.hashKey[1]);
    }
    EXPECT_FALSE(engine->checkMoveText("e7e9", 0));
    EXPECT_FALSE(engine->checkMoveText("a1", 0));
}

TEST_F(KeltuEngineTest, RepetitionCountsThirdOccurrenceNotEntryZero) {
    const std::vector<std::string> round = {"g1f3", "g8f6", "f3g1", "f6g8"};
    play(round);
    play(round);
    EXPECT_EQ(engine->isRepetition(), 0);  // the start position is entry 0
    play(round);
    EXPECT_EQ(engine->isRepetition(), 1);
    engine->newGame();
    play({"e2e4", "e7e5"});
    play(round);
    play(round);
    EXPECT_EQ(engine->isRepetition(), 1);
}

TEST_F(KeltuEngineTest, UndoAndRemove) {
    play({"e2e4"});
    engine->undoPlies(2);
    EXPECT_EQ(game().plyCount, 1);
    const std::uint32_t afterE4 = game().currentBoard.hashKey[1];
    play({"e7e5", "g1f3"});
    engine->undoPlies(2);
    EXPECT_EQ(game().plyCount, 1);
    EXPECT_EQ(game().currentBoard.hashKey[1], afterE4);
    engine->undoPlies(1);
    Board start;
    start.clearBoard();
    start.setStartPosition();
    EXPECT_EQ(game().currentBoard.hashKey[1], start.hashKey[1]);
    EXPECT_EQ(game().plyCount, 0);

    ASSERT_EQ(engine->setPositionFen("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"), 1);
    const std::uint32_t setUp = game().currentBoard.hashKey[1];
    play({"e8d8", "e2e4"});
    engine->undoPlies(2);
    EXPECT_EQ(game().currentBoard.hashKey[1], setUp);
    EXPECT_EQ(game().keyHistory1[0], setUp);
}

TEST_F(KeltuEngineTest, RefusedFenKeepsTheGame) {
    play({"e2e4"});
    const std::uint32_t key = game().currentBoard.hashKey[1];
    EXPECT_EQ(engine->setPositionFen("8/8/8 w - - 0 1"), -1);
    EXPECT_EQ(game().plyCount, 1);
    EXPECT_EQ(game().setUpFromFen, 0);
    EXPECT_EQ(game().currentBoard.hashKey[1], key);
}

TEST_F(KeltuEngineTest, GameRecordGrowsPastAThousandPlies) {
    const std::vector<std::string> round = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 260; ++i) play(round);
    EXPECT_EQ(game().plyCount, 1040);
    EXPECT_GE(game().keyHistory1.size(), 1040u + maxPly + 1);
    engine->clearScoreHistory();
    EXPECT_EQ(game().score(1040), noScore);
    engine->undoPlies(1);
    EXPECT_EQ(game().plyCount, 1039);
}

// Fills the score history of a game of `plies` plies with `value`, one entry
// `outlierBack` plies back being `value` + `outlier`.
void fillScores(GameRecord& g, int plies, int halfmove, int value, int outlierBack = 0, int outlier = 0) {
    g.plyCount = plies;
    g.reserveFor(plies);
    for (int i = 0; i <= plies; ++i) g.scoreHistory[i] = value;
    if (outlierBack) g.scoreHistory[plies - outlierBack] = value + outlier;
    g.currentBoard.halfmoveClock = halfmove;
}

TEST_F(KeltuEngineTest, DrawOffersAndAcceptance) {
    struct Case {
        int plies, halfmove, value, outlierBack, outlier;
        int offer, accept;  // offer against a computer
    };
    const Case cases[] = {
        {80, 40, 100, 0, 0, 1, 1},     // settled for 38 plies
        {80, 39, 100, 0, 0, 0, 0},     // clock too short
        {80, 40, 400, 0, 0, 0, 0},     // too good to offer
        {50, 40, -30, 0, 0, 0, 1},     // offered only from -20
        {50, 40, 100, 10, 30, 1, 1},   // band of 50 at 48 plies
        {50, 40, 100, 10, 60, 0, 0},   // band of 75 needs 58 plies
        {80, 40, 100, 10, 60, 1, 1},
        {80, 40, 100, 10, 110, 0, 0},  // outside every band
        {70, 0, 0, 0, 0, 1, 1},        // five zero scores from ply 70
        {70, 0, 0, 8, 1, 0, 0},        // one score of 1 spoils both
        {70, 0, -10, 0, 0, 0, 1},      // all at most 0
        {69, 0, -10, 0, 0, 0, 0},
        {1, 0, -500, 0, 0, 0, 1},
        {59, 0, -250, 0, 0, 0, 0},
        {60, 0, -250, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        fillScores(game(), c.plies, c.halfmove, c.value, c.outlierBack, c.outlier);
        const std::string label = std::to_string(c.plies) + "/" + std::to_string(c.value) + "/" +
                                  std::to_string(c.outlier);
        EXPECT_EQ(engine->acceptsDraw(), c.accept) << label;
        EXPECT_EQ(engine->shouldOfferDraw(), 0) << label;  // a human opponent
        engine->setOpponentHuman(0);
        EXPECT_EQ(engine->shouldOfferDraw(), c.offer) << label;
    }
    SetUp();
    EXPECT_EQ(engine->acceptsDraw(), 0);
}

TEST_F(KeltuEngineTest, StyleText) {
    int weights[13];
    std::fill(weights, weights + 13, 30);
    applyStyleText(*engine,
                   "hash=64\nbook=0\nx=0\nresign=8\ndepth=0\nopponent=2\nnotation=1\n"
                   "--- weights\nET01=10\nET02=200\n*ET03=5",
                   weights);
    EXPECT_EQ(engine->hashMegabytes(), 64);
    EXPECT_EQ(engine->bookEnabled, 0);
    EXPECT_EQ(state().resignScore, -1920);
    EXPECT_EQ(state().fixedDepth, 0);
    EXPECT_EQ(state().opponentHuman, 1);
    EXPECT_EQ(state().pvNotation, 1);
    EXPECT_EQ(weights[0], 10);
    EXPECT_EQ(weights[1], 100);
    EXPECT_EQ(weights[2], 30);

    SetUp();
    std::fill(weights, weights + 13, 30);
    depthFromStyle = opponentFromStyle = 0;
    applyStyleText(*engine, "hash=-16\nbook=0\n", weights);
    EXPECT_EQ(engine->hashMegabytes(), 1);
    EXPECT_EQ(engine->bookEnabled, 1);
    EXPECT_EQ(weights[0], 0);

    SetUp();
    applyStyleText(*engine, "a=8 b=1 c=0 d=2 e=5 f=1 g=7 h=9", weights);
    EXPECT_EQ(state().fixedDepth, 1);
    EXPECT_EQ(state().maxDepth, 5);
    EXPECT_EQ(depthFromStyle, 1);
    EXPECT_EQ(state().opponentHuman, 0);
    EXPECT_EQ(opponentFromStyle, 1);
    EXPECT_EQ(state().pvNotation, 0);  // 7 is not a notation
    depthFromStyle = opponentFromStyle = 0;

    SetUp();
    applyStyleText(*engine, "a=8 b=1 c=0 d=-2147483648 e=99", weights);
    EXPECT_EQ(state().resignScore, 30000);  // the nearest bound, -125 pawns
    SetUp();
    applyStyleText(*engine, "a=8 b=1 c=0 d=2147483647 e=99", weights);
    EXPECT_EQ(state().resignScore, -30000);
    depthFromStyle = opponentFromStyle = 0;
}

TEST_F(KeltuEngineTest, DecisionResults) {
    struct Case {
        const char* fen;
        int mated, drawn;
        const char* move;
    };
    const Case cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 1, 0, ""},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0, 1, ""},
        {"8/8/8/4k3/8/8/3B4/4K3 w - - 0 1", 0, 1, ""},
        {"kn3r2/8/8/8/8/7p/7P/7K w - - 0 1", 0, 0, "h1g1"},
    };
    for (const Case& c : cases) {
        ASSERT_GE(engine->setPositionFen(c.fen), 0);
        moveCommitted = 1;
        engine->decideMove(1);
        EXPECT_EQ(engine->isMated, c.mated) << c.fen;
        EXPECT_EQ(engine->isDrawn, c.drawn) << c.fen;
        if (*c.move) {
            EXPECT_STREQ(engine->bestMoveText, c.move);
            EXPECT_EQ(game().plyCount, 1);
            EXPECT_EQ(game().scoreHistory[1], 0);
        }
    }
}

} // namespace
} // namespace keltu::test
