#include "app/engine.h"

#include <sstream>
#include <thread>

#include "board/fen_reader.h"
#include "search/helper_threads.h"

namespace miret {

Engine::Engine() : position(std::make_unique<Position>()), evaluator(std::make_unique<Evaluator>()) {
  evaluator->initialise();
  book = std::make_unique<Book>(*position, bookFileName);
  createPickerStages();
  transpositionTable = std::make_unique<TranspositionTable>(TranspositionTable::DefaultMegabytes);
}

Engine::~Engine() {
  workers.clear();
  destroyPickerStages();
}

void Engine::createWorkers() {
  for (int i = 0; i < workerCount; ++i) workers.push_back(std::make_unique<SearchWorker>(i, this, evaluator.get(), protocol.get(),
                                                                     transpositionTable.get()));
  mainWorker = workers.front().get();
}

void Engine::run() {
  helperFlags().parked = false;
  idle = false;
  std::vector<std::thread> started;
  started.emplace_back([this] { controlLoop(); });
  startHelpers(started);
  started.emplace_back([this] { protocol->readerLoop(); });
  for (std::thread& t : started) t.join();
}

void Engine::startHelpers(std::vector<std::thread>& started) {
  int helpers = std::min(threads, workerCount);
  for (int i = 1; i < helpers; ++i) started.emplace_back([this, i] { workers[size_t(i)]->helperThreadLoop(); });
}

void Engine::releaseHelpers() {
  std::lock_guard<std::mutex> guard(helperLock);
  helperFlags().quit = true;
  helperFlags().parked = false;
  helperWake.notify_all();
}

void Engine::stopSearch() {
  mainWorker->stopRequested = true;
  stateChanged.notify_all();
}

void Engine::newGame() {
  position->setUpStartPosition();
  transpositionTable->clear();
  evaluator->clearPawnHash();
  evaluator->evaluationCount = 0;
  if (mainWorker) {
    mainWorker->resetKillers();
    mainWorker->multiPv.lineCount = 0;
  }
}

void Engine::setPosition(const std::string& fen) {
  FenReader reader(fen);
  position->setUpFrom(reader);
}

Engine::PositionFault Engine::setSearchablePosition(const std::string& fen) {
  std::istringstream fields(fen);
  std::string placement, turn;
  fields >> placement >> turn;
  // A placement the FEN reader would end the process on is refused before it is read.
  if (std::string fault = FenReader::placementFault(placement); !fault.empty()) return {fault, true};
  setPosition(fen);
  // The search needs a side to move, no pawn on a back rank, and no king en prise.
  const Side& mover = *position->sideToMove;
  const Bitboard backRanks = 0xff000000000000ffULL;
  if (turn != "w" && turn != "b") return {"no side to move"};
  if ((position->white->pieces[Pawn]->squares | position->black->pieces[Pawn]->squares) & backRanks)
    return {"a pawn on the first or last rank"};
  if (mover.attacksSquareWith(mover.opponent->kingSquare, position->occupancy))
    return {"the side not to move is in check"};
  return {};
}

void Engine::restartFrom(const std::string& fen) {
  position->clear();
  setPosition(fen);
  transpositionTable->clear();
  evaluator->clearPawnHash();
  if (mainWorker) mainWorker->resetKillers();
}

uint64_t Engine::nodeCount() const {
  uint64_t sum = 0;
  int n = std::min<int>(threads, int(workers.size()));
  for (int i = 0; i < n; ++i) sum += workers[size_t(i)]->nodes;
  return sum;
}

void Engine::clearNodeCounts() {
  int n = std::min<int>(threads, int(workers.size()));
  for (int i = 0; i < n; ++i) {
    workers[size_t(i)]->nodes = 0;
    workers[size_t(i)]->searchNodes = 0;
    workers[size_t(i)]->quiescenceNodes = 0;
  }
}

}  // namespace miret
