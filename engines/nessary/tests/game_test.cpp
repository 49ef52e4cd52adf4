// Game record: moves from text, undo, game end, SAN, EPD tokens, edit mode.
#include "moves/make_move.h"
#include "test_util.h"

#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

namespace nessary::test {
namespace {

using GameTest = EngineTest;

struct GameCase {
    const char* name;
    const char* fen;  // empty: start position
    std::vector<std::string> moves;
    std::string printed;  // whole standard output
    int engineSide;
};

std::string play(const std::vector<std::string>& moves, std::vector<int>* results = nullptr) {
    ::testing::internal::CaptureStdout();
    for (const std::string& m : moves) {
        int r = m == "undo" ? (UndoMove(), 1) : MakeMoveFromText(m);
        if (results) results->push_back(r);
    }
    return ::testing::internal::GetCapturedStdout();
}

TEST_F(GameTest, MoveSequencesAndPrintedLines) {
    std::vector<std::string> shuffle;
    for (int i = 0; i < 2; ++i)
        for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) shuffle.push_back(m);
    shuffle.push_back("g1f3");  // the position after g1f3 stands here for the third time
    const GameCase cases[] = {
        {"queen promotion lower case", "4k3/P7/8/8/8/8/8/4K3 w - -", {"a7a8q"}, "", 1},
        {"queen promotion with =", "4k3/P7/8/8/8/8/8/4K3 w - -", {"a7a8=Q"}, "", 1},
        {"undo at ply 0", "", {"undo"}, "Error undo: no moves\n", 1},
        {"threefold", "", shuffle, "1/2-1/2 {Draw by threefold repetition}\n", 2},
        {"knight v king", "4k3/8/8/8/8/8/1r6/1N2K3 w - -", {"b1d2", "b2d2", "e1d2"},
         "1/2-1/2 {Draw by insufficient material}\n", 2},
        {"two knights play on", "4k3/8/8/8/8/8/1r6/NNN1K3 w - -", {"b1d2", "b2d2", "e1d2"}, "", 1},
        {"mate", "", {"f2f3", "e7e5", "g2g4", "d8h4"}, "0-1 {Black mates}\n", 2},
        {"white mates", "6k1/5ppp/8/8/8/8/8/3R2K1 w - -", {"d1d8"}, "1-0 {White mates}\n", 2},
        {"stalemate", "7k/5Q2/8/8/8/8/8/6K1 w - -", {"f7f6", "h8h7", "f6g5", "h7h8", "g5g6"},
         "1/2-1/2 {Stalemate}\n", 2},
        {"undo after the end", "", {"f2f3", "e7e5", "g2g4", "d8h4", "undo"}, "0-1 {Black mates}\n", 2},
    };
    for (const GameCase& c : cases) {
        if (*c.fen) {
            setup(c.fen);
        } else {
            SetupStartPosition();
        }
        engineState.engineSide = 1;
        EXPECT_EQ(play(c.moves), c.printed) << c.name;
        EXPECT_EQ(engineState.engineSide, c.engineSide) << c.name;
        EXPECT_EQ(engineState.gameResult, 3) << c.name;
    }
}

TEST_F(GameTest, PromotionTextsAndCoordinateForms) {
    setup("4k3/P7/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(MakeMoveFromText("a7a8"), 0);
    EXPECT_EQ(MakeMoveFromText("a7a8=Q"), 1);
    EXPECT_EQ(board.squares[21].code, WQueen);
    EXPECT_EQ(MoveToText(game.lastMove), "a7a8Q");
    EXPECT_EQ(MoveToText(0), "####");
    // Black's promotions read and print the same way as White's.
    for (const char* text : {"f2f1n", "f2f1N", "f2f1=r", "f2f1q"}) {
        setup("4k3/8/8/8/8/8/5p2/K7 b - -");
        EXPECT_EQ(MakeMoveFromText(text), 1) << text;
        EXPECT_EQ(MoveToText(game.lastMove), "f2f1" + std::string(1, static_cast<char>(std::toupper(text[std::strlen(text) - 1]))));
    }
    EXPECT_EQ(board.squares[sq("f1")].code, BQueen);
    setup("4k3/8/8/8/8/8/8/4K2R w K -");
    EXPECT_EQ(MakeMoveFromText("O-O"), 0);
    EXPECT_EQ(MakeMoveFromText("e1g1"), 1);
    EXPECT_EQ(board.squares[96].code, WRook);
}

TEST_F(GameTest, FiftyMoveCount) {
    setup("7k/1r6/8/8/8/8/8/1R5K w - -");
    EXPECT_EQ(play({"b1b7"}), "");
    EXPECT_EQ(game.repetitionCount, 1);
    EXPECT_EQ(play({"h8g8"}), "");
    EXPECT_EQ(game.repetitionCount, 2);
    // 99 further reversible plies are stood in for by the count.
    game.repetitionCount = 100;
    EXPECT_EQ(play({"b7a7"}), "1/2-1/2 {Draw by 50 moves rule}\n");
    EXPECT_EQ(game.repetitionCount, 101);
    EXPECT_EQ(engineState.engineSide, 2);
    EXPECT_EQ(MakeMoveFromText("g8f8"), 1);  // force mode still takes moves
}

TEST_F(GameTest, MatePrintsOnlyTheMateLineAtAHighCount) {
    setup("6k1/5ppp/8/8/8/8/8/3R2K1 w - -");
    game.repetitionCount = 150;
    EXPECT_EQ(play({"d1d8"}), "1-0 {White mates}\n");
}

TEST_F(GameTest, RefusedWhileTheGameIsOverOrTheRecordIsFull) {
    engineState.gameResult = 0;
    EXPECT_EQ(MakeMoveFromText("e2e4"), 0);
    engineState.gameResult = 3;
    board.gamePly = kGameRecordSize;
    EXPECT_EQ(MakeMoveFromText("e2e4"), 0);
}

TEST_F(GameTest, UndoRestoresThePosition) {
    setup("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6");
    const Board before = board;
    play({"e5d6", "e8c8", "e1g1", "undo", "undo", "undo"});
    EXPECT_EQ(board.fullKey, before.fullKey);
    EXPECT_EQ(board.epSquare, 44);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(board.castling[i], 0);
    EXPECT_EQ(board.sideToMove, 0);
    EXPECT_EQ(board.gamePly, 0);
    EXPECT_EQ(board.squares[55].code, WPawn);
    EXPECT_EQ(board.squares[54].code, BPawn);
}

// "white"/"black" flip the side to move without a move; undo still takes back the last move with its mover's routine.
TEST_F(GameTest, UndoAfterTheSideToMoveWasSetTakesBackWithTheMoversRoutine) {
    setup("4k3/8/8/3p4/4P3/8/8/4K3 w - -");
    const Board before = board;
    play({"e4d5"});
    board.sideToMove = 0;  // as "white" leaves it
    play({"undo"});
    EXPECT_EQ(board.fullKey, before.fullKey);
    EXPECT_EQ(board.pawnKey, before.pawnKey);
    EXPECT_EQ(board.sideToMove, 0);
    EXPECT_EQ(board.squares[sq("e4")].code, WPawn);
    EXPECT_EQ(board.squares[sq("d5")].code, BPawn);
    EXPECT_EQ(board.pieceList[WPawn][0], 1);
    EXPECT_EQ(board.pieceList[BPawn][0], 1);
    EXPECT_EQ(board.materialBalance, before.materialBalance);
}

TEST_F(GameTest, SanMoves) {
    setup("4k3/8/8/8/8/5N2/8/1N2K3 w - -");
    EXPECT_EQ(MoveToText(ParseSanMove("Nbd2", 1)), "b1d2");
    EXPECT_EQ(MoveToText(ParseSanMove("Nfd2+", 1)), "f3d2");
    setup("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    EXPECT_EQ(MoveToText(ParseSanMove("exd6ep", 1)), "e5d6");
    EXPECT_EQ(MoveToText(ParseSanMove("exd6", 1)), "e5d6");
    setup("r3k3/8/8/8/8/8/8/4K3 b q -");
    EXPECT_EQ(MoveToText(ParseSanMove("O-O-O", 1)), "e8c8");
    setup("4k3/8/8/8/8/8/8/R3K2R w KQ -");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ParseSanMove("Nf3", 1), 0u);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), "Error recognizing move - Nf3\n");
    EXPECT_NE(out.find("\t\t. . . . k . . . \n"), std::string::npos);
}

TEST_F(GameTest, EpdBestMoveList) {
    setup("6k1/5ppp/8/8/8/8/8/3R2K1 w - - bm Rd8# Rd7; id \"mate\";");
    ASSERT_EQ(game.expectedCount, 2);
    EXPECT_EQ(game.expectedMoves[0].text, "Rd8");
    EXPECT_EQ(MoveToText(game.expectedMoves[0].move), "d1d8");
    EXPECT_EQ(IsBestMove(game.expectedMoves[1].move), 1);
    EXPECT_EQ(IsBestMove(makeMove(sq("d1"), sq("d8"), Empty)), 1);
    EXPECT_EQ(IsBestMove(makeMove(sq("d1"), sq("d6"), Empty)), 0);
    // Long tokens keep nine characters; at most twelve moves are kept.
    std::string text = "bm ";
    for (int i = 0; i < 20; ++i) text += "abcdefghijkl ";
    size_t pos = 2;
    game.expectedCount = 0;
    while (ReadEpdMoveToken(text, pos)) {}
    EXPECT_EQ(game.expectedCount, 12);
    EXPECT_EQ(game.expectedMoves[0].text, "abcdefghi");
}

TEST_F(GameTest, FileSetup) {
    enginetest::ScratchDir dir;
    const std::string path = (dir.path() / "positions.epd").string();
    {
        std::ofstream out(path);
        out << "8/8/8/8/8/8/8/K6k w - -\r\n4k3/8/8/8/8/8/8/R3K3 w Q -\r\n";
    }
    EXPECT_TRUE(SetupFromFile(path, 2));
    EXPECT_EQ(board.castling[WhiteQueenSide], 0);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(SetupFromFile(path, 3));
    EXPECT_FALSE(SetupFromFile((dir.path() / "missing.epd").string(), 1));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error file reading\nError file reading\n");
}

WordSource words(const std::string& text) {
    auto in = std::make_shared<std::istringstream>(text);
    return [in](std::string& w) { return static_cast<bool>(*in >> w); };
}

TEST_F(GameTest, EditMode) {
    EXPECT_TRUE(EditPosition(words("# Ke1 Rh1 Ra1 Pe2 Pe4 xe4 Pz9 c Ke8 Rh8 Qd8 .")));
    EXPECT_EQ(board.squares[sq("e8")].code, BKing);
    EXPECT_EQ(board.squares[sq("e4")].code, WPawn);
    EXPECT_EQ(board.castling[WhiteKingSide], 0);
    EXPECT_EQ(board.castling[WhiteQueenSide], 0);
    EXPECT_EQ(board.castling[BlackKingSide], 0);
    EXPECT_EQ(board.castling[BlackQueenSide], 1);
    EXPECT_EQ(board.pieceList[WPawn][0], 2);
    EXPECT_EQ(board.materialBalance, 600 + 600 + 200 - 600 - 1200);
    EXPECT_EQ(engineState.engineSide, 2);
    const uint64_t key = board.fullKey;
    ComputePositionKeys();
    EXPECT_EQ(board.fullKey, key);
    EXPECT_EQ(positionHistory[0].keyLow, static_cast<uint32_t>(key));
    // A man placed on an occupied square replaces it; without "#" the rest stays.
    EXPECT_TRUE(EditPosition(words("Qe2 .")));
    EXPECT_EQ(board.squares[sq("e2")].code, WQueen);
    EXPECT_EQ(board.squares[sq("h8")].code, BRook);
    EXPECT_EQ(board.pieceList[WPawn][0], 1);
    // The side to move may stand in check.
    EXPECT_TRUE(EditPosition(words("# Ke1 c Ke8 Re2 .")));
    EXPECT_EQ(board.inCheck, 1);
}

// A board that cannot be played is refused as a FEN of it is, and the position stays.
TEST_F(GameTest, EditModeRefusesABoardThatCannotBePlayed) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"no black king", "# Ke1 ."},
        {"no white king", "# c Ke8 ."},
        {"two white kings", "# Ke1 Kf1 c Ke8 ."},
        {"a second black king", "# Ke1 c Ke8 Ke7 ."},
        {"white pawn on the last rank", "# Ke1 Pa8 c Ke8 ."},
        {"black pawn on the first rank", "# Ke1 c Ke8 Pb1 ."},
        {"side not to move in check", "# Ke1 c Ke8 Re2 ."},
        {"more knights than the list holds", "# Ke1 Na3 Nb3 Nc3 Nd3 Ne3 Nf3 Ng3 Nh3 Na4 Nb4 Nc4 c Ke8 ."},
    };
    for (const auto& [name, edit] : cases) {
        setup("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
        ASSERT_TRUE(MakeMoveFromText("e2e4"));
        const Board before = board;
        EXPECT_FALSE(EditPosition(words(edit))) << name;
        EXPECT_EQ(std::memcmp(board.squares, before.squares, sizeof board.squares), 0) << name;
        EXPECT_EQ(board.fullKey, before.fullKey) << name;
        EXPECT_EQ(board.sideToMove, 1) << name;
        EXPECT_EQ(board.gamePly, 1) << name;
        EXPECT_EQ(engineState.engineSide, 2) << name;
    }
}

} // namespace
} // namespace nessary::test
