#pragma once
// The UCI front end: the mode object and its protocol object.
#include <string>

#include "app/engine.h"
#include "app/protocol.h"

namespace miret {

// Option-name texts, shared with the XBoard option features.
extern const std::string OptionOwnBook, OptionThreads, OptionPonder, OptionMultiPv, OptionHash, OptionPawnHash,
    OptionInfoPly, OptionPostPly;

class UciEngine final : public Engine {
 public:
  UciEngine();
  void printIdAndOptions() override;
  void controlLoop() override;
};

class UciProtocol final : public Protocol {
 public:
  explicit UciProtocol(Engine* owner);
  void sendMove(Move best, Move ponder) override { sendBestMove(best, ponder); }
  void readerLoop() override;
  void sendBestMove(Move best, Move ponder);
  void sendInfo(uint8_t depth, int32_t score, int64_t time, int64_t nodes, const MoveList& pv,
                ScoreBound bound) override;
  void sendCurrentMove() override;

  // One command line; false once "quit" has been read.
  bool handleLine(const std::string& line);

 private:
  void position(std::istringstream& words);
  void go(std::istringstream& words);
  void stop();
  void newGame();
  void quit();
  void setOption(std::istringstream& words);
  void ponderHit();
  // Waits for a search that is already stopping; false while one runs unstopped.
  bool waitUntilNoSearch(std::unique_lock<std::mutex>& lock);
  // Stops a running search and waits until it has answered; false once "quit" is read.
  bool stopSearchAndWait(std::unique_lock<std::mutex>& lock);
  // Names a refused position in an "info string"; "go" then answers "bestmove 0000".
  void refusePosition(const std::string& reason);
  // The "bestmove 0000" an infinite or ponder "go" on a refused position holds, once.
  void giveOwedAnswer();

  // Reader thread only: the last "position" was refused, and an answer is owed for it.
  bool positionRefused = false;
  bool refusedAnswerOwed = false;
};

}  // namespace miret
