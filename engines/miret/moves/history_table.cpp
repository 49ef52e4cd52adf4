#include "moves/history_table.h"

#include <cstring>

#include "search/search_statistics.h"

namespace miret {

void HistoryTable::clear() { std::memset(counters, 0, sizeof counters); }

void HistoryTable::reward(Move m, int depth) {
  int32_t& c = counters[indexOf(m)];
  int32_t h = c + depth * depth;
  if (h > Limit && searchStatistics.historyHalvingEnabled) h >>= 1;
  c = h;
}

void HistoryTable::penalise(Move m) {
  int32_t& c = counters[indexOf(m)];
  int32_t h = c - 1;
  if (h < -Limit && searchStatistics.historyHalvingEnabled) h /= 2;
  c = h;
}

}  // namespace miret
