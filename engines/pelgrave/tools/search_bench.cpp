// Search benchmark: nodes per second over fixed positions to a fixed depth, one thread.
#include <chrono>
#include <cstdio>

#include "search/bench.h"

int main()
{
    auto start = std::chrono::steady_clock::now();
    const std::uint64_t knoten = pelgrave::BenchKnoten();
    const double sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("search: %llu nodes in %.2f s, %.0f nodes per second\n", (unsigned long long)knoten, sekunden,
                sekunden > 0 ? knoten / sekunden : 0.0);
    std::printf("bench nodes %llu\n", (unsigned long long)knoten);
}
