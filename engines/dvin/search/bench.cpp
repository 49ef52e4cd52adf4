#include "search/bench.h"

#include <cstdio>

#include "board/position.h"
#include "search/hashtable.h"
#include "search/limits.h"
#include "search/root.h"
#include "uci/startup.h"

namespace dvin {

std::uint64_t run_search_bench(int depth)
{
    std::uint64_t total = 0;
    const int mode = searchMode, limit = depthLimit, ponder = pondering;
    for (int i = 0; i < 10; ++i) {
        position_set(g_position, profile_positions[i]);
        hashtable_clear();
        searchMode = MODE_DEPTH;
        depthLimit = depth;
        pondering = 0;
        search_root(g_position);
        total += search_lastNodes();
    }
    searchMode = mode;
    depthLimit = limit;
    pondering = ponder;
    return total;
}

} // namespace dvin
