#include "board/perft.h"

#include "board/makemove.h"
#include "board/movegen.h"

namespace wendimor {

std::uint64_t Perft(int depth) {
  if (depth <= 0) return 1;
  Move list[kMoveListSize];
  Move* end = GenerateMoves(list);
  std::uint64_t nodes = 0;
  for (Move* m = list; m != end; ++m) {
    if (MakeMove(*m) == 0) nodes += depth == 1 ? 1 : Perft(depth - 1);
    UnmakeMove();
  }
  return nodes;
}

}  // namespace wendimor
