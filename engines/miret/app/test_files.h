#pragma once
// Tests run over every position of an EPD file: perft, the generator speed test and
// the make/unmake loop. Each prints "Position <line>" and the board first.
#include <cstdint>
#include <string>

namespace miret {

class Engine;

constexpr int GeneratorSpeedRepetitions = 4000000;
constexpr int MakeUnmakeRepetitions = 1000000;

// A file that cannot be opened ends the process (-1).
void runPerftFile(Engine& engine, uint8_t depth, const std::string& fileName);
void runGeneratorSpeedFile(Engine& engine, const std::string& fileName,
                           int repetitions = GeneratorSpeedRepetitions);
void runMakeUnmakeFile(Engine& engine, const std::string& fileName, int repetitions = MakeUnmakeRepetitions);

}  // namespace miret
