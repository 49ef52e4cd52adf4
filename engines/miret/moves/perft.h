#pragma once
// Perft and the generator speed test.
#include <cstdint>
#include <ostream>

namespace miret {

class Side;

struct PerftCounters {
  uint64_t nodes = 0;
  uint64_t captures = 0;
  uint64_t promotions = 0;
  uint64_t castles = 0;
};

// Counts the leaves of the legal move tree to depth (0 behaves as 1) and prints the report.
uint64_t runPerft(Side& side, int depth, PerftCounters& counters, std::ostream& out);
// Counts only; no report.
void perftCount(Side& side, int depth, PerftCounters& counters);
void generatorSpeedTest(Side& side, std::ostream& out, int repetitions = 4000000);

}  // namespace miret
