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

std::string withoutCheckSigns(const std::string& moves) {
  std::istringstream words(moves);
  std::string word, out;
  while (words >> word) {
    while (!word.empty() && (word.back() == '+' || word.back() == '#')) word.pop_back();
    out += " " + word;
  }
  return out;
}

bool isBestMove(const std::string& san, const std::string& bestMoves) {
  std::string wanted = withoutCheckSigns(san), word;
  if (wanted.empty()) return false;
  std::istringstream words(withoutCheckSigns(bestMoves));
  while (words >> word)
    if (" " + word == wanted) return true;
  return false;
}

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
  forEachEpdPosition(*engine.position, fileName, [&](Side& side, EpdRecord& record) {
    ++tests;
    out << "Test " << tests << " best move/s " << record.bestMoves << " " << std::endl << std::flush;
    worker.thinkOnTestPosition(side, withoutCheckSigns(record.bestMoves), fixedTime);
    // Solved when the move played is one of the best moves, compared as SAN tokens.
    std::string played;
    moveTextOrUnknown(side, searchStatistics.bestMove, played);
    bool found = isBestMove(played, record.bestMoves);
    if (found) ++solved;
    out << (found ? " solved" : " failed");
    out << " Result " << solved << "/" << tests << " failed " << (tests - solved) << std::endl;
    out << "*********** End test ***********" << std::endl;
  });
  engine.releaseHelpers();
}

}  // namespace miret
