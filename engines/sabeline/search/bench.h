#pragma once
// The search benchmark: fixed positions searched to a fixed depth.

#include <cstdint>

namespace sabeline {

constexpr int BENCH_DEPTH = 8;

// Searches every benchmark position to `depth` from a cleared table with the
// engine's output held back; returns the nodes of all searches.
std::uint64_t run_search_bench(int depth);

} // namespace sabeline
