#pragma once
// The engine object: owns the position, the workers and the protocol object, and
// runs the threads of a session. One mode object derived from it lives per run.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/protocol.h"
#include "board/position.h"
#include "book/book.h"
#include "eval/evaluator.h"
#include "moves/transposition_table.h"
#include "search/search_worker.h"

namespace miret {

class Engine {
 public:
  Engine();
  virtual ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Identification and option list of the protocol.
  virtual void printIdAndOptions() {}
  virtual void controlLoop() = 0;

  // UCI and XBoard sessions: control, helper and reader threads.
  void run();
  void newGame();
  void setPosition(const std::string& fen);
  // Why a search cannot take a position; no reason when it can.
  struct PositionFault {
    std::string reason;
    // The reason is the FEN reader's own error text, and the position is left as it was.
    bool malformedPlacement = false;
    bool empty() const { return reason.empty(); }
  };
  // Sets the position up from fen as setPosition does, unless its placement is malformed.
  PositionFault setSearchablePosition(const std::string& fen);
  uint64_t nodeCount() const;
  void clearNodeCounts();
  void restartFrom(const std::string& fen);
  // The quit path of the helper threads.
  void releaseHelpers();
  // Tells the search to end and wakes a result held for "stop"; stateLock is held.
  void stopSearch();
  // Per mille of the transposition table in use.
  int32_t hashFull() const { return transpositionTable->hashFull(); }

  std::mutex stateLock;
  std::condition_variable stateChanged;
  std::mutex helperLock;
  std::condition_variable helperWake;
  std::string name = "Miret_4.4.5";
  bool idle = false;
  // A search has been handed to the control loop and has not yet ended (under stateLock).
  bool searching = false;
  int32_t resignThreshold = 600;
  int32_t resignCount = 3;
  bool resignEnabled = false;
  int32_t hashMegabytes = 128;
  int32_t pawnHashMegabytes = 16;
  bool ponder = false;
  std::string bookFileName = "book.dat";
  int32_t bookPlyLimit = 1000;
  bool ownBook = false;
  int32_t workerCount = 1;
  int32_t threads = 1;
  std::unique_ptr<Position> position;
  std::unique_ptr<Evaluator> evaluator;
  std::unique_ptr<Book> book;
  std::unique_ptr<TranspositionTable> transpositionTable;
  std::unique_ptr<Protocol> protocol;
  SearchWorker* mainWorker = nullptr;
  std::vector<std::unique_ptr<SearchWorker>> workers;

 protected:
  // Called by the mode constructors once the protocol object exists.
  void createWorkers();
  // One helper thread for each worker after the first, up to `threads`.
  void startHelpers(std::vector<std::thread>& started);
};

}  // namespace miret
