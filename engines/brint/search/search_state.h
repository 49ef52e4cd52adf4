#pragma once
// Search state shared by the CPUs and the front end.

#include <atomic>
#include <cstdint>

#include "search/search_types.h"

namespace brint {

struct SearchState {
    std::atomic<bool> stop{false};
    std::atomic<bool> searching{false};
    std::atomic<std::int32_t> iteration{1};
    std::atomic<std::int32_t> last_score{0};
    std::atomic<bool> use_hard_limit{false};
    std::atomic<Move> root_move{0};
    std::atomic<std::int32_t> root_move_number{0};
    std::atomic<std::uint64_t> node_limit{0}; // 0: none
    std::atomic<bool> node_limit_reached{false};
    // Written only by the CPU that completes the root.
    std::int32_t root_alpha = -10000;
    std::int32_t root_beta = 10000;
    std::int32_t fail_count = 0;
    std::int32_t max_depth = 63; // plies, the limit of this search
    std::uint64_t start_time = 0; // ms of the monotonic clock
};

extern SearchState g_search;

inline constexpr int kMaxPublished = 1008;

// The iteration records published by the search, read by the front end (under the shared lock).
struct PublishedRecords {
    IterationRecord records[kMaxPublished];
    int count = 0;
    int next_to_print = 0;
};

extern PublishedRecords g_published;

// Appends a record (dropped when the list is full); copies only the used PV.
// Wakes the front end's loop.
void publish_iteration(const IterationRecord& record);

// Called when a record is published or the node limit is reached, so the front
// end's loop runs its monitor at once (set by the program before any search).
extern void (*g_monitor_wake)();
void wake_monitor();

// Statistics totals over the CPU table.
struct SearchTotals {
    std::uint64_t nodes, qnodes, deep_qnodes, tb_probes, tb_hits;
    std::uint64_t tt_probes, tt_hits, tt_cutoffs, pawn_probes, pawn_hits, king_probes, king_hits;
    std::uint64_t check_extensions, mate_extensions, singular_extensions, one_reply_extensions;
    std::uint64_t splits, aborts, idle_spins;
    std::int32_t selective_depth;
};

// Zeroes one CPU's counters.
void clear_counters(CpuContext& cpu);

extern SearchTotals g_totals;

void sum_statistics();
std::uint64_t total_nodes();
void copy_pv(IterationRecord& to, const IterationRecord& from);

} // namespace brint
