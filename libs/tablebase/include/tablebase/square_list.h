// The men of one side as the index functions read them, and the index-function
// interface.
#pragma once

#include <cstdint>

#include "tablebase/config.h"

namespace TABLEBASE_NS {

// Squares are 0..63 = 8 * rank + file (a1 = 0, h8 = 63); White's pawns move up.
inline constexpr int32_t kNoEnPassant = 127;

// Slots of a TablebaseSquareList: three per kind of man, the king last.
enum SquareSlot : int {
  kPawnSlot = 0,
  kKnightSlot = 3,
  kBishopSlot = 6,
  kRookSlot = 9,
  kQueenSlot = 12,
  kKingSlot = 15,
};

// One side's men: entries 0-2 pawns, 3-5 knights, 6-8 bishops, 9-11 rooks,
// 12-14 queens, 15 the king. Like men may stand in their entries in any order;
// entries beyond the table's men are never read.
struct TablebaseSquareList {
  int32_t square[16];
};

// The form in which an index function receives one side's men. Builds that take
// the men in another form replace this type and readSquare; the index functions
// read every square through readSquare and nothing else.
using SideInput = TablebaseSquareList;

inline int32_t readSquare(const SideInput* side, int slot) { return side->square[slot]; }

// Index of a position within one table side. enPassantSquare is 127 when no
// en-passant capture is possible; coloursReversed is 0 or 1. The function reads
// only its arguments and the library's constant and enumeration tables.
using TablebaseIndexFunction = uint64_t (*)(const SideInput* whiteSquares, const SideInput* blackSquares,
                                            int32_t enPassantSquare, int32_t coloursReversed);

}  // namespace TABLEBASE_NS
