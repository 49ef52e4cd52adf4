// Time allotment, the clock check of the search, early stops and time extensions.
#include <algorithm>

#include "platform/clock.h"
#include "search/search_statistics.h"
#include "search/search_worker.h"

namespace miret {

namespace {

// Part of a sudden-death clock one move may use, and the part always kept back.
constexpr uint64_t SuddenDeathDivisor = 30;
constexpr uint64_t SuddenDeathMarginMs = 1000;

}  // namespace

uint64_t SearchWorker::elapsedMs() const {
  uint64_t now = platform::monotonicMs(), start = startTime;
  return now > start ? now - start : 0;
}

uint64_t SearchWorker::searchElapsedMs() const {
  uint64_t now = platform::monotonicMs();
  return now > searchBeginTime ? now - searchBeginTime : 0;
}

uint64_t SearchWorker::ponderedMs() const {
  uint64_t start = startTime;
  return start > searchBeginTime ? start - searchBeginTime : 0;
}

uint64_t SearchWorker::nodesPerCheck() const {
  // A ponder hit restarts the move's time but not the node count, so the speed is taken
  // over the whole search: nodes since the ponder hit's time would give a far longer interval.
  uint64_t e = searchElapsedMs();
  if (e == 0) return std::max<uint64_t>(checkInterval, 1);
  return std::max<uint64_t>((nodes / e) * 1000 / uint64_t(checksPerSecond), 1);
}

uint64_t SearchWorker::allotTime(uint64_t used) const {
  // Each limit is read once: the reader thread may change it meanwhile.
  uint64_t t = clockTime, inc = increment, fixed = moveTime;
  int32_t toGo = movesToGo;
  uint64_t r = t > used ? t - used : 0;
  if (inc > 0) {
    // Never more than half of what is left on the clock.
    if (r <= 2 * inc) return std::min(3 * inc / 4, r / 2);
    return std::max(r / uint64_t(allotDivisor), inc);
  }
  if (fixed > 0) return fixed;
  if (toGo > 0) {
    if (r > 2000) return (r - 2000) / uint64_t(toGo);
    return r / uint64_t(toGo + 2);
  }
  // Sudden death: a share of the clock, keeping a margin back.
  uint64_t usable = r > 2 * SuddenDeathMarginMs ? r - SuddenDeathMarginMs : r / 2;
  return usable / SuddenDeathDivisor;
}

bool SearchWorker::canStopEarly(uint64_t e) const {
  if (searchStatistics.rootFailing) return false;
  Move prepared = expectedReply;
  Move best = searchStatistics.bestMove;
  int iteration = searchStatistics.iterationDepth;
  if (e > allotted / 2 && iteration > 17) {
    if (prepared != best) return currentScore > 999700;
    if (lastGameMove == ponderMove && currentScore >= 0 && previousScore < currentScore) return true;
  } else if (prepared != best) {
    return currentScore > 999700;
  }
  if (iteration > 17 && currentScore >= -200 && currentScore >= previousScore &&
      moveTo(prepared) == moveTo(lastGameMove) && moveCaptured(lastGameMove) != 0 &&
      moveCaptured(prepared) >= moveCaptured(lastGameMove))
    return true;
  return currentScore > 999700;
}

bool SearchWorker::mayExtendTime(uint64_t e) {
  checkInterval = nodesPerCheck();
  if (extensionCount > 11) return false;
  uint64_t t = clockTime;
  uint64_t reserve = (increment > 0 ? 4 : 8) * reserveUnit.load();
  if (t <= e || t - e <= reserve) return false;
  if (searchStatistics.rootFailing || currentScore + 199 < previousScore) extensionCount += 1;
  else if (currentScore - 199 > previousScore) extensionCount += 2;
  else return false;
  allotted = e + allotTime(e) / 4;
  return true;
}

bool SearchWorker::pollAbort() {
  if (threadIndex != 0 || stopRequested) return stopRequested;
  if (nodes < nextCheck) return false;
  // "go nodes N" ends at the first check past N nodes.
  uint64_t limit = searchStatistics.nodeLimit;
  if (limit && nodes >= limit) {
    stopRequested = true;
    return true;
  }
  if (infinite) return false;
  if (uint64_t fixed = moveTime; fixed > 0) {
    uint64_t e = elapsedMs();
    if (e >= fixed) {
      stopRequested = true;
    } else if (e > 0) {
      checkInterval = nodesPerCheck();
      nextCheck += checkInterval;
    }
    return stopRequested;
  }
  if (depthLimit != MaxPly) return stopRequested;
  uint64_t e = elapsedMs();
  if (e <= allotted) {
    if (!canStopEarly(e)) {
      nextCheck += checkInterval;
      return false;
    }
  } else if (mayExtendTime(e)) {
    nextCheck += checkInterval;
    return false;
  }
  stopRequested = true;
  extensionCount = 0;
  nextCheck = checkInterval;
  return true;
}

void SearchWorker::countDownMovesToGo() {
  int32_t period = movesPerTimeControl, left = movesToGo;
  if (period <= 0) return;
  movesToGo = left == 1 ? period : left - 1;
}

void SearchWorker::countUpMovesToGo() {
  int32_t period = movesPerTimeControl, left = movesToGo + 1;
  if (period <= 0) return;
  movesToGo = left > period ? left - period : left;
}

}  // namespace miret
