#pragma once
// Move-ordering counters of one colour.
#include <cstdint>

namespace miret {

struct HistoryTable {
  static constexpr int Size = 7 * 64 * 64;  // 28,672 counters
  int32_t counters[Size];
  void clear();
};

}  // namespace miret
