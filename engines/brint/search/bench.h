#pragma once
// The search benchmark: fixed positions to a fixed depth on one CPU.

#include <cstdint>
#include <cstdio>

namespace brint {

inline constexpr int kBenchDepth = 6;

// Searches every bench position on the calling thread; the total node count.
// Prints one line per position to `out` when it is given.
std::uint64_t run_search_bench(int depth, std::FILE* out);

} // namespace brint
