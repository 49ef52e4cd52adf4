#include <string>

#include "fixture.h"

namespace keltu::test {
namespace {

using KeltuBoardTest = KeltuTest;

TEST_F(KeltuBoardTest, EnPassantSquares) {
    Board& b = board();
    setFen("rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 3");
    b.makeMove(sq("e2"), sq("e4"));
    EXPECT_EQ(b.epSquare, 45);
    b.unmakeMove(sq("e4"), sq("e2"));
    EXPECT_EQ(b.epSquare, 0);

    setFen("rnbqkbnr/pppp1ppp/8/8/3pP3/8/PPP2PPP/RNBQKBNR b KQkq e3 0 3");
    EXPECT_EQ(b.epSquare, 45);
    setFen("rnbqkbnr/ppp2ppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3");
    EXPECT_EQ(b.epSquare, 54);
    // The key holds the en-passant entry even when no pawn could take.
    Board noEp;
    ASSERT_GE(noEp.setFromFen("rnbqkbnr/pppp1ppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"), 0);
    EXPECT_EQ(noEp.epSquare, 45);
    Board plain;
    ASSERT_GE(plain.setFromFen("rnbqkbnr/pppp1ppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"), 0);
    EXPECT_EQ(noEp.hashKey[1], plain.hashKey[1] ^ zobrist2[0][0][45]);
    // The field is dropped without the advanced pawn.
    ASSERT_GE(plain.setFromFen("rnbqkbnr/pppp1ppp/8/8/8/4P3/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"), 0);
    EXPECT_EQ(plain.epSquare, 0);

    // The capture itself and its undo.
    setFen("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    const Board before = b;
    b.makeMove(sq("d4"), sq("e3"));
    EXPECT_EQ(b.squares[sq("e4")], 0);
    EXPECT_EQ(b.squares[sq("e3")], PAWN + 8);
    EXPECT_EQ(b.lastWasEnPassant, 1);
    EXPECT_EQ(b.material[WHITE], 0);
    b.unmakeMove(sq("e3"), sq("d4"));
    EXPECT_TRUE(samePosition(b, before));
}

TEST_F(KeltuBoardTest, CastlingAndItsUndo) {
    Board& b = board();
    setFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 5 1");
    const Board before = b;
    b.makeMove(15, 17);
    EXPECT_EQ(b.squares[17], KING);
    EXPECT_EQ(b.squares[16], ROOK);
    EXPECT_EQ(b.squares[18], 0);
    EXPECT_EQ(b.canCastleShort[WHITE], 0);
    EXPECT_EQ(b.canCastleLong[WHITE], 0);
    EXPECT_EQ(b.halfmoveClock, 1);
    EXPECT_EQ(b.historyIndex, before.historyIndex + 1);
    EXPECT_EQ(b.side, BLACK);
    b.unmakeMove(17, 15);
    EXPECT_TRUE(samePosition(b, before));

    setFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 5 1");
    const Board black = b;
    b.makeMove(85, 83);
    EXPECT_EQ(b.squares[84], ROOK + 8);
    EXPECT_EQ(b.squares[81], 0);
    EXPECT_EQ(b.canCastleShort[WHITE], 1);
    b.unmakeMove(83, 85);
    EXPECT_TRUE(samePosition(b, black));
}

TEST_F(KeltuBoardTest, RookCaptureOnH8TakesTheRight) {
    Board& b = board();
    setFen("r3k2r/8/8/8/8/8/8/4K2R w Kkq - 0 1");
    const Board before = b;
    b.makeMove(18, 88);
    EXPECT_EQ(b.canCastleShort[BLACK], 0);
    EXPECT_EQ(b.canCastleLong[BLACK], 1);
    EXPECT_EQ(b.canCastleShort[WHITE], 0);
    EXPECT_EQ(b.rooks[BLACK][0], 1);
    Board expected;
    ASSERT_GE(expected.setFromFen("r3k2R/8/8/8/8/8/8/4K3 b q - 0 1"), 0);
    EXPECT_EQ(b.hashKey[0], expected.hashKey[0]);
    EXPECT_EQ(b.hashKey[2], expected.hashKey[2]);
    b.unmakeMove(88, 18);
    EXPECT_TRUE(samePosition(b, before));
}

TEST_F(KeltuBoardTest, PromotionCodes) {
    Board& b = board();
    setFen("k6r/6P1/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(promotionDestination(WHITE, sq("g7"), 21), sq("h8"));
    const Board before = b;
    b.makeMove(sq("g7"), 21);
    EXPECT_EQ(b.squares[sq("h8")], QUEEN);
    EXPECT_EQ(b.rooks[BLACK][0], 0);
    EXPECT_EQ(b.queens[WHITE][0], 1);
    EXPECT_EQ(b.pawns[WHITE][0], 0);
    EXPECT_EQ(b.material[WHITE], 2270);
    b.unmakeMove(21, sq("g7"));
    EXPECT_TRUE(samePosition(b, before));

    setFen("4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1");
    EXPECT_EQ(promotionDestination(BLACK, sq("b2"), 2), sq("a1"));
    const Board black = b;
    b.makeMove(sq("b2"), 2);
    EXPECT_EQ(b.squares[sq("a1")], KNIGHT + 8);
    EXPECT_EQ(b.knights[BLACK][0], 1);
    EXPECT_EQ(b.rooks[WHITE][0], 0);
    EXPECT_EQ(b.lastTo, sq("a1"));
    b.unmakeMove(2, sq("b2"));
    EXPECT_TRUE(samePosition(b, black));
}

TEST_F(KeltuBoardTest, MoveTexts) {
    Board& b = board();
    struct Case {
        const char* fen;
        const char* from;
        int to;  // square or promotion code
        const char* coord;
        const char* san;
        int language;
    } cases[] = {
        {"k7/4P3/8/8/8/8/8/K7 w - - 0 1", "e7", 13, "e7e8q", "e8=Q+", 0},
        {"k7/4P3/8/8/8/8/8/K7 w - - 0 1", "e7", 10, "e7e8n", "e8=N", 0},
        {"k5nr/6P1/8/8/8/8/8/K7 w - - 0 1", "g7", 20, "g7h8r", "gxh8=R", 0},
        {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1", sq("d2"), "b1d2", "Nbd2", 0},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1", sq("d2"), "b1d2", "Nbd2", 0},
        {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1", sq("a3"), "a1a3", "R1a3", 0},
        {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1", sq("c1"), "e1c1", "O-O-O", 0},
        {"4k3/8/8/3p4/8/4N3/8/4K3 w - - 0 1", "e3", sq("d5"), "e3d5", "Cxd5", 1},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4", sq("d5"), "e4d5", "exd5", 0},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2", sq("e4"), "e2e4", "e4", 0},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1", sq("a8"), "a1a8", "Ra8+", 0},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1", sq("a8"), "a1a8", "Ta8+", 1},
        {"5k2/8/8/8/Q6Q/8/8/Q3K3 w - - 0 1", "a4", sq("d4"), "a4d4", "Qa4d4", 0},
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        EXPECT_STREQ(b.moveToCoord(sq(c.from), c.to), c.coord) << c.fen;
        char out[8];
        b.copyMoveText(sq(c.from), c.to, out);
        EXPECT_STREQ(out, c.coord);
        EXPECT_STREQ(b.moveToSan(b.side, sq(c.from), c.to, c.language), c.san) << c.fen;
    }
}

TEST_F(KeltuBoardTest, ValidationOfOutsideMoves) {
    Board& b = board();
    // b1 occupied between rook and king: no queen-side castling.
    setFen("4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1");
    EXPECT_EQ(b.isPseudoLegalAndSafe(15, 13, WHITE), 0);
    setFen("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    EXPECT_EQ(b.isPseudoLegalAndSafe(15, 13, WHITE), 1);
    // A king may not step away from a rook along the rook's own line.
    setFen("4r1k1/8/8/8/8/8/8/4K3 w - - 0 1");
    b.inCheck = 1;
    EXPECT_EQ(b.kingSafeAfter(15, 25, 25), 0);
    EXPECT_EQ(b.kingSafeAfter(15, 14, 14), 1);
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        int legal;
    } cases[] = {
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2", "e4", 1},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2", "e5", 0},
        {"4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1", "e2", "e4", 0},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2", "d3", 0},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5", "d6", 1},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5", "d6", 0},
        {"4k3/8/8/K2pP2r/8/8/8/8 w - d6 0 1", "e5", "d6", 0},
        {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2", "d3", 0},
        {"4k3/8/8/8/8/8/8/1B2K3 w - - 0 1", "b1", "h7", 1},
        {"4k3/8/8/8/8/8/8/1B2K3 w - - 0 1", "b1", "b2", 0},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1", "g1", 1},
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "e1", "g1", 0},
        {"4kr2/8/8/8/8/8/8/4K2R w K - 0 1", "e1", "g1", 0},
        {"4k3/8/8/8/8/8/8/4K1NR w K - 0 1", "g1", "e2", 1},
        {"4k3/8/8/8/8/8/8/4K1NR w K - 0 1", "g1", "g3", 0},
        {"4k3/8/8/8/8/8/8/4K1NR b K - 0 1", "g1", "e2", 0},
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        EXPECT_EQ(b.isLegalMove(sq(c.from), sq(c.to)), c.legal) << c.fen << " " << c.from << c.to;
    }
}

TEST_F(KeltuBoardTest, FenRefusalsLeaveTheBoardUnchanged) {
    Board& b = board();
    const char* refused[] = {
        "",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1",
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/4K3/PPPPPPPP/RNBQKBNR w - - 0 1",
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",
        "4k3/8/8/8/8/8/8/p3K3 w - - 0 1",
        "4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1",
        "4k3/8/8/8/8/8/8/NNNNNNNN/ w - - 0 1",
        "NNNNNNNN/NNNk4/8/8/8/8/8/4K3 w - - 0 1",
        "QQQQQQQQ/QQk5/8/8/8/8/8/4K3 w - - 0 1",
        "4k3/8/8/8/8/8/8/4K2r b - - 0 1",
        "4k3/8/8/8/8/8/8/R3K3 w - - 0 1 trailing",  // accepted: shown below
    };
    for (std::size_t i = 0; i + 1 < std::size(refused); ++i) {
        b.setStartPosition();
        b.makeMove(sq("e2"), sq("e4"));
        const Board before = b;
        EXPECT_EQ(b.setFromFen(refused[i]), -1) << refused[i];
        EXPECT_TRUE(samePosition(b, before)) << refused[i];
    }
    EXPECT_EQ(b.setFromFen(refused[std::size(refused) - 1]), WHITE);
    // Rights without king and rook at home are dropped.
    ASSERT_EQ(b.setFromFen("4k3/8/8/8/8/8/8/R4K1R w KQkq - 7 1"), WHITE);
    EXPECT_EQ(b.canCastleShort[WHITE] + b.canCastleLong[WHITE], 0);
    EXPECT_EQ(b.canCastleShort[BLACK] + b.canCastleLong[BLACK], 0);
    EXPECT_EQ(b.halfmoveClock, 7);
    // Nine queens and ten knights still fit.
    EXPECT_GE(b.setFromFen("QQQQQQQQ/Q1k5/8/8/8/8/8/4K3 b - - 0 1"), 0);
    EXPECT_EQ(b.queens[WHITE][0], 9);
}

TEST_F(KeltuBoardTest, CopyAndAddPiece) {
    Board& b = board();
    b.setStartPosition();
    b.makeMove(sq("g1"), sq("f3"));
    Board copy;
    copy.clearBoard();
    copy.copyBoard(b);
    EXPECT_TRUE(std::memcmp(copy.squares, b.squares, sizeof b.squares) == 0);
    EXPECT_EQ(copy.hashKey[0], b.hashKey[0]);
    EXPECT_EQ(copy.knights[WHITE][0], 2);
    EXPECT_EQ(copy.lastTo, sq("f3"));
    EXPECT_EQ(copy.historyIndex, 0);

    Board built;
    built.clearBoard();
    EXPECT_EQ(built.lastMovedType, 2);
    built.addPiece(KING, sq("e1"), WHITE);
    built.addPiece(KING, sq("e8"), BLACK);
    built.addPiece(PAWN, sq("d4"), WHITE);
    built.addPiece(ROOK, sq("a8"), BLACK);
    for (int c = 0; c < 2; ++c) {
        built.hashKey[0] ^= zobrist1[c][0][80] ^ zobrist1[c][2][80];
    }
    Board fen;
    ASSERT_GE(fen.setFromFen("r3k3/8/8/8/3P4/8/8/4K3 w - - 0 1"), 0);
    EXPECT_EQ(built.hashKey[0], fen.hashKey[0]);
    EXPECT_EQ(built.pawnKey[1], fen.pawnKey[1]);
    EXPECT_EQ(built.pawnAttacks[WHITE][sq("c5")], 1);
    EXPECT_EQ(built.pawnAttacks[WHITE][sq("e5")], 1);
    EXPECT_EQ(built.material[BLACK], 1201);
    EXPECT_EQ(built.piecePoints[BLACK], 5);
    EXPECT_EQ(built.pawnsOnFile[WHITE][4], 1);
}

TEST_F(KeltuBoardTest, DeadPositions) {
    struct Case {
        const char* fen;
        bool dead;
    };
    const Case cases[] = {
        {"k7/8/8/8/8/8/8/4K3 w - - 0 1", true},             // K v K
        {"k7/8/8/8/8/8/8/4KN2 w - - 0 1", true},            // KN v K
        {"k7/8/8/8/8/8/8/4K1b1 w - - 0 1", true},           // KB v K
        {"k7/8/8/8/2B5/8/4K3/5B2 w - - 0 1", true},         // KBB on light squares v K
        {"k7/8/8/8/2B5/8/4K3/5b2 w - - 0 1", true},         // KB v KB, both light
        {"B7/8/8/8/8/1b6/2k1K3/7b w - - 0 1", true},        // three bishops of both sides, all light
        {"k7/8/8/8/8/2b5/4K3/6B1 w - - 0 1", true},         // KB v KB, both dark
        {"k7/8/8/8/2B5/8/4K3/6b1 w - - 0 1", false},        // KB v KB, opposite colours
        {"k7/8/8/8/2B5/8/4K3/6B1 w - - 0 1", false},        // KBB on both colours v K
        {"k7/8/8/8/8/8/4K3/5NN1 w - - 0 1", false},         // KNN v K
        {"k7/8/8/8/2B5/8/4K3/7n w - - 0 1", false},         // KB v KN
        {"k7/8/8/8/8/8/4K3/5N1n w - - 0 1", false},         // KN v KN
        {"k7/8/8/8/2B5/8/4K3/5BN1 w - - 0 1", false},       // same-coloured bishops and a knight
        {"k7/8/8/8/8/8/4KP2/8 w - - 0 1", false},           // a pawn
        {"k7/8/8/8/8/8/4K3/7R w - - 0 1", false},           // a rook
        {"k7/8/8/8/8/8/4K3/7q w - - 0 1", false},           // a queen
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        EXPECT_EQ(board().deadPosition(), c.dead) << c.fen;
    }
    // The lists follow a capture of the last pawn and a promotion.
    setFen("k7/8/8/8/2B5/4p3/4K3/5B2 w - - 0 61");
    EXPECT_FALSE(board().deadPosition());
    ASSERT_TRUE(playCoordinate(board(), "e2e3"));
    EXPECT_TRUE(board().deadPosition());
    setFen("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
    ASSERT_TRUE(playCoordinate(board(), "e7e8n"));
    EXPECT_TRUE(board().deadPosition());
}

} // namespace
} // namespace keltu::test
