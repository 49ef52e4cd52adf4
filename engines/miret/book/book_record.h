#pragma once
// One book entry: a (position, move) pair with the results of its games, and its
// 24-byte little-endian layout in a book node.
#include <array>
#include <cstdint>

#include "moves/move.h"

namespace miret {

struct BookRecord {
  static constexpr int Size = 24;
  static constexpr int KeySize = 12;  // position key and move: the sort key
  static constexpr int PositionKeySize = 8;

  uint64_t key = 0;  // Zobrist key of the position
  Move move = 0;     // played from that position
  int32_t games = 0;
  int32_t wins = 0;  // by the side that played the move
  int32_t draws = 0;

  int64_t losses() const { return int64_t(games) - wins - draws; }
  // Score of the move for the side that played it, in percent; 0 without games.
  int64_t scorePercent() const;

  void write(uint8_t* out) const;
  static BookRecord read(const uint8_t* in);
  // The 12 sort-key bytes as they stand in the file.
  std::array<uint8_t, KeySize> sortKey() const;
};

// The first 8 key bytes of a position, as the book compares them.
std::array<uint8_t, BookRecord::PositionKeySize> positionKeyBytes(uint64_t key);

// Little-endian field access in node buffers.
int32_t readInt32(const uint8_t* in);
void writeInt32(uint8_t* out, int32_t value);

}  // namespace miret
