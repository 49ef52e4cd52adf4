// Board set-up, make and unmake, keys, draws, attack tables and exchange.
#include <cstring>

#include "fixture.h"

namespace cavore::test {
namespace {

class Board_ : public EngineTest {};

int sq(const char* name) { return parseSquare(name); }

void expectSame(const Board& a, const Board& b)
{
    EXPECT_EQ(0, std::memcmp(a.square, b.square, sizeof a.square));
    EXPECT_EQ(0, std::memcmp(a.listIndex, b.listIndex, sizeof a.listIndex));
    EXPECT_EQ(0, std::memcmp(a.pieceList, b.pieceList, sizeof a.pieceList));
    EXPECT_EQ(0, std::memcmp(a.pawnList, b.pawnList, sizeof a.pawnList));
    EXPECT_EQ(0, std::memcmp(a.pawnFiles, b.pawnFiles, sizeof a.pawnFiles));
    EXPECT_EQ(0, std::memcmp(a.typeCount, b.typeCount, sizeof a.typeCount));
    EXPECT_EQ(a.menCount, b.menCount);
    EXPECT_EQ(a.hashKey, b.hashKey);
    EXPECT_EQ(a.pawnKey, b.pawnKey);
    EXPECT_EQ(a.materialKey, b.materialKey);
    EXPECT_EQ(a.pstMid, b.pstMid);
    EXPECT_EQ(a.pstEnd, b.pstEnd);
    EXPECT_EQ(a.castle, b.castle);
    EXPECT_EQ(a.epSquare, b.epSquare);
    EXPECT_EQ(a.keyCount, b.keyCount);
}

TEST_F(Board_, MakeUnmakeRestoresAndKeysMatchScratch)
{
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    for (const char* fen : fens) {
        setup(fen);
        const Board before = board;
        MoveList list;
        genLegalMoves(board, list);
        ASSERT_GT(list.count, 0);
        for (int i = 0; i < list.count; ++i) {
            UndoInfo u;
            makeMove(board, list.move[i], u);
            std::uint64_t h, p, m;
            computeKeys(board, h, p, m);
            EXPECT_EQ(h, board.hashKey) << fen << " " << moveText(list.move[i]);
            EXPECT_EQ(p, board.pawnKey);
            EXPECT_EQ(m, board.materialKey);
            EXPECT_EQ(sumPstMid(board), board.pstMid);
            EXPECT_EQ(sumPstEnd(board), board.pstEnd);
            unmakeMove(board, list.move[i], u);
            expectSame(before, board);
        }
        UndoInfo u;
        makeNullMove(board, u);
        unmakeNullMove(board, u);
        expectSame(before, board);
    }
}

TEST_F(Board_, DoubleStepSetsEpOnlyBesideAnEnemyPawn)
{
    setup(startFen);
    UndoInfo u;
    makeMove(board, parseCoordMove(board, "e2e4"), u);
    EXPECT_EQ(board.epSquare, 0);
    std::uint64_t h, p, m;
    computeKeys(board, h, p, m);
    EXPECT_EQ(h, board.hashKey);
    setup("rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    makeMove(board, parseCoordMove(board, "e2e4"), u);
    EXPECT_EQ(board.epSquare, sq("e3"));
}

TEST_F(Board_, FenFieldsAndCastlingRights)
{
    setup("K6k/8/8/8/8/8/8/8 w - -");
    EXPECT_EQ(board.fifty, 0);
    setup("K6k/8/8/8/8/8/8/8 w");
    EXPECT_EQ(board.castle, 0);
    setup("rnbqkbn1/pppppppr/8/8/8/8/PPPPPPP1/RNBQKBN1 w KQkq - 0 1");
    EXPECT_EQ(board.castle, 2 | 8);  // neither rook on h1 nor on h8
    setup("r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1");
    EXPECT_EQ(board.castle, 2 | 4 | 8);
    setup("r3k2r/8/8/8/8/8/8/R3K2R w Qk - 0 1");
    EXPECT_EQ(board.castle, 2 | 4);
    setup("4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1");
    EXPECT_EQ(board.epSquare, 0);  // no black pawn beside e4
    setup("4k3/8/8/8/4Pp2/8/8/4K3 b - e3 0 1");
    EXPECT_EQ(board.epSquare, sq("e3"));
    setup("4k3/8/8/8/8/8/8/4K3 w - - 5000 1");
    EXPECT_EQ(board.fifty, 101);
}

TEST_F(Board_, RejectedPositionsEndTheEngine)
{
    const struct {
        const char* fen;
        const char* message;
    } cases[] = {
        {"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "bad piecetype \\(position=13\\)"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", "bad rownumber"},
        {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "bad rownumber"},
        {"rnbqkbnr/pppppp3/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "bad file-number"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "which color to move"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w kK - 0 1", "bad e.p. square \\(position"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", "who made the last move"},
        {"4k3/8/8/8/8/8/8/K3K3 w - - 0 1", "number of kings"},
        {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "pawn on illegal square"},
        {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", "pawn on illegal square"},
        {"4k3/8/8/8/NNNNNNNN/8/PPPPPPPP/4K3 w - - 0 1", "too many pieces"},
        {"4k3/8/8/8/8/8/8/4K2r b - - 0 1", "in check but not the side to move"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(SetupFEN(board, c.fen), ::testing::ExitedWithCode(1), std::string("info string .*") + c.message) << c.fen;
}

TEST_F(Board_, RepetitionAndFiftyMoves)
{
    setup("4k3/8/8/8/8/8/8/R3K3 w - - 10 40");
    const char* const shuffle[] = {"a1a2", "e8d8", "a2a1", "d8e8"};
    UndoInfo u;
    for (const char* m : shuffle) makeMove(board, parseCoordMove(board, m), u);
    EXPECT_TRUE(isDraw(board, false));
    EXPECT_FALSE(isDraw(board, true));
    for (const char* m : shuffle) makeMove(board, parseCoordMove(board, m), u);
    EXPECT_TRUE(isDraw(board, true));
    setup("R5k1/5ppp/8/8/8/8/8/6K1 b - - 100 80");  // mated: no draw
    EXPECT_FALSE(isDraw(board, false));
    setup("6k1/5ppp/8/8/8/8/8/R5K1 w - - 100 80");
    EXPECT_TRUE(isDraw(board, false));
}

TEST_F(Board_, AttackTablesAndTests)
{
    EXPECT_EQ(attackBits(16), 64 | 128);
    EXPECT_EQ(attackBits(32), 64);
    EXPECT_EQ(attackBits(15), 4 | 32 | 128);
    setup("4k3/8/8/8/8/8/R7/R3K3 w - - 0 1");
    EXPECT_TRUE(isAttacked(White, board, sq("a7")));
    setup("4k3/8/8/8/8/P7/8/R3K3 w - - 0 1");
    EXPECT_FALSE(isAttacked(White, board, sq("a5")));  // behind the own pawn
    EXPECT_TRUE(isAttacked(White, board, sq("d2")));   // the king
    setup("4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1");
    EXPECT_TRUE(isPinned(White, board, sq("e2")));
}

TEST_F(Board_, StaticExchange)
{
    setup("4k3/8/4p3/3n4/4P3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(see(parseCoordMove(board, "e4d5"), board), 225);
    setup("4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1");
    EXPECT_EQ(see(parseCoordMove(board, "d1d5"), board), -900);
    // Rook takes a rook-defended pawn with the queen behind it: the queen recaptures.
    setup("3rk3/8/8/3p4/8/8/3R4/3QK3 w - - 0 1");
    EXPECT_EQ(see(parseCoordMove(board, "d2d5"), board), 100 - 500 + 500);
}

TEST_F(Board_, EpdAndMirrors)
{
    setup(startFen);
    std::string text;
    writeEpd(board, text, "x");
    EXPECT_EQ(text, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - id x;");
    EXPECT_EQ(mirrorRanksText("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"),
              "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1");
    EXPECT_EQ(mirrorRanksText("4k2r/8/8/8/8/8/8/R3K3 w Kq - 0 1"), "r3k3/8/8/8/8/8/8/4K2R b Qk - 0 1");
    EXPECT_EQ(mirrorFilesText("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"),
              "rnbkqbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBKQBNR b - d3 0 1");
}

} // namespace
} // namespace cavore::test
