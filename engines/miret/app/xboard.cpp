#include "app/xboard.h"

#include <algorithm>
#include <limits>

#include "app/read_integer.h"
#include "app/uci.h"
#include "board/move_text.h"
#include "platform/clock.h"
#include "search/search_statistics.h"

namespace miret {

namespace {

// Centiseconds of the interface's clocks in milliseconds; a negative time is 0.
uint64_t centisecondsToMs(int64_t cs) {
  constexpr int64_t Largest = std::numeric_limits<int64_t>::max() / 10;
  return uint64_t(std::clamp<int64_t>(cs, 0, Largest)) * 10;
}

int32_t parseOptionValue(const std::string& text) {
  try {
    return std::stoi(text);
  } catch (...) {
    return 0;
  }
}

}  // namespace

bool isLegalMove(const Side& side, Move m) {
  MoveList legal;
  side.generateLegal(legal);
  for (int i = 0; i < legal.count; ++i)
    if ((legal.entries[i].move & WithoutCheckFlags) == (m & WithoutCheckFlags)) return true;
  return false;
}

uint64_t levelBaseMs(const std::string& base) {
  std::istringstream in(base);
  int64_t minutes = 0, seconds = 0;
  if (!(in >> minutes)) return 0;
  char colon = 0;
  if (in >> colon && colon == ':' && !(in >> seconds)) seconds = 0;
  constexpr int64_t Largest = std::numeric_limits<int64_t>::max() / 60000;
  int64_t total = std::clamp<int64_t>(minutes, 0, Largest) * 60 + std::clamp<int64_t>(seconds, 0, Largest);
  return uint64_t(std::min<int64_t>(total, Largest * 60)) * 1000;
}

XBoardEngine::XBoardEngine() {
  protocol = std::make_unique<XBoardProtocol>(this);
  createWorkers();
}

void XBoardEngine::printIdAndOptions() {
  std::ostringstream out;
  out << "feature option=\"" << OptionHash << " -spin " << hashMegabytes << " 1 " << " 4096" << "\"\n";
  out << "feature option=\"" << OptionPawnHash << " -spin " << pawnHashMegabytes << " 1 " << " 64" << "\"\n";
  out << "feature option=\"" << OptionPostPly << " -spin " << int(mainWorker->postPly) << " 1 " << " 64" << "\"\n";
  out << "feature option=\"" << OptionOwnBook << " -check " << (ownBook ? 1 : 0) << "\"\n";
  protocol->io.writeLine(out.str());
}

XBoardProtocol::XBoardProtocol(Engine* owner) : Protocol(owner) { noCurrentMove = 1; }

void XBoardProtocol::sendMove(Move best, Move) { io.writeLine("move " + coordinateText(best)); }

void XBoardProtocol::sendThinking(uint8_t depth, int32_t score, int64_t time, int64_t nodes, const MoveList& pv) {
  int32_t shown = (score >= -999699 && score <= 999699) ? score / 10 : score;
  std::string moves;
  pv.toAlgebraicText(moves);
  std::ostringstream out;
  out << int(depth) << ' ' << shown << ' ' << time / 10 << ' ' << nodes << ' ' << moves;
  io.writeLine(out.str());
}

void XBoardProtocol::sendResult(const Side& side) {
  if (!side.inCheck()) io.writeLine("1/2-1/2 {Stalemate}");
  else if (side.colour == White) io.writeLine("0-1 {Black mates}");
  else io.writeLine("1-0 {White mates}");
}

void XBoardProtocol::sendStatus() {
  uint64_t now = platform::monotonicMs(), start = engine->mainWorker->startTime;
  std::ostringstream out;
  out << "stat01: " << (now > start ? now - start : 0) / 10 << ' ' << engine->nodeCount() << ' '
      << int(searchStatistics.iterationDepth) << ' ' << searchStatistics.rootMovesLeft << ' '
      << searchStatistics.rootMoveCount << ' ' << longText(searchStatistics.currentRootMove);
  io.writeLine(out.str());
}

void XBoardProtocol::readerLoop() {
  {
    // The option features come first: the control loop prints them before it first sleeps.
    std::unique_lock<std::mutex> lock(engine->stateLock);
    engine->stateChanged.wait(lock, [&] { return engine->idle || state == StateQuit; });
  }
  std::string text, line;
  while (state != StateQuit) {
    io.readChunkedLine(text);
    size_t at = 0;
    while (nextLine(text, line, at))
      if (!handleLine(line)) return;
  }
}

int32_t XBoardProtocol::pauseSearch(std::unique_lock<std::mutex>& lock) {
  SearchWorker& worker = *engine->mainWorker;
  int32_t previous = state;
  if (!engine->idle) {
    // A search that ends now plays nothing.
    if (previous == StateAnalyse || previous == StateSearch) state = StateWaiting;
    worker.infinite = false;
    engine->stopSearch();
    engine->stateChanged.wait(lock, [&] { return engine->idle || state == StateQuit; });
  }
  if (worker.ponderingMove && previous == StateSearch) previous = StateWaiting;
  takeBackPonderingMove();
  return previous;
}

void XBoardProtocol::resume(int32_t previous, bool restartThink) {
  if (state != StateWaiting) return;
  SearchWorker& worker = *engine->mainWorker;
  if (previous == StateAnalyse) {
    state = StateAnalyse;
    worker.infinite = true;
  } else if (previous == StateSearch && restartThink) {
    state = StateSearch;
    worker.infinite = false;
    moveNow = false;
  } else {
    return;
  }
  worker.stopRequested = false;
  engine->stateChanged.notify_all();
}

template <typename Change>
void XBoardProtocol::changePaused(bool restartThink, Change change) {
  std::unique_lock<std::mutex> lock(engine->stateLock);
  int32_t previous = pauseSearch(lock);
  change();
  resume(previous, restartThink);
}

void XBoardProtocol::takeBackPonderingMove() {
  SearchWorker& worker = *engine->mainWorker;
  if (!worker.ponderingMove) return;
  worker.takeBackMove(*engine->position->sideToMove);
  worker.ponderingMove = 0;
}

Side& XBoardProtocol::opponentClockSide() const {
  Side& mover = *engine->position->sideToMove;
  return engine->mainWorker->ponderingMove ? *mover.opponent : mover;
}

Move XBoardProtocol::legalMove(const std::string& text) const {
  Position& pos = *engine->position;
  Move m = readCoordinateMove(pos, text);
  return m && pos.sideToMove->isPossible(m) && isLegalMove(*pos.sideToMove, m) ? m : 0;
}

bool XBoardProtocol::handleLine(const std::string& line) {
  std::istringstream words(line);
  std::string command;
  if (!(words >> command)) return true;
  SearchWorker& worker = *engine->mainWorker;
  Position& pos = *engine->position;
  if (command == ".") {
    sendStatus();
  } else if (command == "?") {
    // Move now; a ponder search or an analysis has no move to play.
    std::lock_guard<std::mutex> guard(engine->stateLock);
    if (state == StateSearch && !worker.infinite) {
      moveNow = true;
      engine->stopSearch();
    }
  } else if (command == "accepted" || command == "rejected" || command == "name" || command == "result") {
    words >> command;
  } else if (command == "analyze") {
    std::unique_lock<std::mutex> lock(engine->stateLock);
    pauseSearch(lock);
    state = StateAnalyse;
    worker.infinite = true;
    worker.stopRequested = false;
    engine->stateChanged.notify_all();
  } else if (command == "black" || command == "white" || command == "playother") {
    changePaused(false, [&] {
      if (command == "playother") pos.switchSide();
      else pos.sideToMove = command == "white" ? pos.white : pos.black;
    });
  } else if (command == "bk") {
    if (!refused()) printBookListing();
  } else if (command == "computer") {
    computer = true;
  } else if (command == "cores") {
    readInteger(words);
  } else if (command == "easy") {
    std::lock_guard<std::mutex> guard(engine->stateLock);
    engine->ponder = false;
  } else if (command == "exit") {
    stopTo(StateIdle);
  } else if (command == "force") {
    stopTo(StateIdle);
  } else if (command == "go") {
    go();
  } else if (command == "hard") {
    // Pondering starts after the engine's next move; the state is left as it is.
    std::lock_guard<std::mutex> guard(engine->stateLock);
    engine->ponder = true;
  } else if (command == "hint") {
    // While the engine ponders, the expected reply stands on the board and the search
    // may already have replaced ponderMove by a move further on.
    std::lock_guard<std::mutex> guard(engine->stateLock);
    Move hint = worker.ponderingMove ? worker.ponderingMove : worker.ponderMove.load();
    if (hint && !boardRefused) io.writeLine("Hint: " + coordinateText(hint).substr(0, 4));
  } else if (command == "level") {
    level(words);
  } else if (command == "new") {
    newGame();
  } else if (command == "nopost") {
    post = false;
  } else if (command == "memory") {
    int32_t megabytes = int32_t(std::clamp<int64_t>(readInteger(words), 1, 4096));
    changePaused(true, [&] {
      engine->hashMegabytes = megabytes;
      engine->evaluator->pawnHash->resize(uint32_t(megabytes));
    });
  } else if (command == "option") {
    option(line);
  } else if (command == "otim" || command == "time") {
    uint64_t ms = centisecondsToMs(readInteger(words));
    std::lock_guard<std::mutex> guard(engine->stateLock);
    Side& mover = opponentClockSide();
    (command == "otim" ? mover : *mover.opponent).remainingClock = ms;
  } else if (command == "ping") {
    io.writeLine("pong " + std::to_string(readInteger(words)));
  } else if (command == "post") {
    post = true;
  } else if (command == "protover") {
    if (readInteger(words) == 2)
      io.writeLine("feature myname=\"" + engine->name +
                   "\" san=0 usermove=1 playother=0 ping=1 analyze=1 setboard=1 sigterm=0 sigint=0 colors=0 "
                   "debug=0 smp=1 memory=0 done=1");
  } else if (command == "quit") {
    quit();
    return false;
  } else if (command == "draw" || command == "random" || command == "xboard" || command == "isready" ||
             command == "uci") {
    // Nothing to do.
  } else if (command == "rating") {
    readInteger(words);
    readInteger(words);
  } else if (command == "remove") {
    remove();
  } else if (command.compare(0, 8, "setboard") == 0) {
    setBoard(line);
  } else if (command == "sd") {
    int64_t depth = readInteger(words);
    worker.depthLimit = uint8_t(std::clamp<int64_t>(depth, 1, MaxPly));
  } else if (command == "st") {
    int64_t seconds = std::clamp<int64_t>(readInteger(words), 0, int64_t(1) << 40);
    worker.movesToGo = 0;
    worker.moveTime = seconds > 0 ? uint64_t(seconds * 1000 - 500) : 0;
  } else if (command == "undo") {
    undo();
  } else if (command == "usermove") {
    pendingMove.clear();
    if (words >> pendingMove) playUserMove();
  } else if (readSquaresOnly(command)) {
    // A bare move; its legality is checked once no search uses the board.
    pendingMove = command;
    playUserMove();
  }
  return true;
}

void XBoardProtocol::stopTo(int32_t newState) {
  std::unique_lock<std::mutex> lock(engine->stateLock);
  SearchWorker& worker = *engine->mainWorker;
  state = newState;
  worker.infinite = false;
  if (engine->idle) {
    engine->stateChanged.notify_all();
  } else {
    engine->stopSearch();
    engine->stateChanged.wait(lock, [&] { return engine->idle || state == StateQuit; });
  }
  takeBackPonderingMove();
}

void XBoardProtocol::quit() {
  std::lock_guard<std::mutex> guard(engine->stateLock);
  state = StateQuit;
  if (!engine->idle) engine->mainWorker->stopRequested = true;
  engine->stateChanged.notify_all();
}

void XBoardProtocol::go() {
  std::unique_lock<std::mutex> lock(engine->stateLock);
  SearchWorker& worker = *engine->mainWorker;
  pauseSearch(lock);
  // A refused board has no move to play: the engine stays as it is.
  if (state == StateQuit || boardRefused) return;
  state = StateSearch;
  worker.infinite = false;
  moveNow = false;
  if (int32_t m = worker.movesPerTimeControl; m > 0) {
    // The moves still to play in this period: full moves played, modulo the period.
    int32_t played = int32_t(engine->position->history.root - engine->position->history.begin);
    worker.movesToGo = m - (played / 2) % m;
  }
  engine->stateChanged.notify_all();
}

void XBoardProtocol::level(std::istringstream& words) {
  int32_t moves = int32_t(std::clamp<int64_t>(readInteger(words), 0, std::numeric_limits<int32_t>::max()));
  std::string base;
  words >> base;
  double inc = 0;
  if (!(words >> inc) || !(inc > 0)) inc = 0;
  inc = std::min(inc, 1e9);
  SearchWorker& worker = *engine->mainWorker;
  std::lock_guard<std::mutex> guard(engine->stateLock);
  worker.movesPerTimeControl = moves;
  uint64_t clock = levelBaseMs(base);
  opponentClockSide().remainingClock = clock;
  worker.moveTime = 0;
  if (moves != 0) {
    worker.movesToGo = moves;
    worker.increment = 0;
    worker.reserveUnit = clock / uint64_t(moves);
  } else {
    worker.movesToGo = 0;
    worker.increment = worker.reserveUnit = uint64_t(inc * 1000);
  }
}

void XBoardProtocol::option(const std::string& line) {
  std::string text = line.substr(line.find("option") + 6);
  size_t equals = text.find('=');
  if (equals == std::string::npos) return;
  std::string name = text.substr(0, equals);
  std::string rest = text.substr(equals + 1);
  int32_t value = parseOptionValue(rest.substr(0, rest.find('=')));
  SearchWorker& worker = *engine->mainWorker;
  if (name == " " + OptionHash) {
    changePaused(true, [&] {
      engine->hashMegabytes = std::clamp(value, 1, 4096);
      engine->transpositionTable->resize(engine->hashMegabytes);
    });
  } else if (name == " " + OptionPawnHash) {
    changePaused(true, [&] {
      engine->pawnHashMegabytes = std::clamp(value, 1, 64);
      engine->evaluator->pawnHash->resize(uint32_t(engine->pawnHashMegabytes));
    });
  } else if (name == " " + OptionPostPly) {
    worker.postPly = uint8_t(std::clamp(value, 1, 64));
  } else if (name == " " + OptionOwnBook) {
    std::lock_guard<std::mutex> guard(engine->stateLock);
    engine->ownBook = value != 0;
  }
}

void XBoardProtocol::newGame() {
  std::unique_lock<std::mutex> lock(engine->stateLock);
  SearchWorker& worker = *engine->mainWorker;
  int32_t previous = pauseSearch(lock);
  if (state == StateQuit) return;
  state = StateWaiting;
  boardRefused = false;
  engine->newGame();
  worker.depthLimit = MaxPly;
  worker.ponderMove = 0;
  worker.ponderingMove = 0;
  worker.movesToGo = worker.movesPerTimeControl.load();
  // An analysis goes on with the start position; a game waits for its first move.
  if (previous == StateAnalyse) resume(previous, false);
}

void XBoardProtocol::remove() {
  changePaused(false, [&] {
    GameVector& history = engine->position->history;
    // Only whole pairs of game moves are taken back.
    if (history.root - history.begin >= 2) engine->mainWorker->takeBackMovePair(*engine->position->sideToMove);
  });
}

void XBoardProtocol::undo() {
  // The last move is taken back as the side that made it, which is then to move.
  changePaused(false, [&] { engine->mainWorker->takeBackMove(*engine->position->sideToMove); });
}

void XBoardProtocol::setBoard(const std::string& line) {
  changePaused(false, [&] {
    Engine::PositionFault fault = engine->setSearchablePosition(line.size() > 9 ? line.substr(9) : std::string());
    engine->mainWorker->ponderMove = 0;
    boardRefused = !fault.empty();
    // The FEN reader's own error text goes out as a comment.
    if (fault.malformedPlacement) io.writeLine("# " + fault.reason);
    if (boardRefused) io.writeLine("tellusererror Illegal position");
  });
  // An analysis held on a refused board goes on with this one.
  engine->stateChanged.notify_all();
}

bool XBoardProtocol::refused() {
  std::lock_guard<std::mutex> guard(engine->stateLock);
  return boardRefused;
}

void XBoardProtocol::printBookListing() {
  std::string text;
  {
    std::lock_guard<std::mutex> guard(engine->stateLock);
    Position& pos = *engine->position;
    engine->book->listMoves(pos.history.root->key, text, *pos.sideToMove);
  }
  io.writeLine(text);
}

}  // namespace miret
