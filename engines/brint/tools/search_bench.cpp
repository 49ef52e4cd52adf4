// Search benchmark: fixed positions to a fixed depth on one CPU.
#include <cstdio>

#include "app/engine_state.h"
#include "board/tables.h"
#include "eval/eval_sets.h"
#include "platform/clock.h"
#include "search/bench.h"

int main()
{
    brint::init_bitboard_tables();
    brint::init_eval_sets();
    brint::reset_engine_state();
    const std::uint64_t start = platform::monotonicMs();
    const std::uint64_t nodes = brint::run_search_bench(brint::kBenchDepth, stdout);
    const std::uint64_t ms = platform::monotonicMs() - start;
    std::printf("total: %llu nodes in %llu ms (%.0f nodes/s)\n", static_cast<unsigned long long>(nodes),
                static_cast<unsigned long long>(ms), ms > 0 ? nodes * 1000.0 / static_cast<double>(ms) : 0.0);
    std::printf("bench nodes %llu\n", static_cast<unsigned long long>(nodes));
    return 0;
}
