// Leaf counts of well-known positions, the board invariants over whole move
// trees, and the search generator against the game model's legality test.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "board/game_model.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board_checker.h"
#include "perft_count.h"
#include "testing/chess960_perft.h"
#include "testing/engine_process.h"

namespace tarno {
namespace {

struct PerftCase {
    const char* name;
    const char* fen;
    int variant;
    std::vector<std::int64_t> counts; // depth 1, 2, ...
};

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

const PerftCase kCases[] = {
    {"start position", kStart, 1, {20, 400, 8902, 197281}},
    {"castling and en passant", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 1,
     {48, 2039, 97862}},
    {"rook and pawns endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 1, {14, 191, 2812, 43238, 674624}},
    {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 1, {6, 264, 9467, 422333}},
    {"promotion with check", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 1, {44, 1486, 62379}},
    {"middle game", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 1,
     {46, 2079, 89890}},
    {"Chess960", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 3, {21, 528, 12189, 326672}},
};

class PerftTest : public test::BoardFixture {};

TEST_F(PerftTest, LeafCountsOfKnownPositions)
{
    for (const PerftCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Board& b = Set(c.fen, c.variant);
        for (std::size_t d = 0; d < c.counts.size(); ++d)
            EXPECT_EQ(Perft(b, static_cast<int>(d) + 1), c.counts[d]) << "depth " << d + 1;
        EXPECT_EQ(b.ply, 0);
    }
}

// Every StdMove that the game model accepts in the position.
std::set<StdMove> GameModelMoves(const GenPosition& p)
{
    std::set<StdMove> moves;
    bool white = p.whiteToMove != 0;
    for (int from = 0; from < 64; ++from) {
        int piece = p.squares[from];
        if (piece == kEmpty || ((piece & 1) != 0) != white)
            continue;
        std::vector<int> promotions = {0};
        if ((piece == kWhitePawn && from / 8 == 6) || (piece == kBlackPawn && from / 8 == 1))
            promotions = white ? std::vector<int>{9, 7, 5, 3} : std::vector<int>{10, 8, 6, 4};
        for (int to = 0; to < 64; ++to) {
            for (int promotion : promotions) {
                if (IsLegalGenMove(p, from % 8, from / 8, to % 8, to / 8, piece, promotion, false))
                    moves.insert(EncodeStdMove(p.squares[to], piece, promotion, from, to));
            }
            bool king = piece == kWhiteKing || piece == kBlackKing;
            if (king && IsLegalGenMove(p, from % 8, from / 8, to % 8, to / 8, piece, 0, true))
                moves.insert(EncodeCastlingStdMove(piece, from, to));
        }
    }
    return moves;
}

void CheckTree(Board& b, int depth, int& positions)
{
    ++positions;
    GenerateMoves(b);
    const PlyState& st = b.Current();
    std::set<StdMove> generated;
    for (int i = 0; i < st.legalCount; ++i)
        generated.insert(BoardMoveToStdMove(st.moves[i]));
    ASSERT_EQ(generated.size(), static_cast<std::size_t>(st.legalCount)) << b.GetFen().Text();
    ASSERT_EQ(generated, GameModelMoves(test::GenPositionOf(b))) << b.GetFen().Text();
    if (depth == 0)
        return;
    for (int i = 0; i < st.legalCount; ++i) {
        BoardMove m = st.moves[i];
        DoMove(b, m);
        ASSERT_EQ(test::CheckBoardInvariants(b), "") << b.GetFen().Text();
        CheckTree(b, depth - 1, positions);
        UndoMove(b, m);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST_F(PerftTest, TreesKeepInvariantsAndAgreeWithTheGameModel)
{
    for (const PerftCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Board& b = Set(c.fen, c.variant);
        test::BoardSnapshot before = test::BoardSnapshot::Of(b);
        int positions = 0;
        CheckTree(b, 2, positions);
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ(positions, 1 + c.counts[0] + c.counts[1]);
        EXPECT_TRUE(test::BoardSnapshot::Of(b) == before);
    }
}

// Castling fields as rook files and as KQkq, against the rules module's count.
TEST_F(PerftTest, Chess960AgreesWithTheRulesModule)
{
    for (const auto& c : enginetest::chess::kChess960PerftCases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.fen);
        std::string why;
        const std::uint64_t expected = enginetest::chess::referencePerft(c, &why);
        ASSERT_TRUE(why.empty()) << why;
        Board& b = Set(c.fen, 3);
        EXPECT_EQ(static_cast<std::uint64_t>(Perft(b, c.depth)), expected) << "depth " << c.depth;
    }
}

TEST(PerftToolTest, PrintsOneLinePerDepth)
{
    enginetest::EngineProcess tool;
    ASSERT_TRUE(tool.start(enginetest::programPath("tarno_perft"), {"3", kStart}));
    enginetest::ExitResult result = tool.readUntilExit();
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.lines, (std::vector<std::string>{"depth 1 nodes 20", "depth 2 nodes 400", "depth 3 nodes 8902"}));
}

TEST(PerftToolTest, RejectsAnInvalidPosition)
{
    enginetest::EngineProcess tool;
    ASSERT_TRUE(tool.start(enginetest::programPath("tarno_perft"), {"2", "8/8/8/8/8/8/8/8 w - - 0 1"}));
    enginetest::ExitResult result = tool.readUntilExit();
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.code, 1);
    EXPECT_TRUE(result.lines.empty());
}

} // namespace
} // namespace tarno
