#pragma once
// Search control seen from the main thread: start, stop, the monitor, the
// time allotment and the worker threads.

#include <cstdint>

#include "app/engine_state.h"
#include "search/search_types.h"

namespace brint {

// Starts a search on the game board with the current limits; false (and no
// search) when the side to move has no legal move. Nothing when one runs.
bool game_start_search();

// Stops a running search and waits for the workers; nothing when none runs.
void game_stop_search();

// Brings the number of worker threads to `count` (0 at the end of the program).
void game_set_threads(std::int32_t count);

// The allotment of one move's time from the clock settings.
void allocate_time(TimeControl& tc, std::int32_t move_number, std::int32_t searches_since_book, bool ponder);
// What the clock must keep after a search: the answer's own latency (the loop
// noticing the stop, the workers halting, the move reaching the interface).
inline constexpr std::int64_t kAnswerMarginMs = 25;
// Caps target and maximum at half the clock left after the margin, so a short
// clock is never spent below what one answer takes (fixed times are kept).
// With an increment the margin is four increments: the allotment spends more
// than the increment, and the clock settles just above what it keeps, where
// a slow answer (a busy machine) must not end the game.
void keep_answer_margin(TimeControl& tc);
// allocate_time and the margin for the current game state, into g_limits.
void set_time_limits();

struct SearchLimits {
    std::uint64_t target = UINT64_MAX; // ms; the largest value never expires
    std::uint64_t hard = UINT64_MAX;
};
extern SearchLimits g_limits;

// One pass of the search monitor at `now` (ms of the monotonic clock): stop
// rules, and the stop itself when a stop code is set. True when the search
// ended in this pass (the result is in `result`).
bool search_monitor(bool keep_running, std::uint64_t now, IterationRecord& result);

// How long the loop may wait at `now` before the monitor must run (a search
// stopping, its time running out), at most `longest` ms.
int monitor_wait_ms(std::uint64_t now, int longest);

// The stop code the rules give now (0 when the search goes on).
std::int32_t stop_rules(bool keep_running, std::uint64_t now);

} // namespace brint
