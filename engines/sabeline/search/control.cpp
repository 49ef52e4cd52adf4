#include "search/control.h"

#include "platform/clock.h"

namespace sabeline {

SearchControl search_control;
PvRow pv_rows[PV_ROWS];
MultiPvSlot multipv_slots[MULTIPV_SLOTS];
int multipv_count = 0;
int multipv = 1;

namespace {
const std::uint64_t process_start = platform::monotonicMs();
}

std::int32_t now()
{
    return static_cast<std::int32_t>(platform::monotonicMs() - process_start);
}

} // namespace sabeline
