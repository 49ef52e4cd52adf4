// The search benchmark: the bench positions to a fixed depth on one thread,
// then the node total as the search's regression signature.
// velsun_search_bench [maxdepth]   (default 7)
#include <cstdio>
#include <cstdlib>

#include "frontend/startup.h"
#include "frontend/threads.h"
#include "frontend/uci.h"

int main(int argc, char** argv)
{
    velsun::initEngine();
    velsun::BenchArguments bench;
    bench.maxDepth = argc > 1 ? std::atoi(argv[1]) : 7;
    const std::uint64_t nodes = velsun::runBench(bench);
    std::printf("bench nodes %llu\n", static_cast<unsigned long long>(nodes));
    velsun::quitRequested = true;
    velsun::stopHelpers();
    return 0;
}
