// The XBoard control loop (searches, plays the engine's moves, ponders) and the
// opponent's moves taken by the reader thread.
#include <mutex>

#include "app/xboard.h"
#include "board/move_text.h"
#include "platform/clock.h"
#include "search/search_statistics.h"

namespace miret {

void XBoardEngine::controlLoop() {
  SearchWorker& worker = *mainWorker;
  XBoardProtocol& xboard = static_cast<XBoardProtocol&>(*protocol);
  worker.protocolOutput = true;
  worker.currentScore = 0;
  worker.previousScore = 0;
  worker.ponderMove = 0;
  // The state starts as force in the protocol object: commands read meanwhile count.
  std::unique_lock<std::mutex> lock(stateLock);
  idle = false;
  worker.clearForNewSearch(*position->sideToMove);
  lock.unlock();
  printIdAndOptions();
  lock.lock();
  for (;;) {
    int32_t state = protocol->state;
    if (state == StateQuit) {
      lock.unlock();
      releaseHelpers();
      return;
    }
    if (state == StateIdle || state == StateWaiting) {
      idle = true;
      stateChanged.notify_all();
      stateChanged.wait(lock, [&] { return protocol->state != state; });
      continue;
    }
    if (xboard.boardRefused) {
      // Nothing to search on a refused board: an analysis waits for one that is taken.
      idle = true;
      stateChanged.notify_all();
      stateChanged.wait(lock, [&] { return protocol->state != state || !xboard.boardRefused; });
      continue;
    }
    if (state != StateAnalyse && state != StateSearch) continue;
    // A "?" read before this search started still ends it at once.
    worker.stopRequested = state == StateSearch && xboard.moveNow;
    xboard.moveNow = false;
    idle = false;
    // The book answers the engine's own move, never a ponder search.
    bool useBook = ownBook && !worker.ponderingMove;
    lock.unlock();
    Side& side = *position->sideToMove;
    if (state == StateAnalyse) {
      worker.depthLimit = searchStatistics.maxIterationDepth;
      worker.postPly = 1;
      worker.clearForNewSearch(side);
      worker.think(side);
      lock.lock();
      if (protocol->state == StateAnalyse) protocol->state = StateWaiting;
      continue;
    }
    Move bookMove = 0;
    if (useBook && position->history.rootIndex() <= bookPlyLimit)
      bookMove = legalBookMove(*book, side);
    if (bookMove) {
      searchStatistics.bestMove = bookMove;
      worker.ponderMove = 0;
      worker.expectedReply = 0;
      worker.currentScore = 0;
    } else {
      worker.think(side);
    }
    lock.lock();
    // A "?" read since the search started was for this search.
    xboard.moveNow = false;
    // A command stopped the search: nothing is played.
    if (protocol->state != StateSearch) continue;
    Move best = searchStatistics.bestMove;
    if (!best) {
      // No legal move: the game is over, and the interface is told how.
      protocol->state = StateWaiting;
      worker.ponderingMove = 0;
      xboard.sendResult(side);
      continue;
    }
    Move reply = worker.ponderMove;
    worker.playGameMove(side, best);
    position->switchSide();
    worker.countDownMovesToGo();
    Side& opponent = *position->sideToMove;
    if (ponder && reply && isLegalMove(opponent, reply)) {
      worker.playGameMove(opponent, reply);
      position->switchSide();
      worker.infinite = true;
      worker.ponderingMove = reply;
    } else {
      protocol->state = StateWaiting;
      worker.ponderingMove = 0;
    }
    xboard.sendMove(best, 0);
  }
}

void XBoardProtocol::playUserMove() {
  std::unique_lock<std::mutex> lock(engine->stateLock);
  SearchWorker& worker = *engine->mainWorker;
  Position& pos = *engine->position;
  int32_t previous = state;
  if (previous == StateQuit) return;
  if (previous == StateSearch && worker.ponderingMove && coordinateText(worker.ponderingMove) == pendingMove) {
    // Ponder hit: the running search becomes the search of the engine's own move.
    worker.clockTime = pos.sideToMove->remainingClock.load();
    worker.startTime = platform::monotonicMs();
    worker.allotted = worker.allotTime(0);
    worker.ponderingMove = 0;
    worker.infinite = false;
    // A result held for the reply goes out now.
    engine->stateChanged.notify_all();
    return;
  }
  pauseSearch(lock);
  Move m = boardRefused ? 0 : legalMove(pendingMove);
  if (!m) {
    // The position stays as it was; an analysis or the engine's own search goes on.
    resume(previous, true);
    io.writeLine("Illegal move: " + pendingMove);
    return;
  }
  worker.playGameMove(*pos.sideToMove, m);
  pos.switchSide();
  if (previous == StateIdle) return;
  if (previous == StateAnalyse) {
    // The analysis goes on with the board after the move.
    resume(previous, false);
    return;
  }
  state = StateSearch;
  worker.infinite = false;
  moveNow = false;
  engine->stateChanged.notify_all();
}

}  // namespace miret
