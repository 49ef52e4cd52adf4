// The men of one side as the index functions read them, and the index-function
// interface.
#pragma once

#include <cstdint>
#include <cstring>

#include "tablebase/config.h"
#include "tablebase/tarno_layout.h"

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

// One side's men packed by kind: entry 1 pawns, 2 knights, 3 bishops, 4 rooks,
// 5 queens, 6 the king (entry 0 is not read); the first man of a kind in bits
// 0-5, the second in bits 6-11, the third in bits 12-17.
struct PackedSideSquares {
  int32_t entry[7];
};
inline constexpr int kPackedKingEntry = 6;
inline constexpr int kPackedSquareBits = 6;

// The form in which an index function receives one side's men in this build.
// The index functions read every square through readSquare and nothing else.
#if TABLEBASE_INPUT_FORM == 1
using SideInput = TarnoPieceLists;

inline int32_t readSquare(const SideInput* side, int slot) {
  const int kind = slot == kKingSlot ? kTarnoKingKind : slot / 3;
  const int entry = slot == kKingSlot ? 0 : slot % 3;
  int32_t square;
  std::memcpy(&square,
              reinterpret_cast<const unsigned char*>(side) + kTarnoPieceListOffset + kTarnoPieceListStride * kind +
                  sizeof(int32_t) * entry,
              sizeof square);
  return BoardSquareToTablebaseSquare(square);
}
#elif TABLEBASE_INPUT_FORM == 2
using SideInput = PackedSideSquares;

inline int32_t readSquare(const SideInput* side, int slot) {
  if (slot == kKingSlot) return side->entry[kPackedKingEntry] & 63;
  return (side->entry[slot / 3 + 1] >> (kPackedSquareBits * (slot % 3))) & 63;
}
#else
using SideInput = TablebaseSquareList;

inline int32_t readSquare(const SideInput* side, int slot) { return side->square[slot]; }
#endif

// Index of a position within one table side. enPassantSquare is 127 when no
// en-passant capture is possible; coloursReversed is 0 or 1. The function reads
// only its arguments and the library's constant and enumeration tables.
using TablebaseIndexFunction = uint64_t (*)(const SideInput* whiteSquares, const SideInput* blackSquares,
                                            int32_t enPassantSquare, int32_t coloursReversed);

}  // namespace TABLEBASE_NS
