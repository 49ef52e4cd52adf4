#include "eval/square_pair_table.h"

#include "board/move_text.h"

namespace miret {

void SquarePairMoveTable::clearAll() {
  for (SquarePairRecord& r : records) r = {0, 0};
}

void SquarePairMoveTable::clearMoves() {
  for (SquarePairRecord& r : records) r.move = 0;
}

void SquarePairMoveTable::print(std::ostream& out) const {
  for (int b = 0; b < 64; ++b)
    for (int a = 0; a < 64; ++a) out << longText(records[indexOf(a, b)].move) << '\n';
  out.flush();
}

}  // namespace miret
