#pragma once
// One move record per ordered pair of squares; nothing in the engine fills or reads it.
#include <cstdint>
#include <iostream>

#include "moves/move.h"

namespace miret {

struct SquarePairRecord {
  Move move;
  uint32_t companion;
};

class SquarePairMoveTable {
 public:
  static constexpr int Size = 4096;
  SquarePairRecord records[Size] = {};

  static int indexOf(int a, int b) { return 64 * a + b; }
  void initialise() {}
  void clearAll();
  void clearMoves();
  // Long move text of every record, one per line, in blocks of 64 by the second square.
  void print(std::ostream& out = std::cout) const;
};

}  // namespace miret
