#include "app/entry.h"

#include <iostream>
#include <string>
#include <vector>

#include "app/uci.h"
#include "app/xboard.h"
#include "platform/console.h"
#include "platform/input.h"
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

// A first line that only a UCI interface sends (Scid sets its options and asks
// "isready" before "uci"): it selects UCI and is read again as a command.
bool isUciOnlyCommand(const std::string& line) {
  std::string word = line.substr(0, line.find_first_of(" \t\r"));
  for (const char* command : {"setoption", "stop", "ponderhit", "position", "debug", "register"})
    if (word == command) return true;
  return false;
}

// What the command line may hold, for a word the program does not take.
int unknownArgument(const std::string& word) {
  std::cerr << "miret: unknown argument \"" << word << "\"\n"
            << "usage: miret [-xboard | -uci | -console]\n"
            << "       miret -test FILE [-time SECONDS | -ftime SECONDS] [-stat LEVEL] [-post PLY]\n";
  return 2;
}

}  // namespace

int programMain(int argc, char** argv) {
  platform::ignoreBrokenPipe();
  // An empty argument (an interface's command line with a trailing blank)
  // counts as none.
  std::vector<char*> words{argv[0]};
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '\0') words.push_back(argv[i]);
  argc = int(words.size());
  words.push_back(nullptr);
  argv = words.data();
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
    } else if (isUciOnlyCommand(first)) {
      UciEngine engine;
      platform::InputReader::standardInput().putFirst(first);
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
    } else {
      return unknownArgument(mode);
    }
    return 0;
  }
  return runTestMode(argc, argv);
}

}  // namespace miret
