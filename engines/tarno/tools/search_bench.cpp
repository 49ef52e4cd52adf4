// Search benchmark: fixed positions to a fixed depth. Prints the time to
// depth and the speed with 1, 2, 4, 8 and 12 threads (a speed-up figure),
// then the one-thread node total (a regression figure).
//   tarno_search_bench [depth]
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
    for (int threads : {2, 4, 8, 12}) {
        tarno::BenchResult r = tarno::RunSearchBench(depth, false, threads);
        long long ms = r.milliseconds > 0 ? r.milliseconds : 1;
        std::printf("threads %2d: depth %d in %lld ms, %lld nodes, %lld nodes per second\n", threads, depth, ms,
                    static_cast<long long>(r.nodes), static_cast<long long>(r.nodes) * 1000 / ms);
        std::fflush(stdout);
    }
    tarno::BenchResult r = tarno::RunSearchBench(depth, true);
    long long ms = r.milliseconds > 0 ? r.milliseconds : 1;
    std::printf("threads  1: depth %d in %lld ms, %lld nodes, %lld nodes per second\n", depth, ms,
                static_cast<long long>(r.nodes), static_cast<long long>(r.nodes) * 1000 / ms);
    std::printf("bench nodes %lld\n", static_cast<long long>(r.nodes));
    return 0;
}
