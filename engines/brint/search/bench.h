#pragma once
// The search benchmarks: fixed positions to a fixed depth on one CPU, and
// through the worker threads.

#include <cstdint>
#include <cstdio>

namespace brint {

inline constexpr int kBenchDepth = 6;

// Searches every bench position on the calling thread; the total node count.
// Prints one line per position to `out` when it is given.
std::uint64_t run_search_bench(int depth, std::FILE* out);

inline constexpr int kWorkerBenchDepth = 9;

struct WorkerBenchResult {
    std::uint64_t nodes = 0;
    std::uint64_t ms = 0;
    std::uint64_t idle_spins = 0;
    std::uint64_t splits = 0;
};

// Searches every bench position through `workers` worker threads (started
// here and stopped at the end), each from empty tables.
WorkerBenchResult run_worker_bench(int workers, int depth);

} // namespace brint
