#include "search/bench.h"

#include <cstring>
#include <memory>

#include "app/engine_state.h"
#include "app/search_control.h"
#include "board/text.h"
#include "hash/hash_tables.h"
#include "platform/clock.h"
#include "search/search.h"
#include "search/search_state.h"
#include "search/workers.h"

namespace brint {

namespace {

void clear_trans_table()
{
    std::memset(g_trans_table.words, 0,
                static_cast<std::size_t>(g_trans_table.bucket_count) * kTtBucketEntries * kTtEntryWords * 4);
}

// Empties the tables in place (a fresh allocation would fault its pages in again).
void clear_tables(CpuContext& cpu)
{
    clear_trans_table();
    for (EvalTable* table : {&cpu.pawn_table, &cpu.king_table})
        std::memset(table->words, 0, static_cast<std::size_t>(table->count) * kEvalEntryWords * 4);
}

const char* const bench_positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P3/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
};

} // namespace

std::uint64_t run_search_bench(int depth, std::FILE* out)
{
    auto cpu = std::make_unique<CpuContext>();
    cpu_init(*cpu, 0);
    CpuContext* saved = cpu_table[0];
    cpu_table[0] = cpu.get();
    hash_resize();
    cpu_hash_resize(*cpu);
    std::uint64_t total = 0;
    for (const char* fen : bench_positions) {
        // Every position starts from empty tables, so the count does not depend on the order.
        clear_tables(*cpu);
        int used = 0;
        set_board_from_fen(g_state.board, fen, &used);
        g_search.stop.store(false);
        g_search.iteration.store(1);
        g_search.last_score.store(0);
        g_search.root_alpha = -10000;
        g_search.root_beta = 10000;
        g_search.max_depth = depth;
        g_search.start_time = platform::monotonicMs();
        g_published.count = 0;
        const std::uint64_t start = platform::monotonicMs();
        reset_search(g_state.board);
        run_search_here(*cpu);
        const std::uint64_t nodes = cpu->stats.nodes;
        const std::uint64_t ms = platform::monotonicMs() - start;
        total += nodes;
        if (out != nullptr)
            std::fprintf(out, "%-70s nodes %10llu  %6llu ms  %9.0f nodes/s\n", fen, static_cast<unsigned long long>(nodes),
                         static_cast<unsigned long long>(ms), ms > 0 ? nodes * 1000.0 / static_cast<double>(ms) : 0.0);
    }
    cpu_hash_free(*cpu);
    cpu_table[0] = saved;
    return total;
}

WorkerBenchResult run_worker_bench(int workers, int depth)
{
    const Mode saved_mode = g_state.mode;
    const bool saved_post = g_state.post;
    g_state.mode = XBOARD; // no thinking output
    g_state.post = false;
    hash_resize();
    game_set_threads(workers);
    WorkerBenchResult result;
    for (const char* fen : bench_positions) {
        clear_trans_table();
        int used = 0;
        set_board_from_fen(g_state.board, fen, &used);
        g_state.max_depth = depth;
        g_limits.target = g_limits.hard = UINT64_MAX;
        const std::uint64_t start = platform::monotonicMs();
        if (!game_start_search())
            continue;
        IterationRecord record;
        while (!search_monitor(true, platform::monotonicMs(), record))
            platform::sleepMs(1);
        result.ms += platform::monotonicMs() - start;
        result.nodes += g_totals.nodes;
        result.idle_spins += g_totals.idle_spins;
        result.splits += g_totals.splits;
    }
    game_set_threads(0);
    g_state.mode = saved_mode;
    g_state.post = saved_post;
    return result;
}

} // namespace brint
