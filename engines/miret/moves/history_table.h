#pragma once
// Move-ordering counters of one colour, by moving piece, destination and origin.
#include <cstdint>

#include "moves/move.h"

namespace miret {

struct HistoryTable {
  static constexpr int Size = 7 * 64 * 64;  // 28,672 counters
  static constexpr int32_t Limit = 8191;
  int32_t counters[Size];

  static int indexOf(Move m) { return int(m & 0x7FFF); }
  void clear();
  int32_t valueOf(Move m) const { return counters[indexOf(m)]; }
  // A quiet move that cut off at a node of the given remaining depth.
  void reward(Move m, int depth);
  // A quiet move searched without producing the cut-off.
  void penalise(Move m);
};

}  // namespace miret
