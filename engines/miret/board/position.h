#pragma once
// The game: board, the two sides and the history of position states.
#include <string>

#include "board/bitboard.h"
#include "board/game_vector.h"
#include "board/side.h"

namespace miret {

class FenReader;

class Position {
 public:
  Position();
  ~Position();
  Position(const Position&) = delete;
  Position& operator=(const Position&) = delete;

  GameVector history;
  Bitboard occupancy = 0;
  uint8_t board[64] = {};
  Side* white = nullptr;
  Side* black = nullptr;
  Side* sideToMove = nullptr;

  void clear();
  void setUpFrom(FenReader& source);
  void setUpStartPosition();
  void switchSide() { sideToMove = sideToMove->opponent; }
  GameState& top() const { return *history.top; }

  static void buildSharedTables();

 private:
  void computeKeyFromScratch();
};

}  // namespace miret
