// Board layout, making and taking back moves, signature flags and draws.
#include <gtest/gtest.h>

#include <functional>

#include "board/make_move.h"
#include "board/placement.h"
#include "board_checker.h"
#include "eval/piece_tables.h"

namespace tarno {
namespace {

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedPositionState();
        board_ = test::NewBoard();
    }
    void TearDown() override { ResetSharedPositionState(); }

    Board& Place(const char* placement, bool whiteToMove = true, int castling = 0, int epPawn = -1)
    {
        GenPosition p = test::PositionFromPlacement(placement);
        p.whiteToMove = whiteToMove ? 1 : 0;
        p.castling = castling;
        p.epPawn = epPawn;
        PlacePosition(*board_, p);
        return *board_;
    }

    std::unique_ptr<Board> board_;
};

constexpr int Sq(char file, int rank) { return MakeSquare(file - 'a', rank - 1); }

void ExpectOffBoardGuards(const Board& b)
{
    for (int s = 0; s < kSquareCount; ++s) {
        if (IsOnBoard(s))
            continue;
        ASSERT_EQ(b.squares[s], kOffBoardWord) << s;
        ASSERT_EQ(b.codes[s], kOffBoard) << s;
    }
}

TEST_F(BoardTest, OffBoardSquaresHoldTheirGuards)
{
    ExpectOffBoardGuards(*board_);
    EXPECT_EQ(board_->squares[Sq('e', 4)], 0u);
    EXPECT_EQ(board_->codes[Sq('e', 4)], kEmpty);
    EXPECT_TRUE(IsOnBoard(48) && IsOnBoard(167) && !IsOnBoard(47) && !IsOnBoard(56) && !IsOnBoard(168));
    Place("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R", true, 15);
    ExpectOffBoardGuards(*board_);
    EXPECT_EQ(test::CheckBoardInvariants(*board_), "");
}

TEST_F(BoardTest, InvariantCheckerSeesACorruptedBoard)
{
    Board& b = Place("4k3/8/8/8/8/8/8/R3K3");
    b.attacks[Sq('a', 4)] ^= 0x8;
    EXPECT_NE(test::CheckBoardInvariants(b), "");
    b.attacks[Sq('a', 4)] ^= 0x8;
    b.Current().hashLow ^= 1;
    EXPECT_NE(test::CheckBoardInvariants(b), "");
    b.Current().hashLow ^= 1;
    b.Current().openingSquareSum += 1;
    EXPECT_NE(test::CheckBoardInvariants(b), "");
}

TEST_F(BoardTest, MoveWordLayout)
{
    BoardMove push = MakeBoardMove(Sq('e', 2), Sq('e', 4), kWhiteDoubleStep);
    EXPECT_EQ(push, 68u + 256u * 100u + (49u << 16));
    EXPECT_EQ(MovePiece(push), kWhitePawn);
    EXPECT_EQ(MoveSpecial(push), 3);

    BoardMove castle = MakeBoardMove(Sq('e', 1), Sq('g', 1), kWhiteShortCastling);
    EXPECT_EQ(MoveFrom(castle), 52);
    EXPECT_EQ(MovePiece(castle), kWhiteKing);
    EXPECT_TRUE(IsCastlingMove(castle));

    BoardMove promotion = MakeBoardMove(Sq('e', 7), Sq('e', 8), kWhitePromotion, 0, kWhiteQueen, true);
    EXPECT_EQ(promotion, 148u + 256u * 164u + (17u << 16) + (1u << 26) + (9u << 27));
    EXPECT_EQ(MovePiece(promotion), kWhitePawn);
    EXPECT_FALSE(IsCastlingMove(promotion));
}

TEST_F(BoardTest, CannotMateFlagsAfterPlacement)
{
    struct Case { const char* placement; bool white, black; };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3", true, true},
        {"4k3/8/8/8/8/8/8/1N2K3", true, true},
        {"4k3/8/8/8/8/8/8/2B1K3", true, true},
        {"4k3/8/8/8/8/8/8/1N2K1N1", true, true},
        {"4k3/8/8/8/8/8/8/R3K3", false, true},
        {"4k3/8/8/8/8/8/8/1NB1K3", false, true},
        {"4k3/8/8/8/8/8/8/2B1KB2", false, true},
        {"4k3/p7/8/8/8/8/8/4K3", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        Place(c.placement);
        std::uint32_t sig = board_->Current().materialSignature;
        EXPECT_EQ((sig & kWhiteCannotMate) != 0, c.white);
        EXPECT_EQ((sig & kBlackCannotMate) != 0, c.black);
        EXPECT_EQ(IsDrawPosition(*board_), c.white && c.black);
    }
}

// The game-end test is narrower than the flags: only a position where no mate
// can arise is dead.
TEST_F(BoardTest, NoMateCanAriseOnlyInDeadPositions)
{
    struct Case { const char* placement; bool dead; };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3", true},          // bare kings
        {"4k3/8/8/8/8/8/8/1N2K3", true},        // knight
        {"4k3/8/8/8/8/8/8/2B1K3", true},        // bishop
        {"2b1k3/8/8/8/8/8/8/4K3", true},        // Black's bishop
        {"2b1k3/8/8/8/8/8/8/4KB2", true},       // a light bishop each
        {"2b1k3/8/8/8/8/8/8/3BKB2", true},      // three bishops, all light
        {"4k3/8/8/8/8/8/8/B1B1K1B1", true},     // three promoted bishops, all dark
        {"8/8/8/4n3/3k4/8/1N1K4/8", false},     // knight against knight
        {"8/8/3k4/8/2b5/8/3K1N2/8", false},     // knight against bishop
        {"8/8/3k4/8/2b5/8/3K1B2/8", false},     // bishops on opposite colours
        {"4k3/8/8/8/8/8/8/2B1KB2", false},      // two bishops of one side on both colours
        {"4k3/8/8/8/8/8/8/1N2K1N1", false},     // two knights
        {"4k3/8/8/8/8/8/8/1NB1K3", false},      // bishop and knight
        {"2b1k3/8/8/8/8/8/8/1N2KB2", false},    // bishops of one colour and a knight
        {"4k3/p7/8/8/8/8/8/4K3", false},        // a pawn
        {"4k3/8/8/8/8/8/8/R3K3", false},        // a rook
        {"3qk3/8/8/8/8/8/8/4K3", false},        // a queen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        EXPECT_EQ(NoMateCanArise(Place(c.placement)), c.dead);
    }
}

TEST_F(BoardTest, CompleteKeyTakesSideAndEnPassant)
{
    Board& b = Place("4k3/8/8/3pP3/8/8/8/4K3", true, 0, 35);
    EXPECT_EQ(b.Current().epSquare, Sq('d', 6));
    b.CompleteKey();
    std::uint32_t withEp = b.Current().fullKeyLow, withEpHigh = b.Current().fullKeyHigh;
    Place("4k3/8/8/3pP3/8/8/8/4K3", true);
    b.CompleteKey();
    std::uint32_t white = b.Current().fullKeyLow;
    EXPECT_NE(withEp, white);
    EXPECT_NE(withEpHigh, b.Current().fullKeyHigh);
    Place("4k3/8/8/3pP3/8/8/8/4K3", false);
    b.CompleteKey();
    EXPECT_NE(white, b.Current().fullKeyLow);
    // The placement keys hold only the pieces.
    EXPECT_EQ(b.Current().hashLow ^ b.Current().fullKeyLow, b.Current().hashHigh ^ b.Current().fullKeyHigh);
}

struct MoveCase {
    const char* name;
    const char* placement;
    bool whiteToMove;
    int castling;
    int epPawn;
    BoardMove move;
    std::function<void(const Board&)> after;
    int kingFile = 4, shortRookFile = 7;
};

void ExpectPiece(const Board& b, int square, int code)
{
    EXPECT_EQ(b.codes[square], code) << "square " << square;
}

TEST_F(BoardTest, MovesKeepEveryStructureExactAndUndoRestoresIt)
{
    const MoveCase cases[] = {
        {"quiet rook move", "4k3/8/8/8/8/8/8/R3K3", true, 0, -1, MakeBoardMove(Sq('a', 1), Sq('a', 5), kWhiteRook),
         [](const Board& b) { ExpectPiece(b, Sq('a', 5), kWhiteRook); EXPECT_EQ(b.Current().halfmoveClock, 1); }},
        {"rook capture", "4k3/8/8/r7/8/8/8/R3K3", true, 0, -1,
         MakeBoardMove(Sq('a', 1), Sq('a', 5), kWhiteRook, kBlackRook, 0, true),
         [](const Board& b) {
             EXPECT_EQ(b.pieceCount[kBlackRook], 0);
             EXPECT_EQ(b.Current().captured, static_cast<int>(PieceFlags[kBlackRook]));
             EXPECT_EQ(b.Current().halfmoveClock, 0);
             EXPECT_EQ(b.material, 1000);
         }},
        {"capture from the middle of a list", "4k3/8/8/n1n1n3/8/8/8/2R1K3", true, 0, -1,
         MakeBoardMove(Sq('c', 1), Sq('c', 5), kWhiteRook, kBlackKnight, 0, true),
         [](const Board& b) { EXPECT_EQ(b.pieceCount[kBlackKnight], 2); }},
        {"queen promotion", "4k3/P7/8/8/8/8/8/4K3", true, 0, -1,
         MakeBoardMove(Sq('a', 7), Sq('a', 8), kWhitePromotion, 0, kWhiteQueen, true),
         [](const Board& b) {
             ExpectPiece(b, Sq('a', 8), kWhiteQueen);
             EXPECT_EQ(b.pieceCount[kWhitePawn], 0);
             EXPECT_EQ(b.Current().checkWeights, 4); // the queen checks along rank 8
         }},
        {"rook promotion", "4k3/P7/8/8/8/8/8/4K3", true, 0, -1,
         MakeBoardMove(Sq('a', 7), Sq('a', 8), kWhitePromotion, 0, kWhiteRook, true),
         [](const Board& b) { ExpectPiece(b, Sq('a', 8), kWhiteRook); }},
        {"bishop promotion", "4k3/P7/8/8/8/8/8/4K3", true, 0, -1,
         MakeBoardMove(Sq('a', 7), Sq('a', 8), kWhitePromotion, 0, kWhiteBishop, true),
         [](const Board& b) { ExpectPiece(b, Sq('a', 8), kWhiteBishop); }},
        {"knight promotion", "4k3/P7/8/8/8/8/8/4K3", true, 0, -1,
         MakeBoardMove(Sq('a', 7), Sq('a', 8), kWhitePromotion, 0, kWhiteKnight, true),
         [](const Board& b) {
             ExpectPiece(b, Sq('a', 8), kWhiteKnight);
             EXPECT_NE(b.Current().materialSignature & kWhiteCannotMate, 0u); // K+N still cannot mate
         }},
        {"capture promotion of a second pawn", "1r2k3/P7/8/8/8/8/P7/4K3", true, 0, -1,
         MakeBoardMove(Sq('a', 7), Sq('b', 8), kWhitePromotion, kBlackRook, kWhiteQueen, true),
         [](const Board& b) {
             ExpectPiece(b, Sq('b', 8), kWhiteQueen);
             EXPECT_EQ(b.pieceCount[kBlackRook], 0);
             EXPECT_EQ(b.pieceCount[kWhitePawn], 1);
         }},
        {"Black promotion", "4k3/8/8/8/8/8/p7/4K3", false, 0, -1,
         MakeBoardMove(Sq('a', 2), Sq('a', 1), kBlackPromotion, 0, kBlackQueen, true),
         [](const Board& b) { ExpectPiece(b, Sq('a', 1), kBlackQueen); EXPECT_NE(b.Current().checkWeights, 0); }},
        {"en passant", "4k3/8/8/2PpP3/8/8/8/4K3", true, 0, 35,
         MakeBoardMove(Sq('e', 5), Sq('d', 6), kWhiteEnPassant, 0, 0, true),
         [](const Board& b) {
             ExpectPiece(b, Sq('d', 5), kEmpty);
             ExpectPiece(b, Sq('d', 6), kWhitePawn);
             EXPECT_EQ(b.Current().captured, 0);
             EXPECT_NE(b.Current().materialSignature & kBlackCannotMate, 0u);
         }},
        {"White short castling", "r3k2r/8/8/8/8/8/8/R3K2R", true, 15, -1,
         MakeBoardMove(Sq('e', 1), Sq('g', 1), kWhiteShortCastling),
         [](const Board& b) {
             ExpectPiece(b, Sq('g', 1), kWhiteKing);
             ExpectPiece(b, Sq('f', 1), kWhiteRook);
             ExpectPiece(b, Sq('h', 1), kEmpty);
             EXPECT_EQ(b.Current().castling, kBlackShort | kBlackLong | kWhiteCastled);
             EXPECT_EQ(b.Current().halfmoveClock, 1);
         }},
        {"White long castling", "r3k2r/8/8/8/8/8/8/R3K2R", true, 15, -1,
         MakeBoardMove(Sq('e', 1), Sq('c', 1), kWhiteLongCastling),
         [](const Board& b) {
             ExpectPiece(b, Sq('c', 1), kWhiteKing);
             ExpectPiece(b, Sq('d', 1), kWhiteRook);
             ExpectPiece(b, Sq('a', 1), kEmpty);
         }},
        {"Black short castling", "r3k2r/8/8/8/8/8/8/R3K2R", false, 15, -1,
         MakeBoardMove(Sq('e', 8), Sq('g', 8), kBlackShortCastling),
         [](const Board& b) {
             ExpectPiece(b, Sq('g', 8), kBlackKing);
             ExpectPiece(b, Sq('f', 8), kBlackRook);
             EXPECT_EQ(b.Current().castling, kWhiteShort | kWhiteLong | kBlackCastled);
         }},
        {"Black long castling", "r3k2r/8/8/8/8/8/8/R3K2R", false, 15, -1,
         MakeBoardMove(Sq('e', 8), Sq('c', 8), kBlackLongCastling),
         [](const Board& b) {
             ExpectPiece(b, Sq('c', 8), kBlackKing);
             ExpectPiece(b, Sq('d', 8), kBlackRook);
         }},
        {"Chess960 castling, king f1 and rook g1", "4k3/8/8/8/8/8/8/5KR1", true, kWhiteShort, -1,
         MakeBoardMove(Sq('f', 1), Sq('g', 1), kWhiteShortCastling),
         [](const Board& b) {
             ExpectPiece(b, Sq('g', 1), kWhiteKing);
             ExpectPiece(b, Sq('f', 1), kWhiteRook);
             EXPECT_EQ(b.WhiteKingSquare(), Sq('g', 1));
             EXPECT_EQ(b.pieceSquares[kWhiteRook * 16], Sq('f', 1));
         },
         5, 6},
        {"double step beside an enemy pawn", "4k3/8/8/8/3p4/8/4P3/4K3", true, 0, -1,
         MakeBoardMove(Sq('e', 2), Sq('e', 4), kWhiteDoubleStep),
         [](const Board& b) { EXPECT_EQ(b.Current().epSquare, Sq('e', 3)); }},
        {"double step with no enemy pawn beside", "4k3/8/8/8/8/3p4/4P3/4K3", true, 0, -1,
         MakeBoardMove(Sq('e', 2), Sq('e', 4), kWhiteDoubleStep),
         [](const Board& b) { EXPECT_EQ(b.Current().epSquare, 0); }},
        {"Black double step", "4k3/3p4/8/4P3/8/8/8/4K3", false, 0, -1,
         MakeBoardMove(Sq('d', 7), Sq('d', 5), kBlackDoubleStep),
         [](const Board& b) { EXPECT_EQ(b.Current().epSquare, Sq('d', 6)); }},
        {"king move clears both rights", "r3k2r/8/8/8/8/8/8/R3K2R", true, 15, -1,
         MakeBoardMove(Sq('e', 1), Sq('e', 2), kWhiteKing),
         [](const Board& b) { EXPECT_EQ(b.Current().castling, kBlackShort | kBlackLong); }},
        {"rook capture on a rook home clears that right", "r3k2r/8/8/8/8/8/8/R3K2R", true, 15, -1,
         MakeBoardMove(Sq('h', 1), Sq('h', 8), kWhiteRook, kBlackRook, 0, true),
         [](const Board& b) { EXPECT_EQ(b.Current().castling, kWhiteLong | kBlackLong); }},
        {"slider cut between x-rays", "3qk3/8/8/3r4/8/8/3R4/3QK3", true, 0, -1,
         MakeBoardMove(Sq('d', 2), Sq('d', 4), kWhiteRook),
         [](const Board& b) { ExpectPiece(b, Sq('d', 4), kWhiteRook); }},
        {"slider leaves a line open", "3qk3/8/8/3r4/8/8/3R4/3QK3", true, 0, -1,
         MakeBoardMove(Sq('d', 2), Sq('h', 2), kWhiteRook),
         [](const Board& b) { EXPECT_NE(b.attacks[Sq('d', 3)] & 0x4, 0u); }},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        GenPosition p = test::PositionFromPlacement(c.placement);
        p.whiteToMove = c.whiteToMove ? 1 : 0;
        p.castling = c.castling;
        p.epPawn = c.epPawn;
        p.whiteKingFile = c.kingFile;
        p.whiteShortRookFile = c.shortRookFile;
        PlacePosition(*board_, p);
        Board& b = *board_;
        ASSERT_EQ(test::CheckBoardInvariants(b), "");
        test::BoardSnapshot before = test::BoardSnapshot::Of(b);
        DoMove(b, c.move);
        EXPECT_EQ(b.ply, 1);
        EXPECT_EQ(b.whiteToMove, c.whiteToMove ? 0 : 1);
        EXPECT_EQ(test::CheckBoardInvariants(b), "");
        c.after(b);
        UndoMove(b, c.move);
        EXPECT_TRUE(test::BoardSnapshot::Of(b) == before);
        EXPECT_EQ(test::CheckBoardInvariants(b), "");
    }
}

TEST_F(BoardTest, MoveSequenceKeepsInvariantsAndUnwinds)
{
    Board& b = Place("r3k2r/pp3ppp/2n1bn2/3pp3/2BPP1q1/2N2N2/PPP2PPP/R1BQK2R", true, 15);
    const BoardMove line[] = {
        MakeBoardMove(Sq('d', 4), Sq('e', 5), kWhitePawn, kBlackPawn, 0, true),
        MakeBoardMove(Sq('d', 5), Sq('c', 4), kBlackPawn, kWhiteBishop, 0, true),
        MakeBoardMove(Sq('e', 1), Sq('g', 1), kWhiteShortCastling),
        MakeBoardMove(Sq('e', 8), Sq('c', 8), kBlackLongCastling),
        MakeBoardMove(Sq('e', 5), Sq('f', 6), kWhitePawn, kBlackKnight, 0, true),
        MakeBoardMove(Sq('g', 4), Sq('f', 3), kBlackQueen, kWhiteKnight, 0, true),
        MakeBoardMove(Sq('d', 1), Sq('f', 3), kWhiteQueen, kBlackQueen, 0, true),
        MakeBoardMove(Sq('d', 8), Sq('d', 1), kBlackRook),
    };
    std::vector<test::BoardSnapshot> snapshots;
    for (BoardMove m : line) {
        snapshots.push_back(test::BoardSnapshot::Of(b));
        DoMove(b, m);
        ASSERT_EQ(test::CheckBoardInvariants(b), "") << "after move " << snapshots.size();
    }
    EXPECT_EQ(b.attacks[Sq('f', 1)] & 0xff00, 0x800u); // the Black rook reaches the castled rook
    for (int i = static_cast<int>(std::size(line)) - 1; i >= 0; --i) {
        UndoMove(b, line[i]);
        ASSERT_TRUE(test::BoardSnapshot::Of(b) == snapshots[i]) << "after taking back move " << i + 1;
    }
}

TEST_F(BoardTest, SignatureFlagsFollowCapturesAndPromotions)
{
    // The last White knight of K+N+P vs K: White keeps its pawn, so no flag.
    Board& b = Place("8/8/8/8/8/2k4P/3N4/4K3", false);
    DoMove(b, MakeBoardMove(Sq('c', 3), Sq('d', 2), kBlackKing, kWhiteKnight, 0, true));
    EXPECT_EQ(b.Current().materialSignature & kWhiteCannotMate, 0u);
    EXPECT_NE(b.Current().materialSignature & kBlackCannotMate, 0u);

    // White's pawn of K+N+P vs K+N: White is left with K+N.
    Place("8/8/8/8/8/2k5/3P4/n3K1N1", false);
    EXPECT_EQ(b.Current().materialSignature & kWhiteCannotMate, 0u);
    DoMove(b, MakeBoardMove(Sq('c', 3), Sq('d', 2), kBlackKing, kWhitePawn, 0, true));
    EXPECT_NE(b.Current().materialSignature & kWhiteCannotMate, 0u);
    EXPECT_TRUE(IsDrawPosition(b)); // K+N vs K+N

    // Promotion to a queen leaves no flag.
    Place("8/4P3/8/8/8/2k5/8/4K3");
    DoMove(b, MakeBoardMove(Sq('e', 7), Sq('e', 8), kWhitePromotion, 0, kWhiteQueen, true));
    EXPECT_EQ(b.Current().materialSignature & kWhiteCannotMate, 0u);
    EXPECT_EQ(test::CheckBoardInvariants(b), "");
}

TEST_F(BoardTest, RepetitionInsideTheSearchIsADraw)
{
    Board& b = Place("4k3/8/8/8/8/8/8/R3K3");
    const BoardMove line[] = {
        MakeBoardMove(Sq('a', 1), Sq('a', 2), kWhiteRook),
        MakeBoardMove(Sq('e', 8), Sq('d', 8), kBlackKing),
        MakeBoardMove(Sq('a', 2), Sq('a', 1), kWhiteRook),
        MakeBoardMove(Sq('d', 8), Sq('e', 8), kBlackKing),
    };
    for (int i = 0; i < 3; ++i) {
        DoMove(b, line[i]);
        EXPECT_FALSE(IsDrawPosition(b)) << i;
    }
    EXPECT_FALSE(MoveLeadsToDraw(b, 0));
    EXPECT_TRUE(MoveLeadsToDraw(b, line[3]));
    EXPECT_EQ(b.ply, 3);
    DoMove(b, line[3]);
    EXPECT_TRUE(IsDrawPosition(b));
}

// A game move as the game operations make it: on ply 0 in place.
void PlayGameMove(Board& b, BoardMove move)
{
    PlyState& st = b.plies[0];
    gameKeyHistory.high[gameKeyHistory.gamePlyCount] = st.hashHigh;
    gameKeyHistory.low[gameKeyHistory.gamePlyCount] = st.hashLow;
    gameKeyHistory.gamePlyCount += 1;
    st.halfmoveClock += 1;
    st.epSquare = 0;
    MakeMove(b, move);
}

TEST_F(BoardTest, RepetitionAcrossTheGameHistory)
{
    Board& b = Place("4k3/8/8/8/8/8/8/R3K3");
    PlayGameMove(b, MakeBoardMove(Sq('a', 1), Sq('a', 2), kWhiteRook));
    PlayGameMove(b, MakeBoardMove(Sq('e', 8), Sq('d', 8), kBlackKing));
    PlayGameMove(b, MakeBoardMove(Sq('a', 2), Sq('a', 1), kWhiteRook));
    EXPECT_FALSE(IsDrawPosition(b));
    // The fourth ply comes back to the start: found in the history from ply 1.
    EXPECT_TRUE(MoveLeadsToDraw(b, MakeBoardMove(Sq('d', 8), Sq('e', 8), kBlackKing)));
    EXPECT_EQ(test::CheckBoardInvariants(b), "");
}

TEST_F(BoardTest, FiftyMoveRuleCountsThePositionTextClock)
{
    const BoardMove shuffle[] = {
        MakeBoardMove(Sq('a', 1), Sq('a', 2), kWhiteRook),
        MakeBoardMove(Sq('e', 8), Sq('d', 8), kBlackKing),
        MakeBoardMove(Sq('a', 2), Sq('b', 2), kWhiteRook),
        MakeBoardMove(Sq('d', 8), Sq('c', 8), kBlackKing),
    };
    struct Case { int startClock; bool draw; };
    for (Case c : {Case{96, true}, Case{95, false}}) {
        GenPosition p = test::PositionFromPlacement("4k3/8/8/8/8/8/8/R3K3");
        p.halfmoveClock = c.startClock;
        PlacePosition(*board_, p);
        EXPECT_EQ(startHalfmoveClock, c.startClock);
        for (BoardMove m : shuffle)
            DoMove(*board_, m);
        EXPECT_EQ(IsDrawPosition(*board_), c.draw) << c.startClock;
    }
    // After a capture the clock restarts and the text's clock no longer counts.
    GenPosition p = test::PositionFromPlacement("3rk3/8/8/8/8/8/8/R2RK3");
    p.halfmoveClock = 96;
    PlacePosition(*board_, p);
    DoMove(*board_, MakeBoardMove(Sq('d', 1), Sq('d', 8), kWhiteRook, kBlackRook, 0, true));
    DoMove(*board_, MakeBoardMove(Sq('e', 8), Sq('d', 8), kBlackKing, kWhiteRook, 0, true));
    for (BoardMove m : {MakeBoardMove(Sq('a', 1), Sq('a', 2), kWhiteRook), MakeBoardMove(Sq('d', 8), Sq('c', 8), kBlackKing),
                        MakeBoardMove(Sq('a', 2), Sq('b', 2), kWhiteRook), MakeBoardMove(Sq('c', 8), Sq('d', 8), kBlackKing)})
        DoMove(*board_, m);
    EXPECT_EQ(board_->Current().halfmoveClock, 4);
    EXPECT_FALSE(IsDrawPosition(*board_));
}

} // namespace
} // namespace tarno
