#pragma once
// The XBoard front end: the mode object (also used by the console and test modes) and
// the protocol object whose reader thread takes the interface's commands.
#include <cstdint>
#include <mutex>
#include <sstream>
#include <string>

#include "app/engine.h"
#include "app/protocol.h"

namespace miret {

class XBoardEngine final : public Engine {
 public:
  XBoardEngine();
  // The four option features, followed by an empty line.
  void printIdAndOptions() override;
  // Searches, plays and ponders as the protocol state asks (see xboard_control.cpp).
  void controlLoop() override;
  // Console mode on the calling thread.
  void consoleLoop();
  // Test mode: the EPD runner on a thread of its own, with the helper threads.
  void runTest(bool fixedTime, const std::string& fileName);
};

class XBoardProtocol final : public Protocol {
 public:
  explicit XBoardProtocol(Engine* owner);
  void sendMove(Move best, Move ponder) override;
  void readerLoop() override;
  void sendInfo(uint8_t depth, int32_t score, int64_t time, int64_t nodes, const MoveList& pv, ScoreBound) override {
    sendThinking(depth, score, time, nodes, pv);
  }
  void sendCurrentMove() override { sendStatus(); }

  // "<depth> <centipawns> <centiseconds> <nodes> <pv>".
  void sendThinking(uint8_t depth, int32_t score, int64_t time, int64_t nodes, const MoveList& pv);
  // "stat01: <centiseconds> <nodes> <depth> <moves left> <moves> <current move>".
  void sendStatus();
  // The result of a game whose side to move has no legal move: mate or stalemate.
  void sendResult(const Side& side);

  // One command line; false once "quit" has been read.
  bool handleLine(const std::string& line);
  // Plays pendingMove, the opponent's move, as the state asks.
  void playUserMove();

  // Under stateLock: the last "setboard" was refused. Until "new" or a board that is
  // taken, nothing is searched, hinted or played and every move sent is illegal.
  bool boardRefused = false;
  // Under stateLock: a "?" read for the engine's own search before the control loop
  // started it; that search then plays at once.
  bool moveNow = false;

 private:
  // Stops a running search and waits until the control loop sleeps, so the game and the
  // tables can change; a pondering move is taken back. Returns the state found (waiting
  // when the engine was pondering).
  int32_t pauseSearch(std::unique_lock<std::mutex>& lock);
  // After a pause: an analysis goes on, and with restartThink the search of the engine's
  // own move starts again.
  void resume(int32_t previous, bool restartThink);
  // Runs change with the search paused, then resumes.
  template <typename Change>
  void changePaused(bool restartThink, Change change);
  void takeBackPonderingMove();
  // The side whose clock "otim" sets: the side to move, or, while the engine ponders
  // with the expected reply on the board, the side that made it.
  Side& opponentClockSide() const;

  void go();
  void level(std::istringstream& words);
  void option(const std::string& line);
  void newGame();
  void remove();
  void undo();
  void setBoard(const std::string& line);
  // boardRefused, read under the lock.
  bool refused();
  void stopTo(int32_t newState);
  void quit();
  void printBookListing();
  // The move the text names, if it is legal for the side to move; 0 otherwise.
  Move legalMove(const std::string& text) const;
};

// True when m (check flags aside) is among the legal moves of the side.
bool isLegalMove(const Side& side, Move m);

// Parses the time base of "level": minutes, or minutes and seconds joined by a colon;
// returns milliseconds (never negative).
uint64_t levelBaseMs(const std::string& base);

}  // namespace miret
