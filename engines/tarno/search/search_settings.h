#pragma once
// Settings shared by all search objects, and the process-wide random numbers.

#include <atomic>
#include <cstdint>

#include "platform/rand15.h"

namespace tarno {

class IProtocolAdapter;

struct SearchSettings {
    std::int32_t cpuCount = 1;
    std::int32_t multiPV = 1;
    std::int32_t maxBookPly = 40;
    bool resignEnabled = true;
    std::int32_t resignThreshold = 1950;
    std::int32_t contempt = 0;
    std::int32_t tablebaseDepth = 6;
    std::int32_t checksInQuiescence = 1;
    std::int32_t checksInQuiescenceAfterNullMove = 1;
    std::int32_t extensionFactor = 2;
    bool razoringEnabled = true;
    std::atomic<bool> infiniteMode{false};
    bool outputEnabled = true; // all search output: moves, hints, results, thinking
    bool postEnabled = true;   // thinking output ("post"/"nopost")
    bool ThinkingShown() const { return outputEnabled && postEnabled; }
    bool showPv = false;
    bool icsMode = false;
    std::int32_t debugMode = 0;
    bool traceEnabled = false;
    std::atomic<bool> workersPaused{false};
    std::atomic<std::int32_t> stopFlag{0}; // written by the input thread, read by every search thread
    std::int32_t mpmaxcutamount = 4;
    std::int32_t mpmindistleaf = 3;
    std::int32_t mpmovesplayed = 2;
    std::int32_t mpoptimaldepth = 1;
    std::int32_t mpoptimalmoves = 1;
    std::int32_t tuningValues[3] = {6, 3, 0};
    IProtocolAdapter* outputAdapter = nullptr;
};

extern SearchSettings searchSettings;

// The process-wide 15-bit generator (0..32767), seeded from the calendar
// time at start; tests fix the seed through SeedRandom.
platform::Rand15& Random();
void SeedRandom(std::uint32_t seed);

} // namespace tarno
