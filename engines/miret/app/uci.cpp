#include "app/uci.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <type_traits>

#include "app/read_integer.h"
#include "board/move_text.h"
#include "platform/clock.h"
#include "search/search_statistics.h"

namespace miret {

const std::string OptionOwnBook = "OwnBook";
const std::string OptionThreads = "Threads";
const std::string OptionPonder = "Ponder";
const std::string OptionMultiPv = "MultiPV";
const std::string OptionHash = "Hash";
const std::string OptionPawnHash = "Pawn Hash";
const std::string OptionInfoPly = "Info ply";
const std::string OptionPostPly = "Post ply";

UciEngine::UciEngine() {
  protocol = std::make_unique<UciProtocol>(this);
  createWorkers();
}

void UciEngine::printIdAndOptions() {
  std::ostringstream out;
  // The settings may be changed by "setoption" on the reader thread meanwhile.
  std::unique_lock<std::mutex> lock(stateLock);
  auto flag = [](bool b) { return b ? "true" : "false"; };
  out << "id name " << name << '\n';
  out << "id author the Miret developers\n";
  out << "option name " << OptionOwnBook << " type check default " << flag(ownBook) << '\n';
  out << "option name " << OptionPonder << " type check default " << flag(ponder) << '\n';
  out << "option name " << OptionThreads << " type spin min 1 max " << workerCount << " default 1" << '\n';
  out << "option name " << OptionMultiPv << " type spin min 1 max " << 32 << " default 1" << '\n';
  out << "option name " << OptionInfoPly << " type spin default " << int(mainWorker->infoPly) << " min 1 max 64\n";
  out << "option name " << OptionPostPly << " type spin default " << int(mainWorker->postPly) << " min 1 max 64\n";
  out << "option name " << OptionHash << " type spin default " << hashMegabytes << " min 1 max 4096\n";
  out << "option name " << OptionPawnHash << " type spin default " << pawnHashMegabytes << " min 1 max 64\n";
  out << "option name Clear Hash type button\n";
  out << "uciok\n";
  lock.unlock();
  protocol->io.writeLine(out.str());
}

void UciEngine::controlLoop() {
  SearchWorker& worker = *mainWorker;
  worker.protocolOutput = true;
  worker.currentScore = 0;
  worker.previousScore = 0;
  worker.ponderMove = 0;
  {
    std::lock_guard<std::mutex> guard(stateLock);
    idle = false;
    // A "quit" may already have been read.
    if (protocol->state != StateQuit) protocol->state = StateIdle;
  }
  printIdAndOptions();
  std::unique_lock<std::mutex> lock(stateLock);
  for (;;) {
    if (protocol->state == StateQuit) {
      idle = false;
      lock.unlock();
      releaseHelpers();
      return;
    }
    if (!searching) {
      idle = true;
      stateChanged.notify_all();
      stateChanged.wait(lock, [&] { return searching || protocol->state == StateQuit; });
      continue;
    }
    idle = false;
    stateChanged.notify_all();
    bool analyse = protocol->state == StateAnalyse;
    bool useBook = ownBook;
    lock.unlock();
    Side& side = *position->sideToMove;
    if (analyse) {
      worker.depthLimit = searchStatistics.maxIterationDepth;
      worker.postPly = 1;
      worker.clearForNewSearch(side);
    }
    Move bookMove = 0;
    if (!analyse && useBook && position->history.rootIndex() <= bookPlyLimit) bookMove = legalBookMove(*book, side);
    if (bookMove) {
      searchStatistics.bestMove = bookMove;
      worker.ponderMove = 0;
      worker.expectedReply = 0;
      // A ponder or infinite "go" is answered only after "stop" or "ponderhit".
      worker.holdResultUntilReleased();
    } else {
      worker.think(side);
    }
    lock.lock();
    searching = false;
    if (protocol->state == StateQuit) continue;
    protocol->state = StateIdle;
    // Every accepted "go" is answered, "0000" when there is no legal move.
    static_cast<UciProtocol&>(*protocol).sendBestMove(searchStatistics.bestMove, worker.ponderMove);
  }
}

UciProtocol::UciProtocol(Engine* owner) : Protocol(owner) {
  post = true;
  noCurrentMove = 0;
}

void UciProtocol::sendBestMove(Move best, Move ponder) {
  std::string text = "bestmove " + (best ? coordinateText(best) : std::string("0000"));
  if (ponder) text += " ponder " + coordinateText(ponder);
  io.writeLine(text);
}

namespace {

std::string scoreText(int32_t score) {
  // A mate at ply p scores MateScore - p for the side that mates: "mate" counts moves.
  if (score > LongMateBound) return "mate " + std::to_string((MateScore - score + 1) / 2);
  if (score < -LongMateBound) return "mate -" + std::to_string((MateScore + score) / 2);
  return "cp " + std::to_string(score / 10);
}

const char* boundText(ScoreBound bound) {
  if (bound == ScoreBound::Lower) return " lowerbound";
  if (bound == ScoreBound::Upper) return " upperbound";
  return "";
}

}  // namespace

void UciProtocol::sendInfo(uint8_t depth, int32_t score, int64_t time, int64_t nodes, const MoveList& pv,
                           ScoreBound bound) {
  SearchWorker& worker = *engine->mainWorker;
  PvLine line;
  line.moves = pv;
  line.score = score;
  line.depth = depth;
  line.selectiveDepth = searchStatistics.selectiveDepth;
  line.time = time;
  line.nodes = nodes;
  // The nodes count from the search's start, pondering included; the time from a ponder hit.
  const uint64_t searched = uint64_t(time) + worker.ponderedMs();
  line.nodesPerSecond = searched ? int64_t(uint64_t(nodes) * 1000 / searched) : 0;
  line.hashFull = engine->hashFull();
  line.bound = bound;
  worker.multiPv.update(line);
  // The table shows the line just found and, again, the other lines that hold
  // their move's result; it ends at a bound kept from an earlier report (a
  // re-search that did not resolve it), so each line keeps its rank.
  const int reported = worker.multiPv.find(pv.entries[0].move);
  for (int k = 0; k < worker.multiPv.lineCount; ++k) {
    const PvLine& l = worker.multiPv.lines[k];
    if (k != reported && l.bound != ScoreBound::Exact) break;
    std::string moves;
    l.moves.toText(moves);
    std::ostringstream out;
    // The pv comes last: interfaces read every word after "pv" as a move.
    out << "info " << "multipv " << (k + 1) << " depth " << int(l.depth) << " seldepth " << int(l.selectiveDepth)
        << " score " << scoreText(l.score) << boundText(l.bound) << " time " << l.time << " nodes " << l.nodes
        << " nps " << l.nodesPerSecond << " hashfull " << l.hashFull << " pv " << moves;
    io.writeLine(out.str());
    if (k == 0) worker.shownFirstLine = l.moves;
  }
}

void UciProtocol::sendCurrentMove() {
  uint64_t searched = engine->mainWorker->searchElapsedMs();
  uint64_t nps = searched ? engine->nodeCount() * 1000 / searched : 0;
  std::ostringstream out;
  out << "info" << " currmove " << coordinateText(searchStatistics.currentRootMove) << " currmovenumber "
      << (searchStatistics.rootMoveCount - searchStatistics.rootMovesLeft) << " nps " << nps;
  io.writeLine(out.str());
}

void UciProtocol::readerLoop() {
  std::string text, line;
  while (state != StateQuit) {
    io.readChunkedLine(text);
    size_t at = 0;
    bool going = true;
    while (nextLine(text, line, at))
      if (!handleLine(line)) going = false;
    if (!going) return;
  }
}

bool UciProtocol::handleLine(const std::string& line) {
  std::istringstream words(line);
  std::string command;
  if (!(words >> command)) return true;
  if (command == "uci") {
    engine->printIdAndOptions();
  } else if (command == "isready") {
    io.writeLine("readyok");
  } else if (command == "ucinewgame") {
    newGame();
  } else if (command == "position") {
    position(words);
  } else if (command == "go") {
    go(words);
  } else if (command == "stop") {
    stop();
  } else if (command == "ponderhit") {
    ponderHit();
  } else if (command == "quit") {
    quit();
    return false;
  } else if (command == "setoption") {
    setOption(words);
  }
  return true;
}

bool UciProtocol::waitUntilNoSearch(std::unique_lock<std::mutex>& lock) {
  if (engine->searching && !engine->mainWorker->stopRequested) return false;
  engine->stateChanged.wait(lock, [&] { return !engine->searching || state == StateQuit; });
  return !engine->searching;
}

bool UciProtocol::stopSearchAndWait(std::unique_lock<std::mutex>& lock) {
  if (engine->searching) engine->stopSearch();
  engine->stateChanged.wait(lock, [&] { return !engine->searching || state == StateQuit; });
  return !engine->searching;
}

void UciProtocol::newGame() {
  std::unique_lock<std::mutex> lock(engine->stateLock);
  state = StateIdle;
  if (!stopSearchAndWait(lock)) return;
  engine->newGame();
}

void UciProtocol::refusePosition(const std::string& reason) {
  io.writeLine("info string position refused: " + reason);
  positionRefused = true;
}

void UciProtocol::giveOwedAnswer() {
  if (!refusedAnswerOwed) return;
  refusedAnswerOwed = false;
  io.writeLine("bestmove 0000");
}

void UciProtocol::stop() {
  giveOwedAnswer();
  std::unique_lock<std::mutex> lock(engine->stateLock);
  state = StateIdle;
  if (!engine->searching) {
    engine->stateChanged.notify_all();
    return;
  }
  // The search is told to stop; its "bestmove" goes out before the next command is read.
  stopSearchAndWait(lock);
}

void UciProtocol::ponderHit() {
  giveOwedAnswer();
  std::lock_guard<std::mutex> guard(engine->stateLock);
  SearchWorker& worker = *engine->mainWorker;
  worker.startTime = platform::monotonicMs();
  worker.allotted = worker.allotTime(0);
  worker.infinite = false;
  // A result held for "ponderhit" goes out now.
  engine->stateChanged.notify_all();
}

void UciProtocol::quit() {
  std::lock_guard<std::mutex> guard(engine->stateLock);
  state = StateQuit;
  if (engine->searching) engine->mainWorker->stopRequested = true;
  engine->stateChanged.notify_all();
}

void UciProtocol::position(std::istringstream& words) {
  std::unique_lock<std::mutex> lock(engine->stateLock);
  // The board belongs to a running search: it is stopped and answered first.
  if (!stopSearchAndWait(lock)) return;
  lock.unlock();
  giveOwedAnswer();
  std::string word;
  words >> word;
  if (word == "startpos") {
    engine->setPosition(StartFen);
    word.clear();
    words >> word;
  } else if (word == "fen") {
    std::string fen;
    word.clear();
    while (words >> word && word != "moves") fen += " " + word;
    if (word != "moves") word.clear();
    if (Engine::PositionFault fault = engine->setSearchablePosition(fen); !fault.empty())
      return refusePosition(fault.reason);
  } else {
    return;
  }
  positionRefused = false;
  if (word != "moves") return;
  Position& pos = *engine->position;
  while (words >> word) {
    Side& side = *pos.sideToMove;
    Move m = readCoordinateMove(pos, word);
    // A move that is not possible and legal here refuses the position.
    MoveList legal;
    side.generateLegal(legal);
    if (!m || !legal.containsMove(m)) return refusePosition("illegal move " + word);
    engine->mainWorker->playGameMove(side, m);
    pos.switchSide();
  }
}

namespace {

struct GoLimits {
  int32_t newState = StateSearch;
  bool infinite = false;
  uint64_t clocks[2];
  bool clockGiven[2] = {false, false};
  uint64_t increment = 0, reserveUnit = 0, moveTime = 0;
  int32_t movesToGo = 0, movesPerTimeControl = 0;
  uint8_t depthLimit = 62;
  uint64_t nodeLimit = 0;
};

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

template <typename T>
T readNumber(std::istringstream& words) {
  int64_t value = readInteger(words);
  // Clock values below 0 count as 0.
  if (std::is_unsigned_v<T> && value < 0) value = 0;
  return T(value);
}

}  // namespace

void UciProtocol::go(std::istringstream& words) {
  std::unique_lock<std::mutex> lock(engine->stateLock);
  // A "go" while a search runs is dropped; one while a search is stopping waits for it.
  if (!waitUntilNoSearch(lock)) return;
  engine->stateChanged.wait(lock, [&] { return engine->idle || state == StateQuit; });
  if (state == StateQuit) return;
  Position& pos = *engine->position;
  int mover = pos.sideToMove->colour;
  GoLimits limits;
  limits.clocks[White] = pos.white->remainingClock;
  limits.clocks[Black] = pos.black->remainingClock;
  std::string word;
  while (words >> word) {
    if (word == "infinite") {
      limits.newState = StateAnalyse;
      limits.infinite = true;
    } else if (word == "wtime" || word == "btime") {
      int colour = word[0] == 'w' ? White : Black;
      limits.clocks[colour] = readNumber<uint64_t>(words);
      limits.clockGiven[colour] = true;
    } else if (word == "winc" || word == "binc") {
      uint64_t n = readNumber<uint64_t>(words);
      if ((word[0] == 'w') == (mover == White)) limits.increment = limits.reserveUnit = n;
    } else if (word == "movestogo") {
      int32_t n = readNumber<int32_t>(words);
      limits.movesToGo = limits.movesPerTimeControl = n;
      if (limits.reserveUnit == 0 && n != 0) limits.reserveUnit = limits.clocks[mover] / uint64_t(n);
    } else if (word == "depth") {
      limits.depthLimit = readNumber<uint8_t>(words);
    } else if (word == "nodes") {
      limits.nodeLimit = readNumber<uint64_t>(words);
    } else if (word == "movetime") {
      limits.moveTime = readNumber<uint64_t>(words);
    } else if (word == "mate") {
      readNumber<int32_t>(words);
    } else if (word == "ponder") {
      limits.infinite = true;
    }
  }

  if (positionRefused) {
    // No position to search: no move, held like a search's until "stop" or "ponderhit".
    if (limits.infinite) refusedAnswerOwed = true;
    else io.writeLine("bestmove 0000");
    return;
  }
  SearchWorker& worker = *engine->mainWorker;
  worker.movesToGo = limits.movesToGo;
  worker.movesPerTimeControl = limits.movesPerTimeControl;
  worker.increment = limits.increment;
  worker.reserveUnit = limits.reserveUnit;
  worker.moveTime = limits.moveTime;
  worker.depthLimit = limits.depthLimit;
  worker.infinite = limits.infinite;
  pos.white->remainingClock = limits.clocks[White];
  pos.black->remainingClock = limits.clocks[Black];
  searchStatistics.nodeLimit = limits.nodeLimit;
  worker.stopRequested = false;
  state = limits.newState;
  engine->searching = true;
  engine->idle = false;
  engine->stateChanged.notify_all();
}

void UciProtocol::setOption(std::istringstream& words) {
  std::string word;
  if (!(words >> word) || word != "name") return;
  std::string name, value;
  while (words >> word && word != "value") name += (name.empty() ? "" : " ") + word;
  if (word == "value") words >> value;
  // A value past the int range saturates, so that it takes the nearest bound below.
  auto number = [&] {
    long long n = std::strtoll(value.c_str(), nullptr, 10);
    return int(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
  };
  // Option names and the values of check options are matched without regard to case.
  auto is = [&](const std::string& option) { return equalsIgnoringCase(name, option); };
  const bool isTrue = equalsIgnoringCase(value, "true");
  SearchWorker& worker = *engine->mainWorker;
  std::unique_lock<std::mutex> lock(engine->stateLock);
  // Options change or free what a search uses (the Hash option replaces the table):
  // a running search is stopped and answered first.
  if (!stopSearchAndWait(lock)) return;
  if (is(OptionHash)) {
    engine->hashMegabytes = std::clamp(number(), 1, 4096);
    engine->transpositionTable->resize(engine->hashMegabytes);
  } else if (is(OptionThreads)) {
    engine->threads = std::clamp(number(), 1, int(engine->workerCount));
  } else if (is(OptionPawnHash)) {
    engine->pawnHashMegabytes = std::clamp(number(), 1, 64);
  } else if (is(OptionInfoPly)) {
    worker.infoPly = uint8_t(std::clamp(number(), 1, 64));
  } else if (is(OptionPostPly)) {
    worker.postPly = uint8_t(std::clamp(number(), 1, 64));
  } else if (is(OptionPonder)) {
    engine->ponder = isTrue;
  } else if (is(OptionOwnBook)) {
    engine->ownBook = isTrue;
  } else if (is(OptionMultiPv)) {
    worker.multiPv.maxLines = uint8_t(std::clamp(number(), 1, MultiPvTable::MaxLines));
  } else if (is("Clear Hash")) {
    engine->transpositionTable->clear();
    engine->evaluator->clearPawnHash();
  }
  // The accepted-and-ignored names keep nothing.
}

}  // namespace miret
