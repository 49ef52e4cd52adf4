// keltu_bench [depth]: fixed-depth searches of eight positions, one after
// another, with the table cleared before each; the last line is the node sum.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "engine/bench.h"

int main(int argc, char** argv) {
    const int depth = argc > 1 ? std::atoi(argv[1]) : keltu::benchDefaultDepth;
    if (depth < 1 || depth > 52) {
        std::fprintf(stderr, "usage: keltu_bench [depth 1..52]\n");
        return 2;
    }
    const std::uint64_t total = keltu::runBench(depth, [](const keltu::BenchResult& r) {
        std::printf("depth %d nodes %" PRId64 " ms %" PRId64 " nps %" PRId64 "\n", r.depth, r.nodes, r.ms, r.nps);
        std::fflush(stdout);
    });
    std::printf("bench nodes %" PRIu64 "\n", total);
    return 0;
}
