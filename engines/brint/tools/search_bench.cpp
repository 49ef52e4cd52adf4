// Search benchmark: fixed positions to a fixed depth on one CPU, then through
// 1, 2 and 4 worker threads.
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
    for (int workers : {1, 2, 4}) {
        const brint::WorkerBenchResult r = brint::run_worker_bench(workers, brint::kWorkerBenchDepth);
        std::printf("%d worker%s, depth %d: %llu nodes in %llu ms (%.0f nodes/s), %llu splits, %llu idle spins\n",
                    workers, workers == 1 ? "" : "s", brint::kWorkerBenchDepth, static_cast<unsigned long long>(r.nodes),
                    static_cast<unsigned long long>(r.ms), r.ms > 0 ? r.nodes * 1000.0 / static_cast<double>(r.ms) : 0.0,
                    static_cast<unsigned long long>(r.splits), static_cast<unsigned long long>(r.idle_spins));
    }
    std::printf("bench nodes %llu\n", static_cast<unsigned long long>(nodes));
    return 0;
}
