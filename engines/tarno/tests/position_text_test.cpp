// FEN reading and writing, move text in the three castling notations, and
// the game-model board.
#include <gtest/gtest.h>

#include <string>

#include "board/game_model.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/position_text.h"
#include "board_checker.h"

namespace tarno {
namespace {

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class PositionTextTest : public test::BoardFixture {};

TEST_F(PositionTextTest, FenRoundTrips)
{
    for (const char* fen : {kStart, "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R b KQ - 3 30",
                            "4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1"}) {
        Set(fen);
        EXPECT_STREQ(board->GetFen().Text(), fen);
        EXPECT_STREQ(board->text.Text(), fen);
    }
    Set(kStart);
    EXPECT_EQ(startPly, 0);
    Set("r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R b KQ - 3 30");
    EXPECT_EQ(startPly, 59);
    EXPECT_EQ(startHalfmoveClock, 3);
}

TEST_F(PositionTextTest, FenAfterMovesCountsOnFromTheText)
{
    Set("4k3/8/8/8/8/8/8/R3K3 w - - 7 30");
    DoMove(*board, ParseMove(*board, "a1a2"));
    EXPECT_STREQ(board->GetFen().Text(), "4k3/8/8/8/8/8/R7/4K3 b - - 8 30");
    DoMove(*board, ParseMove(*board, "e8d8"));
    EXPECT_STREQ(board->GetFen().Text(), "3k4/8/8/8/8/8/R7/4K3 w - - 9 31");
}

TEST_F(PositionTextTest, RejectedTexts)
{
    const char* rejected[] = {
        "4k3/8/8/8/8/8/8/4K3 w - - 101 1",                        // halfmove clock
        "4k3/8/8/8/8/8/8/4K3 w - - 0 5001",                       // move number
        "4k2R/8/8/8/8/8/8/4K3 w - - 0 1",                         // the side not to move in check
        "4k3/8/8/8/8/8/PPPPPPPP/P3K3 w - - 0 1",                   // nine pawns
        "4k3/8/8/8/8/8/PPPPPPPP/1NN1K1N1 w - - 0 1",              // eight pawns and three knights
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",                         // a pawn on rank 8
        "4k3/8/8/8/4P3/8/8/4K3 b - e4 0 1",                       // the digit must be 3
        "4k3/8/8/8/8/8/8/8 w - - 0 1",                            // no White king
        "4k3/8/8/8/8/8/8/4K3/8 w - - 0 1",                        // nine ranks
        "4k3/8/8/8/8/8/8/4K4 w - - 0 1",                          // nine squares
        "4k3/8/8/8/8/8/8/4KX2 w - - 0 1",                         // a letter that is no piece
        "4k3/8/8/8/8/8/8/4K3 x - - 0 1",                          // a side to move other than w or b
        "4k3/8/8/8/8/8/8/4K3 W - - 0 1",                          // the side to move in upper case
        "",
    };
    for (const char* fen : rejected) {
        SCOPED_TRACE(fen);
        GenPosition p;
        bool ok = ParseFen(fen, p) && ValidatePosition(p);
        EXPECT_FALSE(ok);
        ResetSharedPositionState();
        EXPECT_FALSE(board->SetPosition(fen));
    }
}

TEST_F(PositionTextTest, RejectedTextLeavesTheBoard)
{
    Set(kStart);
    test::BoardSnapshot before = test::BoardSnapshot::Of(*board);
    EXPECT_FALSE(board->SetPosition("8/8/8/8/8/8/8/8 w - - 0 1"));
    EXPECT_TRUE(test::BoardSnapshot::Of(*board) == before);
    EXPECT_STREQ(board->text.Text(), kStart);
}

TEST_F(PositionTextTest, AcceptedTexts)
{
    Set("4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1");
    EXPECT_EQ(board->Current().epSquare, MakeSquare(4, 2)); // e3, the square passed over
    EXPECT_EQ(board->Current().epSquare, 84);
    // An en-passant field without the pawn that passed it, or with the square
    // passed over or the one behind it taken, is dropped; the pieces stay.
    for (const char* fen : {"4k3/8/8/8/8/8/8/4K3 b - e3 0 1", "4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1",
                            "4k3/4r3/8/3Pp3/8/8/8/4K3 w - e6 0 1", "4k3/8/8/8/3pP3/4N3/8/4K3 b - e3 0 1"}) {
        SCOPED_TRACE(fen);
        GenPosition p;
        ASSERT_TRUE(ParseFen(fen, p));
        EXPECT_EQ(p.epPawn, -1);
        Set(fen);
        std::string dropped = fen;
        dropped.replace(dropped.find(" e"), 3, " -");
        EXPECT_STREQ(board->GetFen().Text(), dropped.c_str());
    }
    Set("r3k2r/8/8/8/8/8/8/R3K2R");
    EXPECT_EQ(board->whiteToMove, 1);
    EXPECT_EQ(board->Current().castling, 15);
    Set("r3k3/8/8/8/8/8/8/4K2R");
    EXPECT_EQ(board->Current().castling, kWhiteShort | kBlackLong);
    // Rights whose king or rook is not at home are dropped from an explicit field too.
    Set("r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1");
    EXPECT_EQ(board->Current().castling, kWhiteShort | kBlackLong);
    // A trailing blank, as the protocol layer collects the text, is accepted.
    Set("4k3/8/8/8/8/8/8/4K3 w - - 0 1 ");
}

TEST_F(PositionTextTest, Chess960RookFiles)
{
    Set("bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 3);
    EXPECT_EQ(castlingSetup.whiteKingHome, kSquareG1);
    EXPECT_EQ(castlingSetup.whiteShortRookHome, kSquareH1);
    EXPECT_EQ(castlingSetup.whiteLongRookHome, kSquareF1);
    EXPECT_EQ(castlingSetup.blackShortRookHome, kSquareH8);
    EXPECT_EQ(castlingSetup.blackLongRookHome, kSquareF8);
    // With KQkq the outermost rooks on each side of the king are taken.
    Set("rr2k1rr/8/8/8/8/8/8/RR2K1RR w KQkq - 0 1", 3);
    EXPECT_EQ(castlingSetup.whiteLongRookHome, kSquareA1);
    EXPECT_EQ(castlingSetup.whiteShortRookHome, kSquareH1);
    // Letters name the inner rooks instead.
    Set("rr2k1rr/8/8/8/8/8/8/RR2K1RR w GBgb - 0 1", 3);
    EXPECT_EQ(castlingSetup.whiteLongRookHome, MakeSquare(1, 0));
    EXPECT_EQ(castlingSetup.whiteShortRookHome, MakeSquare(6, 0));
    EXPECT_EQ(castlingSetup.blackShortRookHome, MakeSquare(6, 7));
    EXPECT_STREQ(board->GetFen().Text(), "rr2k1rr/8/8/8/8/8/8/RR2K1RR w KQkq - 0 1");
}

TEST_F(PositionTextTest, MoveWords)
{
    Set(kStart);
    EXPECT_EQ(ParseMove(*board, "e2e4"), 68u + 256u * 100u + (49u << 16));
    EXPECT_EQ(ParseMove(*board, "g1f3"), MakeBoardMove(kSquareG1, MakeSquare(5, 2), kWhiteKnight));
    for (const char* bad : {"zz99", "e2", "", "e2e9", "i2i4", "e0e4", "e2-e4"})
        EXPECT_EQ(ParseMove(*board, bad), 0u) << bad;
    EXPECT_EQ(ParseSquare("e4"), 100);
    EXPECT_EQ(ParseSquare("E4"), 100);

    Set("r5kr/4P3/8/8/8/8/8/R3K2R w KQ - 0 1");
    BoardMove castle = ParseMove(*board, "e1g1");
    EXPECT_EQ(MoveFrom(castle), 52);
    EXPECT_EQ(MovePiece(castle), kWhiteKing);
    EXPECT_EQ(MoveKind(castle), kWhiteShortCastling);
    EXPECT_EQ(ParseMove(*board, "O-O-O"), MakeBoardMove(kSquareE1, kSquareC1, kWhiteLongCastling));
    BoardMove queen = ParseMove(*board, "e7e8q");
    EXPECT_EQ(MoveFrom(queen), 148);
    EXPECT_EQ(MoveTo(queen), 164);
    EXPECT_TRUE(MoveIsNoisy(queen));
    EXPECT_EQ(MoveKind(queen), kWhitePromotion);
    EXPECT_EQ(MovePromotion(queen), kWhiteQueen);
    EXPECT_EQ(MoveToText(queen), "e7e8q");
    EXPECT_EQ(MoveKind(ParseMove(*board, "e7e8")), kWhitePawn); // no generator makes it
    EXPECT_EQ(MovePromotion(ParseMove(*board, "e7e8n")), kWhiteKnight);
    EXPECT_EQ(MoveToText(0), "nm");
    EXPECT_EQ(MoveToText(3), "3");
}

TEST_F(PositionTextTest, CastlingInTheThreeNotations)
{
    Set("4k3/8/8/8/8/8/8/6KR w H - 0 1", 3);
    BoardMove castle = ParseMove(*board, "g1h1");
    EXPECT_EQ(castle, MakeBoardMove(kSquareG1, kSquareG1, kWhiteShortCastling));
    EXPECT_EQ(MoveToText(castle), "g1h1");
    chessVariant = 2;
    EXPECT_EQ(MoveToText(castle), "O-O");
    chessVariant = 1;
    EXPECT_EQ(MoveToText(castle), "h1f1"); // a king moving at most one square: the rook's move

    Set("4k3/8/8/8/8/8/8/5K1R w H - 0 1", 3);
    castle = ParseMove(*board, "f1h1");
    EXPECT_EQ(MoveKind(castle), kWhiteShortCastling);
    EXPECT_EQ(MoveToText(castle), "f1h1");
    chessVariant = 1;
    EXPECT_EQ(MoveToText(castle), "h1f1");
    EXPECT_EQ(MoveToText(MakeBoardMove(kSquareE1, kSquareC1, kWhiteLongCastling)), "e1c1");

    // Standard notation: f1g1 with the king on f1 is a plain king move.
    Set("4k3/8/8/8/8/8/8/5K1R w - - 0 1", 1);
    EXPECT_EQ(MoveKind(ParseMove(*board, "f1g1")), kWhiteKing);
}

TEST_F(PositionTextTest, EnPassantThroughTextAndTheGameModel)
{
    Set(kStart);
    GenPosition p;
    ASSERT_TRUE(ParseFen(kStart, p));
    const char* line[] = {"e2e4", "a7a6", "e4e5", "d7d5"};
    for (const char* text : line) {
        BoardMove m = ParseMove(*board, text);
        ASSERT_NE(m, 0u) << text;
        DoMove(*board, m);
        MakeGenMove(p, text[0] - 'a', text[1] - '1', text[2] - 'a', text[3] - '1', 0, false);
        if (text == line[0]) {
            EXPECT_EQ(p.epPawn, -1); // no black pawn beside e4
        }
    }
    EXPECT_EQ(p.epPawn, 35);
    EXPECT_EQ(board->Current().epSquare, MakeSquare(3, 5));
    BoardMove ep = ParseMove(*board, "e5d6");
    EXPECT_EQ(MoveKind(ep), kWhiteEnPassant);
    EXPECT_TRUE(IsLegalGenMove(p, 4, 4, 3, 5, kWhitePawn, 0, false));
    MakeGenMove(p, 4, 4, 3, 5, 0, false);
    EXPECT_EQ(p.At(35), kEmpty);
    EXPECT_EQ(p.At(43), kWhitePawn);
    DoMove(*board, ep);
    EXPECT_EQ(board->codes[MakeSquare(3, 4)], kEmpty);
    EXPECT_EQ(test::CheckBoardInvariants(*board), "");
}

TEST_F(PositionTextTest, StdMoveCodes)
{
    EXPECT_EQ(EncodeStdMove(0, kWhitePawn, kWhiteQueen, 52, 60), 34152244u);
    Set("r5kr/4P3/8/8/8/8/8/R3K2R w KQ - 0 1");
    StdMove castle = BoardMoveToStdMove(ParseMove(*board, "e1c1"));
    EXPECT_TRUE(StdIsCastling(castle));
    EXPECT_EQ(StdOrigin(castle), 4);
    EXPECT_EQ(StdDestination(castle), 2);
    EXPECT_EQ(BoardMoveToStdMove(ParseMove(*board, "e7e8q")), 34152244u);
    StdMove capture = BoardMoveToStdMove(ParseMove(*board, "a1a8"));
    EXPECT_EQ(StdCaptured(capture), kBlackRook);
    EXPECT_EQ(StdPiece(capture), kWhiteRook);
}

TEST_F(PositionTextTest, GameModelLegality)
{
    GenPosition p;
    ASSERT_TRUE(ParseFen("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", p));
    EXPECT_FALSE(IsLegalGenMove(p, 4, 0, 4, 2, 0, 0, false));  // two ranks
    EXPECT_TRUE(IsLegalGenMove(p, 4, 0, 6, 0, 0, 0, true));
    EXPECT_TRUE(IsLegalGenMove(p, 4, 0, 2, 0, 0, 0, true));
    EXPECT_FALSE(IsLegalGenMove(p, 4, 0, 6, 0, kWhiteQueen, 0, true)); // names another piece
    EXPECT_FALSE(IsLegalGenMove(p, 4, 0, 9, 0, 0, 0, false));  // off the board
    ASSERT_TRUE(ParseFen("4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", p));
    EXPECT_FALSE(GenCastlingAllowed(p, true, false)); // the rook passes b1
    ASSERT_TRUE(ParseFen("4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", p));
    EXPECT_FALSE(GenCastlingAllowed(p, true, true));  // f1 attacked
    ASSERT_TRUE(ParseFen("4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", p));
    EXPECT_FALSE(GenCastlingAllowed(p, true, false)); // in check
    ASSERT_TRUE(ParseFen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1", p));
    EXPECT_FALSE(IsLegalGenMove(p, 0, 6, 0, 7, 0, 0, false));           // must name a piece
    EXPECT_FALSE(IsLegalGenMove(p, 0, 6, 0, 7, 0, kWhiteKing, false));  // not a king
    EXPECT_FALSE(IsLegalGenMove(p, 0, 6, 0, 7, 0, kBlackQueen, false)); // of its own colour
    EXPECT_TRUE(IsLegalGenMove(p, 0, 6, 0, 7, 0, kWhiteKnight, false));
    EXPECT_TRUE(SquareAttackedIn(p, 1, 7, false));
}

TEST_F(PositionTextTest, HasLegalGenMove)
{
    GenBoard stalemate;
    ASSERT_TRUE(ParseFen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", stalemate.position));
    EXPECT_FALSE(HasLegalGenMove(stalemate, false));
    EXPECT_EQ(stalemate.moves.count, 0);

    GenBoard onlyPromotion; // king and a2 pawn boxed in; only b7-b8 moves
    ASSERT_TRUE(ParseFen("8/1P6/8/8/8/p7/P1k5/K7 w - - 0 1", onlyPromotion.position));
    ASSERT_TRUE(HasLegalGenMove(onlyPromotion, true));
    StdMove first = onlyPromotion.moves[0];
    EXPECT_EQ(StdPiece(first), kWhitePawn);
    EXPECT_NE(StdPromotion(first), 0);

    GenBoard copy = onlyPromotion;
    copy.moves.count = 0;
    EXPECT_GT(onlyPromotion.moves.count, 0); // copies own their lists
}

} // namespace
} // namespace tarno
