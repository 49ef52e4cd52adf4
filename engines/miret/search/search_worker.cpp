#include "search/search_worker.h"

#include <iomanip>
#include <iostream>

#include "app/engine.h"
#include "board/move_text.h"
#include "board/position.h"
#include "eval/evaluator.h"
#include "platform/clock.h"
#include "search/helper_threads.h"
#include "search/search_statistics.h"

namespace miret {

int lateMovePruningLimits[8];

SearchWorker::SearchWorker(int index, Engine* owner, Evaluator* evaluatorObject, Protocol* protocolObject,
                           TranspositionTable* table)
    : threadIndex(index),
      engine(owner),
      evaluator(evaluatorObject),
      protocol(protocolObject),
      transpositionTable(table) {
  multiPv.reset();
  rootPv.count = 0;
  for (int i = 0; i < PickerCount; ++i) pickers[i].ply = i;
  for (int r = 0; r < 63; ++r)
    for (int j = 0; j < 256; ++j) reductionTable[r][j] = int16_t(8 + r / 3 + (r >= 6 ? (4 * j) / (r + 7) : 0));
  const int limits[8] = {18, 20, 22, 24, 26, 28, 30, 32};
  for (int i = 0; i < 8; ++i) lateMovePruningLimits[i] = limits[i];
}

void SearchWorker::resetKillers() {
  for (MovePicker& p : pickers) p.clearKillers();
}

void SearchWorker::clearForNewSearch(Side& side) {
  resetKillers();
  if (transpositionTable) transpositionTable->clear();
  if (evaluator) evaluator->clearPawnHash();
  currentScore = 0;
  previousScore = 0;
  expectedReply = 0;
  side.historyTable.clear();
  side.opponent->historyTable.clear();
}

bool SearchWorker::isDraw(const Side& side) const {
  const GameVector& history = side.position->history;
  return history.isRepetition() || history.isFiftyMoveDraw();
}

int32_t SearchWorker::evaluate(Side& side) { return evaluator->evaluate(side); }

void SearchWorker::holdResultUntilReleased() {
  // An infinite or ponder search answers only after "stop" or "ponderhit".
  auto released = [&] {
    bool analysing = protocol && protocol->state == StateAnalyse;
    return stopRequested || !(analysing || infinite);
  };
  if (!engine || released()) return;
  std::unique_lock<std::mutex> lock(engine->stateLock);
  engine->stateChanged.wait(lock, released);
}

void SearchWorker::think(Side& side) {
  startTime = platform::monotonicMs();
  searchBeginTime = startTime;
  clockTime = side.remainingClock.load();
  const GameState& last = *side.position->history.root;
  lastGameMove = last.move;
  lastGameUndoWord = last.undoWord;
  allotted = allotTime(0);
  extensionCount = 0;
  checkInterval = 1000;
  nextCheck = 1000;
  multiPv.lineCount = 0;
  shownFirstLine.count = 0;
  currentScore = previousScore;
  resetKillers();
  side.historyTable.clear();
  side.opponent->historyTable.clear();
  // The node limit of "go nodes" outlives the reset of the counters.
  uint64_t nodeLimit = searchStatistics.nodeLimit;
  searchStatistics.reset();
  searchStatistics.nodeLimit = nodeLimit;
  if (evaluator) evaluator->evaluationCount = 0;
  if (engine) engine->clearNodeCounts();
  else nodes = searchNodes = quiescenceNodes = 0;
  searchStatistics.selectiveDepth = 0;
  searchStatistics.iterationDepth = 1;

  MoveList& root = pickers[0].moves;
  root.count = 0;
  side.generateLegal(root);
  rootPv.count = 0;
  if (root.count == 0) {
    searchStatistics.bestMove = 0;
    // No stale ponder move from an earlier search goes out with this answer.
    ponderMove = 0;
    holdResultUntilReleased();
    return;
  }
  bool analysing = protocol && protocol->state == StateAnalyse;
  if (root.count == 1) {
    searchStatistics.bestMove = root.entries[0].move;
    rootPv.append(root.entries[0].move);
    if (!analysing) {
      ponderMove = 0;
      holdResultUntilReleased();
      return;
    }
  }
  searchStatistics.bestMove = 0;
  int32_t score = previousScore;
  int depth = 4;
  bool stopNext = false;
  for (;;) {
    if (searchStatistics.iterationDepth > MaxPly || pollAbort() || stopNext) break;
    stopNext = true;
    score = searchRootIteration(side, depth, score);
    depth += 4;
    searchStatistics.iterationDepth = uint8_t(searchStatistics.iterationDepth + 1);
    int iteration = searchStatistics.iterationDepth;
    if (score + iteration > 999999) continue;
    stopNext = iteration - score > MateScore;
    // "go depth N" ends after the iteration that reached depth N.
    if (depthLimit != MaxPly && iteration > depthLimit) stopNext = true;
    if (iteration > MaxPly) break;
  }
  if (searchStatistics.bestMove == 0) searchStatistics.bestMove = rootPv.count ? rootPv.entries[0].move : root.entries[0].move;
  // With several lines the table ranks a move that ties the best score, or a re-search
  // that fell back to it, ahead of the move the search kept: the first row shown is the
  // move played, with its reply.
  if (multiPv.maxLines > 1 && shownFirstLine.count > 0) {
    searchStatistics.bestMove = shownFirstLine.entries[0].move;
    rootPv = shownFirstLine;
  }
  // With several lines the last one reported need not start with the best move; the
  // ponder move must come from the best move's own line.
  Move best = searchStatistics.bestMove;
  if (rootPv.count == 0 || rootPv.entries[0].move != best) {
    int held = multiPv.find(best);
    if (held >= 0) {
      rootPv = multiPv.lines[held].moves;
    } else {
      rootPv.count = 0;
      rootPv.append(best);
    }
  }
  if (searchStatistics.statisticsEnabled) {
    searchStatistics.print(std::cout);
    if (transpositionTable) transpositionTable->printStatistics(std::cout);
    if (evaluator) evaluator->printStatistics(std::cout);
  }
  ponderMove = rootPv.count >= 2 ? rootPv.entries[1].move : 0;
  expectedReply = rootPv.count >= 3 ? rootPv.entries[2].move : 0;
  holdResultUntilReleased();
}

bool SearchWorker::thinkOnTestPosition(Side& side, const std::string& bestMovesText, bool fixedTime) {
  clearForNewSearch(side);
  searchStatistics.reset();
  if (evaluator) evaluator->evaluationCount = 0;
  if (engine) engine->clearNodeCounts();
  else nodes = searchNodes = quiescenceNodes = 0;
  MoveList& root = pickers[0].moves;
  root.count = 0;
  searchStatistics.selectiveDepth = 0;
  searchStatistics.iterationDepth = 1;
  side.generateLegal(root);
  if (root.count == 0) return false;
  stopRequested = false;
  startTime = platform::monotonicMs();
  searchBeginTime = startTime;
  checkInterval = 1000;
  nextCheck = 1000;
  int depth = 4;
  int32_t score = 0;
  int hits = 0;
  uint64_t firstHitTime = 0;
  bool earlyStop = !fixedTime;
  std::string text;
  bool mateStop = false;
  while (searchStatistics.iterationDepth <= MaxPly && !pollAbort() && !mateStop) {
    score = searchRootIteration(side, depth, score);
    if (!(stopRequested && score == 0)) currentScore = score;
    searchStatistics.bestMove = rootPv.count ? rootPv.entries[0].move : Move(searchStatistics.bestMove);
    moveTextOrUnknown(side, searchStatistics.bestMove, text);
    bool stop = false;
    if (isBestMove(text, bestMovesText)) {
      ++hits;
      if (hits == 1) firstHitTime = searchStatistics.bestMoveTime;
      else if (earlyStop && hits >= 3 && searchStatistics.iterationDepth > 11) stop = true;
    } else {
      hits = 0;
      firstHitTime = 0;
    }
    searchStatistics.iterationDepth = uint8_t(searchStatistics.iterationDepth + 1);
    depth += 4;
    int iteration = searchStatistics.iterationDepth;
    mateStop = score + iteration > 999999 || iteration - score > MateScore;
    if (stop) break;
  }
  moveTextOrUnknown(side, searchStatistics.bestMove, text);
  if (searchStatistics.statisticsEnabled) {
    searchStatistics.print(std::cout);
    if (transpositionTable) transpositionTable->printStatistics(std::cout);
    if (evaluator) evaluator->printStatistics(std::cout);
  }
  std::cout << "Move string " << text << '\n' << "Best move string " << bestMovesText << '\n';
  if (isBestMove(text, bestMovesText)) {
    std::cout << "Time " << std::fixed << std::setprecision(6) << double(firstHitTime) / 1000.0 << ' '
              << std::flush;
    return true;
  }
  std::cout << std::flush;
  return false;
}

void SearchWorker::reportPv(int32_t score, const MoveList& line, ScoreBound bound) {
  uint64_t n = engine ? engine->nodeCount() : nodes;
  uint8_t depth = searchStatistics.iterationDepth;
  if (protocolOutput) {
    if (!protocol || !protocol->post) return;
    if (protocol->state != StateAnalyse && depth < postPly) return;
    protocol->sendInfo(depth, score, int64_t(elapsedMs()), int64_t(n), line, bound);
    return;
  }
  std::string moves;
  line.toAlgebraicText(moves);
  std::cout << std::fixed << std::setw(2) << int(depth) << ' ' << score << ' ' << elapsedMs() / 10 << ' ' << n << ' '
            << moves << std::endl;
}

void SearchWorker::playGameMove(Side& side, Move m, uint32_t secondWord) {
  if (side.pieces[movePiece(m)]->givesCheck(m)) m |= CheckFlag;
  side.makeMove(m, secondWord);
  if (transpositionTable) transpositionTable->advanceAge();
  GameVector& history = side.position->history;
  history.root = history.top;
  if ((history.root - history.begin) + GameVector::SearchReserve >= history.capacity) history.grow();
}

namespace {

// Undoes the last game move as the side that made it (the side whose piece stands on its
// target square), whichever side is to move now, and gives that side the move.
void unmakeLastGameMove(Position& pos) {
  GameVector& history = pos.history;
  if (history.root == history.begin) return;
  const GameState& last = *history.top;
  Side* mover = contains(pos.white->occupancy, moveTo(last.move)) ? pos.white : pos.black;
  mover->unmakeMove(last.move, last.undoWord);
  history.root = history.top;
  pos.sideToMove = mover;
}

}  // namespace

void SearchWorker::takeBackMove(Side& side) {
  unmakeLastGameMove(*side.position);
  ponderMove = 0;
  expectedReply = 0;
}

void SearchWorker::takeBackMovePair(Side& side) {
  unmakeLastGameMove(*side.position);
  unmakeLastGameMove(*side.position);
  countUpMovesToGo();
  expectedReply = 0;
  ponderMove = 0;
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
