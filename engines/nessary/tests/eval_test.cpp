// Evaluation: bit tables, pawn structure, endgame rules, scaling and the pawn hash.
#include "eval/bit_tables.h"
#include "eval/evaluate.h"
#include "test_util.h"

#include <gtest/gtest.h>

namespace nessary::test {
namespace {

TEST(BitTablesTest, HighestBitAndFirstAdjacentPair) {
    BuildBitTables();
    const struct {
        int mask, highest, pair;
    } cases[] = {
        {0x00, 0, 0}, {0x80, 1, 0}, {0x40, 2, 0}, {0x01, 8, 0}, {0xC0, 1, 1},
        {0x03, 7, 7}, {0x55, 2, 0}, {0x16, 4, 6}, {0xFF, 1, 1}, {0x81, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(highestBitIndex[c.mask], c.highest) << c.mask;
        EXPECT_EQ(firstAdjacentPair[c.mask], c.pair) << c.mask;
    }
}

class EvalTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        BuildBitTables();
        ClearPawnHash();
    }
    // Set-up makes the engine play neither side; `engineSide` chooses the head-on term.
    static int eval(const std::string& fen, int alpha = -32767, int beta = 32767, int engineSide = 2) {
        EXPECT_TRUE(SetupFromFen(fen)) << fen;
        engineState.engineSide = engineSide;
        return EvaluatePosition(board.sideToMove, alpha, beta);
    }
};

TEST_F(EvalTest, StartPositionIsLevel) {
    EXPECT_EQ(eval(kStartFen), 0);
    engineState.whiteCastlingRights = engineState.blackCastlingRights = 2;
    ClearPawnHash();
    EXPECT_EQ(eval(kStartFen, -32767, 32767, 0), 0);
}

TEST_F(EvalTest, LazyExitWhenMaterialDecidesTheWindow) {
    EXPECT_EQ(eval(kStartFen, 1000, 1001), 225);
    EXPECT_EQ(eval(kStartFen, -1001, -1000), -225);
}

TEST_F(EvalTest, PawnStructureScores) {
    const struct {
        const char* fen;
        int score, whitePassed, blackPassed;
    } cases[] = {
        // A lone passer on e5: advance 12, passed 55, isolated 10 and open-isolated 6.
        {"4k3/8/8/4P3/8/8/8/4K3 w - -", 51, 0x08, 0},
        // Doubled on e4/e5: the front one keeps half (28) of its 55 and pays 10;
        // the rear one has 7 + 30; two isolated (25) and open (12).
        {"4k3/8/8/4P3/4P3/8/8/4K3 w - -", 12 + 55 - 27 - 10 + 7 + 30 - 25 - 12, 0x08, 0},
        // Mirrored for Black.
        {"4k3/8/8/8/4p3/8/8/4K3 w - -", -51, 0, 0x08},
        // Side by side on d4/e4: advance 7, neighbour 2, passed 30 each.
        {"4k3/8/8/8/3PP3/8/8/4K3 w - -", 2 * (7 + 2 + 30), 0x18, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SetupFromFen(c.fen)) << c.fen;
        EXPECT_EQ(EvaluatePawnStructure(), c.score) << c.fen;
        EXPECT_EQ(currentPawnEntry().whitePassed, c.whitePassed) << c.fen;
        EXPECT_EQ(currentPawnEntry().blackPassed, c.blackPassed) << c.fen;
    }
}

TEST_F(EvalTest, OppositeBishopsWithEqualUnitsScaleByAQuarter) {
    // The White bishop on c1 (dark, as Black's f8) or d1 (light): same table value and mobility.
    const int sameColour = eval("4kb2/7p/8/PP6/8/8/8/2B3K1 w - -");
    const int opposite = eval("4kb2/7p/8/PP6/8/8/8/3B2K1 w - -");
    EXPECT_GT(sameColour, 0);
    EXPECT_EQ(opposite, sameColour >> 2);
}

TEST_F(EvalTest, BishopAndKnightDriveTheKingToTheBishopsCorner) {
    // Light-squared bishop: a8 is its corner, h8 is not; the White king is on e5.
    const int inCorner = eval("k7/8/8/4K3/8/8/8/4NB2 w - -");
    const int wrongCorner = eval("7k/8/8/4K3/8/8/8/4NB2 w - -");
    EXPECT_EQ(inCorner, 800 + 100 - 15 * 4 + 105);
    EXPECT_GT(inCorner, wrongCorner);
}

TEST_F(EvalTest, DrawishEndgames) {
    const struct {
        const char* fen;
        int verdict;
    } cases[] = {
        {"k7/8/8/P7/8/2K5/8/8 w - -", -1},    // defender in the rook pawn's corner
        {"8/8/8/P7/8/2K5/8/k7 w - -", 0},     // defender far away
        {"k7/8/8/P7/8/2K5/8/4B3 w - -", -1},  // bishop of the wrong colour (e1 dark, a8 light)
        {"k7/8/8/P7/8/2K5/8/5B2 w - -", 0},   // bishop of the corner's colour
        {"4k3/8/8/8/8/8/8/R3K2b w - -", -1},  // rook against minor, no White pawns
        {"4k3/8/8/8/8/8/8/4K1N1 w - -", -1},  // lone knight
        {"4k3/p7/8/8/8/8/P7/4K3 w - -", 0},   // pawns on both sides
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SetupFromFen(c.fen)) << c.fen;
        EXPECT_EQ(RecogniseDrawishEndgame(board.sideToMove == 0), c.verdict) << c.fen;
    }
    EXPECT_EQ(eval("k7/8/8/P7/8/2K5/8/8 w - -"), 0);
    EXPECT_GT(eval("8/8/8/P7/8/2K5/8/k7 w - -"), 0);
}

TEST_F(EvalTest, PawnHashHitsGiveTheFreshValue) {
    // More than four White pawns with head-on blocks: the term follows the engine's side.
    const std::string fen = "r3k2r/ppp2ppp/8/3pp3/3PP3/8/PPP2PPP/R3K2R w KQkq -";
    int fresh[2];
    for (int side = 0; side < 2; ++side) {
        ClearPawnHash();
        fresh[side] = eval(fen, -32767, 32767, side);
    }
    EXPECT_EQ(fresh[1] - fresh[0], 40);  // 20 for two head-on pairs, taken or given
    for (int round = 0; round < 2; ++round)
        for (int side = 0; side < 2; ++side) EXPECT_EQ(eval(fen, -32767, 32767, side), fresh[side]) << round << side;
}

} // namespace
} // namespace nessary::test
