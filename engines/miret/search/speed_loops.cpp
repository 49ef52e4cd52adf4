#include "search/speed_loops.h"

#include "board/side.h"

namespace miret {

namespace {

void generatePseudoLegal(const Side& side, MoveList& list) {
  side.generateCaptures(list);
  side.generateCastles(list);
  side.generateQuiet(list);
}

}  // namespace

int moveGenerationSpeedLoop(const Side& side, int count) {
  MoveList list;
  if (count <= 0) return 0;
  for (int n = 0; n < count; ++n) {
    list.count = 0;
    generatePseudoLegal(side, list);
  }
  return list.count;
}

int makeUnmakeSpeedLoop(Side& side, int count) {
  MoveList list;
  generatePseudoLegal(side, list);
  for (int n = 0; n < count; ++n) {
    for (int i = 0; i < list.count; ++i) {
      const MoveEntry& e = list.entries[i];
      side.makeMove(e.move, uint32_t(e.score));
      side.unmakeMove(e.move, uint32_t(e.score));
    }
  }
  return list.count;
}

}  // namespace miret
