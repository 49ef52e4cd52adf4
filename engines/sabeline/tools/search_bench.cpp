// Search speed: fixed positions to a fixed depth, one thread.
#include <cinttypes>
#include <cstdio>

#include "platform/clock.h"
#include "search/bench.h"
#include "uci/uci.h"

using namespace sabeline;

int main()
{
    init_engine();
    std::uint64_t start = platform::monotonicMs();
    std::uint64_t nodes = run_search_bench(BENCH_DEPTH);
    std::uint64_t ms = platform::monotonicMs() - start;
    if (ms == 0)
        ms = 1;
    std::printf("search depth %d: %" PRIu64 " ms, %" PRIu64 " nodes per second\n", BENCH_DEPTH, ms, nodes * 1000 / ms);
    std::printf("bench nodes %" PRIu64 "\n", nodes);
    return 0;
}
