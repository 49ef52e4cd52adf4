// Generation order and scores, static exchange, mate after a check, castling tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attack_tests.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/position_text.h"
#include "board_checker.h"

namespace tarno {
namespace {

class GenerationTest : public test::BoardFixture {
protected:
    std::vector<std::string> MoveTexts(int first = 0, int count = -1)
    {
        const PlyState& st = board->Current();
        std::vector<std::string> texts;
        int end = count < 0 ? st.legalCount : first + count;
        for (int i = first; i < end; ++i)
            texts.push_back(MoveToText(st.moves[i]).Text());
        return texts;
    }
    BoardMove Move(const char* text) { return ParseMove(*board, text); }
};

TEST_F(GenerationTest, StartPositionOrder)
{
    Set("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    GenerateMoves(*board);
    EXPECT_EQ(MoveTexts(), (std::vector<std::string>{
                               "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                               "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"}));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(board->Current().moveScores[i], 0);
    EXPECT_EQ(board->moveCount, 20);
}

TEST_F(GenerationTest, SeventhRankPawnPromotesInBothPhases)
{
    Set("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    GenerateMoves(*board);
    const PlyState& st = board->Current();
    ASSERT_GE(st.legalCount, 4);
    EXPECT_EQ(MoveTexts(0, 4), (std::vector<std::string>{"a7a8q", "a7a8r", "a7a8b", "a7a8n"}));
    EXPECT_EQ(st.moveScores[0], 2);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(st.moveScores[i], -20000);
    EXPECT_EQ(MoveKind(st.moves[0]), kWhitePromotion);
    EXPECT_EQ(MovePromotion(st.moves[0]), kWhiteQueen);
}

TEST_F(GenerationTest, EnPassantThatExposesTheKingIsFilteredOut)
{
    Set("8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1");
    board->moveCount = 0;
    GeneratePawnCaptures<true>(*board);
    ASSERT_EQ(board->moveCount, 1);
    EXPECT_EQ(MoveKind(board->Current().moves[0]), kWhiteEnPassant);
    GenerateMoves(*board);
    for (const std::string& m : MoveTexts())
        EXPECT_NE(m, "b5c6");
    EXPECT_EQ(board->Current().legalCount, 4); // b5-b6 and the king to a4, a6, b6
}

TEST_F(GenerationTest, CapturesAreOrderedByTheExchangeScore)
{
    Set("4k3/8/8/3q4/4P3/p7/8/R3K3 w - - 0 1");
    GenerateMoves(*board);
    EXPECT_EQ(MoveTexts(0, 2), (std::vector<std::string>{"e4d5", "a1a3"}));
    EXPECT_EQ(board->Current().moveScores[0], 9);
    EXPECT_EQ(board->Current().moveScores[1], 1);
    EXPECT_EQ(CaptureScoreWhite(Move("e4d5"), board->attacks[MakeSquare(3, 4)]), 9);
}

TEST_F(GenerationTest, CastlingMovesNeedASafeEmptyPath)
{
    struct Case { const char* fen; bool shortOk, longOk; };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
        {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", false, true},   // f1 attacked
        {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", true, false},    // b1 occupied
        {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", false, false},  // in check
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", false, false},       // no rights
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Set(c.fen);
        GenerateMoves(*board);
        std::vector<std::string> moves = MoveTexts();
        auto has = [&](const char* m) { return std::find(moves.begin(), moves.end(), m) != moves.end(); };
        EXPECT_EQ(has("e1g1"), c.shortOk);
        EXPECT_EQ(has("e1c1"), c.longOk);
    }
}

TEST_F(GenerationTest, CanCastleQueenSideTestsTheBSquareUnlessTheKingStandsThere)
{
    Set("r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1");
    EXPECT_FALSE(CanCastle(*board, true, false));
    EXPECT_TRUE(CanCastle(*board, true, true));
    EXPECT_TRUE(CanCastle(*board, false, false));
    Set("4k3/8/8/8/8/8/8/RK6 w A - 0 1", 3);
    EXPECT_EQ(castlingSetup.whiteKingHome, MakeSquare(1, 0));
    EXPECT_EQ(castlingSetup.whiteLongRookHome, kSquareA1);
    EXPECT_TRUE(CanCastle(*board, true, false));
    Set("4k3/8/8/8/8/8/8/RKN5 w A - 0 1", 3);
    EXPECT_FALSE(CanCastle(*board, true, false)); // c1 is taken
}

class ExchangeTest : public GenerationTest {};

TEST_F(ExchangeTest, StaticExchangeCases)
{
    struct Case { const char* name; const char* fen; const char* move; int expected; };
    const Case cases[] = {
        {"queen takes a pawn defended by a pawn", "4k3/8/3p4/4p3/8/8/7Q/K7 w - - 0 1", "h2e5", -8},
        {"undefended pawn", "4k3/8/8/4p3/8/8/7Q/K7 w - - 0 1", "h2e5", 1},
        {"pinned defender does not count", "3k4/8/3p4/4p3/8/8/7Q/K2R4 w - - 0 1", "h2e5", 1},
        {"x-ray queen behind the rook joins", "4q2k/4r3/8/4p3/8/3N4/8/K3R3 w - - 0 1", "d3e5", -2},
        {"rook takes a rook, queen recaptures", "4q2k/8/8/4r3/8/8/8/K3R3 w - - 0 1", "e1e5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.fen);
        BoardMove m = Move(c.move);
        ASSERT_NE(m, 0u);
        EXPECT_EQ(StaticExchange(*board, m), c.expected);
    }
}

TEST_F(ExchangeTest, PopLeastValuableAddsThePieceBehind)
{
    Set("4q2k/4r3/8/4p3/8/3N4/8/K3R3 w - - 0 1");
    CollectAttackers(*board, Move("d3e5"));
    const ExchangeScratch& x = board->exchange;
    ASSERT_EQ(x.count[1], 1);
    EXPECT_EQ(x.count[0], 1); // the rook on e1; the knight itself is not listed
    EXPECT_EQ(PopLeastValuable(*board, 1), 5);
    ASSERT_EQ(x.count[1], 1);
    EXPECT_EQ(x.list[1][0].value, 9);
    EXPECT_EQ(x.list[1][0].square, kSquareE8);
}

TEST_F(ExchangeTest, ExposesKingSeesPins)
{
    Set("3k4/8/3p4/4p3/8/8/7Q/K2R4 w - - 0 1");
    int king = board->BlackKingSquare();
    EXPECT_TRUE(ExposesKing(*board, king, MakeSquare(3, 5), MakeSquare(4, 4)));   // d6xe5 leaves the file
    EXPECT_FALSE(ExposesKing(*board, king, MakeSquare(3, 5), MakeSquare(3, 4)));  // d6-d5 stays on it
    EXPECT_FALSE(ExposesKing(*board, king, MakeSquare(4, 4), MakeSquare(4, 3)));  // not on a line to the king
}

class CheckmateTest : public GenerationTest {
protected:
    bool MateAfter(const char* fen, const char* move)
    {
        Set(fen);
        BoardMove m = Move(move);
        DoMove(*board, m);
        EXPECT_NE(board->Current().checkWeights, 0) << "the move must give check";
        return IsCheckmate(*board, m);
    }
};

TEST_F(CheckmateTest, Cases)
{
    // Back rank: the square behind the king on the rook's line is no flight.
    EXPECT_TRUE(MateAfter("6k1/5ppp/8/8/8/8/8/K3R3 w - - 0 1", "e1e8"));
    EXPECT_FALSE(MateAfter("6k1/5ppp/3n4/8/8/8/8/K3R3 w - - 0 1", "e1e8"));   // the knight takes
    EXPECT_FALSE(MateAfter("6k1/5ppp/8/8/1b6/8/8/K3R3 w - - 0 1", "e1e8"));   // the bishop blocks on f8
    EXPECT_FALSE(MateAfter("6k1/5pp1/8/8/8/8/8/K3R3 w - - 0 1", "e1e8"));     // h7 is free
    // Double check: capturing one checker does not help.
    EXPECT_TRUE(MateAfter("3qkb2/3p1p2/8/8/4N3/8/8/K3R3 w - - 0 1", "e4d6"));
    EXPECT_FALSE(MateAfter("3qkb2/3p1p2/8/8/4N3/8/8/K7 w - - 0 1", "e4d6"));  // single check: Bxd6
}

} // namespace
} // namespace tarno
