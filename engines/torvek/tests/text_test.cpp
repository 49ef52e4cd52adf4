// Move text, SAN, move parsing, the FEN reader with its error lines, the
// board diagram and the principal variation as text.
#include <string>

#include "app/console_io.h"
#include "tests/board_fixture.h"

namespace torvek {
namespace {

using test::Sq;

class TextTest : public test::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        SetOutputSink([this](const std::string& text) { output += text; });
    }
    void TearDown() override
    {
        SetOutputSink(nullptr);
        BoardTest::TearDown();
    }
    std::string output;
};

const std::uint64_t StartKey = 0xD5FB27437EB87C7FULL;

TEST_F(TextTest, FenFields)
{
    // e3 stays only with a black pawn beside the pushed one.
    ASSERT_TRUE(p.SetFen("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
    EXPECT_EQ(p.enPassant, 44);
    EXPECT_EQ(p.side, BlackSide);
    EXPECT_EQ(p.gamePly, 1);
    EXPECT_EQ(p.undoCount, 0);
    EXPECT_EQ(p.castling, 240);
    EXPECT_EQ(p.key, p.ComputeKey());
    ASSERT_TRUE(p.SetFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
    EXPECT_EQ(p.enPassant, NoSquare);
    ASSERT_TRUE(p.SetFen("4k3/8/8/8/8/8/8/4K3 w - e3 0 1"));
    EXPECT_EQ(p.enPassant, NoSquare) << "no pushed pawn";
    ASSERT_TRUE(p.SetFen("4k3/8/8/8/8/8/8/4K3 w - z9 0 1"));
    EXPECT_EQ(p.enPassant, NoSquare);
    ASSERT_TRUE(p.SetFen("4k3/3b4/8/3pP3/8/8/8/4K3 w - d6 0 1"));
    EXPECT_EQ(p.enPassant, NoSquare) << "the square the pawn left is taken";
    ASSERT_TRUE(p.SetFen("4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1"));
    EXPECT_EQ(p.enPassant, NoSquare) << "a knight in front";
    EXPECT_EQ(p.board[Sq("e5")], BlackKnight);

    // Rights without their king and rook are dropped, the others stay.
    const struct {
        const char* fen;
        int castling;
    } rights[] = {
        {"4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", BlackShortRight},
        {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", 0},
        {"4k3/8/8/8/8/8/8/4K1R1 w K - 0 1", 0},
        {"4k3/8/8/8/8/8/8/5K1R w K - 0 1", 0},
        {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", WhiteLongRight | BlackShortRight | BlackLongRight},
    };
    for (const auto& r : rights) {
        ASSERT_TRUE(p.SetFen(r.fen)) << r.fen;
        EXPECT_EQ(p.castling, r.castling) << r.fen;
        EXPECT_EQ(p.key, p.ComputeKey()) << r.fen;
    }

    ASSERT_TRUE(p.SetFen("4k3/8/8/8/8/8/8/4K3 w - - 12 30"));
    EXPECT_EQ(p.gamePly, 58);
    EXPECT_EQ(p.fifty, 12);
    ASSERT_TRUE(p.SetFen("4k3/8/8/8/8/8/8/4K3 b - - 101 2000"));
    EXPECT_EQ(p.gamePly, 1);
    EXPECT_EQ(p.fifty, 0);
    ASSERT_TRUE(p.SetFen("4k3/8/8/8/8/8/8/4K3 b"));
    EXPECT_EQ(p.gamePly, 1);
    EXPECT_EQ(output, "");

    GameVariant = VariantFischerRandom;
    ASSERT_TRUE(p.SetFen("bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1"));
    EXPECT_EQ(p.castleRook[0], Sq("e1"));
    EXPECT_EQ(p.castleRook[1], Sq("g1"));
    EXPECT_EQ(p.castleRook[2], Sq("e8"));
    EXPECT_EQ(p.castleRook[3], Sq("g8"));
    EXPECT_EQ(p.initialKing[0], Sq("f1"));
    EXPECT_EQ(p.initialKing[1], Sq("f8"));
    EXPECT_EQ(p.castling, 240);

    GameVariant = VariantNoCastle;
    ASSERT_TRUE(p.SetFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"));
    EXPECT_EQ(p.castling, 0);
}

// Chess960 castling fields: K, Q, k, q name the outermost rook of a wing, a
// file letter the rook on that file; the rook squares found and the rights.
TEST_F(TextTest, FischerRandomCastlingFields)
{
    GameVariant = VariantFischerRandom;
    const struct {
        const char* name;
        const char* fen;
        const char* rooks; // white long, white short, black long, black short; "--" none
        int castling;
    } cases[] = {
        {"files", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "b1g1b8g8", 240},
        {"letters", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1", "b1g1b8g8", 240},
        {"start position", "qbbnrnkr/pppppppp/8/8/8/8/PPPPPPPP/QBBNRNKR w HEhe - 0 1", "e1h1e8h8", 240},
        {"one side's files", "qbbnrnkr/pppppppp/8/8/8/8/PPPPPPPP/QBBNRNKR b Hh - 0 1", "e1h1e8h8",
         WhiteShortRight | BlackShortRight},
        {"inner rook by its file", "r1r1k3/8/8/8/8/8/8/R1R1K3 w Cc - 0 1", "c1--c8--",
         WhiteLongRight | BlackLongRight},
        {"outer rook by Q", "r1r1k3/8/8/8/8/8/8/R1R1K3 w Qq - 0 1", "a1--a8--", WhiteLongRight | BlackLongRight},
        {"outer short rook by K", "4kr1r/8/8/8/8/8/8/4KR1R w Kk - 0 1", "--h1--h8",
         WhiteShortRight | BlackShortRight},
        {"inner short rook by its file", "4kr1r/8/8/8/8/8/8/4KR1R w Ff - 0 1", "--f1--f8",
         WhiteShortRight | BlackShortRight},
        {"king next to its rook", "6kr/8/8/8/8/8/8/RK6 w Ah - 0 1", "a1----h8", WhiteLongRight | BlackShortRight},
        {"file without a rook", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w HAgb - 0 1", "b1g1b8g8",
         BlackShortRight | BlackLongRight},
        {"king's own file", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w Ee - 0 1", "b1g1b8g8", 0},
        {"rook off the back rank", "4k3/8/8/8/8/8/7R/4K3 w H - 0 1", "--------", 0},
    };
    auto rookSquares = [&] {
        std::string text;
        for (int r : p.castleRook)
            text += r < 0 ? std::string("--")
                          : std::string{static_cast<char>('a' + FileOf(r)), static_cast<char>('0' + 8 - RowOf(r))};
        return text;
    };
    for (const auto& c : cases) {
        output.clear();
        ASSERT_TRUE(p.SetFen(c.fen)) << c.name << ": " << output;
        EXPECT_EQ(rookSquares(), c.rooks) << c.name;
        EXPECT_EQ(p.castling, c.castling) << c.name;
        EXPECT_EQ(p.key, p.ComputeKey()) << c.name;
    }
    // Normal chess reads only K, Q, k, q.
    GameVariant = VariantNormal;
    ASSERT_TRUE(p.SetFen("r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1"));
    EXPECT_EQ(p.castling, 0);
    ASSERT_TRUE(p.SetFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"));
    EXPECT_EQ(p.castling, 240);
}

TEST_F(TextTest, FenRefusals)
{
    struct Case {
        const char* fen;
        const char* lines;
    } cases[] = {
        {"P7/8/8/8/8/8/8/4K3 w - - 0 1",
         "FEN error: There isn't black king\nFEN error: There is a white pawn at rank 8\n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w - - 0 1", "FEN error: the board field runs past square h1\n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN9 w - - 0 1", "FEN error: the board field runs past square h1\n"},
        {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "FEN error: There is more than one white king\n"},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "FEN error: the side to move is neither w nor b\n"},
        {"4k3/8/8/8/8/8/8/4K2z w - - 0 1", "FEN error: the board field has a character that is no piece\n"},
        {"4k3/8/8/8/8/8/4K3 w - - 0 1", "FEN error: the board field is not 8 ranks of 8 squares\n"},
        {"4k3/8/8/8/8/8/8/4K2 w - - 0 1", "FEN error: the board field is not 8 ranks of 8 squares\n"},
        {"4k3/9/7/8/8/8/8/4K3 w - - 0 1", "FEN error: the board field is not 8 ranks of 8 squares\n"},
        {"4k3/8/8/8/8/8/8/4K3/ w - - 0 1", "FEN error: the board field is not 8 ranks of 8 squares\n"},
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "FEN error: the side not to move is in check\n"},
        {"4k3/pppppppp/pppppppp/8/8/8/8/4K3 w - - 0 1", "FEN error: total pieces and pawns per side must be < 16\n"},
        {"", "FEN error: There isn't white king\nFEN error: There isn't black king\n"},
    };
    for (const Case& c : cases) {
        output.clear();
        EXPECT_FALSE(p.SetFen(c.fen)) << c.fen;
        EXPECT_EQ(output, c.lines) << c.fen;
        EXPECT_EQ(p.key, StartKey) << c.fen << ": not the start position";
        EXPECT_EQ(p.board[Sq("e1")], WhiteKing);
        EXPECT_EQ(p.castling, 240);
    }
    // Fifteen queens are admitted, and their moves fit a list.
    output.clear();
    EXPECT_TRUE(p.SetFen("Q1Q5/Q5Q1/3Q3Q/1Q5Q/4Q2Q/QQQ2Q1Q/pp6/kn4K1 w - - 0 1"));
    EXPECT_EQ(output, "");
    Move list[MoveListSize];
    p.GenerateAllMoves(list);
    EXPECT_EQ(p.moveCount, 206);
}

TEST_F(TextTest, SanTexts)
{
    struct Case {
        const char* fen;
        const char* move;
        const char* san;
    } cases[] = {
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2"},
        {"4k3/8/8/6N1/8/8/8/4K1N1 w - - 0 1", "g1f3", "N1f3"},
        {"4k3/8/8/6N1/8/8/8/4K1N1 w - - 0 1", "g5f3", "N5f3"},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8", "Rd8#"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8+"},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", "exd5"},
        {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8q", "exd8=Q+"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", "O-O"},
        {"3k4/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", "O-O-O+"},
        {"7k/8/5KQ1/8/8/8/8/8 w - - 0 1", "g6g7", "Qg7#"},
        {"7k/8/8/6Q1/8/8/8/4K3 w - - 0 1", "g5g6", "Qg6"}, // stalemate: no sign
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(p.SetFen(c.fen)) << c.fen;
        Move m = p.ParseMove(c.move);
        ASSERT_NE(m, 0) << c.fen << " " << c.move;
        EXPECT_EQ(p.MoveToSan(m), c.san) << c.fen;
        EXPECT_EQ(p.key, p.ComputeKey());
    }
    EXPECT_EQ(p.MoveToSan(0), "xxxx");
    // A pinned knight's move leaves the king attacked.
    ASSERT_TRUE(p.SetFen("4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1"));
    EXPECT_EQ(p.MoveToSan(MakeMoveWord(Sq("e2"), Sq("c3"), WhiteKnight)), "xxxx");
}

TEST_F(TextTest, MoveTextsAndParsing)
{
    EXPECT_TRUE(IsMoveText("e2e4"));
    EXPECT_TRUE(IsMoveText("e7e8q"));
    EXPECT_FALSE(IsMoveText("e2-e4"));
    EXPECT_FALSE(IsMoveText("e2e4 "));
    EXPECT_FALSE(IsMoveText("O-O"));
    EXPECT_FALSE(IsMoveText("e7e8qq"));

    ASSERT_TRUE(p.SetFen("1k6/4P3/8/8/8/8/8/4K3 w - - 0 1"));
    EXPECT_EQ(p.ParseMove("e7e8"), 0);
    const Move promotion = p.ParseMove("e7e8n");
    EXPECT_EQ(MovePromotion(promotion), WhiteKnight);
    EXPECT_EQ(p.MoveToText(promotion), "e7e8n");
    EXPECT_EQ(p.ParseMove("e1e2x"), 0);
    EXPECT_EQ(p.MoveToText(0), "a8a8");

    ASSERT_TRUE(p.SetFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"));
    const Move castle = p.ParseMove("e1g1");
    EXPECT_EQ(MoveCastling(castle), 1);
    EXPECT_EQ(p.ParseMove("O-O"), 0);

    GameVariant = VariantFischerRandom;
    ASSERT_TRUE(p.SetFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"));
    EXPECT_EQ(p.ParseMove("e1g1"), 0);
    EXPECT_EQ(MoveCastling(p.ParseMove("O-O")), 1);
    EXPECT_EQ(MoveCastling(p.ParseMove("O-O-O")), 2);
}

TEST_F(TextTest, LegalMoveList)
{
    ASSERT_TRUE(p.SetFen("4k3/8/8/8/8/8/4R3/4K3 b - - 0 1"));
    p.PrintLegalMoves();
    EXPECT_EQ(output, "e8f7 e8d7 e8f8 e8d8 \n");
}

TEST_F(TextTest, StartPositionDiagram)
{
    p.PrintBoard();
    const std::string sep = "   +---+---+---+---+---+---+---+---+\n";
    const std::string expected =
        "\n     a   b   c   d   #   f   g   h   \n" + sep +
        " 8 |=R=|=N=|=B=|=Q=|=K=|=B=|=N=|=R=| 8\n" + sep +
        " 7 |=P=|=P=|=P=|=P=|=P=|=P=|=P=|=P=| 7\n" + sep +
        " 6 |   | . |   | . |   | . |   | . | 6\n" + sep +
        " 5 | . |   | . |   | . |   | . |   | 5\n" + sep +
        " 4 |   | . |   | . |   | . |   | . | 4\n" + sep +
        " 3 | . |   | . |   | . |   | . |   | 3\n" + sep +
        " 2 | P | P | P | P | P | P | P | P | 2   #\n" + sep +
        " 1 | R | N | B | Q | K | B | N | R | 1\n" + sep +
        "     #   b   c   d   #   f   g   #   \n\n";
    EXPECT_EQ(output, expected);
}

TEST_F(TextTest, PrincipalVariationText)
{
    ASSERT_TRUE(p.SetFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 5"));
    const char* moves[] = {"e7e5", "g1f3", "b8c6"};
    p.pvLength[1] = 4;
    for (int i = 0; i < 3; ++i) {
        p.pv[1][i + 1] = p.ParseMove(moves[i]);
        p.MakeMove(p.pv[1][i + 1]);
    }
    for (int i = 0; i < 3; ++i) p.UnmakeMove();
    const std::uint64_t key = p.key;
    EXPECT_EQ(p.FormatPv(1), "e7e5 g1f3 b8c6 ");
    EXPECT_EQ(p.FormatPv(0), "5. ... e5 6. Nf3 Nc6 ");
    EXPECT_EQ(p.key, key);
    EXPECT_EQ(p.side, BlackSide);
}

} // namespace
} // namespace torvek
