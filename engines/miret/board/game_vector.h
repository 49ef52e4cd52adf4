#pragma once
// The growable stack of per-ply position records.
#include <cstdint>
#include <ostream>

#include "moves/move.h"

namespace miret {

struct GameState {
  Move move = 0;
  uint32_t undoWord = 0;
  uint64_t key = 0;
  uint64_t pawnKey = 0;
  uint16_t repetitionPlies = 0;  // plies since the last irreversible move
  uint8_t fiftyMoveClock = 0;
  uint8_t enPassantSquare = 0;   // square of the pawn that just double-stepped, 0 = none
  uint8_t castling[2] = {0, 0};  // per colour: 1 king side, 2 queen side, 4/8 castled
};

class GameVector {
 public:
  static constexpr int InitialCapacity = 512;
  static constexpr int SearchReserve = 63;  // records kept free for search plies

  GameVector();
  ~GameVector();
  GameVector(const GameVector&) = delete;
  GameVector& operator=(const GameVector&) = delete;

  int32_t capacity;
  GameState* begin;
  GameState* root;
  GameState* top;

  void pushMove(Move m);
  void pushNullMove();
  void grow();
  // Resets to the first record with move and fields from key on zeroed.
  void reset();

  bool isRepetition() const;
  bool isThreefoldRepetition() const;
  bool isFiftyMoveDraw() const { return top->fiftyMoveClock >= 100; }
  int rootIndex() const { return int(root - begin); }
  void dump(std::ostream& out) const;
};

}  // namespace miret
