#include "app/search_control.h"

#include "app/engine_state.h"

namespace brint {

void game_stop_search()
{
    if (!g_state.searching)
        return;
    g_state.searching = false;
}

// The worker threads themselves arrive with the parallel search; until then
// the count is the number the engine would run.
void game_set_threads(std::int32_t count)
{
    if (count < 0)
        count = 0;
    if (count > 16)
        count = 16;
    g_state.running_workers = count;
}

} // namespace brint
