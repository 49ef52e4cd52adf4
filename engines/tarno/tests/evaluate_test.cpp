// The evaluation entry: staging, piece terms, colour symmetry, mate in one.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/position_text.h"
#include "board_checker.h"
#include "eval/evaluation.h"
#include "eval/lookup_tables.h"
#include "eval/mate_in_one.h"
#include "eval/material_table.h"
#include "eval/piece_terms.h"
#include "platform/rand15.h"

namespace tarno {
namespace {

constexpr int kInfinite = 100000;

class EvaluateTest : public test::BoardFixture {
protected:
    int Full(const char* fen)
    {
        Set(fen);
        return Evaluate(*board, -kInfinite, kInfinite);
    }
    // Sets the position and prepares the state the piece routines read.
    EvalState& PreparePieces(const char* fen)
    {
        Set(fen);
        BeginEvaluation(*board);
        EvalState& e = board->eval;
        e.whiteOpening = e.whiteEndgame = e.blackOpening = e.blackEndgame = 0;
        e.whiteKingPressure = e.blackKingPressure = 0;
        e.emptyFiles = 8 - BitCount[(e.pawnScratch.whiteFiles | e.pawnScratch.blackFiles) & 0xff];
        return e;
    }
};

// The same position with colours exchanged and ranks mirrored.
std::string MirrorFen(const std::string& fen)
{
    std::vector<std::string> fields;
    std::string field;
    for (char c : fen + " ") {
        if (c == ' ') {
            if (!field.empty())
                fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    std::vector<std::string> ranks;
    std::string rank;
    for (char c : fields[0] + "/") {
        if (c == '/') {
            ranks.push_back(rank);
            rank.clear();
        } else {
            rank += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                 : static_cast<char>(std::toupper(c));
        }
    }
    std::string placement;
    for (int i = static_cast<int>(ranks.size()) - 1; i >= 0; --i)
        placement += ranks[i] + (i ? "/" : "");
    std::string side = fields[1] == "w" ? "b" : "w";
    std::string castling;
    for (char c : std::string("kqKQ"))
        if (fields[2].find(c) != std::string::npos)
            castling += static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
    if (castling.empty())
        castling = "-";
    std::string ep = fields[3];
    if (ep != "-")
        ep[1] = ep[1] == '3' ? '6' : '3';
    return placement + " " + side + " " + castling + " " + ep + " " + fields[4] + " " + fields[5];
}

TEST_F(EvaluateTest, SumsStayInsideTheNonMateRange)
{
    // Ten queens: the material alone is beyond the mate scores.
    const char* queens = "3Q4/1Q4Q1/4Q3/2Q4R/Q4Q2/3Q4/1Q4Rp/1K1BBNNk w - - 0 1";
    EXPECT_EQ(Full(queens), kEvaluationLimit);
    EXPECT_EQ(Evaluate(*board, 0, 1), kEvaluationLimit) << "a lazy bound too";
    EXPECT_EQ(Full(MirrorFen(queens).c_str()), -kEvaluationLimit);
    EXPECT_LT(kEvaluationLimit, 19488);
}

TEST_F(EvaluateTest, PawnlessEndgameReturnsBeforeTheLaterStages)
{
    Set("8/8/8/8/8/5N2/8/3BK2k w - - 0 1");
    board->eval.whiteAttackUnits = 777;
    int whiteToMove = Evaluate(*board, -kInfinite, kInfinite);
    EXPECT_EQ(board->eval.whiteAttackUnits, 777); // step 6 never ran
    Set("8/8/8/8/8/5N2/8/3BK2k b - - 0 1");
    EXPECT_EQ(Evaluate(*board, -kInfinite, kInfinite), whiteToMove); // no tempo
}

TEST_F(EvaluateTest, LazyExitsAreStrict)
{
    Set("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    int s = Evaluate(*board, kInfinite, kInfinite) - 450; // far above: the first lazy exit
    EXPECT_EQ(Evaluate(*board, s + 451, kInfinite), s + 450);
    EXPECT_EQ(Evaluate(*board, s + 450, kInfinite), s + 200); // not the first exit; the second one
    EXPECT_EQ(Evaluate(*board, -kInfinite, s - 451), s - 450);
}

TEST_F(EvaluateTest, FiveQueensIndexTheTableAsTwo)
{
    Set("6k1/8/8/8/8/8/8/QQQQQK2 w - - 0 1");
    BeginEvaluation(*board);
    MaterialCounts two{2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const MaterialEntry& expected = MaterialTable[MaterialIndex(two)];
    EXPECT_EQ(board->eval.material.openingBalance, expected.openingBalance);
    EXPECT_EQ(board->eval.material.endgameBalance, expected.endgameBalance);
    EXPECT_EQ(board->eval.material.phase, expected.phase);
}

TEST_F(EvaluateTest, SecondCallComesFromTheCache)
{
    const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    int first = Full(fen);
    EXPECT_EQ(Evaluate(*board, -kInfinite, kInfinite), first);
    const PlyState& st = board->Current();
    bool marked = false;
    for (std::uint32_t i = 0; i < kEvalCacheSize && !marked; ++i) {
        if (board->evalCache[i].score == first && board->evalCache[i].k1 != 0) {
            board->evalCache[i].score = first + 1234;
            marked = true;
        }
    }
    ASSERT_TRUE(marked);
    (void)st;
    EXPECT_EQ(Evaluate(*board, -kInfinite, kInfinite), first + 1234);
}

TEST_F(EvaluateTest, KnightWithoutEmptyTargets)
{
    EvalState& e = PreparePieces("4k3/8/8/8/8/1P6/2P5/NQ1RKR2 w - - 0 1");
    EXPECT_LT(e.whiteAttackDivisor, 4);
    EvaluateWhiteKnights(*board);
    EXPECT_EQ(e.whiteOpening, -128);
    EXPECT_EQ(e.whiteEndgame, -192);
}

TEST_F(EvaluateTest, RooksAtFullPhaseAndOpenFiles)
{
    EvalState& e = PreparePieces("rnbq1rk1/ppppbppp/5n2/8/8/4R3/PPPP1PPP/RNBQKBN1 w Q - 0 1");
    ASSERT_EQ(e.material.phase, 64);
    ASSERT_EQ(e.emptyFiles, 1);
    EvaluateWhiteRooks(*board);
    EXPECT_EQ(e.whiteOpening, 60); // no mobility at phase 64, 40 / 2 + 40 for the open file
    EXPECT_EQ(e.whiteEndgame, 60);
    e.whiteOpening = e.whiteEndgame = 0;
    EvaluateWhiteKnights(*board);
    EXPECT_NE(e.whiteOpening, 0); // knights keep their mobility
}

TEST_F(EvaluateTest, BishopSeesThroughItsOwnQueen)
{
    EvalState& e = PreparePieces("4k3/8/8/8/8/8/3Q4/2B1K3 w - - 0 1");
    EvaluateWhiteBishops(*board);
    int throughQueen = e.whiteEndgame;
    EvalState& k = PreparePieces("4k3/8/8/8/8/8/3N4/2B1K3 w - - 0 1");
    EvaluateWhiteBishops(*board);
    EXPECT_GT(throughQueen, k.whiteEndgame + 4); // e3, f4, g5, h6 beyond the queen
}

TEST_F(EvaluateTest, TrappedBishop)
{
    EvalState& black = PreparePieces("4k3/7B/6p1/8/8/8/8/4K3 b - - 0 1");
    EvaluateWhiteBishops(*board);
    int penalised = black.whiteOpening;
    EvalState& white = PreparePieces("4k3/7B/6p1/8/8/8/8/4K3 w - - 0 1");
    EvaluateWhiteBishops(*board);
    EXPECT_EQ(penalised, white.whiteOpening - 350); // White to move wins the pawn outright
}

// Positions for the symmetry test: fixed ones and random walks from them.
std::vector<std::string> SymmetryPositions(Board& b)
{
    std::vector<std::string> fens = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",       // code 1
        "1k6/P7/8/8/8/8/8/4K1B1 b - - 0 1",      // code 3
        "4k3/2b5/8/8/8/8/2P5/2B1K3 w - - 0 1",   // code 6
        "4k3/2b5/8/3p4/8/3P4/2P5/2B1K3 w - - 0 1", // code 9
        "4k3/5pp1/8/8/P7/8/5PP1/4K3 w - - 0 1",  // code 10
        "4k3/r7/8/8/8/8/P7/R3K3 w - - 0 1",      // code 11
        "8/8/8/8/8/5N2/8/3BK2k w - - 0 1",       // code 13
        "r3k3/6pp/8/pp6/PP6/8/6PP/R3K3 w - - 0 1", // code 15
        "8/8/3PP3/4K3/8/8/r7/7k w - - 0 1",      // code 17
        "4k3/8/8/8/3q4/8/1PP5/4K3 w - - 0 1",    // code 19
        "4k3/8/8/8/8/8/P7/1N2K3 w - - 0 1",      // code 22
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
        "8/8/8/8/8/8/8/k1K1Q3 w - - 0 1",
        "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 6 5",
    };
    std::size_t fixed = fens.size();
    platform::Rand15 rng(12345);
    for (std::size_t i = 0; i < 6; ++i) {
        chessVariant = 1;
        if (!b.SetPosition(fens[i].c_str()))
            continue;
        for (int ply = 0; ply < 60; ++ply) {
            GenerateMoves(b);
            const PlyState& st = b.Current();
            if (st.legalCount == 0)
                break;
            DoMove(b, st.moves[rng.next() % st.legalCount]);
            if (ply % 12 == 11)
                fens.push_back(b.GetFen().Text());
        }
    }
    EXPECT_GE(fens.size(), fixed + 25);
    return fens;
}

TEST_F(EvaluateTest, MirroredPositionsScoreTheSame)
{
    std::vector<std::string> fens = SymmetryPositions(*board);
    for (const std::string& fen : fens) {
        std::string mirrored = MirrorFen(fen);
        int score = Full(fen.c_str());
        int other = Full(mirrored.c_str());
        EXPECT_EQ(score, -other) << fen << " against " << mirrored;
    }
}

// Brute force: does some rook or queen move of the side to move mate?
bool RookOrQueenMates(Board& b)
{
    GenerateMoves(b);
    PlyState& st = b.Current();
    int count = st.legalCount;
    for (int i = 0; i < count; ++i) {
        BoardMove m = st.moves[i];
        int piece = MovePiece(m);
        if (piece < kWhiteRook || piece > kBlackQueen)
            continue;
        DoMove(b, m);
        bool check = b.Current().checkWeights != 0;
        GenerateMoves(b);
        bool mate = check && b.Current().legalCount == 0;
        UndoMove(b, m);
        if (mate)
            return true;
    }
    return false;
}

TEST_F(EvaluateTest, MateInOneAgainstBruteForce)
{
    std::vector<std::string> fens = {
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 0 1",
        "6k1/5ppp/8/8/1b6/8/5PPP/3R2K1 w - - 0 1",
        "6k1/5ppp/3n4/8/8/8/5PPP/3R2K1 w - - 0 1",
        "k7/8/1K6/8/8/8/8/7R w - - 0 1",
        "k7/8/2K5/8/8/8/8/1Q6 w - - 0 1",
        "7k/5Q2/6K1/8/8/8/8/8 w - - 0 1",
        "r5k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
        "3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1",
        "5rk1/5ppp/8/8/8/8/8/R3R1K1 w - - 0 1",
        "2kr4/ppp5/8/8/8/8/8/3QK3 w - - 0 1",
    };
    // Random walks from middlegames with heavy pieces.
    platform::Rand15 rng(777);
    for (const char* start : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                              "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
                              "2r3k1/5ppp/8/8/8/8/3Q1PPP/2R3K1 w - - 0 1"}) {
        Set(start);
        for (int ply = 0; ply < 80; ++ply) {
            GenerateMoves(*board);
            const PlyState& st = board->Current();
            if (st.legalCount == 0)
                break;
            DoMove(*board, st.moves[rng.next() % st.legalCount]);
            fens.push_back(board->GetFen().Text());
        }
    }
    int found = 0, mates = 0;
    for (const std::string& fen : fens) {
        SCOPED_TRACE(fen);
        Set(fen.c_str());
        if (board->Current().checkWeights != 0)
            continue;
        test::BoardSnapshot before = test::BoardSnapshot::Of(*board);
        int result = FindMateInOne(*board, board->whiteToMove != 0);
        EXPECT_TRUE(test::BoardSnapshot::Of(*board) == before);
        bool exact = RookOrQueenMates(*board);
        mates += exact;
        if (result != 0) {
            ++found;
            EXPECT_EQ(result, 19999 - board->ply);
            EXPECT_TRUE(exact) << "false mate";
        }
    }
    EXPECT_GE(found, 8);
    EXPECT_GE(mates, found);
    Set("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    EXPECT_EQ(FindMateInOne(*board, true), 19999);
    EXPECT_EQ(FindSliderAttacker(*board, kWhiteRook, MakeSquare(3, 7)), MakeSquare(3, 0));
}

TEST_F(EvaluateTest, SearchHints)
{
    Set("4k3/8/1P6/8/8/8/6p1/4K3 w - - 0 1");
    Evaluate(*board, -kInfinite, kInfinite);
    board->eval.whiteAttackUnits = 10;
    board->eval.blackAttackUnits = 3;
    PlyState& st = board->Current();
    ComputeSearchHints(*board, st);
    EXPECT_EQ(st.attackHints[0], 5 + (5 - 2)); // b6: rank index 5 gives 3
    EXPECT_EQ(st.attackHints[1], 1 + 6);       // g2: Black's second rank gives 6
}

} // namespace
} // namespace tarno
