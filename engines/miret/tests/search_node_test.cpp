// The search worker on its own: node and quiescence results at their edges, the
// thinking driver's early ends, the root list's order after an iteration and the
// aspiration windows.
#include <gtest/gtest.h>

#include <memory>

#include "app/uci.h"
#include "board/move_text.h"
#include "search/search_helpers.h"
#include "search/search_statistics.h"

namespace miret {
namespace {

class Worker : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { engine = std::make_unique<UciEngine>(); }
  static void TearDownTestSuite() { engine.reset(); }
  void SetUp() override {
    SearchWorker& w = worker();
    w.protocolOutput = true;
    engine->protocol->post = false;
    engine->protocol->state = StateSearch;
    w.moveTime = 0;
    w.infinite = false;
    w.stopRequested = false;
    w.depthLimit = 3;
    w.multiPv.maxLines = 1;
    engine->newGame();
  }
  static SearchWorker& worker() { return *engine->mainWorker; }
  static Side& setUp(const std::string& fen) {
    engine->setPosition(fen);
    return *engine->position->sideToMove;
  }
  static Move move(const std::string& text) { return readCoordinateMove(*engine->position, text); }
  static std::unique_ptr<UciEngine> engine;
};

std::unique_ptr<UciEngine> Worker::engine;

TEST_F(Worker, MatedNodesScoreByPlyAndMarkTheMove) {
  Side& side = setUp("6k1/5ppp/8/8/8/8/5PPP/3r2K1 w - - 0 1");
  GameState& top = *engine->position->history.top;
  EXPECT_EQ(worker().zeroWindowSearchInCheck(side, 3, 0, 8, 1, 1), 3 - MateScore);
  EXPECT_TRUE(top.move & MateFlag);
  PvBuffer pv;
  EXPECT_EQ(worker().pvSearchInCheck(side, 5, -MateScore, MateScore, 8, pv), 5 - MateScore);
  EXPECT_EQ(worker().zeroWindowQuiescenceInCheck(side, 4, 0, 1), 4 - MateScore);
  EXPECT_EQ(worker().pvQuiescenceInCheck(side, 4, -MateScore, MateScore, 1, pv), 4 - MateScore);
  EXPECT_EQ(pv.count, 0);
}

TEST_F(Worker, EdgesOfTheNodeSearch) {
  Side& side = setUp(StartFen);
  SearchWorker& w = worker();
  // No mate can be shorter than the ply reached.
  EXPECT_EQ(w.zeroWindowSearch(side, 10, 999990, 12, 1, 1), 999990);
  // Beyond the last ply: the static evaluation.
  int32_t eval = engine->evaluator->evaluate(side);
  searchStatistics.selectiveDepth = 62;
  EXPECT_EQ(w.zeroWindowSearch(side, 63, 0, 12, 1, 1), eval);
  EXPECT_EQ(w.zeroWindowQuiescence(side, 63, 0, 1), eval);
  // A repeated position is a draw before anything else.
  Side* mover = &side;
  for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
    w.playGameMove(*mover, move(m));
    engine->position->switchSide();
    mover = mover->opponent;
  }
  EXPECT_EQ(w.zeroWindowSearch(*mover, 1, 5000, 12, 1, 1), 0);
  EXPECT_EQ(w.zeroWindowSearchInCheck(*mover, 1, -5000, 12, 1, 1), 0);
}

TEST_F(Worker, QuiescenceStandsPatWithoutMoves) {
  // Stalemated side not in check: quiescence has no capture and returns its stand-pat value.
  Side& side = setUp("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  int32_t eval = engine->evaluator->evaluate(side);
  PvBuffer pv;
  EXPECT_EQ(worker().pvQuiescence(side, 1, -MateScore, MateScore, 1, pv), eval);
  EXPECT_EQ(worker().zeroWindowQuiescence(side, 1, eval - 1, 1), eval);
  // The node search calls it a stalemate.
  EXPECT_EQ(worker().zeroWindowSearch(side, 1, -100000, 24, 1, 1), 0);
  // Shallower, the static null move answers first.
  EXPECT_EQ(worker().zeroWindowSearch(side, 1, -100000, 12, 1, 1), eval);
}

TEST_F(Worker, ThinkingEndsEarlyWithOneMoveNoMoveOrMate) {
  SearchWorker& w = worker();
  w.ponderMove = 12345;
  Side& forced = setUp("7k/8/8/8/8/8/6q1/K7 w - - 0 1");
  w.think(forced);
  EXPECT_EQ(searchStatistics.bestMove, move("a1b1"));
  EXPECT_EQ(w.ponderMove, 0u);
  EXPECT_EQ(engine->nodeCount(), 0u);
  Side& stalemated = setUp("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  w.think(stalemated);
  EXPECT_EQ(searchStatistics.bestMove, 0u);
  // A mate in one ends the iterations after the first one.
  w.depthLimit = 62;
  Side& mating = setUp("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  w.think(mating);
  EXPECT_EQ(searchStatistics.bestMove & WithoutCheckFlags, move("d1d8"));
  EXPECT_EQ(searchStatistics.iterationDepth, 2);
  EXPECT_GT(w.previousScore, 999936);
}

TEST_F(Worker, DepthLimitAndPonderMoves) {
  SearchWorker& w = worker();
  w.depthLimit = 4;
  Side& side = setUp(StartFen);
  w.think(side);
  EXPECT_EQ(searchStatistics.iterationDepth, 5);
  ASSERT_GE(w.rootPv.count, 3);
  EXPECT_EQ(w.rootPv.entries[0].move, searchStatistics.bestMove);
  EXPECT_EQ(w.ponderMove, w.rootPv.entries[1].move);
  EXPECT_EQ(w.expectedReply, w.rootPv.entries[2].move);
  // The best move leads the root list for the next iteration.
  EXPECT_EQ(w.pickers[0].moves.entries[0].move, searchStatistics.bestMove);
}

TEST_F(Worker, MultiPvLinesFollowTheBestMove) {
  SearchWorker& w = worker();
  // The lines are filed by the protocol's reports.
  w.multiPv.maxLines = 3;
  w.depthLimit = 4;
  w.postPly = 1;
  engine->protocol->post = true;
  Side& side = setUp(StartFen);
  testing::internal::CaptureStdout();
  w.think(side);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("info multipv 3 depth 4 "), std::string::npos);
  w.postPly = 6;
  ASSERT_EQ(w.multiPv.lineCount, 3);
  const MoveList& root = w.pickers[0].moves;
  EXPECT_EQ(root.entries[0].move, searchStatistics.bestMove);
  EXPECT_EQ(root.entries[0].move, w.multiPv.lines[0].moves.entries[0].move);
  EXPECT_EQ(root.entries[1].move, w.multiPv.lines[1].moves.entries[0].move);
  EXPECT_EQ(root.entries[2].move, w.multiPv.lines[2].moves.entries[0].move);
  for (int k = 1; k < 3; ++k) {
    const PvLine& a = w.multiPv.lines[k - 1];
    const PvLine& b = w.multiPv.lines[k];
    EXPECT_TRUE(a.depth > b.depth || (a.depth == b.depth && a.score >= b.score));
  }
}

TEST_F(Worker, TakeBackRestoresTheGame) {
  SearchWorker& w = worker();
  Side& white = setUp(StartFen);
  uint64_t key = engine->position->history.top->key;
  w.playGameMove(white, move("e2e4"));
  engine->position->switchSide();
  w.playGameMove(*white.opponent, move("e7e5"));
  engine->position->switchSide();
  w.ponderMove = 1;
  w.takeBackMovePair(white);
  EXPECT_EQ(engine->position->history.top->key, key);
  EXPECT_EQ(engine->position->history.rootIndex(), 0);
  EXPECT_EQ(w.ponderMove, 0u);
  w.takeBackMove(white);  // nothing left to take back
  EXPECT_EQ(engine->position->history.top->key, key);
}

}  // namespace
}  // namespace miret

namespace miret {
namespace {

TEST_F(Worker, TestPositionDriverMatchesTheBestMoves) {
  SearchWorker& w = worker();
  w.moveTime = 100;
  w.depthLimit = 62;
  Side& side = setUp("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  std::string mate;
  sanText(side, move("d1d8") | CheckFlag, mate);  // the root move carries its check flag
  testing::internal::CaptureStdout();
  EXPECT_TRUE(w.thinkOnTestPosition(side, "Kf1 " + mate, true));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("Move string " + mate + "\nBest move string Kf1 " + mate + "\nTime ", 0), 0u) << out;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(w.thinkOnTestPosition(side, "Kf1 h3", true));
  // The played move must be a whole word of the list, not a part of one.
  EXPECT_FALSE(w.thinkOnTestPosition(side, "Kf1 Q" + mate, true));
  EXPECT_FALSE(w.thinkOnTestPosition(side, "Kf1 " + mate + "x", true));
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("Time "), std::string::npos) << out;
  w.moveTime = 0;
}

}  // namespace
}  // namespace miret

namespace miret {
namespace {

TEST(RootWindows, AspirationAndWidening) {
  struct Case {
    int32_t previous, alpha, beta;
  } windows[] = {{999990, 999989, 1000000}, {-999990, -1000000, -999989}, {0, -200, 200}, {350, 150, 550}};
  for (const Case& c : windows) {
    int32_t a, b;
    rootWindow(c.previous, a, b);
    EXPECT_EQ(a, c.alpha) << c.previous;
    EXPECT_EQ(b, c.beta) << c.previous;
  }
  int32_t alpha = -200, beta = 200;
  int up = 0, down = 0;
  widenFirstMoveWindow(250, alpha, beta, up, down);  // fails high
  EXPECT_EQ(alpha, 25);
  EXPECT_EQ(beta, 330);
  widenFirstMoveWindow(400, alpha, beta, up, down);
  EXPECT_EQ(alpha, 212);
  EXPECT_EQ(beta, 600);
  alpha = -200, beta = 200, up = down = 0;
  widenFirstMoveWindow(-300, alpha, beta, up, down);  // fails low
  EXPECT_EQ(alpha, -380);
  EXPECT_EQ(beta, -50);
  // The steps run out into a fully open side; a mate score opens its side at once.
  for (int i = 0; i < 6; ++i) widenFirstMoveWindow(alpha - 1, alpha, beta, up, down);
  EXPECT_EQ(alpha, -MateScore);
  alpha = -200, beta = 200, up = down = 0;
  widenFirstMoveWindow(999990, alpha, beta, up, down);
  EXPECT_EQ(alpha, -200);
  EXPECT_EQ(beta, MateScore);
}

}  // namespace
}  // namespace miret
