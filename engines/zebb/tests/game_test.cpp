#include <sstream>

#include "engine_fixture.h"
#include "testing/scratch_dir.h"

namespace zebb::test {
namespace {

class GameTest : public Engine {
protected:
    void PlayAll(std::initializer_list<const char*> moves) {
        for (const char* m : moves) ASSERT_TRUE(PlayGameMove(FindLegalMove(m))) << m;
    }
    int Count(const std::string& line) {
        std::istringstream in(Output());
        int n = 0;
        for (std::string l; std::getline(in, l);) n += l == line;
        return n;
    }
};

TEST_F(GameTest, GameEnd) {
    struct Case { const char* fen; std::vector<const char*> moves; const char* text; int state; };
    const Case cases[] = {
        {InitialFen, {"f2f3", "e7e5", "g2g4", "d8h4"}, "0-1 {Black mates}", 6},
        {"8/8/8/4k3/8/8/8/4K1N1 w - - 0 1", {}, "1/2-1/2 {Draw by insufficient material}", 0},
        {"2b1k3/8/8/8/8/8/2B5/4KB2 w - - 0 1", {}, "1/2-1/2 {Draw by insufficient material}", 0},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {}, "1/2-1/2 {Stalemate}", 6},
        {InitialFen, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"}, "1/2-1/2 {Draw by repetition}", 0},
    };
    for (const Case& c : cases) {
        std::rewind(OutputFile);
        ASSERT_EQ(ftruncate(fileno(OutputFile), 0), 0);
        ASSERT_TRUE(Load(c.fen)) << c.fen;
        for (const char* m : c.moves) ASSERT_TRUE(PlayGameMove(FindLegalMove(m))) << m;
        EXPECT_EQ(Count(c.text), 1) << c.text << "\n" << Output();
        EXPECT_EQ(EngineState, c.state) << c.text;
    }
    // One dark bishop among them: the game goes on.
    ASSERT_TRUE(Load("2b1k3/8/8/8/8/8/3B4/4KB2 w - - 0 1"));
    EXPECT_EQ(GameResult, 0);
    // After mate further moves are refused by the loop (GameResult stays).
    ASSERT_TRUE(Load(InitialFen));
    PlayAll({"f2f3", "e7e5", "g2g4", "d8h4"});
    EXPECT_EQ(GameResult, 2);
    EXPECT_EQ(LegalMoveCount, 0);
}

TEST_F(GameTest, DrawOfferAndRuleDrawsInUci) {
    ASSERT_TRUE(Load("8/8/8/4k3/8/8/8/4KNN1 w - - 0 1"));
    PlayAll({"g1f3", "e5d5", "f3g1", "d5e5", "g1f3"});
    EXPECT_EQ(Count("offer draw"), 1);
    PlayAll({"e5d5"});
    EXPECT_EQ(Count("offer draw"), 2);
    PlayAll({"f1e3"});
    EXPECT_EQ(Count("offer draw"), 2);
    EXPECT_EQ(GameResult, 0);
    // UCI: the repetition is announced as an info string and the game goes on;
    // a draw offer is no UCI command and is not sent.
    UciMode = true;
    ASSERT_TRUE(Load(InitialFen));
    PlayAll({"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"});
    EXPECT_EQ(Count("info string 1/2-1/2 {Draw by repetition}"), 1);
    EXPECT_EQ(GameResult, 0);
    ASSERT_TRUE(Load("8/8/8/4k3/8/8/8/4KNN1 w - - 0 1"));
    PlayAll({"g1f3", "e5d5", "f3g1", "d5e5", "g1f3", "e5d5"});
    EXPECT_EQ(Count("offer draw"), 2);
}

TEST_F(GameTest, TooManyMovesAndAFullRecord) {
    ASSERT_TRUE(Load(InitialFen));
    GamePly = 999;
    FiftyHistory[999] = 0;
    ASSERT_TRUE(PlayGameMove(FindLegalMove("e2e4")));
    EXPECT_EQ(Count("1/2-1/2 {Draw by too many moves}"), 1);
    EXPECT_EQ(EngineState, 6);
    EXPECT_FALSE(PlayGameMove(FindLegalMove("e7e5")));
    EXPECT_EQ(GamePly, 1000);
}

TEST_F(GameTest, UndoAfterPromotion) {
    ASSERT_TRUE(Load("8/P7/8/8/8/8/8/k1K1Q3 w - - 0 1"));
    PlayAll({"a7a8q"});
    EXPECT_EQ(PieceCount[kWhite][Queen], 2);
    EXPECT_EQ(QueenList[kWhite][2], 18);
    TakeBackGameMove();
    EXPECT_EQ(GamePly, 0);
    EXPECT_EQ(PieceCount[kWhite][Queen], 1);
    EXPECT_EQ(QueenList[kWhite][1], 51);
    EXPECT_EQ(QueenList[kWhite][2], 0);
    EXPECT_EQ(Board[17], WPawn);
    EXPECT_EQ(Board[18], 0);
    EXPECT_EQ(PawnMaterial[kWhite], 100);
    EXPECT_EQ(PieceMaterial[kWhite], 900);
    EXPECT_NE(FindLegalMove("a7a8q").from, 0);
}

TEST_F(GameTest, SavedPositionAndGame) {
    enginetest::ScratchDir dir(enginetest::ScratchDir::Enter::yes);
    ASSERT_TRUE(Load(InitialFen));
    NewGame();
    PlayAll({"e2e4"});
    WritePositionLine("pos.txt", 1000000, 0);
    EXPECT_EQ(enginetest::ScratchDir::read(dir.file("pos.txt")),
              "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n");
    const std::string fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -";
    ASSERT_TRUE(Load(fen));
    PlayAll({"e7e5", "g1f3", "b8c6"});
    SavePgn("game.pgn");
    EXPECT_EQ(enginetest::ScratchDir::read(dir.file("game.pgn")),
              "\n[FEN \"" + fen + "\"]\n[SetUp \"1\"]\n1. ...  e7e5\n2. g1f3 b8c6\n *\n\n");
    EXPECT_FALSE(PlainFileName("../x.pgn"));
    EXPECT_FALSE(PlainFileName("/tmp/x"));
    EXPECT_TRUE(PlainFileName("x.pgn"));
}

TEST_F(GameTest, HintKeepsTheDepth) {
    ASSERT_TRUE(Load(InitialFen));
    MaxDepth[kWhite] = 7;
    TimeMode = 2;
    BaseTime = 100000;
    AllotTime();
    HintOrPonder(true);
    EXPECT_EQ(MaxDepth[kWhite], 7);
    EXPECT_EQ(Count("Hint: " + MoveToText(RootBestMove)), 1);
    EXPECT_FALSE(XboardPondering);
}

} // namespace
} // namespace zebb::test
