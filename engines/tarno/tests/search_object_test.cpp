// The search object: game moves and game-state codes, position commands,
// time control and strength limitation.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "board/make_move.h"
#include "board/position_text.h"
#include "board_checker.h"
#include "eval/piece_tables.h"
#include "search/search.h"
#include "search/search_settings.h"
#include "search/strength_limit.h"
#include "search/time_control.h"

namespace tarno {
namespace {

class SearchObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedPositionState();
        search_ = std::make_unique<PonderSearch>();
        InitEvaluationTables(search_->board);
        search_->NewGame();
        timeControl.pondering = false;
        timeControl.state = timeControl.pendingState = kNormal;
        timeControl.protocolMode = 2;
        timeControl.whiteIncrement = timeControl.blackIncrement = 0;
        timeControl.movesToGo = 0;
        timeControl.engineIsWhite = true;
        searchSettings.stopFlag = 0;
        searchSettings.infiniteMode = false;
        StrengthLimit.limited = false;
        StrengthLimit.SetElo(1300);
    }
    void TearDown() override
    {
        ResetSharedPositionState();
        StrengthLimit.limited = false;
        searchSettings.stopFlag = 0;
    }
    // Plays the words; answers the code of the last one.
    std::vector<int> Play(const std::string& line)
    {
        std::istringstream words(line);
        std::string word;
        std::vector<int> codes;
        while (words >> word)
            codes.push_back(search_->PlayMove(word.c_str(), false));
        return codes;
    }

    std::unique_ptr<PonderSearch> search_;
};

TEST_F(SearchObjectTest, IllegalTextMoveChangesNothing)
{
    test::BoardSnapshot before = test::BoardSnapshot::Of(search_->board);
    EXPECT_EQ(search_->PlayMove("e2e5", false), kIllegalMove);
    EXPECT_EQ(search_->PlayMove("zz99", false), kIllegalMove);
    EXPECT_TRUE(test::BoardSnapshot::Of(search_->board) == before);
    EXPECT_EQ(gameKeyHistory.gamePlyCount, 0);
}

TEST_F(SearchObjectTest, GameStateCodes)
{
    EXPECT_EQ(Play("f2f3 e7e5 g2g4 d8h4"), (std::vector<int>{0, 0, 0, kWhiteMated}));
    EXPECT_EQ(search_->board.Current().legalCount, 0);
    ASSERT_TRUE(search_->SetPosition("k7/8/3Q4/8/8/8/8/7K w - - 0 1"));
    EXPECT_EQ(Play("d6b6"), std::vector<int>{kStalemate});
    ASSERT_TRUE(search_->SetPosition("4k3/8/8/8/8/8/8/2B1K2n w - - 0 1"));
    EXPECT_EQ(Play("c1h6"), std::vector<int>{kGameGoesOn}); // K+B vs K+N: a mate can still arise
    ASSERT_TRUE(search_->SetPosition("4k2b/8/8/8/8/8/3n4/2B1K3 w - - 0 1"));
    EXPECT_EQ(Play("e1d2"), std::vector<int>{kInsufficientMaterial}); // bishops on one colour
    ASSERT_TRUE(search_->SetPosition("4k3/7b/8/8/8/8/3n4/2B1K3 w - - 0 1"));
    EXPECT_EQ(Play("e1d2"), std::vector<int>{kGameGoesOn}); // bishops on both colours
    ASSERT_TRUE(search_->SetPosition("4k3/8/8/8/8/8/3n4/2B1K3 w - - 0 1"));
    EXPECT_EQ(Play("e1d2"), std::vector<int>{kInsufficientMaterial}); // K+B vs K, the knight taken
    ASSERT_TRUE(search_->SetPosition("4k3/8/8/8/8/8/8/1NB1K3 w - - 0 1"));
    EXPECT_EQ(Play("e1e2"), std::vector<int>{kGameGoesOn}); // K+B+N vs K
}

TEST_F(SearchObjectTest, RepetitionOnTheThirdOccurrence)
{
    EXPECT_EQ(Play("g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8"),
              (std::vector<int>{0, 0, 0, 0, 0, 0, 0, kRepetition}));
    // A capture in between empties the table.
    ASSERT_TRUE(search_->SetPosition("4k3/8/8/3p4/8/8/8/R3K3 w - - 0 1"));
    Play("a1a2 e8d8 a2a1 d8e8");
    EXPECT_EQ(repetitionTable.count, 1); // the start, seen twice
    Play("a1a5 e8d8 a5d5");               // the capture
    Play("d8e8");
    EXPECT_EQ(repetitionTable.count, 0);
}

TEST_F(SearchObjectTest, FiftyMovesCountTheTextClock)
{
    ASSERT_TRUE(search_->SetPosition("4k3/8/8/8/8/8/8/R3K3 w - - 96 60"));
    EXPECT_EQ(Play("a1a2 e8d8 a2b2"), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Play("d8c8"), std::vector<int>{kFiftyMoves});
}

TEST_F(SearchObjectTest, ReplayKeepsTheRecordedScores)
{
    BoardMove e4 = ParseMove(search_->board, "e2e4");
    search_->PlayGameMove(e4, 42);
    search_->PlayMove("e7e5", false);
    search_->PlayGameMove(ParseMove(search_->board, "g1f3"), -17);
    EXPECT_EQ(gameMoves.scores[0], 42);
    search_->TakeBack();
    EXPECT_EQ(gameKeyHistory.gamePlyCount, 2);
    EXPECT_EQ(gameMoves.scores[0], 42);
    EXPECT_EQ(gameMoves.scores[1], kNoScore);
    // Text moves that replay the record take its scores.
    search_->NewGame();
    Play("e2e4 e7e5 g1f3");
    EXPECT_EQ(gameMoves.scores[0], 42);
    EXPECT_EQ(gameMoves.scores[2], -17); // the taken-back move, replayed, keeps its score
    EXPECT_STREQ(search_->board.GetFen().Text(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
    EXPECT_EQ(search_->game.recordedCount, 3);
}

TEST_F(SearchObjectTest, PositionCommands)
{
    EXPECT_FALSE(search_->SetPosition("8/8/8/8/8/8/8/8 w - - 0 1"));
    EXPECT_STREQ(search_->board.GetFen().Text(), "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    search_->NewGame();
    search_->ClearSearchMoves(true);
    EXPECT_TRUE(search_->AddSearchMove("e2e4"));
    EXPECT_FALSE(search_->AddSearchMove("e2e9"));
    EXPECT_FALSE(search_->AddSearchMove("e2"));
    EXPECT_EQ(searchMoves.moves.count, 1);
    EXPECT_TRUE(searchMoves.restricted);
    EXPECT_TRUE(IsMoveText("O-O-O"));
    EXPECT_TRUE(IsMoveText("e7e8Q"));
    EXPECT_FALSE(IsMoveText("e7e8x"));
}

TEST_F(SearchObjectTest, MirroredPositions)
{
    ASSERT_TRUE(search_->SetMirroredPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
    EXPECT_STREQ(search_->board.GetFen().Text(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(search_->board.placementFlag, 1);
    EXPECT_EQ(test::CheckBoardInvariants(search_->board), "");
    ASSERT_TRUE(search_->SetMirroredPosition("r3k2r/8/8/8/8/8/8/R3K2R w K - 3 10"));
    EXPECT_EQ(search_->board.Current().castling, kBlackShort);
    EXPECT_EQ(startHalfmoveClock, 3);
    EXPECT_EQ(startPly, 19);
    test::BoardSnapshot before = test::BoardSnapshot::Of(search_->board);
    for (const char* bad : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1",
                            "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e5 0 1",
                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 101 1"}) {
        EXPECT_FALSE(search_->SetMirroredPosition(bad)) << bad;
        EXPECT_TRUE(test::BoardSnapshot::Of(search_->board) == before) << bad;
    }
}

TEST_F(SearchObjectTest, ClockBudgets)
{
    search_->SetOwnTime(60000);
    timeControl.gamePlyTotal = 40;
    EXPECT_EQ(MovesToPlan(), 40);
    EXPECT_EQ(TargetTime(), 1463);
    EXPECT_EQ(MaxTime(kNormal), 1780);
    EXPECT_EQ(StopLimit(7), 1246);
    EXPECT_FALSE(TimeExceededAt(7, 1235));
    EXPECT_TRUE(TimeExceededAt(7, 1236));
    timeControl.gamePlyTotal = 0;
    EXPECT_EQ(TargetTime(), 983);

    search_->SetOwnTime(1000);
    EXPECT_EQ(TargetTime(), 0);
    EXPECT_TRUE(TimeExceededAt(7, 0));

    search_->SetMoveTime(5000);
    EXPECT_EQ(TargetTime(), 5000);
    EXPECT_EQ(MaxTime(kNormal), kUnlimitedTime);
    EXPECT_FALSE(TimeExceededAt(7, 4989));
    EXPECT_TRUE(TimeExceededAt(7, 4990));

    // A clock below zero is no time left, not "no clock".
    search_->SetOwnTime(-5);
    EXPECT_EQ(timeControl.clockMode, kClock);
    EXPECT_TRUE(TimeExceededAt(7, 0));

    // No time test stops a pondering think.
    search_->SetOwnTime(1000);
    timeControl.pondering = true;
    EXPECT_FALSE(TimeExceededAt(7, 100000));
    EXPECT_EQ(TargetTime(), kUnlimitedTime);
    timeControl.pondering = false;
}

TEST_F(SearchObjectTest, MovesToPlanByProtocol)
{
    search_->SetOwnTime(60000);
    timeControl.movesToGo = 40;
    timeControl.gamePlyTotal = 2 * 45;
    timeControl.protocolMode = 1;
    EXPECT_EQ(MovesToPlan(), 40 - 45 % 40);
    timeControl.protocolMode = 2;
    EXPECT_EQ(MovesToPlan(), 40);
    timeControl.movesToGo = 0;
    timeControl.gamePlyTotal = 2 * 50;
    EXPECT_EQ(MovesToPlan(), 35);
}

TEST_F(SearchObjectTest, NodeLimitCountdown)
{
    search_->SetNodeLimit(50000);
    search_->nodes = 45000;
    ResetNodeCountdown(*search_);
    EXPECT_EQ(search_->nodeCountdown, 5000);
    search_->nodes = 10000;
    ResetNodeCountdown(*search_);
    EXPECT_EQ(search_->nodeCountdown, 20000);
    search_->nodes = 50000;
    PeriodicCheck(*search_, 1);
    EXPECT_EQ(searchSettings.stopFlag, 1);
}

TEST_F(SearchObjectTest, TimeStates)
{
    iterationHistory.lastDepth = 2;
    timeControl.state = timeControl.pendingState = kNormal;
    UpdateTimeState(-100, false, 0);
    EXPECT_EQ(timeControl.state, kNormal); // too early
    RecordIterationScore(4, 100, true);
    RecordIterationScore(5, 100, true);
    UpdateTimeState(-100, false, 0);
    EXPECT_EQ(timeControl.state, kFailingLow);
    timeControl.state = timeControl.pendingState = kUnstable;
    UpdateTimeState(100, false, 0); // back to the earlier scores: stable
    EXPECT_EQ(timeControl.state, kNormal);
    timeControl.state = timeControl.pendingState = kUnstable;
    UpdateTimeState(50, false, 0); // 50 + 40 < 100: still unstable
    EXPECT_EQ(timeControl.state, kUnstable);

    const BoardMove losing[] = {MakeBoardMove(MakeSquare(3, 0), MakeSquare(3, 6), kWhiteQueen, kBlackPawn, 0, true),
                                MakeBoardMove(MakeSquare(2, 7), MakeSquare(3, 6), kBlackBishop, kWhiteQueen, 0, true)};
    EXPECT_TRUE(PvLosesMaterial(losing, 2));
    EXPECT_FALSE(PvLosesMaterial(losing, 1));
}

TEST_F(SearchObjectTest, StrengthLimitation)
{
    const int rows[][2] = {{1100, 20}, {1300, 66}, {1500, 219}, {2000, 4394}, {2200, 14564}, {2800, 530312}};
    for (const auto& row : rows) {
        search_->SetElo(row[0]);
        EXPECT_NEAR(StrengthLimit.nodeRate, row[1], 1) << row[0];
    }
    search_->SetElo(1100);
    EXPECT_EQ(StrengthCheckInterval(), 1);
    search_->SetLimitStrength(true);
    EXPECT_TRUE(search_->IsStrengthLimited());
    struct Noise { int elo, low, high; } noise[] = {{1500, -150, 149}, {2000, -150, 149}, {2200, -120, 119}, {2500, -60, 59}};
    for (const Noise& n : noise) {
        search_->SetElo(n.elo);
        SeedRandom(1);
        int low = 1000, high = -1000;
        for (int i = 0; i < 4000; ++i) {
            int v = EvaluationNoise();
            low = std::min(low, v);
            high = std::max(high, v);
        }
        EXPECT_EQ(low, n.low) << n.elo;
        EXPECT_EQ(high, n.high) << n.elo;
    }
    search_->SetElo(2800);
    EXPECT_EQ(EvaluationNoise(), 0);
    search_->SetElo(1500);
    SeedRandom(99);
    int a = EvaluationNoise(), b = EvaluationNoise();
    SeedRandom(99);
    EXPECT_EQ(EvaluationNoise(), a);
    EXPECT_EQ(EvaluationNoise(), b);
    search_->SetLimitStrength(false);
    EXPECT_EQ(EvaluationNoise(), 0);
}

} // namespace
} // namespace tarno

namespace tarno {
namespace {

TEST(SearchPoolTest, InitializeSetsTheDefaults)
{
    ResetSharedPositionState();
    ISearch& search = SearchPool(0);
    searchSettings.maxBookPly = 7;
    searchSettings.resignThreshold = 5;
    StrengthLimit.limited = true;
    search.SetUciMode();
    search.EnablePonder();
    search.Initialize(32);
    EXPECT_FALSE(search.IsPonderEnabled());
    EXPECT_EQ(search.GetMaxBookPly(), 40);
    EXPECT_EQ(searchSettings.resignThreshold, 1950);
    EXPECT_FALSE(search.IsStrengthLimited());
    EXPECT_EQ(StrengthLimit.elo, 1300);
    EXPECT_EQ(timeControl.protocolMode, 1);
    EXPECT_EQ(SearchPool(0).depthLimit, 5);
    EXPECT_EQ(search.GetCpuCount(), 1);
    EXPECT_TRUE(search.UsesStandardSettings());
    EXPECT_STREQ(search.GetFen().Text(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_TRUE(search.IsWhiteToMove());
    // Every object of the pool has its own board, ready to evaluate.
    for (int i = 1; i < kSearchPoolSize; ++i)
        EXPECT_NE(&SearchPool(i).board, &SearchPool(0).board);
    // Slots reach the shared settings through the interface.
    search.SetOptimizeValue(2, 99);
    EXPECT_EQ(searchSettings.tuningValues[0], 6);
    EXPECT_EQ(searchSettings.tuningValues[1], 3);
    search.SetMaxDepth(9);
    EXPECT_EQ(SearchPool(0).depthLimit, 9);
    EXPECT_EQ(timeControl.clockMode, kNoClock);
    search.StopSearch();
    EXPECT_EQ(searchSettings.stopFlag, 1);
    search.ClearStop();
    EXPECT_EQ(searchSettings.stopFlag, 0);
    EXPECT_EQ(search.PlayMove("e2e4", false), kGameGoesOn);
    Board& board = SearchPool(0).board;
    BoardMove reply = ParseMove(board, "e7e5");
    DoMove(board, reply); // the root move under search
    EXPECT_STREQ(search.GetCurrentMoveText().Text(), "e7e5");
    UndoMove(board, reply);
    search.NewGame();
    ResetSharedPositionState();
}

} // namespace
} // namespace tarno
