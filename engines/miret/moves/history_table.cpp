#include "moves/history_table.h"

#include <cstring>

namespace miret {

void HistoryTable::clear() { std::memset(counters, 0, sizeof counters); }

}  // namespace miret
