// Move generation in its scan orders, evasions, the hash-move check, the
// move picker and perft counts.
#include <algorithm>
#include <set>
#include <string>

#include "moves/perft.h"
#include "testing/chess_rules.h"
#include "tests/board_fixture.h"

namespace torvek {
namespace {

using test::BoardTest;
using test::Sq;

std::string Texts(Position& p, const Move* list, int from, int to)
{
    std::string text;
    for (int i = from; i < to; ++i) text += (text.empty() ? "" : " ") + p.MoveToText(list[i]);
    return text;
}

// The legal moves among captures and quiet moves, as texts.
std::set<std::string> LegalFromFullGeneration(Position& p)
{
    Move list[MoveListSize];
    p.GenerateAllMoves(list);
    std::set<std::string> legal;
    const int count = p.moveCount;
    for (int i = 0; i < count; ++i) {
        p.MakeMove(list[i]);
        if (!p.OpponentInCheck()) legal.insert(p.MoveToText(list[i]));
        p.UnmakeMove();
    }
    return legal;
}

TEST_F(BoardTest, StartPositionMovesInScanOrder)
{
    Move list[MoveListSize];
    p.GenerateCaptures(list);
    EXPECT_EQ(p.moveCount, 0);
    p.GenerateQuietMoves(list);
    ASSERT_EQ(p.moveCount, 20);
    EXPECT_EQ(Texts(p, list, 0, 20),
              "b1a3 b1c3 g1f3 g1h3 a2a3 b2b3 c2c3 d2d3 e2e3 f2f3 g2g3 h2h3 "
              "a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4 h2h4");
    EXPECT_TRUE(MoveIsDoublePush(list[12]));
    EXPECT_FALSE(MoveIsDoublePush(list[4]));
    // Black's pieces in the split descending order: g8 before b8.
    p.SetFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    p.GenerateAllMoves(list);
    EXPECT_EQ(Texts(p, list, 0, 4), "g8h6 g8f6 b8c6 b8a6");
}

TEST_F(BoardTest, PromotionsComeFromTheCaptureGenerator)
{
    Move list[MoveListSize];
    p.SetFen("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    p.GenerateCaptures(list);
    EXPECT_EQ(Texts(p, list, 0, p.moveCount), "a7a8q a7a8r a7a8b a7a8n a7b8q a7b8r a7b8b a7b8n");
    EXPECT_EQ(MoveCaptured(list[4]), BlackRook);
    const int captures = p.moveCount;
    p.GenerateQuietMoves(list);
    for (int i = captures; i < p.moveCount; ++i) EXPECT_NE(MoveFrom(list[i]), Sq("a7"));
}

TEST_F(BoardTest, EvasionsAreExactlyTheLegalMoves)
{
    struct Case {
        const char* fen;
        const char* name;
        bool kingMovesOnly;
    } cases[] = {
        {"4k3/8/8/8/8/3n4/1B6/R3K3 w - - 0 1", "knight check: no block", false},
        {"4k3/8/8/8/1b6/8/3N4/r3K3 w - - 0 1", "double check", true},
        {"4k3/8/8/8/4r3/8/8/R3K3 w - - 0 1", "rook check: no step back", false},
        {"4k3/8/8/8/8/6b1/8/2R1K3 w - - 0 1", "bishop check: block or step aside", false},
        {"4k3/8/8/2pP4/3K4/8/8/8 w - c6 0 1", "pawn check answered en passant", false},
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "pawn check", false},
        {"1r2K3/P7/8/8/8/8/8/4k3 w - - 0 1", "promotion capture of the checker", false},
        {"4k3/8/8/8/8/8/4q3/4K2R w K - 0 1", "queen check next to the king", false},
        {"4r1k1/8/8/8/1b6/8/3N4/4K3 w - - 0 1", "pinned knight cannot block", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(p.SetFen(c.fen)) << c.name;
        ASSERT_TRUE(p.InCheck()) << c.name;
        Move list[MoveListSize];
        p.GenerateEvasions(list);
        std::set<std::string> evasions;
        for (int i = 0; i < p.moveCount; ++i) {
            evasions.insert(p.MoveToText(list[i]));
            if (c.kingMovesOnly) {
                EXPECT_EQ(MoveFrom(list[i]), p.kingSquare[ColourOfSide(p.side)]) << c.name;
            }
            EXPECT_FALSE(MoveIsDoublePush(list[i])) << c.name;
        }
        EXPECT_EQ(evasions.size(), static_cast<std::size_t>(p.moveCount)) << c.name << ": a move twice";
        EXPECT_EQ(evasions, LegalFromFullGeneration(p)) << c.name;
    }
    // The rook check on the e-file: e1 may not step back to... e0 does not
    // exist; from e2 the king may not go to e1 along the line.
    p.SetFen("4k3/8/8/8/4r3/8/4K3/8 w - - 0 1");
    Move list[MoveListSize];
    p.GenerateEvasions(list);
    for (int i = 0; i < p.moveCount; ++i) EXPECT_NE(p.MoveToText(list[i]), "e2e1");
}

TEST_F(BoardTest, FischerRandomCastlingNeedsAnEmptyUnattackedPath)
{
    GameVariant = VariantFischerRandom;
    struct Case {
        const char* fen;
        bool castles;
    } cases[] = {
        {"1k6/8/8/8/8/8/8/1K5R w K - 0 1", true},
        {"1k6/8/8/8/8/8/8/1K1N3R w K - 0 1", false},
        {"1k2r3/8/8/8/8/8/8/1K5R w K - 0 1", false},
        {"1k4r1/8/8/8/8/8/8/1K5R w K - 0 1", false},
        {"1k5r/8/8/8/8/8/8/1K5R w K - 0 1", true}, // h1 itself may be attacked
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(p.SetFen(c.fen)) << c.fen;
        Move list[MoveListSize];
        p.GenerateAllMoves(list);
        bool found = false;
        for (int i = 0; i < p.moveCount; ++i)
            if (MoveCastling(list[i]) == 1) {
                found = true;
                EXPECT_EQ(p.MoveToText(list[i]), "O-O");
                EXPECT_EQ(MoveFrom(list[i]), Sq("b1"));
                EXPECT_EQ(MoveTo(list[i]), Sq("g1"));
                EXPECT_TRUE(p.IsValidHashMove(list[i]));
            }
        EXPECT_EQ(found, c.castles) << c.fen;
    }
}

TEST_F(BoardTest, HashMoveCheck)
{
    p.SetFen("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
    const Move rookMove = MakeMoveWord(Sq("a1"), Sq("a8"), WhiteRook);
    const Move shortCastle = CastlingMove(Sq("e1"), Sq("g1"), WhiteKing, 1);
    EXPECT_TRUE(p.IsValidHashMove(rookMove));
    EXPECT_TRUE(p.IsValidHashMove(shortCastle));
    EXPECT_FALSE(p.IsValidHashMove(MakeMoveWord(Sq("a1"), Sq("a8"), WhiteQueen))) << "another piece on a1";
    EXPECT_FALSE(p.IsValidHashMove(MakeMoveWord(Sq("b1"), Sq("b8"), WhiteRook))) << "no rook on b1";
    EXPECT_FALSE(p.IsValidHashMove(MakeMoveWord(Sq("a1"), Sq("e1"), WhiteRook))) << "own king as target";
    p.SetFen("4k3/8/8/8/P7/8/8/R3K2R w KQ - 0 1");
    EXPECT_FALSE(p.IsValidHashMove(rookMove)) << "blocked path";
    p.SetFen("4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1");
    EXPECT_FALSE(p.IsValidHashMove(shortCastle)) << "g1 occupied";
    p.SetFen("4k1r1/8/8/8/8/8/8/R3K2R w KQ - 0 1");
    EXPECT_FALSE(p.IsValidHashMove(shortCastle)) << "g1 attacked";
    // Pawns: pushes onto empty squares, captures of the recorded man, en passant.
    p.SetFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_TRUE(p.IsValidHashMove(MakeMoveWord(Sq("e5"), Sq("e6"), WhitePawn)));
    EXPECT_TRUE(p.IsValidHashMove(MakeMoveWord(Sq("e5"), Sq("d6"), WhitePawn, BlackPawn, 0, EnPassantFlag)));
    EXPECT_FALSE(p.IsValidHashMove(MakeMoveWord(Sq("e5"), Sq("f6"), WhitePawn, BlackPawn)));
    EXPECT_FALSE(p.IsValidHashMove(MakeMoveWord(Sq("e5"), Sq("e4"), WhitePawn))) << "backwards";
}

TEST(MovePicker, BestFirstThenExhausted)
{
    Move moves[3] = {100, 200, 300};
    int scores[3] = {5, 9, 9};
    Move move = -1;
    int index = -1;
    const int expected[] = {1, 2, 0};
    for (int e : expected) {
        PickBestMove(move, index, moves, scores, 3);
        EXPECT_EQ(index, e);
        EXPECT_EQ(move, moves[e]);
    }
    PickBestMove(move, index, moves, scores, 3);
    EXPECT_EQ(move, 0);
}

TEST_F(BoardTest, SearchMemory)
{
    p.pvLength[3] = 5;
    p.pv[3][4] = 44;
    p.UpdatePv(2, 22);
    EXPECT_EQ(p.pv[2][2], 22);
    EXPECT_EQ(p.pv[2][4], 44);
    EXPECT_EQ(p.pvLength[2], 5);
    p.killer1[4] = p.killer2[4] = 0;
    p.StoreKiller(7, 4);
    p.StoreKiller(7, 4);
    p.StoreKiller(8, 4);
    EXPECT_EQ(p.killer1[4], 8);
    EXPECT_EQ(p.killer2[4], 7);
    p.history[WhiteKnight][Sq("f3")] = 0;
    p.UpdateHistory(MakeMoveWord(Sq("g1"), Sq("f3"), WhiteKnight), 40);
    p.UpdateHistory(MakeMoveWord(Sq("g1"), Sq("f3"), WhiteKnight), -17);
    EXPECT_EQ(p.history[WhiteKnight][Sq("f3")], 2 - 1);
}

TEST_F(BoardTest, LegalityQueries)
{
    p.SetFen("4k3/8/8/8/8/8/4R3/4K3 b - - 0 1");
    EXPECT_TRUE(p.IsLegalMove(p.ParseMove("e8d8")));
    EXPECT_FALSE(p.IsLegalMove(MakeMoveWord(Sq("e8"), Sq("e7"), BlackKing)));
    EXPECT_FALSE(p.IsLegalMove(0));
    Move list[MoveListSize];
    p.GenerateAllMoves(list);
    int last = -1;
    EXPECT_EQ(p.CountLegalMoves(list, p.moveCount, last), 4); // d8 d7 f8 f7
    EXPECT_GE(last, 0);
}

struct PerftCase {
    const char* fen;
    int variant;
    std::uint64_t counts[5];
};

const char* const Kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

const PerftCase PerftCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, {20, 400, 8902, 197281, 4865609}},
    {Kiwipete, 0, {48, 2039, 97862, 4085603}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 0, {14, 191, 2812, 43238, 674624}},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 0, {6, 264, 9467, 422333}},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 0, {44, 1486, 62379, 2103487}},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 0, {46, 2079, 89890, 3894594}},
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9", 1, {21, 528, 12189, 326672}},
    {"2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w KQkq - 1 9", 1, {21, 807, 18002, 667366}},
};

// Counts under a million nodes; the deeper ones run in PerftSlow.
TEST_F(BoardTest, PerftCounts)
{
    for (const PerftCase& c : PerftCases) {
        GameVariant = c.variant;
        ASSERT_TRUE(p.SetFen(c.fen)) << c.fen;
        for (int depth = 1; depth <= 5 && c.counts[depth - 1]; ++depth) {
            if (c.counts[depth - 1] > 1000000) continue;
            EXPECT_EQ(CountLegalTree(p, depth), c.counts[depth - 1]) << c.fen << " depth " << depth;
        }
        EXPECT_EQ(p.key, p.ComputeKey());
    }
}

// Chess960 move trees against the rules module of the tests, each position
// with its castling field as rook files and as K, Q, k, q.
TEST_F(BoardTest, FischerRandomPerftMatchesTheRules)
{
    GameVariant = VariantFischerRandom;
    const struct {
        const char* name;
        const char* board; // up to the castling field
        const char* files;
        const char* letters;
        const char* rest;
        int depth;
    } cases[] = {
        {"start position", "qbbnrnkr/pppppppp/8/8/8/8/PPPPPPPP/QBBNRNKR w", "HEhe", "KQkq", "- 0 1", 4},
        {"rooks beside the king", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w", "GBgb", "KQkq", "- 0 1", 4},
        {"black to move", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 b", "GBgb", "KQkq", "- 0 1", 4},
        {"middle game", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w", "HFhf", "KQkq", "- 2 9", 3},
        {"middle game 2", "2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w", "HEhe", "KQkq", "- 1 9", 3},
        {"open middle game", "r1k4r/ppp2ppp/2n5/8/8/2N5/PPP2PPP/R1K4R w", "HAha", "KQkq", "- 0 1", 4},
        {"king next to its rook", "rk5r/pppp1ppp/8/8/8/8/PPPP1PPP/RK5R w", "HAha", "KQkq", "- 0 1", 4},
        {"king on g1", "1r4kr/ppp2ppp/8/8/8/8/PPP2PPP/1R4KR w", "HBhb", "KQkq", "- 0 1", 4},
        {"king and rook swap", "1r3kr1/pppp1ppp/8/8/8/8/PPPP1PPP/1R3KR1 w", "GBgb", "KQkq", "- 0 1", 4},
        {"two rooks on the long wing", "rr2k3/pp3ppp/8/8/8/8/PP3PPP/RR2K3 w", "Bb", "Qq", "- 0 1", 4},
        {"inner rook of a king on b1", "1kr4r/pp3ppp/8/8/8/8/PP3PPP/1KR4R w", "Cc", "Kk", "- 0 1", 4},
        {"rook shields the king", "nrb1k1rb/3p2p1/p3p1n1/2P4p/PpP1Pp2/BP4PP/3Q1P2/qR2KNRB w", "GBgb", "KQkq",
         "- 0 12", 3},
    };
    for (const auto& c : cases) {
        for (const char* field : {c.files, c.letters}) {
            const std::string fen = std::string(c.board) + " " + field + " " + c.rest;
            SCOPED_TRACE(std::string(c.name) + ": " + fen);
            std::string why;
            const auto rules = enginetest::chess::readFen(fen, &why, true);
            ASSERT_TRUE(rules) << why;
            ASSERT_TRUE(p.SetFen(fen));
            for (int depth = 1; depth <= c.depth; ++depth)
                EXPECT_EQ(CountLegalTree(p, depth), enginetest::chess::perft(*rules, depth)) << "depth " << depth;
            EXPECT_EQ(p.key, p.ComputeKey());
        }
    }
    // Long castling would put the king on c1, attacked by a1 once b1 is empty.
    ASSERT_TRUE(p.SetFen("nrb1k1rb/3p2p1/p3p1n1/2P4p/PpP1Pp2/BP4PP/3Q1P2/qR2KNRB w KQkq - 0 12"));
    EXPECT_EQ(CountLegalTree(p, 1), 35u);
}

class PerftSlow : public BoardTest {};

TEST_F(PerftSlow, DeepCounts)
{
    for (const PerftCase& c : PerftCases) {
        GameVariant = c.variant;
        ASSERT_TRUE(p.SetFen(c.fen)) << c.fen;
        for (int depth = 1; depth <= 5 && c.counts[depth - 1]; ++depth)
            if (c.counts[depth - 1] > 1000000) {
                EXPECT_EQ(CountLegalTree(p, depth), c.counts[depth - 1]) << c.fen << " depth " << depth;
            }
    }
}

} // namespace
} // namespace torvek
