#include "app/entry.h"

#include <string>

#include "app/uci.h"
#include "app/xboard.h"
#include "platform/console.h"
#include "search/search_statistics.h"

namespace miret {

namespace {

int runTestMode(int argc, char** argv) {
  XBoardEngine engine;
  std::string fileName;
  bool fixedTime = false;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    bool hasValue = i + 1 < argc;
    if (!hasValue) continue;
    std::string value = argv[i + 1];
    if (word == "-test") {
      fileName = value;
    } else if (word == "-time" || word == "-ftime") {
      engine.mainWorker->moveTime = uint64_t(std::max(0L, std::atol(value.c_str()))) * 1000;
      if (word == "-ftime") fixedTime = true;
    } else if (word == "-stat") {
      searchStatistics.statisticsEnabled = true;
      searchStatistics.statisticsLevel = uint8_t(std::atoi(value.c_str()));
    } else if (word == "-post") {
      engine.mainWorker->infoPly = uint8_t(std::atoi(value.c_str()));
    } else {
      continue;
    }
    ++i;
  }
  engine.runTest(fixedTime, fileName);
  return 0;
}

}  // namespace

int programMain(int argc, char** argv) {
  platform::ignoreBrokenPipe();
  if (argc == 1) {
    ConsoleIo io;
    std::string first;
    io.readLineByteByByte(first);
    if (first.compare(0, 6, "xboard") == 0) {
      XBoardEngine engine;
      io.writeLine("");
      engine.run();
    } else if (first.compare(0, 3, "uci") == 0) {
      UciEngine engine;
      engine.run();
    } else if (first.compare(0, 7, "isready") == 0) {
      UciEngine engine;
      io.writeLine("readyok");
      engine.run();
    }
    return 0;
  }
  if (argc == 2) {
    std::string mode = argv[1];
    if (mode == "-xboard") {
      XBoardEngine engine;
      engine.protocol->io.writeLine("");
      engine.run();
    } else if (mode == "-uci") {
      UciEngine engine;
      engine.run();
    } else if (mode == "-console") {
      XBoardEngine engine;
      engine.protocol->io.writeLine("");
      engine.consoleLoop();
    }
    return 0;
  }
  return runTestMode(argc, argv);
}

}  // namespace miret
