#pragma once
// Two-bit results of king and pawn against king positions, with allocation, clearing
// and the seeding of the won pawn-on-the-seventh entries. Nothing in the engine reads it.
#include <cstdint>
#include <iostream>

#include "moves/move.h"

namespace miret {

class Position;
class Side;

class BitBase {
 public:
  // Side to move (2) x pawn side's king (64) x pawn (64) x other king (64).
  static constexpr uint32_t SeededEntries = 524288;

  BitBase() = default;
  ~BitBase();
  BitBase(const BitBase&) = delete;
  BitBase& operator=(const BitBase&) = delete;

  uint32_t entries = 0;
  uint32_t sizeInBytes = 0;
  uint8_t* data = nullptr;
  Position* position = nullptr;  // scratch board while seeding

  // Allocates a zeroed table of four entries per byte and reports its size.
  void allocate(uint32_t entryCount, std::ostream& out = std::cout);
  void clear();
  // Allocates the full table and seeds it on the given position, which is left cleared.
  void build(Position& scratch, std::ostream& out = std::cout);

  int entry(uint32_t e) const { return (data[e / 4] >> (2 * (e % 4))) & 3; }
  void setEntry(uint32_t e, int value);

  // Side to move is the lowest digit.
  static uint32_t index(int sideToMove, int pawnSideKing, int pawn, int otherKing) {
    return ((uint32_t(pawnSideKing) * 64 + uint32_t(pawn)) * 64 + uint32_t(otherKing)) * 2 + uint32_t(sideToMove);
  }
  static int resultCode(int value);
  // Appends a pawn move onto `square` from each square a pawn there could move to.
  void retractedPawnMoves(int square, const Side& side, MoveList& list) const;
  static int constantResult(int) { return 2; }

 private:
  void seed();
};

}  // namespace miret
