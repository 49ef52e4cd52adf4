#include "app/test_files.h"

#include <functional>
#include <iostream>

#include "app/engine.h"
#include "app/epd_file_loop.h"
#include "moves/perft.h"
#include "search/speed_loops.h"

namespace miret {

namespace {

void forEachPosition(Engine& engine, const std::string& fileName, const std::function<void(Side&)>& step) {
  forEachEpdPosition(*engine.position, fileName, [&](Side& side, EpdRecord&) {
    engine.mainWorker->stopRequested = false;
    step(side);
  });
}

}  // namespace

void runPerftFile(Engine& engine, uint8_t depth, const std::string& fileName) {
  forEachPosition(engine, fileName, [&](Side& side) {
    std::cout << "Dperft " << int(depth) << std::endl;
    engine.mainWorker->perft(side, depth);
  });
}

void runGeneratorSpeedFile(Engine& engine, const std::string& fileName, int repetitions) {
  forEachPosition(engine, fileName,
                  [&](Side& side) { generatorSpeedTest(side, std::cout, repetitions); });
}

void runMakeUnmakeFile(Engine& engine, const std::string& fileName, int repetitions) {
  forEachPosition(engine, fileName, [&](Side& side) {
    std::ostream& out = std::cout;
    const Position& pos = *engine.position;
    out << pos << std::endl;
    out << "White Material = " << pos.white->material << std::endl;
    out << "Black Material = " << pos.black->material << std::endl;
    makeUnmakeSpeedLoop(side, repetitions);
  });
}

}  // namespace miret
