#include <cstring>
#include <mutex>

#include "app/engine_state.h"
#include "app/log.h"
#include "app/thinking.h"
#include "board/attacks.h"
#include "hash/hash_tables.h"
#include "platform/clock.h"
#include "search/picker.h"
#include "search/search.h"
#include "search/search_state.h"
#include "search/workers.h"
#include "app/main_loop.h"
#include "platform/console.h"
#include <cstdio>

namespace brint {

SearchState g_search;
PublishedRecords g_published;
SearchTotals g_totals;

namespace {

const std::int32_t aspiration_width[3] = {150, 50000, 20000};

} // namespace

void copy_pv(IterationRecord& to, const IterationRecord& from)
{
    to.pv_length = from.pv_length;
    std::memcpy(to.pv, from.pv, static_cast<std::size_t>(from.pv_length) * sizeof(Move));
}

void (*g_monitor_wake)() = nullptr;

void wake_monitor()
{
    if (g_monitor_wake != nullptr)
        g_monitor_wake();
}

void publish_iteration(const IterationRecord& record)
{
    {
        std::lock_guard<platform::RecursiveCriticalSection> guard(g_shared_lock);
        if (g_published.count >= kMaxPublished)
            return;
        IterationRecord& slot = g_published.records[g_published.count];
        slot = record;
        slot.splits = 0;
        slot.aborts = 0;
        copy_pv(slot, record);
        ++g_published.count;
    }
    wake_monitor();
}

void sum_statistics()
{
    SearchTotals t{};
    for (const CpuContext* cpu : cpu_table) {
        if (cpu == nullptr)
            continue;
        const SearchCounters& s = cpu->stats;
        const TableCounters& c = cpu->counters;
        t.nodes += s.nodes;
        t.qnodes += s.qnodes;
        t.deep_qnodes += s.deep_qnodes;
        t.tb_probes += s.tb_probes;
        t.tb_hits += s.tb_hits;
        t.check_extensions += s.check_extensions;
        t.mate_extensions += s.mate_extensions;
        t.singular_extensions += s.singular_extensions;
        t.one_reply_extensions += s.one_reply_extensions;
        t.splits += s.splits;
        t.aborts += s.aborts;
        t.idle_spins += s.idle_spins;
        t.tt_probes += c.tt_probes;
        t.tt_hits += c.tt_hits;
        t.tt_cutoffs += c.tt_cutoffs;
        t.pawn_probes += c.pawn_probes;
        t.pawn_hits += c.pawn_hits;
        t.king_probes += c.king_probes;
        t.king_hits += c.king_hits;
        const std::int32_t depth = std::atomic_ref<const std::int32_t>(cpu->selective_depth).load(std::memory_order_relaxed);
        if (depth > t.selective_depth)
            t.selective_depth = depth;
    }
    g_totals = t;
}

void clear_counters(CpuContext& cpu)
{
    SearchCounters& s = cpu.stats;
    for (Counter* c : {&s.nodes, &s.qnodes, &s.deep_qnodes, &s.tb_probes, &s.tb_hits, &s.check_extensions,
                       &s.mate_extensions, &s.singular_extensions, &s.one_reply_extensions, &s.splits, &s.aborts,
                       &s.idle_spins})
        c->clear();
    TableCounters& t = cpu.counters;
    for (Counter* c : {&t.tt_probes, &t.tt_hits, &t.tt_cutoffs, &t.pawn_probes, &t.pawn_hits, &t.king_probes,
                       &t.king_hits})
        c->clear();
}

std::uint64_t total_nodes()
{
    std::uint64_t nodes = 0;
    for (const CpuContext* cpu : cpu_table)
        if (cpu != nullptr)
            nodes += cpu->stats.nodes;
    return nodes;
}

void reset_search(const Board& game_board)
{
    for (CpuContext* cpu : cpu_table) {
        if (cpu == nullptr)
            continue;
        clear_counters(*cpu);
        cpu->selective_depth = 0;
        cpu->stack_index = -1;
        std::memcpy(static_cast<void*>(&cpu->board), &game_board,
                    offsetof(Board, undo) + static_cast<std::size_t>(game_board.stack_pos + 1) * sizeof(UndoEntry));
        clear_cpu_history(*cpu);
    }
    clear_shared_history();
}

void start_root_search(CpuContext& cpu)
{
    g_search.fail_count = 0;
    cpu.stack_index = -1;
    cpu.root_stack_pos = cpu.board.stack_pos;
    push_frame(cpu, g_search.root_alpha, g_search.root_beta, g_search.iteration.load() * 4, 2,
               in_check(cpu.board, cpu.board.turn), 0);
}

void report_search(CpuContext& cpu, std::int32_t alpha, std::int32_t beta, std::int32_t score, std::int32_t depth)
{
    sum_statistics();
    static thread_local IterationRecord record;
    record = IterationRecord{};
    record.alpha = alpha;
    record.beta = beta;
    record.score = score;
    record.depth = depth;
    record.nodes = g_totals.nodes;
    record.splits = g_totals.splits;
    record.aborts = g_totals.aborts;
    record.selective_depth = g_totals.selective_depth;
    record.time_ms = static_cast<std::int64_t>(platform::monotonicMs() - g_search.start_time);
    pv_walk(cpu, record);
    publish_iteration(record);
    log_printf("%s", think_sprint(record).c_str());
}

void start_root_search()
{
    CpuContext* cpu = idle_pop();
    if (cpu == nullptr) {
        std::printf("Couldn't get idle CPU! something is amiss . . .\n");
        platform::flushOutput();
        terminate_process(1);
    }
    start_root_search(*cpu);
    cpu->work_assigned.store(true);
    cpu->idle.store(false, std::memory_order_release);
}

bool finish_iteration(CpuContext& cpu, std::int32_t v)
{
    report_search(cpu, g_search.root_alpha, g_search.root_beta, v, g_search.iteration.load());
    const int k = g_search.fail_count;
    if (v > g_search.root_alpha && v < g_search.root_beta) {
        g_search.iteration.fetch_add(1);
        g_search.fail_count = 0;
        g_search.last_score.store(v);
        {
            std::lock_guard<platform::RecursiveCriticalSection> guard(g_shared_lock);
            g_search.use_hard_limit.store(false);
        }
        g_search.root_alpha = -10000;
        g_search.root_beta = v + 30 < 10000 ? v + 30 : 10000;
    } else if (k >= 3) {
        g_search.root_alpha = -10000;
        g_search.root_beta = 10000;
    } else {
        if (v <= g_search.root_alpha) {
            g_search.root_beta = v + 10;
            if (v - aspiration_width[k] <= -10000) {
                g_search.root_alpha = -10000;
                g_search.fail_count = k + 1;
            } else {
                g_search.root_alpha = v - aspiration_width[k + 1 < 3 ? k + 1 : 2];
                g_search.fail_count = k + 2;
            }
        } else {
            g_search.root_alpha = -10000;
            g_search.root_beta = v + aspiration_width[k] < 10000 ? v + aspiration_width[k] : 10000;
            g_search.fail_count = k + 1;
        }
        std::lock_guard<platform::RecursiveCriticalSection> guard(g_shared_lock);
        g_search.use_hard_limit.store(true);
    }
    const int iteration = g_search.iteration.load();
    if (iteration > 63 || iteration > g_search.max_depth)
        return false;
    const int fail_count = g_search.fail_count;
    start_root_search(cpu);
    g_search.fail_count = fail_count;
    return true;
}

void run_search_here(CpuContext& cpu, int max_rounds)
{
    start_root_search(cpu);
    for (int round = 0; round < max_rounds; ++round) {
        const std::int32_t v = negascout(cpu);
        if (g_search.stop.load())
            return;
        if (!finish_iteration(cpu, v))
            return;
    }
}

} // namespace brint
