// The constant tables: rows and values they must hold.
#include <gtest/gtest.h>

#include "board_checker.h"
#include "eval/piece_tables.h"
#include "eval/square_tables.h"

namespace tarno {
namespace {

class TablesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { board_ = test::NewBoard().release(); }
    static void TearDownTestSuite() { delete board_; }
    static Board* board_;
};
Board* TablesTest::board_ = nullptr;

int Delta(int d) { return d + 128; }

TEST_F(TablesTest, ExchangeOutcomeRows)
{
    struct Case { std::uint32_t index; int whiteFirst, blackFirst; };
    const Case cases[] = {
        {0x0000, 0, 0},   // nobody attacks
        {0x0020, 15, 0},  // one White pawn
        {0x2020, 14, 14}, // a pawn each
        {0x2004, 6, 14},  // White queen, Black pawn
        {0x0180, 0, 12},  // White king, Black minor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(ExchangeOutcomeTable[c.index], c.whiteFirst + 16 * c.blackFirst);
    }
    EXPECT_FALSE(WhiteCannotWinOutright(0x0020));
    EXPECT_TRUE(WhiteCannotWinOutright(0x2020));
    EXPECT_FALSE(BlackCannotWinOutright(0x2000));
    EXPECT_TRUE(BlackCannotWinOutright(0x2020));
}

TEST_F(TablesTest, DistancesAndDirections)
{
    EXPECT_EQ(KingDistance[Delta(17)], 1);
    EXPECT_EQ(KingDistance[Delta(-17)], 1);
    EXPECT_EQ(KingDistance[Delta(119)], 7);
    EXPECT_EQ(KingDistance[Delta(8)], 8);
    EXPECT_EQ(KingDistance[Delta(-33)], 2);

    EXPECT_EQ(MoveDirection[kWhiteKing][Delta(2)], 1);
    EXPECT_EQ(AttackDirection[kWhiteKing][Delta(2)], kNoDirection);
    EXPECT_EQ(MoveDirection[kWhiteKing][Delta(-2)], -1);
    EXPECT_EQ(AttackDirection[kWhiteKing][Delta(1)], 0);
    EXPECT_EQ(MoveDirection[kWhitePawn][Delta(32)], 16);
    EXPECT_EQ(MoveDirection[kWhitePawn][Delta(-16)], kNoDirection);
    EXPECT_EQ(AttackDirection[kWhitePawn][Delta(16)], kNoDirection);
    EXPECT_EQ(AttackDirection[kBlackPawn][Delta(-15)], 0);
    EXPECT_EQ(MoveDirection[kBlackPawn][Delta(-32)], -16);
    EXPECT_EQ(AttackDirection[kWhiteKnight][Delta(33)], 0);
    EXPECT_EQ(AttackDirection[kWhiteKnight][Delta(32)], kNoDirection);
    // Sliders walk their unit step, adjacent squares included.
    EXPECT_EQ(AttackDirection[kWhiteBishop][Delta(119)], 17);
    EXPECT_EQ(AttackDirection[kBlackBishop][Delta(-15)], -15);
    EXPECT_EQ(AttackDirection[kWhiteBishop][Delta(16)], kNoDirection);
    EXPECT_EQ(AttackDirection[kWhiteRook][Delta(-112)], -16);
    EXPECT_EQ(AttackDirection[kWhiteRook][Delta(7)], 1);
    EXPECT_EQ(AttackDirection[kWhiteRook][Delta(8)], kNoDirection);
    EXPECT_EQ(AttackDirection[kBlackQueen][Delta(-7)], -1);
    EXPECT_EQ(AttackDirection[kBlackQueen][Delta(45)], 15);
    EXPECT_EQ(AttackDirection[kEmpty][Delta(1)], kNoDirection);
}

TEST_F(TablesTest, KnightVia)
{
    // Steps are tried in the order -33, -31, -18, -14, 14, 18, 31, 33.
    EXPECT_EQ(KnightVia[0][Delta(66)], 33); // only 33 + 33
    EXPECT_EQ(KnightVia[1][Delta(66)], 0);
    EXPECT_EQ(KnightVia[0][Delta(2)], -31);
    EXPECT_EQ(KnightVia[1][Delta(2)], 33);
    EXPECT_EQ(KnightVia[0][Delta(0)], 0);
    EXPECT_EQ(KnightVia[0][Delta(1)], 0);
}

TEST_F(TablesTest, PieceConstants)
{
    EXPECT_EQ(PieceFlags[kWhitePawn], 0x151u);
    EXPECT_EQ(PieceFlags[kBlackPawn], 0x40a2u);
    EXPECT_EQ(PieceFlags[kWhiteKing], 0x205bu);
    EXPECT_EQ(PieceFlags[kBlackKing], 0x800acu);
    EXPECT_EQ(PieceFlags[kBlackQueen], 0x400aau);
    EXPECT_EQ(PieceMaterial[kBlackQueen], -1950);
    EXPECT_EQ(PieceMarginValue[kEmpty], 300);
    EXPECT_EQ(PieceMarginValue[kWhitePawn], 400);
    EXPECT_EQ(PieceMarginValue[kBlackQueen], 2150);
    EXPECT_EQ(PieceMarginValue[kWhiteRook], 1100);
    EXPECT_EQ(SliderAttackBit[kBlackRook], 0x800u);
    EXPECT_EQ(AttackSetBit[kBlackKing], 0x8000u);
    EXPECT_EQ(ExchangeUnit[kWhiteKing], 15);

    EXPECT_EQ(TrailingZeroCount[0], 8);
    EXPECT_EQ(TrailingZeroCount[128], 7);
    EXPECT_EQ(TrailingZeroCount[12], 2);

    EXPECT_EQ(DeltaDirectionBit[17], 0x80000u);
    EXPECT_EQ(DeltaDirectionBit[15], 0x40000u);
    EXPECT_EQ(DeltaDirectionBit[49], 0x20000u);
    EXPECT_EQ(DeltaDirectionBit[47], 0x10000u);
    EXPECT_EQ(DeltaDirectionBit[16], 0x200000u);
    EXPECT_EQ(DeltaDirectionBit[48], 0x100000u);
    EXPECT_EQ(DeltaDirectionBit[1], 0x800000u);
    EXPECT_EQ(DeltaDirectionBit[63], 0x400000u);
    EXPECT_EQ(DeltaDirectionBit[2], 0u);
}

TEST_F(TablesTest, SignatureStepsStopAtTheirWidth)
{
    EXPECT_EQ(MaterialSignatureBit[kWhiteRook][3], 0x10u);
    EXPECT_EQ(MaterialSignatureBit[kWhiteRook][4], 0u);
    EXPECT_EQ(MaterialSignatureBit[kWhiteQueen][1], 0x40u);
    EXPECT_EQ(MaterialSignatureBit[kWhiteQueen][2], 0u);
    EXPECT_EQ(MaterialSignatureBit[kBlackPawn][15], 0x1000000u);
    EXPECT_EQ(MaterialSignatureBit[kBlackKnight][0], 0u);
    EXPECT_EQ(MaterialSignatureBit[kWhiteKing][1], 0u);
}

TEST_F(TablesTest, SquareTableSpotValues)
{
    const int a1 = kSquareA1, h1 = kSquareH1, a8 = kSquareA8;
    const int a7 = MakeSquare(0, 6), a2 = MakeSquare(0, 1);
    EXPECT_EQ(PawnEndgame[0][a7], 60);
    EXPECT_EQ(PawnEndgame[0][a2], 0);
    EXPECT_EQ(PawnEndgame[1][a2], 60);
    EXPECT_EQ(PawnEndgame[1][a7], 0);
    EXPECT_EQ(KnightOpening[0][a8], -85);
    EXPECT_EQ(KnightOpening[0][a1], -40);
    EXPECT_EQ(KnightOpening[1][a1], -85);
    EXPECT_EQ(BishopKnightCorner[0][h1], 280);
    EXPECT_EQ(BishopKnightCorner[1][h1], 0);
    EXPECT_EQ(BishopKnightCorner[1][a1], 280);
    EXPECT_EQ(LightSquare[0][a1], 0);
    EXPECT_EQ(LightSquare[0][h1], 1);
    EXPECT_EQ(LightSquare[1][a1], 1);
    EXPECT_EQ(BishopEndgame[0][MakeSquare(7, 1)], -5);
    EXPECT_EQ(BishopEndgame[0][MakeSquare(0, 1)], -3);
    EXPECT_EQ(KingEndgame[0][MakeSquare(3, 3)], 30);
    EXPECT_EQ(KingEndgame[0][h1], 0);
    EXPECT_EQ(MopUpEdge[1][a1], 70);
    EXPECT_EQ(MopUpEdge[1][MakeSquare(4, 4)], 10);
    EXPECT_EQ(QueenOpening[1][MakeSquare(3, 7)], -5);
    EXPECT_EQ(QueenOpening[1][MakeSquare(3, 0)], 0);
    EXPECT_EQ(KingAttackBase[0][MakeSquare(1, 0)], 0);
    EXPECT_EQ(KingAttackBase[0][MakeSquare(2, 1)], 2);
    EXPECT_EQ(KingAttackBase[1][MakeSquare(2, 5)], 3);
    EXPECT_EQ(MobilityUnsafeOpening[0][MakeSquare(3, 5)], 6);
    // A Black piece subtracts its own copy's value.
    EXPECT_EQ(OpeningSquareValue[kBlackKnight][a1], 85);
    EXPECT_EQ(EndgameSquareValue[kWhitePawn][a7], 60);
}

TEST_F(TablesTest, SquareTablesAreZeroOffTheBoard)
{
    const SquareTable* tables[] = {
        &PawnOpening, &PawnEndgame, &KnightOpening, &KnightEndgame, &BishopOpening, &BishopEndgame,
        &RookOpening, &RookEndgame, &QueenOpening, &QueenEndgame, &KingOpening, &KingEndgame,
        &MobilitySafeOpening, &MobilityUnsafeOpening, &MobilitySafeEndgame, &MobilityUnsafeEndgame,
        &KnightOutpost, &KingAttackBase, &IsolatedPawnOpening, &IsolatedPawnEndgame, &MopUpEdge,
        &BishopKnightCorner, &LightSquare,
    };
    for (const SquareTable* table : tables) {
        for (int colour = 0; colour < 2; ++colour) {
            for (int s = 0; s < kSquareCount; ++s) {
                if (!IsOnBoard(s)) {
                    ASSERT_EQ((*table)[colour][s], 0) << "square " << s;
                }
            }
        }
    }
}

} // namespace
} // namespace tarno
