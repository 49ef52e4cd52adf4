// Search benchmark: fixed positions to a fixed depth on one thread; prints the
// node total (a regression figure) and the speed.
#include <cstdio>
#include <cstdlib>

#include "search/search.h"
#include "search/search_bench.h"

int main(int argc, char** argv)
{
    int depth = argc > 1 ? std::atoi(argv[1]) : tarno::kBenchDepth;
    if (depth < 1)
        depth = tarno::kBenchDepth;
    tarno::SearchPool(0).Initialize(32);
    tarno::BenchResult r = tarno::RunSearchBench(depth, true);
    long long ms = r.milliseconds > 0 ? r.milliseconds : 1;
    std::printf("time %lld ms, %lld nodes per second\n", ms, static_cast<long long>(r.nodes) * 1000 / ms);
    std::printf("bench nodes %lld\n", static_cast<long long>(r.nodes));
    return 0;
}
