#include "app/epd_runner.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/console_io.h"
#include "app/epd_file_loop.h"
#include "app/xboard.h"
#include "board/display.h"
#include "board/move_text.h"
#include "search/helper_threads.h"
#include "search/search_statistics.h"

namespace miret {

void XBoardEngine::runTest(bool fixedTime, const std::string& fileName) {
  helperFlags().parked = false;
  std::vector<std::thread> started;
  started.emplace_back([this, fixedTime, fileName] { runEpdTests(*this, fixedTime, fileName); });
  startHelpers(started);
  for (std::thread& t : started) t.join();
}

void runEpdTests(XBoardEngine& engine, bool fixedTime, const std::string& fileName) {
  std::ostream& out = std::cout;
  SearchWorker& worker = *engine.mainWorker;
  worker.protocolOutput = false;
  int solved = 0, tests = 0;
  auto result = [&] { return " Result " + std::to_string(solved) + "/" + std::to_string(tests) + " failed " +
                            std::to_string(tests - solved); };
  auto test = [&](Side& side, EpdRecord& record) {
    ++tests;
    out << "Test " << tests << " best move/s " << record.bestMoves << " " << std::endl << std::flush;
    worker.thinkOnTestPosition(side, record.bestMoves, fixedTime);
    // Solved when the move played is one of the best moves, compared as SAN tokens.
    std::string played;
    moveTextOrUnknown(side, searchStatistics.bestMove, played);
    bool found = isBestMove(played, record.bestMoves);
    if (found) ++solved;
    out << (found ? " solved" : " failed") << result() << std::endl;
    out << "*********** End test ***********" << std::endl;
  };
  // A position that cannot be set up counts as failed; the run goes on.
  auto refused = [&](const std::string& fault) {
    ++tests;
    out << "Test " << tests << " not set up: " << fault << "; failed" << result() << std::endl;
  };
  forEachEpdPosition(*engine.position, fileName, test, refused);
  engine.releaseHelpers();
}

}  // namespace miret
