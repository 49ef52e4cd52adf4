#pragma once
// Base of the protocol objects: state shared with the control loop and the line I/O.
#include <atomic>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/console_io.h"
#include "moves/move.h"
#include "moves/multipv_table.h"

namespace miret {

class Engine;

// Values of Protocol::state.
enum ProtocolState : int32_t {
  StateIdle = 0,       // UCI idle; XBoard force
  StateWaiting = 1,    // XBoard only
  StateAnalyse = 2,    // UCI "go infinite"; XBoard analyze
  StateSearch = 3,     // UCI search; XBoard think
  StateQuit = 4,
};

class Protocol {
 public:
  explicit Protocol(Engine* owner) : engine(owner) {}
  virtual ~Protocol() = 0;
  Protocol(const Protocol&) = delete;
  Protocol& operator=(const Protocol&) = delete;

  virtual void sendMove(Move best, Move ponder) = 0;
  virtual void readerLoop() = 0;
  // Analysis reports of the search; a protocol without them ignores them.
  // `bound`: whether the score is the line's result or a bound (SearchWorker::reportPv).
  virtual void sendInfo(uint8_t, int32_t, int64_t, int64_t, const MoveList&, ScoreBound) {}
  virtual void sendCurrentMove() {}

  std::atomic<int32_t> state{StateIdle};
  std::atomic<bool> post{false};  // "post" and "nopost" may arrive while a search reports
  bool computer = false;
  std::string pendingMove;
  int32_t noCurrentMove = 0;
  std::stringstream scratch;
  Engine* engine;
  ConsoleIo io;
};

inline Protocol::~Protocol() = default;

}  // namespace miret
