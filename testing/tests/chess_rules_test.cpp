#include "testing/chess_rules.h"

#include <gtest/gtest.h>

namespace {

namespace chess = enginetest::chess;

TEST(ChessRules, PerftCountsOfWellKnownPositions)
{
    const struct {
        const char* fen;
        std::vector<std::uint64_t> counts; // depth 1, 2, ...
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281}},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862}},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238}},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467}},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379}},
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", {46, 2079, 89890}},
        // En passant that would uncover a check along the rank.
        {"8/8/8/KPp4r/8/8/8/6k1 w - c6 0 1", {4}},
    };
    for (const auto& c : cases) {
        auto p = chess::readFen(c.fen);
        ASSERT_TRUE(p) << c.fen;
        for (std::size_t d = 0; d < c.counts.size(); ++d)
            EXPECT_EQ(chess::perft(*p, static_cast<int>(d + 1)), c.counts[d]) << c.fen << " depth " << d + 1;
    }
}

TEST(ChessRules, RefusedBoardsNameWhatIsWrong)
{
    const struct {
        const char* fen;
        const char* why;
    } cases[] = {
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", "Black has 0 kings"},
        {"4k3/8/8/8/8/8/8/8 w - - 0 1", "White has 0 kings"},
        {"4k3/8/8/8/8/8/8/4KK2 w - - 0 1", "White has 2 kings"},
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "the side not to move is in check"},
        {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "a pawn on the first or last rank"},
        {"p3k3/8/8/8/8/8/8/4K3 b - - 0 1", "a pawn on the first or last rank"},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "a malformed side to move"},
        {"4k3/8/8/8/8/8/8/4K4 w - - 0 1", "a malformed board"},
        {"4k3/8/8/8/8/8/4K3 w - - 0 1", "a malformed board"},
        {"4k3/8/8/8/8/8/8/4X3 w - - 0 1", "a malformed board"},
        {"4k3/8/8/8/8/8/8/4K3 w", "a FEN of 2 fields"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(chess::readFen(c.fen, &why)) << c.fen;
        EXPECT_EQ(why, c.why) << c.fen;
    }
    EXPECT_TRUE(chess::readFen("4k3/8/8/8/8/8/8/4K3 w - -")); // move counters may be left out
}

TEST(ChessRules, FieldsThatCannotHoldAreDroppedAndNoPieceGoes)
{
    auto p = chess::readFen("4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1");
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->castle[0] || p->castle[1] || p->castle[3]);
    EXPECT_TRUE(p->castle[2]);
    EXPECT_TRUE(chess::isLegal(*p, "e8g8"));

    // With a knight, not a pawn, in front of it the en-passant square is
    // dropped: d5e6 takes nothing there, so it is no move at all.
    auto q = chess::readFen("4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->enPassant, -1);
    EXPECT_EQ(q->board[4 * 8 + 4], 'n');
    EXPECT_FALSE(chess::isLegal(*q, "d5e6"));
    EXPECT_TRUE(chess::isLegal(*q, "d5d6"));
    std::string why;
    EXPECT_FALSE(chess::fromUciPosition("position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6", &why));
    EXPECT_EQ(why, "the move d5e6 is not legal");
    auto r = chess::fromUciPosition("position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5d6 e5d3");
    ASSERT_TRUE(r);
    EXPECT_TRUE(chess::inCheck(*r, true));
    auto moves = chess::legalMoves(*r);
    std::sort(moves.begin(), moves.end());
    EXPECT_EQ(moves, (std::vector<std::string>{"e1d1", "e1d2", "e1e2", "e1f1"}));

    auto ep = chess::readFen("4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1");
    ASSERT_TRUE(ep);
    EXPECT_EQ(ep->enPassant, 5 * 8 + 4);
    EXPECT_TRUE(chess::makeMove(*ep, "d5e6"));
    EXPECT_EQ(ep->board[4 * 8 + 4], '.'); // the pawn taken en passant
}

TEST(ChessRules, UciPositionCommandsAndMoveSequences)
{
    std::string why;
    EXPECT_TRUE(chess::fromUciPosition("position startpos moves e2e4 e7e5 g1f3", &why)) << why;
    EXPECT_FALSE(chess::fromUciPosition("position startpos moves e2e4 e2e4", &why));
    EXPECT_EQ(why, "the move e2e4 is not legal");
    EXPECT_FALSE(chess::fromUciPosition("position fen 8/8/8/8/8/8/8/4K3 w - - 0 1", &why));
    EXPECT_EQ(why, "Black has 0 kings");
    auto castled = chess::fromUciPosition("position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1c1 e8g8");
    ASSERT_TRUE(castled);
    EXPECT_EQ(castled->board[3], 'R');
    EXPECT_EQ(castled->board[61], 'r');
    EXPECT_FALSE(castled->castle[0] || castled->castle[1] || castled->castle[2] || castled->castle[3]);

    auto p = chess::readFen("6k1/p4pp1/b3p3/4P3/8/KPB5/P1q5/R7 w - - 4 42");
    ASSERT_TRUE(p);
    EXPECT_EQ(chess::firstIllegalMove(*p, {"c3b4", "c2c7", "a2b3"}), 2); // a pawn cannot take its own side's
    EXPECT_EQ(chess::firstIllegalMove(*p, {"c3b4", "c2c7"}), -1);
    EXPECT_EQ(chess::firstIllegalMove(*p, {"e1e2"}), 0);
    EXPECT_TRUE(chess::isLegal(chess::startPosition(), "g1f3"));
    EXPECT_FALSE(chess::isLegal(chess::startPosition(), "e2e5"));
}

} // namespace
