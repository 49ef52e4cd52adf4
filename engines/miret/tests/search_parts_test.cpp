// Search statistics printout, MultiPV table, helper threads, line splitting, worker set-up.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "app/console_io.h"
#include "app/uci.h"
#include "moves/multipv_table.h"
#include "search/helper_threads.h"
#include "search/search_statistics.h"

namespace miret {
namespace {

std::vector<std::string> printout(const SearchStatistics& s) {
  std::ostringstream out;
  s.print(out);
  std::istringstream in(out.str());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(SearchStatistics, PrintoutTextsAndPercentages) {
  SearchStatistics s;
  s.cutoffs = 400;
  s.goodCutoffs = 300;
  s.cutNodes = 10;
  s.cutFail = 5;
  s.exactCutoffs = 1;
  s.lowerCutoffs = 2;
  s.upperCutoffs = 3;
  std::vector<std::string> lines = printout(s);
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines[0], "# NODE COUNTS");
  EXPECT_EQ(lines[1], "#  total                0");
  EXPECT_EQ(lines[3], "#  qsearch              0 0.000000%");
  EXPECT_EQ(lines[4], "# ORDERING");
  EXPECT_EQ(lines[5], "#  cutoffs            400");
  EXPECT_EQ(lines[6], "#  good cutoffs       300 75.000000%");
  // Tied to the node total, which stays 0.
  EXPECT_EQ(lines[8], "#  cut fail             5 0.000000%");
  EXPECT_EQ(lines[11], "# EXTENSIONS");
  EXPECT_EQ(lines[13], "#  one replay           0");
  EXPECT_EQ(lines[17], "# NULL MOVE");
  EXPECT_EQ(lines[18], "#  cuttoffs             0");
  EXPECT_EQ(lines[19], "#  tried                0 0.000000%");
  EXPECT_EQ(lines[20], "# TTABLE & SEARCH");
  EXPECT_EQ(lines[21], "#  cutoffs              6");
  EXPECT_EQ(lines[27], "#  null invalid         0");
  s.nullTried = 8;
  s.nullCutoffs = 2;
  EXPECT_EQ(printout(s)[19], "#  tried                8 25.000000%");
}

TEST(SearchStatistics, ResetKeepsSwitches) {
  SearchStatistics s;
  s.cutoffs = 5;
  s.nodeLimit = 9;
  s.nullMoveEnabled = false;
  s.bestMove = 77;
  s.iterationDepth = 4;
  s.reset();
  EXPECT_EQ(s.cutoffs, 0u);
  EXPECT_EQ(s.nodeLimit, 0u);
  EXPECT_FALSE(s.nullMoveEnabled);
  EXPECT_EQ(s.bestMove, 77u);
  EXPECT_EQ(s.iterationDepth, 4);
  EXPECT_EQ(s.maxIterationDepth, 62);
  EXPECT_EQ(s.quiescenceMargin, 1250);
}

PvLine line(Move first, uint8_t depth, int32_t score) {
  PvLine l;
  l.moves.append(first);
  l.depth = depth;
  l.score = score;
  return l;
}

TEST(MultiPvTable, OrderInsertAndDrop) {
  MultiPvTable t;
  t.reset();
  t.update(line(1, 5, 10));
  t.update(line(2, 5, 30));
  EXPECT_EQ(t.lineCount, 1);
  EXPECT_EQ(t.lines[0].moves.entries[0].move, 2u);
  t.update(line(3, 5, 30));  // equal to the held line: dropped
  EXPECT_EQ(t.lines[0].moves.entries[0].move, 2u);

  t.reset();
  t.maxLines = 3;
  t.update(line(1, 10, 50));
  t.update(line(2, 10, 20));
  t.update(line(3, 9, 80));
  t.update(line(4, 10, 30));
  ASSERT_EQ(t.lineCount, 3);
  EXPECT_EQ(t.lines[1].moves.entries[0].move, 4u);
  EXPECT_EQ(t.lines[2].moves.entries[0].move, 2u);
  EXPECT_EQ(t.find(3), -1);
  // An improved held line moves up.
  t.update(line(2, 10, 90));
  EXPECT_EQ(t.lines[0].moves.entries[0].move, 2u);
  EXPECT_EQ(t.lines[1].moves.entries[0].move, 1u);
  EXPECT_EQ(t.find(4), 2);
}

// The MultiPV table shows the line just reported, bound or not, and shows the
// others again only while they hold their move's result: a bound a re-search
// left unresolved ends the table.
TEST(UciCommands, TheTableShowsBoundsOnlyAsTheyAreReported) {
  UciEngine engine;
  auto& uci = static_cast<UciProtocol&>(*engine.protocol);
  ASSERT_TRUE(uci.handleLine("setoption name MultiPV value 3"));
  auto pv = [](int from, int to) {
    MoveList list;
    list.append(composeMove(uint32_t(from), uint32_t(to), Pawn));
    return list;
  };
  const MoveList a = pv(12, 28), b = pv(11, 27), c = pv(10, 26);  // e2e4, d2d4, c2c4
  searchStatistics.selectiveDepth = 0;
  auto shown = [&](int32_t score, const MoveList& line, ScoreBound bound) {
    testing::internal::CaptureStdout();
    uci.sendInfo(5, score, 0, 0, line, bound);
    // Each line as "<rank> <first move> <score>[ <bound>];".
    std::istringstream out(testing::internal::GetCapturedStdout());
    std::string lines;
    for (std::string text; std::getline(out, text);) {
      std::istringstream words(text);
      std::string rank, move, score;
      for (std::string w; words >> w;) {
        if (w == "multipv") words >> rank;
        if (w == "score") {
          std::string number;
          words >> score >> number;
          score += " " + number;
        }
        if (w == "lowerbound" || w == "upperbound") score += " " + w;
        if (w == "pv") words >> move;
      }
      lines += rank + " " + move + " " + score + ";";
    }
    return lines;
  };
  EXPECT_EQ(shown(1000, a, ScoreBound::Exact), "1 e2e4 cp 100;");
  EXPECT_EQ(shown(3000, b, ScoreBound::Lower), "1 d2d4 cp 300 lowerbound;2 e2e4 cp 100;");
  EXPECT_EQ(shown(500, c, ScoreBound::Exact), "");
  EXPECT_EQ(shown(2000, b, ScoreBound::Exact), "1 d2d4 cp 200;2 e2e4 cp 100;3 c2c4 cp 50;");
  EXPECT_EQ(shown(0, a, ScoreBound::Upper), "1 d2d4 cp 200;2 c2c4 cp 50;3 e2e4 cp 0 upperbound;");
}

// A bound's direction follows its score over UCI, mate scores too.
TEST(UciCommands, InfoLinesNameTheBoundOfTheirScore) {
  UciEngine engine;
  auto& uci = static_cast<UciProtocol&>(*engine.protocol);
  MoveList pv;
  pv.append(composeMove(12, 28, Pawn));
  searchStatistics.selectiveDepth = 0;
  const struct {
    int32_t score;
    ScoreBound bound;
    const char* score_text;
  } cases[] = {
      {500, ScoreBound::Exact, "score cp 50 time"},
      {500, ScoreBound::Lower, "score cp 50 lowerbound time"},
      {-500, ScoreBound::Upper, "score cp -50 upperbound time"},
      {MateScore - 5, ScoreBound::Lower, "score mate 3 lowerbound time"},
      {-(MateScore - 4), ScoreBound::Upper, "score mate -2 upperbound time"},
  };
  for (const auto& c : cases) {
    engine.mainWorker->multiPv.reset();
    testing::internal::CaptureStdout();
    uci.sendInfo(7, c.score, 10, 100, pv, c.bound);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("info multipv 1 depth 7 seldepth 0 ") + c.score_text +
                  " 10 nodes 100 nps 10000 hashfull 0 pv e2e4\n")
        << c.score_text;
  }
}

TEST(ConsoleIo, NextLine) {
  std::string text = "uci\r\nisready\nquit\n\n", line;
  size_t at = 0;
  std::vector<std::string> lines;
  while (nextLine(text, line, at)) lines.push_back(line);
  EXPECT_EQ(lines, std::vector<std::string>({"uci", "isready", "quit", ""}));
  EXPECT_EQ(at, text.size());
  at = 0;
  EXPECT_FALSE(nextLine("partial", line, at));
  EXPECT_EQ(at, 0u);
  at = 1;
  EXPECT_TRUE(nextLine("\r\nab\n", line, at));  // the CR before the start position stays outside
  EXPECT_EQ(line, "");
}

TEST(Engine, WorkerSetUpAndAllotment) {
  UciEngine engine;
  SearchWorker& w = *engine.mainWorker;
  EXPECT_EQ(engine.workers.size(), 1u);
  EXPECT_EQ(w.reductionTable[6][4], 11);
  EXPECT_EQ(w.reductionTable[2][200], 8);
  EXPECT_EQ(w.reductionTable[62][255], 42);
  EXPECT_EQ(w.reductionTable[6][255], 88);
  EXPECT_EQ(lateMovePruningLimits[7], 32);
  EXPECT_EQ(w.moveTime, 10000u);
  EXPECT_EQ(w.infoPly, 13);
  EXPECT_EQ(w.postPly, 6);
  w.moveTime = 0;
  w.clockTime = 60000;
  EXPECT_EQ(w.allotTime(0), 59000u / 30);  // sudden death: a share of the clock
  w.movesToGo = 20;
  EXPECT_EQ(w.allotTime(0), 2900u);
  w.increment = 1000;
  EXPECT_EQ(w.allotTime(0), 3750u);
  EXPECT_EQ(w.allotTime(59000), 500u);  // never more than half of what is left
}

TEST(HelperThreads, ParkUntilQuit) {
  UciEngine engine;
  helperFlags() = HelperFlags{};
  std::vector<std::thread> helpers;
  for (int i = 0; i < 3; ++i) helpers.emplace_back([&] { engine.mainWorker->helperThreadLoop(); });
  for (int tries = 0; tries < 200; ++tries) {
    {
      std::lock_guard<std::mutex> guard(engine.helperLock);
      if (helperFlags().parked) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  engine.releaseHelpers();
  for (std::thread& t : helpers) t.join();
  EXPECT_TRUE(helperFlags().quit);
  EXPECT_FALSE(helperFlags().parked);
  helperFlags() = HelperFlags{};
}

}  // namespace
}  // namespace miret

namespace miret {
namespace {

// The reader's handling of "go" and "setoption", driven directly with an idle control loop.
TEST(UciCommands, GoLimitsAndOptions) {
  UciEngine engine;
  auto& uci = static_cast<UciProtocol&>(*engine.protocol);
  SearchWorker& w = *engine.mainWorker;
  engine.idle = true;
  ASSERT_TRUE(uci.handleLine("go wtime 60000 btime 50000 movestogo 20"));
  EXPECT_TRUE(engine.searching);
  EXPECT_EQ(uci.state, StateSearch);
  EXPECT_EQ(w.reserveUnit, 3000u);
  EXPECT_EQ(w.movesToGo, 20);
  EXPECT_EQ(engine.position->white->remainingClock, 60000u);
  EXPECT_EQ(engine.position->black->remainingClock, 50000u);
  EXPECT_EQ(w.depthLimit, 62);

  // A "go" while that search runs unstopped is dropped and changes nothing.
  ASSERT_TRUE(uci.handleLine("go depth 5 movetime 100"));
  EXPECT_EQ(w.depthLimit, 62);
  EXPECT_EQ(w.moveTime, 0u);

  engine.searching = false;
  engine.idle = true;
  ASSERT_TRUE(uci.handleLine("go depth 5 binc 700 mate 3 bogus infinite"));
  EXPECT_EQ(w.depthLimit, 5);
  EXPECT_EQ(w.increment, 0u);  // White is to move
  EXPECT_TRUE(w.infinite);
  EXPECT_EQ(uci.state, StateAnalyse);

  engine.searching = false;
  ASSERT_TRUE(uci.handleLine("setoption name MultiPV value 40"));
  EXPECT_EQ(w.multiPv.maxLines, 32);
  ASSERT_TRUE(uci.handleLine("setoption name Post ply value 9"));
  EXPECT_EQ(w.postPly, 9);
  ASSERT_TRUE(uci.handleLine("setoption name Ponder value true"));
  EXPECT_TRUE(engine.ponder);
  ASSERT_TRUE(uci.handleLine("setoption name Hash"));  // a missing number reads as 0, clamped to 1
  EXPECT_EQ(engine.hashMegabytes, 1);
  EXPECT_EQ(engine.transpositionTable->entryCount, 65536u);
  EXPECT_FALSE(uci.handleLine("quit"));
  EXPECT_EQ(uci.state, StateQuit);
}

// After a ponder hit the move's time restarts but the node count does not:
// the speed is the nodes over the whole search, so it neither jumps nor wraps.
TEST(UciCommands, SpeedAfterAPonderHitCountsThePonderedTime) {
  UciEngine engine;
  auto& uci = static_cast<UciProtocol&>(*engine.protocol);
  SearchWorker& worker = *engine.mainWorker;
  worker.searchBeginTime = 10000;
  worker.startTime = 12999;  // the hit came 2999 ms into the search
  MoveList pv;
  pv.append(composeMove(12, 28, Pawn));
  searchStatistics.selectiveDepth = 0;
  testing::internal::CaptureStdout();
  uci.sendInfo(5, 0, 1, 6000000, pv, ScoreBound::Exact);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "info multipv 1 depth 5 seldepth 0 score cp 0 time 1 nodes 6000000 nps 2000000 hashfull 0 pv e2e4\n");
}

TEST(UciCommands, InfoAndCurrentMoveLines) {
  UciEngine engine;
  auto& uci = static_cast<UciProtocol&>(*engine.protocol);
  MoveList pv;
  pv.append(composeMove(12, 28, Pawn));
  pv.append(composeMove(52, 36, Pawn));
  searchStatistics.selectiveDepth = 0;  // as no search has reached any depth
  testing::internal::CaptureStdout();
  uci.sendInfo(5, 12345, 1000, 50000, pv, ScoreBound::Exact);
  uci.sendInfo(6, -999800, 0, 7, pv, ScoreBound::Exact);  // mated at ply 200: a mate all the same
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "info multipv 1 depth 5 seldepth 0 score cp 1234 time 1000 nodes 50000 nps 50000 hashfull 0 pv e2e4 e7e5\n"
            "info multipv 1 depth 6 seldepth 0 score mate -100 time 0 nodes 7 nps 0 hashfull 0 pv e2e4 e7e5\n");
  searchStatistics.currentRootMove = composeMove(6, 21, Knight);
  searchStatistics.rootMoveCount = 20;
  searchStatistics.rootMovesLeft = 17;
  testing::internal::CaptureStdout();
  uci.sendCurrentMove();
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.substr(0, 36), "info currmove g1f3 currmovenumber 3 ");
  testing::internal::CaptureStdout();
  uci.sendBestMove(composeMove(12, 28, Pawn), composeMove(52, 36, Pawn));
  uci.sendBestMove(0, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "bestmove e2e4 ponder e7e5\nbestmove 0000\n");
}

}  // namespace
}  // namespace miret
