#include "search/search_worker.h"

#include <iostream>

#include "app/engine.h"
#include "board/position.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "search/helper_threads.h"
#include "search/search_statistics.h"

namespace miret {

int lateMovePruningLimits[8];

SearchWorker::SearchWorker(int index, Engine* owner, Protocol* protocolObject)
    : threadIndex(index), engine(owner), protocol(protocolObject) {
  multiPv.reset();
  for (int r = 0; r < 63; ++r)
    for (int j = 0; j < 256; ++j) reductionTable[r][j] = int16_t(8 + r / 3 + (r >= 6 ? (4 * j) / (r + 7) : 0));
  const int limits[8] = {18, 20, 22, 24, 26, 28, 30, 32};
  for (int i = 0; i < 8; ++i) lateMovePruningLimits[i] = limits[i];
}

void SearchWorker::clearForNewSearch(Side& side) {
  if (engine) engine->evaluator->clearPawnHash();
  currentScore = 0;
  previousScore = 0;
  expectedReply = 0;
  side.historyTable.clear();
  side.opponent->historyTable.clear();
}

// Until the search proper is in place the engine answers with the first legal move;
// an infinite or ponder search holds it until "stop" (or "ponderhit").
void SearchWorker::think(Side& side) {
  startTime = platform::monotonicMs();
  clockTime = side.remainingClock;
  lastGameMove = side.position->history.root->move;
  allotted = allotTime(0);
  multiPv.lineCount = 0;
  searchStatistics.reset();
  searchStatistics.selectiveDepth = 0;
  searchStatistics.iterationDepth = 1;
  if (engine) {
    engine->clearNodeCounts();
    engine->evaluator->evaluationCount = 0;
  }
  MoveList legal;
  side.generateLegal(legal);
  rootPv.count = 0;
  if (legal.count == 0) {
    searchStatistics.bestMove = 0;
    return;
  }
  searchStatistics.bestMove = legal.entries[0].move;
  rootPv.append(legal.entries[0].move);
  bool analysing = protocol && protocol->state == StateAnalyse;
  while ((analysing || infinite) && !stopRequested) {
    platform::sleepMs(2);
    analysing = protocol && protocol->state == StateAnalyse;
  }
  if (searchStatistics.statisticsEnabled) {
    searchStatistics.print(std::cout);
    if (engine) engine->evaluator->printStatistics(std::cout);
  }
  ponderMove = rootPv.count >= 2 ? rootPv.entries[1].move : 0;
  expectedReply = rootPv.count >= 3 ? rootPv.entries[2].move : 0;
}

void SearchWorker::playGameMove(Side& side, Move m, uint32_t secondWord) {
  if (side.pieces[movePiece(m)]->givesCheck(m)) m |= CheckFlag;
  side.makeMove(m, secondWord);
  GameVector& history = side.position->history;
  history.root = history.top;
  if ((history.root - history.begin) + GameVector::SearchReserve >= history.capacity) history.grow();
}

uint64_t SearchWorker::allotTime(uint64_t used) const {
  uint64_t t = clockTime;
  uint64_t r = t > used ? t - used : 0;
  if (increment > 0) {
    if (r <= 2 * increment) return 3 * increment / 4;
    return std::max(r / uint64_t(allotDivisor), increment);
  }
  if (moveTime > 0) return moveTime;
  if (movesToGo > 0) {
    if (r > 2000) return (r - 2000) / uint64_t(movesToGo);
    return r / uint64_t(movesToGo + 2);
  }
  return t;
}

uint64_t SearchWorker::perft(Side& side, int depth) {
  searchStatistics.maxIterationDepth = uint8_t(depth);
  searchStatistics.iterationDepth = uint8_t(depth);
  return runPerft(side, depth, perftCounters, std::cout);
}

void SearchWorker::helperThreadLoop() {
  HelperFlags& flags = helperFlags();
  std::mutex& lock = engine->helperLock;
  for (;;) {
    std::unique_lock<std::mutex> guard(lock);
    if (flags.quit) return;
    flags.parked = true;
    engine->helperWake.wait(guard, [&] { return !flags.parked; });
    if (flags.quit) return;
  }
}

}  // namespace miret
