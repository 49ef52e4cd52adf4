#include <fstream>
#include <memory>

#include "fixture.h"
#include "game.h"
#include "platform/input.h"

#include <unistd.h>

namespace zebb::test {
namespace {

class SetupTest : public Kernel {};

TEST_F(SetupTest, FenAcceptanceTable) {
    struct Case { const char* fen; bool accepted; };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", true},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w  KQkq -", false},
        {"rnbqkbnr/pppp/pppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", false},
        {"rnbqkbnrpppppppp8888PPPPPPPPRNBQKBNR w KQkq -", true},
        {"4k3/8/8/8/8/8/8/4K2R b - - 0 1", true},
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/4R1K1 b - - 0 1", true},
        {"4k3/8/8/8/8/8/4P3/4K3 w - e3 0 1", false},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", true},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"4k3/8/8/9/8/8/8/4K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/4KK2 w - - 0 1", false},
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", false},
        {"4k3/8/8/8/8/8/8/4K3 w X - 0 1", false},
        {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", true},
        {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.fen), c.accepted) << c.fen;
}

TEST_F(SetupTest, CastlingAndEnPassantWithoutTheirPiecesAreDropped) {
    struct Case { const char* fen; const char* epd; };
    const Case cases[] = {
        // No rooks on a1, h1, a8: K, Q and q go, k stays.
        {"4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", "4k2r/8/8/8/8/8/8/4K3 b k -"},
        // The king off its back rank.
        {"4k3/8/8/8/8/8/4K3/7R w K - 0 1", "4k3/8/8/8/8/8/4K3/7R w - -"},
        // File letters without their rooks (Black has none).
        {"4k3/8/8/8/8/8/8/R3K2R w HAha - 0 1", "4k3/8/8/8/8/8/8/R3K2R w HA -"},
        // A knight, a king or nothing where the double-stepped pawn would stand.
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", "4k3/8/8/3Pn3/8/8/8/4K3 w - -"},
        {"8/8/8/3Pk3/8/8/8/4K3 w - e6 0 1", "8/8/8/3Pk3/8/8/8/4K3 w - -"},
        {"4k3/8/8/8/8/8/8/4K3 b - e3 0 1", "4k3/8/8/8/8/8/8/4K3 b - -"},
        // The square behind it taken.
        {"4k3/4p3/8/3Pp3/8/8/8/4K3 w - e6 0 1", "4k3/4p3/8/3Pp3/8/8/8/4K3 w - -"},
        // A pawn that can have just made the double step: kept.
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(c.fen)) << c.fen;
        EXPECT_EQ(BoardToEpd(), c.epd) << c.fen;
    }
    ASSERT_TRUE(Load("4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1"));
    EXPECT_FALSE(Chess960);
    EXPECT_NE(FindLegalMove("e8g8").from, 0);
}

TEST_F(SetupTest, SideNotToMoveInCheckIsCode35AndIllegalPosition) {
    ASSERT_EQ(ParseFen("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"), 0);
    EXPECT_EQ(BuildPieceLists(), 1);
    EXPECT_EQ(ValidatePosition(), 35);
    EXPECT_EQ(EngineState, 5);
    EngineState = 0;
    SetBoardFromFen("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1");
    EXPECT_EQ(EngineState, 5);
    EXPECT_NE(Output().find("tellusererror illegal position\n"), std::string::npos);
    // The refused position leaves the initial one.
    EXPECT_EQ(BoardToEpd(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

TEST_F(SetupTest, ChessNineSixtyFromCastlingLetters) {
    ASSERT_TRUE(Load("r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1"));
    EXPECT_TRUE(Chess960);
    EXPECT_TRUE(Chess960FromPosition);
    EXPECT_EQ(CastleRookSquare[0], 11);
    EXPECT_EQ(CastleRookSquare[1], 81);
    ASSERT_TRUE(Load("r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1"));
    EXPECT_TRUE(Chess960);
    EXPECT_FALSE(Chess960FromPosition);
    ASSERT_TRUE(Load("4k3/8/8/8/8/8/8/1R2K2R w K - 0 1"));
    EXPECT_EQ(RookList[kWhite][1], 21);
    EXPECT_EQ(RookList[kWhite][2], 81);
    ASSERT_TRUE(Load("4k3/8/8/8/8/8/8/4K2R w K - 0 1"));
    EXPECT_EQ(PieceCount[kWhite][Rook], 2);
    EXPECT_EQ(RookList[kWhite][2], 81);
}

// K/Q/k/q name the outermost rook of the wing, a file letter its own rook.
TEST_F(SetupTest, CastlingLettersNameTheirRooks) {
    struct Case { const char* fen; int right; int square; };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4KR1R w K - 0 1", 1, 81},
        {"4k3/8/8/8/8/8/8/4KR1R w H - 0 1", 1, 81},
        {"4k3/8/8/8/8/8/8/4KR1R w F - 0 1", 1, 61},
        {"4k3/8/8/8/8/8/8/4K1RR w K - 0 1", 1, 81},
        {"4k3/8/8/8/8/8/8/2K2RR1 w K - 0 1", 1, 71},
        {"4k3/8/8/8/8/8/8/1RR1K3 w Q - 0 1", 0, 21},
        {"4k3/8/8/8/8/8/8/1RR1K3 w C - 0 1", 0, 31},
        {"4k3/8/8/8/8/8/8/R1R1K3 w Q - 0 1", 0, 11},
        {"r1r1k3/8/8/8/8/8/8/4K3 b q - 0 1", 2, 18},
        {"r1r1k3/8/8/8/8/8/8/4K3 b c - 0 1", 2, 38},
        {"4k1rr/8/8/8/8/8/8/4K3 b k - 0 1", 3, 88},
        {"4k1rr/8/8/8/8/8/8/4K3 b g - 0 1", 3, 78},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(c.fen)) << c.fen;
        EXPECT_EQ(CastleRookSquare[c.right], c.square) << c.fen;
        const int side = c.right / 2;
        EXPECT_EQ(c.right % 2 == 0 ? QueenSideLost[side] : KingSideLost[side], 0) << c.fen;
        // The castling rook takes its slot in the rook list.
        EXPECT_EQ(RookList[side][c.right % 2 + 1], c.square) << c.fen;
    }
}

TEST_F(SetupTest, SlotsOfStartRankAndDoubleStepPawns) {
    ASSERT_TRUE(Load("4k3/8/8/8/3pP3/8/P7/4K3 b - e3 0 1"));
    EXPECT_EQ(PawnList[kWhite][1], 12);
    EXPECT_EQ(PawnList[kWhite][5], 54);
}

class EditTest : public SetupTest {
protected:
    void Feed(const std::string& text) {
        ASSERT_EQ(pipe(fds_), 0);
        ASSERT_EQ(write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fds_[1]);
        reader_ = std::make_unique<platform::InputReader>(fds_[0]);
        WBinoutStart(reader_.get(), OutputFile, true);
    }
    void TearDown() override {
        reader_.reset();
        close(fds_[0]);
        SetupTest::TearDown();
    }
    int fds_[2] = {-1, -1};
    std::unique_ptr<platform::InputReader> reader_;
};

TEST_F(EditTest, ColourSwitchSquaresAndIgnoredLines) {
    ASSERT_TRUE(Load(InitialFen));
    SideToMove = kBlack;
    XSide = kWhite;
    Feed("#\nKe1\nc\nKe8\nPe4\nx e4\nxe2\n.\n");
    EditMode();
    EXPECT_EQ(Board[54], BPawn);
    EXPECT_EQ(EngineState, 0);
    EXPECT_EQ(SideToMove, kBlack);
    EXPECT_EQ(BoardToEpd(), "4k3/8/8/8/4p3/8/8/4K3 b - -");
    EXPECT_EQ(StartFen, "4k3/8/8/8/4p3/8/8/4K3 b - -");
}

TEST_F(EditTest, RefusedEditSaysIllegalPosition) {
    ASSERT_TRUE(Load(InitialFen));
    Feed("#\nKe1\n.\n");
    EditMode();
    EXPECT_EQ(EngineState, 5);
    EXPECT_NE(Output().find("tellusererror illegal position"), std::string::npos);
}

TEST_F(SetupTest, LoadPositionMessages) {
    const std::string name = ::testing::TempDir() + "zebb_positions.epd";
    {
        std::ofstream out(name);
        out << "4k3/8/8/8/8/8/8/4K3 w - -\n8/8/8/8/8/8/4k3/4K2R w - -\n";
    }
    LoadPosition(name + ".none", "1");
    EXPECT_NE(Output().find("File " + name + ".none not found"), std::string::npos);
    LoadPosition(name, "3");
    EXPECT_NE(Output().find(name + " is too short!"), std::string::npos);
    LoadPosition(name, "1");
    EXPECT_EQ(BoardToEpd(), "4k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_FALSE(StandardStart);
    NewGame();
    EXPECT_TRUE(StandardStart);
    EXPECT_EQ(EngineState, 2);
    std::remove(name.c_str());
}

} // namespace
} // namespace zebb::test
