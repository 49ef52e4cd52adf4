#pragma once
// Small helpers shared by the Miret tests.
#include <string>

#include "board/bitboard.h"
#include "board/fen_reader.h"
#include "board/position.h"

namespace miret::test {

inline int sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

inline Bitboard squares(std::initializer_list<const char*> names) {
  Bitboard b = 0;
  for (const char* n : names) b |= squareBit(sq(n));
  return b;
}

// The one Position of a test process (building more draws further keys).
inline Position& position() {
  static Position p;
  return p;
}

inline Position& setUp(const std::string& fen) {
  Position& p = position();
  FenReader reader(fen);
  p.setUpFrom(reader);
  return p;
}

}  // namespace miret::test
