#pragma once
// The fixed search benchmark: positions searched to a fixed depth on one
// thread from a cleared table; its node total is a regression figure.

#include <cstdint>

namespace tarno {

inline constexpr int kBenchDepth = 7;
inline constexpr int kBenchHashMegabytes = 32;

struct BenchResult {
    std::int64_t nodes = 0;
    std::int64_t milliseconds = 0;
};

// Runs every bench position at the depth on the main search object (with
// threads - 1 workers beside it); prints one line per position when verbose.
BenchResult RunSearchBench(int depth, bool verbose, int threads = 1);

} // namespace tarno
