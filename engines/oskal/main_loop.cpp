// The command loop: protocol choice and the hand-over of every line.
#include <chrono>
#include <cstdio>

#include "eval.h"
#include "oskal.h"

namespace oskal {

int MainLoop(const std::string& programFolder) {
  PendingLines().clear();
  TOskal engine;
  engine.XBoardMode = true;
  engine.SearchDriver->poll = XBoardSearchPoll;
  std::vector<std::string> notes;
  if (!LoadSettings(engine, programFolder, &notes)) {
    std::fprintf(stderr, "ERROR: Cannot find INI file\n");
    return 1;
  }
  SendLine(std::string("; ") + kProgramName + " - Winboard/UCI chess engine [MMX version]");
  for (const std::string& note : notes) SendLine(note);
  SeedRandom(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (;;) {
    std::string line;
    if (PendingLines().empty()) {
      if (!InputAvailable()) {
        WaitForInput(20);
        continue;
      }
      line = ReadInputLine();
    } else {
      line = PendingLines().front();
      PendingLines().pop_front();
    }
    if (line == "quit") break;
    if (line == "xboard") {
      engine.XBoardMode = true;
      engine.SearchDriver->poll = XBoardSearchPoll;
      engine.SetHashSize(engine.HashMegabytes);
    }
    if (line == "uci") {
      engine.XBoardMode = false;
      engine.SearchDriver->poll = UciSearchPoll;
    }
    if (engine.XBoardMode) HandleXBoard(engine, line, SendLine);
    else HandleUci(engine, line, SendLine);
  }
  PendingLines().clear();
  return 0;
}

}  // namespace oskal
