#pragma once
// Search control seen from the main thread: start, stop and the workers.

#include <cstdint>

namespace brint {

// Stops a running search and waits for the workers; nothing when none runs.
void game_stop_search();

// Brings the number of worker threads to `count` (0 at the end of the program).
void game_set_threads(std::int32_t count);

} // namespace brint
