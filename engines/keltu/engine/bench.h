#pragma once
// The search benchmark: eight fixed positions searched to a fixed depth.

#include <cstdint>
#include <functional>

namespace keltu {

constexpr int benchDefaultDepth = 11;  // about half a minute to a minute

struct BenchResult {
    int depth;
    std::int64_t nodes, ms, nps;
};

// Searches each position as "sd depth" does (no output, no input polls, the
// table cleared first) and returns the sum of the nodes.
std::uint64_t runBench(int depth, const std::function<void(const BenchResult&)>& report);

} // namespace keltu
