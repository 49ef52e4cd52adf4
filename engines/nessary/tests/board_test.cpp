// Board set-up, counters, keys and the board print.
#include "board/output.h"

#include <cstring>
#include "moves/make_move.h"
#include "test_util.h"

namespace nessary::test {
namespace {

using BoardTest = EngineTest;

TEST_F(BoardTest, StartPositionListsAndCounters) {
    for (int c : {0, 8}) {
        EXPECT_EQ(board.pieceList[c + WPawn][0], 8);
        EXPECT_EQ(board.pieceList[c + WKnight][0], 2);
        EXPECT_EQ(board.pieceList[c + WBishop][0], 2);
        EXPECT_EQ(board.pieceList[c + WRook][0], 2);
        EXPECT_EQ(board.pieceList[c + WQueen][0], 1);
    }
    EXPECT_EQ(board.pieceList[WKing][0], 95);
    EXPECT_EQ(board.pieceList[BKing][0], 25);
    EXPECT_EQ(board.materialBalance, 0);
    EXPECT_EQ(board.whiteUnits, 31);
    EXPECT_EQ(board.blackUnits, 31);
    EXPECT_EQ(board.menCount, 30);
    for (int c : board.castling) EXPECT_EQ(c, 0);
    EXPECT_EQ(board.sideToMove, 0);
    EXPECT_EQ(engineState.engineSide, 1);
    EXPECT_EQ(engineState.gameResult, 3);
    EXPECT_EQ(board.openingFlag, 1);
    EXPECT_EQ(makeWhite, &MakeMoveWhite);
}

TEST_F(BoardTest, NoCastlingGivesCountersOneAndLeanRoutines) {
    setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -");
    for (int c : board.castling) EXPECT_EQ(c, 1);
    EXPECT_EQ(makeWhite, &MakeMoveWhiteNoCastling);
    EXPECT_EQ(unmakeBlack, &UnmakeMoveBlackNoCastling);
}

TEST_F(BoardTest, EnPassantAndSideFields) {
    setup("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
    EXPECT_EQ(board.epSquare, 75);
    setup("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6");
    EXPECT_EQ(board.epSquare, 44);
    EXPECT_EQ(board.sideToMove, 0);
    // No pawn in front of the square: the field is dropped.
    setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq d6");
    EXPECT_EQ(board.epSquare, 0);
    for (const char* side : {"b", "B"}) {
        setup(std::string("4k3/8/8/8/8/8/8/4K3 ") + side + " - -");
        EXPECT_EQ(board.sideToMove, 1) << side;
    }
    setup("4k3/8/8/8/8/8/8/4K3 W - -");
    EXPECT_EQ(board.sideToMove, 0);
}

TEST_F(BoardTest, CastlingLettersNeedKingAndRookAtHome) {
    setup("r3k3/8/8/8/8/8/8/4K2R w KQkq -");
    EXPECT_EQ(board.castling[WhiteKingSide], 0);
    EXPECT_EQ(board.castling[WhiteQueenSide], 1);
    EXPECT_EQ(board.castling[BlackQueenSide], 0);
    EXPECT_EQ(board.castling[BlackKingSide], 1);
}

TEST_F(BoardTest, RefusedTextsKeepThePreviousPosition) {
    const char* refused[] = {
        "",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq -",              // seven ranks
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq -",  // nine ranks
        "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",    // nine squares
        "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",      // seven squares
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",     // no piece letter
        "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -",       // no black king
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR w kq -",       // two white kings
        "P3k3/8/8/8/8/8/8/4K3 w - -",                               // pawn on rank 8
        "4k3/8/8/8/8/8/8/p3K3 b - -",                               // pawn on rank 1
        "4k3/8/8/8/8/8/8/NNNNKNNN w - -" ,                          // fine count, see below
        "4k3/8/8/8/8/8/4R3/4K3 w - -",                              // side not to move in check
        "4k3/.7/8/8/8/8/8/4K3 w - -",
        "4k3/8/8/8/8/8/8/4K3 x - - 0 1",                            // no side to move
        "4k3/8/8/8/8/8/8/4K3 white - -",
        "4k3/8/8/8/8/8/8/4K3",
    };
    setup("r3k2r/8/8/8/8/8/8/R3K2R b KQkq -");
    const Board before = board;
    for (const char* fen : refused) {
        if (std::string(fen).find("NNNN") != std::string::npos) continue;
        EXPECT_FALSE(SetupFromFen(fen)) << fen;
        EXPECT_EQ(std::memcmp(&board, &before, sizeof board), 0) << fen;
    }
    // Eleven knights overflow a list; ten fit.
    EXPECT_FALSE(SetupFromFen("4k3/8/8/8/8/3N4/NNNNNNNN/NN2K3 w - -"));
    EXPECT_TRUE(SetupFromFen("4k3/8/8/8/8/8/NNNNNNNN/NN2K3 w - -"));
    EXPECT_EQ(board.pieceList[WKnight][0], 10);
}

TEST_F(BoardTest, KeysIgnoreSideCastlingAndEnPassant) {
    setup("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6");
    const uint64_t full = board.fullKey, pawn = board.pawnKey;
    setup("r3k2r/8/8/3pP3/8/8/8/R3K2R b - -");
    EXPECT_EQ(board.fullKey, full);
    EXPECT_EQ(board.pawnKey, pawn);
    setup("r3k2r/8/8/3pP3/8/8/8/R3K1R1 b - -");
    EXPECT_NE(board.fullKey, full);
    EXPECT_EQ(board.pawnKey, pawn);
    EXPECT_EQ(positionHistory[0].keyLow, static_cast<uint32_t>(board.fullKey));
    EXPECT_EQ(positionHistory[0].irreversible, 1);
}

TEST_F(BoardTest, DisplayOfTheStartPosition) {
    ::testing::internal::CaptureStdout();
    DisplayBoard();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "\t\tr n b q k b n r \n"
              "\t\tp p p p p p p p \n"
              "\t\t. . . . . . . . \n"
              "\t\t. . . . . . . . \n"
              "\t\t. . . . . . . . \n"
              "\t\t. . . . . . . . \n"
              "\t\tP P P P P P P P \n"
              "\t\tR N B Q K B N R \n");
}

TEST_F(BoardTest, DisplayMarksAManItsListDoesNotHold) {
    board.pieceList[WQueen][1] = 50;
    ::testing::internal::CaptureStdout();
    DisplayBoard();
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("\t\tR N B +Q K B N R \n"), std::string::npos);
}

TEST_F(BoardTest, GeometryTables) {
    EXPECT_EQ(lineStep[sq("e8")][sq("e1")], -10);
    EXPECT_EQ(lineStep[sq("h1")][sq("a1")], 1);
    EXPECT_EQ(lineStep[sq("a8")][sq("h1")], -11);
    EXPECT_EQ(lineStep[sq("h8")][sq("a1")], -9);
    EXPECT_EQ(lineStep[sq("a1")][sq("h8")], 9);
    EXPECT_EQ(lineStep[sq("b1")][sq("c3")], 0);
    EXPECT_EQ(attackStep[WBishop][sq("c1")][sq("h6")], lineStep[sq("c1")][sq("h6")]);
    EXPECT_EQ(attackStep[WRook][sq("c1")][sq("h6")], 0);
    EXPECT_EQ(attackStep[WPawn][sq("e4")][sq("d5")], 1);
    EXPECT_EQ(attackStep[WPawn][sq("e4")][sq("d3")], 0);
    EXPECT_EQ(attackStep[BPawn][sq("e4")][sq("d3")], 1);
    EXPECT_EQ(attackStep[BKnight][sq("g8")][sq("f6")], 1);
    EXPECT_EQ(attackStep[WKing][sq("e1")][sq("e2")], 0);
    EXPECT_EQ(sliderByStep[1][-9 + 11], BBishop);
    EXPECT_EQ(sliderByStep[0][10 + 11], WRook);
    EXPECT_EQ(sliderByStep[0][12 - 1], 0);
}

TEST_F(BoardTest, OpeningPhase) {
    EXPECT_EQ(IsOpeningPhase(), 1);
    setup("r3k2r/8/8/8/8/8/8/R3K2R w - -");  // rooks only: 20 units, no rights, no minors at home
    EXPECT_EQ(IsOpeningPhase(), 0);
    setup("r3k2r/8/8/8/8/8/8/R3K2R w K -");
    EXPECT_EQ(IsOpeningPhase(), 1);
    setup("1n2k3/8/8/8/8/8/8/4K3 w - -");  // 3 units
    EXPECT_EQ(IsOpeningPhase(), 0);
}

} // namespace
} // namespace nessary::test
