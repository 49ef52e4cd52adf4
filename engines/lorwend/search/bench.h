#pragma once
// Fixed-depth searches of fixed positions on the calling thread.

#include <cstdint>

namespace lorwend {

struct BenchResult {
    std::uint64_t nodes = 0;
    std::uint64_t milliseconds = 0;
};

// Searches each bench position to the bench depth from a fresh 16 MB table
// and cleared move slots; the search's own lines are printed as usual.
BenchResult RunSearchBench();

} // namespace lorwend
