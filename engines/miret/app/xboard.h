#pragma once
// The XBoard mode object, also used by the console and test modes. Only the session
// frame is here so far: the reader ends the session on "quit".
#include <string>

#include "app/engine.h"
#include "app/protocol.h"

namespace miret {

class XBoardEngine final : public Engine {
 public:
  XBoardEngine();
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
};

// Runs the positions of an EPD file; a file that cannot be opened ends the process (-1).
void runEpdTests(XBoardEngine& engine, bool fixedTime, const std::string& fileName);

}  // namespace miret
