#include <array>

#include "fixture.h"

namespace zebb::test {
namespace {

struct Snapshot {
    std::array<int, 152> board;
    int pawns[2][9], knights[2][11], bishops[2][11], rooks[2][11], queens[2][11], counts[2][7];
    int kings[2], pawnMat[2], pieceMat[2], qLost[2], kLost[2], ep, side;
    std::uint32_t key;
    static Snapshot Take() {
        Snapshot s{};
        std::memcpy(s.board.data(), BoardStore, sizeof BoardStore);
        std::memcpy(s.pawns, PawnList, sizeof PawnList);
        std::memcpy(s.knights, KnightList, sizeof KnightList);
        std::memcpy(s.bishops, BishopList, sizeof BishopList);
        std::memcpy(s.rooks, RookList, sizeof RookList);
        std::memcpy(s.queens, QueenList, sizeof QueenList);
        std::memcpy(s.counts, PieceCount, sizeof PieceCount);
        std::memcpy(s.kings, KingSquare, sizeof KingSquare);
        std::memcpy(s.pawnMat, PawnMaterial, sizeof PawnMaterial);
        std::memcpy(s.pieceMat, PieceMaterial, sizeof PieceMaterial);
        std::memcpy(s.qLost, QueenSideLost, sizeof QueenSideLost);
        std::memcpy(s.kLost, KingSideLost, sizeof KingSideLost);
        s.ep = EpFile;
        s.side = SideToMove;
        s.key = HashKey;
        return s;
    }
    bool operator==(const Snapshot& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

class BoardTest : public Kernel {};

TEST_F(BoardTest, MakeUnmakeRestoresEverythingAndKeepsThePositionValid) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1",
        "r1k4r/8/8/8/8/8/8/R4RK1 w - - 0 1",
        "2r1k2r/1P6/8/8/8/8/6p1/R3K2R b KQk - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        ASSERT_TRUE(Load(fen));
        const Snapshot before = Snapshot::Take();
        std::uint32_t keyBefore = HashKey;
        Ply = 1;
        InCheck[1] = Attacked(KingSquare[SideToMove], XSide) ? 1 : 0;
        GenerateMoves(false);
        ASSERT_GT(MoveCount[1], 0);
        for (int i = 0; i < MoveCount[1]; ++i) {
            MoveRec& m = MoveStack[MoveStart[1] + i];
            const int mover = SideToMove;
            Ply = 1;
            MakeMove(m);
            if (!Attacked(KingSquare[mover], SideToMove)) {
                EXPECT_EQ(ValidatePosition(), 0) << MoveToText(m);
                if (!Chess960) {
                    const std::uint32_t incremental = HashKey;
                    ComputeHashKey();
                    EXPECT_EQ(HashKey, incremental) << MoveToText(m);
                }
            }
            UnmakeMove(m);
            EXPECT_TRUE(Snapshot::Take() == before) << MoveToText(m);
            EXPECT_EQ(HashKey, keyBefore);
        }
    }
}

TEST_F(BoardTest, CaptureLeavesAHoleInTheList) {
    ASSERT_TRUE(Load("1r2k3/8/8/8/8/1N3N2/8/1N2K3 b - - 0 1"));
    ASSERT_EQ(KnightList[kWhite][2], 23);
    ASSERT_TRUE(Play("b8b3"));
    EXPECT_EQ(KnightList[kWhite][1], 21);
    EXPECT_EQ(KnightList[kWhite][2], 0);
    EXPECT_EQ(KnightList[kWhite][3], 63);
    EXPECT_EQ(PieceCount[kWhite][Knight], 3);
    EXPECT_EQ(PieceMaterial[kWhite], 600);
}

TEST_F(BoardTest, DoubleStepSetsEpFileOnlyBesideAnEnemyPawn) {
    struct Case { const char* fen; const char* move; int ep; const char* epd; };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", 0, "4k3/8/8/8/4P3/8/8/4K3 b - -"},
        {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4", 5, "4k3/8/8/8/3pP3/8/8/4K3 b - e3"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(c.fen));
        ASSERT_TRUE(Play(c.move));
        EXPECT_EQ(EpFile, c.ep);
        EXPECT_EQ(BoardToEpd(), c.epd);
    }
}

TEST_F(BoardTest, CapturedRookClearsTheRightOfItsCorner) {
    ASSERT_TRUE(Load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"));
    ASSERT_TRUE(Play("h1h8"));
    EXPECT_EQ(KingSideLost[kBlack], 1);
    EXPECT_EQ(QueenSideLost[kBlack], 0);
    EXPECT_EQ(KingSideLost[kWhite], 1);
    EXPECT_EQ(QueenSideLost[kWhite], 0);
}

TEST_F(BoardTest, NullMoveFlipsSideAndRestores) {
    ASSERT_TRUE(Load("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"));
    const Snapshot before = Snapshot::Take();
    Ply = 1;
    MakeNullMove();
    EXPECT_EQ(SideToMove, kBlack);
    EXPECT_EQ(EpFile, 0);
    EXPECT_EQ(HashKey, before.key ^ SideKey);
    UnmakeNullMove();
    EXPECT_TRUE(Snapshot::Take() == before);
}

TEST_F(BoardTest, TextHelpers) {
    EXPECT_EQ(ParseIntInRange("12x", 1, 100, 5), 5);
    EXPECT_EQ(ParseIntInRange("100", 1, 100, 5), 100);
    EXPECT_EQ(ParseIntInRange("101", 1, 100, 5), 5);
    EXPECT_EQ(ParseIntInRange("", 1, 100, 5), 5);
    EXPECT_EQ(ParseIntInRange("-3", -5, 0, 1), -3);
    EXPECT_EQ(IntToText(-42), "-42");
    ASSERT_TRUE(Load(InitialFen));
    EXPECT_EQ(BoardToEpd(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

} // namespace
} // namespace zebb::test
