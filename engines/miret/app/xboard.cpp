#include "app/xboard.h"

#include <fstream>
#include <iostream>
#include <thread>

#include "board/display.h"
#include "board/move_text.h"
#include "search/helper_threads.h"

namespace miret {

XBoardEngine::XBoardEngine() {
  protocol = std::make_unique<XBoardProtocol>(this);
  createWorkers();
}

void XBoardEngine::controlLoop() {
  std::unique_lock<std::mutex> lock(stateLock);
  idle = true;
  stateChanged.notify_all();
  stateChanged.wait(lock, [&] { return protocol->state == StateQuit; });
  idle = false;
  lock.unlock();
  releaseHelpers();
}

void XBoardEngine::consoleLoop() {
  position->setUpStartPosition();
  std::cout << name << std::endl;
  std::cout << *position << std::endl;
  std::string line;
  for (;;) {
    protocol->io.readLineByteByByte(line);
    if (line == "quit") return;
  }
}

void XBoardEngine::runTest(bool fixedTime, const std::string& fileName) {
  helperFlags().parked = false;
  std::vector<std::thread> started;
  started.emplace_back([this, fixedTime, fileName] { runEpdTests(*this, fixedTime, fileName); });
  startHelpers(started);
  for (std::thread& t : started) t.join();
}

void runEpdTests(XBoardEngine& engine, bool, const std::string& fileName) {
  std::ifstream file(fileName);
  if (!file) {
    std::cout << "Error opening file " << fileName << "!" << std::endl;
    endProcess(-1);
  }
  engine.releaseHelpers();
}

XBoardProtocol::XBoardProtocol(Engine* owner) : Protocol(owner) { noCurrentMove = 1; }

void XBoardProtocol::sendMove(Move best, Move) { io.writeLine("move " + coordinateText(best)); }

void XBoardProtocol::readerLoop() {
  std::string text, line;
  for (;;) {
    io.readChunkedLine(text);
    size_t at = 0;
    while (nextLine(text, line, at)) {
      std::istringstream words(line);
      std::string command;
      words >> command;
      if (command == "quit") {
        std::lock_guard<std::mutex> guard(engine->stateLock);
        state = StateQuit;
        engine->mainWorker->stopRequested = true;
        engine->stateChanged.notify_all();
        return;
      }
    }
  }
}

}  // namespace miret
