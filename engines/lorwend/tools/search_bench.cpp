// Benchmark: fixed-depth searches of fixed positions, one thread.
#include <cstdio>

#include "search/bench.h"

int main() {
    const lorwend::BenchResult result = lorwend::RunSearchBench();
    std::printf("search: %llu nodes, %llu ms, %.0f nodes per second\n",
                static_cast<unsigned long long>(result.nodes), static_cast<unsigned long long>(result.milliseconds),
                result.milliseconds ? double(result.nodes) * 1000.0 / double(result.milliseconds) : 0.0);
    std::printf("bench nodes %llu\n", static_cast<unsigned long long>(result.nodes));
}
