#pragma once
// Staged move pickers of the main and the quiescence search, the sort, and
// the history and killer tables.

#include <atomic>
#include <cstdint>

#include "search/search_types.h"

namespace brint {

// Shared history of plies 0 to 8, [colour][origin × 64 + destination].
extern std::atomic<std::int32_t> shared_history[2][4096];

// Sort keys.
inline constexpr std::int32_t KEY_EXCLUDED = INT32_MIN;
inline constexpr std::int32_t KEY_SINGULAR = 0x7D000000;
inline constexpr std::int32_t KEY_SECOND_SINGULAR = 0x7CFFFFFF;
inline constexpr std::int32_t KEY_HASH_MOVE = 0x7CFFFFFE;
inline constexpr std::int32_t KEY_WINNING = 0x7C000000;
inline constexpr std::int32_t KEY_QUEEN_PUSH = 0x7C000064;
inline constexpr std::int32_t KEY_QUEEN_PUSH_QS = 0x7A000064;
inline constexpr std::int32_t KEY_EVEN = 0x7A000000;
inline constexpr std::int32_t KEY_KILLER = 0x79000000;
inline constexpr std::int32_t KEY_QUIET_EVAL = 0x77000000;
inline constexpr std::int32_t KEY_LOSING = 0x7600C350;

// Orders the pairs by key (signed, high word) and move (low word), largest first.
void sort_moves(std::int32_t* keys, Move* moves, int count);

// The next move of the node at the CPU's current level, written into its
// stack entry; false when the node has no more moves.
bool next_move(CpuContext& cpu);
bool next_qsearch_move(CpuContext& cpu);

// After a node's move loop.
void update_history_and_killers(CpuContext& cpu);

// Cleared when a search starts.
void clear_shared_history();
void clear_cpu_history(CpuContext& cpu);

} // namespace brint
