#include "app/engine_state.h"

#include "app/options.h"
#include "board/board.h"

namespace brint {

EngineState g_state;
platform::Rand15 g_random;
platform::RecursiveCriticalSection g_shared_lock;

void reset_engine_state()
{
    g_state = EngineState{};
    set_start_position(g_state.board);
    g_state.max_depth = kMaxDepthDefault;
    g_state.game_state = 3;
    g_state.mode = NORMAL;
    set_option_defaults();
}

} // namespace brint
