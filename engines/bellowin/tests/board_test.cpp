#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "moves/movegen.h"
#include "moves/notation.h"

namespace bellowin {
namespace {

const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(Fen, ReaderErrorCodes) {
    const struct {
        const char* fen;
        int code;
    } cases[] = {
        {kStart, 0},
        {"8/8/8/8/8/8/8/8 w - - 0 1", -11},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", 0},
        {"4k3/8/8/8/8/8/8/4K2R w KQ - 0 1", 0},
        {"4k2P/8/8/8/8/8/8/4K3 w - - 0 1", -13},
        {"4k3/8/8/8/8/8/8/4KP2 w - - 0 1", -13},
        {"4k3/8/8/8/8/8/8/4Kp2 b - - 0 1", -13},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", -21},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KX - 0 1", -22},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KK - 0 1", -23},
        {"r3k2r/8/8/8/8/8/8/RR2K2R w HBa - 0 1", -25},
        {"4k3/8/8/8/8/8/8/4K3 w - e5 0 1", -32},
        {"4k3/8/8/8/8/8/8/4K3 w - z 0 1", -31},
        {"4k3/8/8/8/8/8/8/4K3 w -", -31},
        {"4k3/8/8/8/8/8/8/4K3 w - - 100 1", -41},
        {"4k3/8/8/8/8/8/8/r3K3 b - - 0 1", -51},
        {"4k3/8/8/8/PPPPPPPP/PPPPPPPP/P7/4K3 w - - 0 1", -12},
        {"4k3/8/8/8/8/8/8/4K3/8 w - - 0 1", -1},
        {"4k3/9/8/8/8/8/8/4K3 w - - 0 1", -3},
        {"4k3/8/8/8/8/8/8/4K3p w - - 0 1", -2},
        {"4k3/8/8/8/8/8/4K3 w - - 0 1", -5},
        {"4k3/8/8/8/8/8/8/4K2 w - - 0 1", -4},
        {"4k3/7/8/8/8/8/8/4K3 w - - 0 1", -4},
        {"4k3/8/8/8/8/8/8/4K2R1 w - - 0 1", -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        Board board;
        clear(board);
        addPiece(board, 8 | kKing, makeSquare(0, 0));
        addPiece(board, kKing, makeSquare(7, 7));
        EXPECT_EQ(readFen(board, c.fen), c.code);
        if (c.code != 0) {
            // The target is left as it was.
            EXPECT_EQ(board.counts[8], 1);
            EXPECT_EQ(board.squares[makeSquare(0, 0)], 8 | kKing);
        }
    }
}

TEST(Fen, CastlingFilesAndRights) {
    Board board;
    ASSERT_EQ(readFen(board, kStart), 0);
    EXPECT_EQ(board.castling, 15);
    EXPECT_EQ(board.shortRookFile, 7);
    EXPECT_EQ(board.longRookFile, 0);
    EXPECT_EQ(board.kingFile, 4);
    ASSERT_EQ(readFen(board, "r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1"), 0);
    EXPECT_EQ(board.shortRookFile, 7);
    EXPECT_EQ(board.longRookFile, 0);
    char text[128];
    chess960Text = true;
    ASSERT_EQ(readFen(board, "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1"), 0);
    writeFen(board, text, sizeof text);
    chess960Text = false;
    EXPECT_STREQ(text, "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1");
    writeFen(board, text, sizeof text);
    EXPECT_STREQ(text, "rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1");
}

class Chess960Fen : public ::testing::Test {
protected:
    void TearDown() override { chess960Text = false; }
};

// With the Chess960 mode K and Q name the outermost rook of the wing, file letters their file;
// without it K and Q stand for the rooks on h and a. The field is written as file letters in
// the Chess960 mode, as KQkq for rooks on h and a without it, and reads back to the same rights.
TEST_F(Chess960Fen, CastlingFieldForms) {
    const char* const kGame = "bnqrkrnb/pppppppp/8/8/8/8/PPPPPPPP/BNQRKRNB w ";
    const char* const kTwoPerWing = "1r1rk1r1/pppppppp/8/8/8/8/PPPPPPPP/1R1RK1R1 w ";
    const struct {
        std::string board;
        const char* field;
        bool chess960;
        int castling, shortFile, longFile, kingFile;
        const char* written;
    } cases[] = {
        {kGame, "KQkq", true, 15, 5, 3, 4, "FDfd"},
        {kGame, "FDfd", true, 15, 5, 3, 4, "FDfd"},
        {kGame, "KQfd", true, 15, 5, 3, 4, "FDfd"},
        {kGame, "FDfd", false, 15, 5, 3, 4, "FDfd"},
        {kGame, "KQkq", false, 0, -1, -1, -1, "-"},
        {"qbbnrnkr/pppppppp/8/8/8/8/PPPPPPPP/QBBNRNKR w ", "KQkq", true, 15, 7, 4, 6, "HEhe"},
        {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w ", "KQkq", true, 15, 2, 0, 1, "CAca"},
        {kTwoPerWing, "KQkq", true, 15, 6, 1, 4, "GBgb"},
        {kTwoPerWing, "GDgd", true, 15, 6, 3, 4, "GDgd"},
        {kTwoPerWing, "KQkq", false, 0, -1, -1, -1, "-"},
        {"r1r1k1rr/8/8/8/8/8/8/R1R1K1RR w ", "KQkq", true, 15, 7, 0, 4, "HAha"},
        {"r1r1k1rr/8/8/8/8/8/8/R1R1K1RR w ", "KQkq", false, 15, 7, 0, 4, "KQkq"},
        {"rk5r/8/8/8/8/8/8/RK5R w ", "HAha", false, 15, 7, 0, 1, "KQkq"},
        // A wing without a rook beyond the king loses its right.
        {"4k3/8/8/8/8/8/8/R3K3 w ", "KQ", true, 8, -1, 0, 4, "A"},
        {"4k3/8/8/8/8/8/8/6RK w ", "K", true, 0, -1, -1, -1, "-"},
    };
    for (const auto& c : cases) {
        const std::string fen = c.board + c.field + " - 0 1";
        SCOPED_TRACE(fen + (c.chess960 ? " (Chess960)" : ""));
        chess960Text = c.chess960;
        Board board;
        ASSERT_EQ(readFen(board, fen.c_str()), 0);
        EXPECT_EQ(board.castling, c.castling);
        EXPECT_EQ(board.shortRookFile, c.shortFile);
        EXPECT_EQ(board.longRookFile, c.longFile);
        EXPECT_EQ(board.kingFile, c.kingFile);
        char text[128];
        writeFen(board, text, sizeof text);
        EXPECT_EQ(text, c.board + c.written + " - 0 1");
        Board again;
        ASSERT_EQ(readFen(again, text), 0);
        EXPECT_EQ(again.castling, board.castling);
        EXPECT_EQ(again.shortRookFile, board.shortRookFile);
        EXPECT_EQ(again.longRookFile, board.longRookFile);
    }
    chess960Text = true;
    Board board;
    // K and F name the same rook; the outermost rooks of the two colours stand on different files.
    EXPECT_EQ(readFen(board, "bnqrkrnb/pppppppp/8/8/8/8/PPPPPPPP/BNQRKRNB w KFkq - 0 1"), -23);
    EXPECT_EQ(readFen(board, "4k2r/8/8/8/8/8/8/4K1R1 w Kk - 0 1"), -25);
}

// Rights without their king and rook at home, and en-passant squares without the pawn
// that made the double step (or without a pawn to take it), are dropped on reading.
TEST(Fen, FieldsThatCannotStandAreDropped) {
    const struct {
        const char* fen;
        const char* written;
    } cases[] = {
        {"4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", "4k2r/8/8/8/8/8/8/4K3 b k - 0 1"},
        {"4k3/8/8/8/8/8/4K3/R6R w KQ - 0 1", "4k3/8/8/8/8/8/4K3/R6R w - - 0 1"},
        {"r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K1R1 w Qkq - 0 1"},
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", "4k3/8/8/3Pn3/8/8/8/4K3 w - - 0 1"},
        {"8/8/8/3Pk3/8/8/8/4K3 w - e6 0 1", "8/8/8/3Pk3/8/8/8/4K3 w - - 0 1"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", kStart},
        {"4k3/4p3/8/3Pp3/8/8/8/4K3 w - e6 0 1", "4k3/4p3/8/3Pp3/8/8/8/4K3 w - - 0 1"},
        {"4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6 0 1", "4k3/8/4n3/3Pp3/8/8/8/4K3 w - - 0 1"},
        {"4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1", "4k3/8/8/4p3/8/8/8/4K3 w - - 0 1"},
        {"4k3/8/8/3Pp3/8/8/8/4K3 b - e6 0 1", "4k3/8/8/3Pp3/8/8/8/4K3 b - - 0 1"},
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1"},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        Board board;
        ASSERT_EQ(readFen(board, c.fen), 0);
        char text[128];
        writeFen(board, text, sizeof text);
        EXPECT_STREQ(text, c.written);
    }
    // The start position with a bogus e3 square: twenty moves, none taking a white pawn.
    Board board;
    ASSERT_EQ(readFen(board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1"), 0);
    Move list[kMaxMoves];
    EXPECT_EQ(generateLegal(board, list) - list, 20);
}

TEST(Fen, WriterGivesFullmoveOne) {
    Board board;
    ASSERT_EQ(readFen(board, kStart), 0);
    char text[128];
    ASSERT_EQ(writeFen(board, text, sizeof text), 0);
    EXPECT_STREQ(text, kStart);
    EXPECT_GT(writeFen(board, nullptr, 0), 0);
    PositionKeys keys = computeKeys(board);
    UndoRecord undo{board.epSquare, board.halfmoveClock, board.castling, kEmpty, nullptr, nullptr};
    makeMove(keys, board, makeMoveWord(makeSquare(6, 0), makeSquare(5, 2)), undo);
    ASSERT_EQ(writeFen(board, text, sizeof text), 0);
    EXPECT_STREQ(text, "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1");
}

TEST(Board, EnPassantSquareOnlyWithAnEnemyPawnBeside) {
    Board board;
    ASSERT_EQ(readFen(board, kStart), 0);
    PositionKeys keys = computeKeys(board);
    auto play = [&](int ff, int fr, int tf, int tr) {
        UndoRecord undo{board.epSquare, board.halfmoveClock, board.castling, kEmpty, nullptr, nullptr};
        makeMove(keys, board, makeMoveWord(makeSquare(ff, fr), makeSquare(tf, tr)), undo);
    };
    play(4, 1, 4, 3);
    EXPECT_EQ(board.epSquare, -1);
    play(3, 6, 3, 4);
    play(4, 3, 4, 4);
    play(5, 6, 5, 4);
    EXPECT_EQ(board.epSquare, makeSquare(5, 5));
    const PositionKeys fresh = computeKeys(board);
    EXPECT_EQ(keys.hash, fresh.hash);
}

bool sameBoard(const Board& a, const Board& b) {
    for (int sq = 0; sq < 192; ++sq)
        if (a.squares[sq] != b.squares[sq]) return false;
    for (int i = 0; i < 16; ++i)
        if (a.counts[i] != b.counts[i]) return false;
    // Colour lists hold the same squares.
    for (int colour = 0; colour < 2; ++colour) {
        int n = 0;
        const PieceNode* h = colourHead(b, colour);
        for (const PieceNode* p = h->nextColour; p != h; p = p->nextColour, ++n)
            if (b.squares[p->square] >= 16 || b.nodeAt[p->square] != p) return false;
        if (n != b.counts[colour * 8]) return false;
    }
    return a.side == b.side && a.epSquare == b.epSquare && a.castling == b.castling &&
           a.halfmoveClock == b.halfmoveClock && a.freeCount == b.freeCount;
}

TEST(Board, MakeUnmakeRestoresEveryMoveKind) {
    const struct {
        const char* fen;
        bool chess960;
    } cases[] = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", false},
        {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", false},
        {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        Board board;
        ASSERT_EQ(readFen(board, c.fen), 0);
        Move list[kMaxMoves];
        Move* end = generateLegal(board, list);
        ASSERT_GT(end - list, 0);
        for (Move* m = list; m != end; ++m) {
            Board before;
            copy(before, board);
            PositionKeys keys = computeKeys(board);
            const PositionKeys saved = keys;
            UndoRecord undo{board.epSquare, board.halfmoveClock, board.castling, kEmpty, nullptr, nullptr};
            makeMove(keys, board, *m, undo);
            const PositionKeys fresh = computeKeys(board);
            EXPECT_EQ(keys.hash, fresh.hash) << *m;
            EXPECT_EQ(keys.pawn, fresh.pawn) << *m;
            EXPECT_EQ(keys.material, fresh.material) << *m;
            unmakeMove(board, undo, *m);
            EXPECT_TRUE(sameBoard(before, board)) << *m;
            keys = saved;
            EXPECT_EQ(keys.hash, computeKeys(board).hash);
        }
    }
}

TEST(Board, CopyTranslatesListPointers) {
    Board a;
    ASSERT_EQ(readFen(a, kStart), 0);
    Board b;
    copy(b, a);
    for (int colour = 0; colour < 2; ++colour) {
        const PieceNode* h = colourHead(b, colour);
        int n = 0;
        for (const PieceNode* p = h->nextColour; p != h; p = p->nextColour, ++n) {
            ASSERT_TRUE(p >= b.nodes && p < b.nodes + 32);
        }
        EXPECT_EQ(n, 16);
    }
    EXPECT_EQ(b.squares[kingSquare(b, kWhite)], 8 | kKing);
}

}  // namespace
}  // namespace bellowin

namespace bellowin {
namespace {

// Fills the piece-square tables with distinct values for the test and clears them after.
class KeysAlongGames : public ::testing::Test {
protected:
    void SetUp() override {
        for (int p = 0; p < 12; ++p)
            for (int s = 0; s < 64; ++s) {
                pieceSquareMiddle[p][s] = (p < 6 ? -1 : 1) * (p * 97 + s * 3 + 1);
                pieceSquareEnd[p][s] = (p < 6 ? -1 : 1) * (p * 31 + s * 7 + 5);
            }
    }
    void TearDown() override {
        for (int p = 0; p < 12; ++p)
            for (int s = 0; s < 64; ++s) pieceSquareMiddle[p][s] = pieceSquareEnd[p][s] = 0;
    }
};

TEST_F(KeysAlongGames, IncrementalKeysEqualFreshKeys) {
    const char* starts[] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1"};
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (const char* fen : starts) {
        for (int game = 0; game < 20; ++game) {
            Board b;
            ASSERT_EQ(readFen(b, fen), 0);
            PositionKeys keys = computeKeys(b);
            for (int ply = 0; ply < 120; ++ply) {
                Move list[kMaxMoves];
                Move* end = generateLegal(b, list);
                if (end == list) break;
                const Move m = list[next() % static_cast<std::uint32_t>(end - list)];
                UndoRecord undo{b.epSquare, b.halfmoveClock, b.castling, kEmpty, nullptr, nullptr};
                makeMove(keys, b, m, undo);
                const PositionKeys fresh = computeKeys(b);
                ASSERT_EQ(std::memcmp(&keys, &fresh, sizeof keys), 0) << fen << " ply " << ply << " move " << m;
            }
        }
    }
}

TEST_F(KeysAlongGames, NullMoveTogglesSideAndClearsEnPassant) {
    Board b;
    ASSERT_EQ(readFen(b, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"), 0);
    PositionKeys keys = computeKeys(b);
    const PositionKeys saved = keys;
    NullMoveNode node{&b, &keys, 123, 45};
    makeNullMove(node);
    EXPECT_EQ(node.move, 0u);
    EXPECT_EQ(b.side, kBlack);
    EXPECT_EQ(b.epSquare, -1);
    EXPECT_EQ(keys.hash, computeKeys(b).hash);
    keys = saved;
    b.side ^= 1;
    b.epSquare = makeSquare(3, 5);
    EXPECT_EQ(keys.hash, computeKeys(b).hash);
}

}  // namespace
}  // namespace bellowin

namespace bellowin {
namespace {

// Every kind list reaches each of its pieces once and nothing else.
bool listsIntact(const Board& b) {
    for (int code = 0; code < 16; ++code) {
        if (typeOf(code) == 0 || typeOf(code) == 7) continue;
        const PieceNode* head = kindHead(b, code);
        int n = 0;
        for (const PieceNode* p = head->nextKind; p != head; p = p->nextKind)
            if (++n > 16 || b.squares[p->square] != code) return false;
        if (n != b.counts[code]) return false;
    }
    return true;
}

// Walks the whole tree, checking the lists after every unmake.
bool walk(Board& b, PositionKeys& keys, int depth) {
    if (depth == 0) return true;
    Move list[kMaxMoves];
    Move* end = generateLegal(b, list);
    for (Move* m = list; m != end; ++m) {
        UndoRecord undo{b.epSquare, b.halfmoveClock, b.castling, kEmpty, nullptr, nullptr};
        const PositionKeys before = keys;
        makeMove(keys, b, *m, undo);
        const bool ok = walk(b, keys, depth - 1);
        unmakeMove(b, undo, *m);
        keys = before;
        if (!ok || !listsIntact(b)) {
            ADD_FAILURE() << "after " << moveToText(*m);
            return false;
        }
    }
    return true;
}

TEST(Board, PromotionUnmakeSurvivesCapturesInItsSubtree) {
    // g2xh1=Q; White's replies take the new queen or pawns beside g2 in the lists.
    for (const char* fen : {"r3k2r/p1ppqpb1/1n2Pnp1/4N3/4P3/2B2Q2/PPP1KPpP/R6R b kq - 0 1",
                            "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1"}) {
        SCOPED_TRACE(fen);
        Board b;
        clear(b);
        ASSERT_EQ(readFen(b, fen), 0);
        PositionKeys keys = computeKeys(b);
        EXPECT_TRUE(walk(b, keys, 4));
    }
}

}  // namespace
}  // namespace bellowin
