// What the Tarno build reads of the Tarno engine's records: its board squares,
// the piece lists of one side and the table of material counts. The engine
// owns these records; the library only reads them at the offsets fixed here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tablebase/config.h"

namespace TABLEBASE_NS {

// The engine's board has 16 columns per row and a1 at 48.
inline constexpr int32_t kTarnoBoardA1 = 48;
inline constexpr int32_t kTarnoBoardRowStride = 16;

// The library's square (0..63) of an engine board square.
constexpr int32_t BoardSquareToTablebaseSquare(int32_t c) { return (c / 16) * 8 + (c % 8) - 24; }

// The engine's board square of a library square (the inverse, for callers and
// tests that build engine records).
constexpr int32_t TablebaseSquareToBoardSquare(int32_t square) {
  return kTarnoBoardA1 + (square / 8) * kTarnoBoardRowStride + square % 8;
}

// One side's piece lists: for kind k (0 pawns, 1 knights, 2 bishops, 3 rooks,
// 4 queens, 5 the king) a list of signed 32-bit board squares begins
// kTarnoPieceListOffset + kTarnoPieceListStride * k bytes after the start of
// the record; the side's men of that kind stand in its first entries. Nothing
// else of the record is read, so the type stays opaque here.
struct TarnoPieceLists;
inline constexpr size_t kTarnoPieceListOffset = 64;
inline constexpr size_t kTarnoPieceListStride = 128;
inline constexpr int kTarnoKingKind = 5;
// Bytes a record must span for every list to be readable.
inline constexpr size_t kTarnoPieceListsBytes = kTarnoPieceListOffset + kTarnoPieceListStride * 6;

// The engine's material counts: count[type][colour], colour 0 White, 1 Black;
// types 1 pawns, 2 knights, 3 bishops, 4 rooks, 5 queens; type 0 is not read.
// Kings are not counted.
struct TarnoPieceCounts {
  int32_t count[6][2];
};

}  // namespace TABLEBASE_NS
