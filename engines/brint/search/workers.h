#pragma once
// Worker threads ("CPUs"): the start barrier, the idle list, starting and
// stopping threads.

#include <cstdint>

#include "search/parallel.h"
#include "search/search_types.h"

namespace brint {

// Number of running worker threads.
int worker_count();

// The thread body of CPU `id`.
void worker_cpu(int id);

// Releases the workers from the start barrier and waits until all took up the work.
void wake_workers();

// Waits until every worker is back at the barrier ("CPUs wait event").
void wait_for_idle_workers();

void game_start_thread(int index);
void game_stop_thread(int index);

} // namespace brint
