#pragma once
// The node search of one CPU (explicit frame stack), the quiescence search,
// the repetition test and the iteration loop.

#include <cstdint>

#include "search/search_types.h"

namespace brint {

// Prepares a CPU's frames (pool, owner) and its stack; run once per CPU.
void cpu_init(CpuContext& cpu, int id);


void push_frame(CpuContext& cpu, std::int32_t alpha, std::int32_t beta, std::int32_t depth, std::int32_t kind,
                bool in_check, std::int32_t ply);

// Runs the CPU's stack until it is empty: the root's score; -10000 when stopped.
std::int32_t negascout(CpuContext& cpu);
std::int32_t qsearch(CpuContext& cpu);

// 0 no draw, 1 repetition, 2 fifty-move rule; sets the frame's no_cutoff.
int repetition_test(const Board& board, int ply, SearchFrame& frame);

// Search start for every CPU in the table: counters, stacks, boards copied
// from `game_board`, history and killers cleared.
void reset_search(const Board& game_board);

// Pushes the root of the current iteration on the CPU's stack.
void start_root_search(CpuContext& cpu);
// Hands the root to an idle CPU and releases it from its idle spin.
void start_root_search();

// Builds and publishes the record of a root result.
void report_search(CpuContext& cpu, std::int32_t alpha, std::int32_t beta, std::int32_t score, std::int32_t depth);

// After a root search that returned v normally: report, aspiration, next
// root; false when the search has reached its last iteration.
bool finish_iteration(CpuContext& cpu, std::int32_t v);

// The iterations on the calling thread with one CPU, until the last
// iteration, the stop flag, or `max_rounds` root searches.
void run_search_here(CpuContext& cpu, int max_rounds = 1000);

// A test hook: called with every child frame pushed (the CPU's top level).
using WindowHook = void (*)(const CpuContext& cpu, const SearchFrame& child);
extern WindowHook g_window_hook;

} // namespace brint
