// Search speed: ten fixed positions to a fixed depth, one thread.
#include <cstdio>

#include "board/position.h"
#include "eval/evaluate.h"
#include "search/bench.h"

int main()
{
    using namespace torvek;
    InitTables();
    InitKeys();
    InitEvalTables();
    const BenchResult r = RunSearchBench([](const std::string& fen, std::uint64_t nodes) {
        std::printf("%-72s %llu nodes\n", fen.c_str(), static_cast<unsigned long long>(nodes));
    });
    std::printf("depth %d, %llu ms, %llu nodes per second\n", BenchDepth, static_cast<unsigned long long>(r.milliseconds),
                static_cast<unsigned long long>(r.nodes * 1000 / (r.milliseconds ? r.milliseconds : 1)));
    std::printf("bench nodes %llu\n", static_cast<unsigned long long>(r.nodes));
    return 0;
}
