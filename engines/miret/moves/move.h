#pragma once
// The 32-bit move word and the fixed-capacity move list.
#include <cstdint>
#include <ostream>
#include <string>

namespace miret {

using Move = uint32_t;  // 0 = no move

constexpr Move KingCastleFlag = 0x200000;
constexpr Move QueenCastleFlag = 0x400000;
constexpr Move CastleMask = 0x600000;
constexpr Move EnPassantFlag = 0x800000;
constexpr Move CheckFlag = 0x1000000;
constexpr Move MateFlag = 0x2000000;
constexpr Move CaptureOrPromotionMask = 0x1F8000;
constexpr Move WithoutCheckFlags = 0xFCFFFFFF;

constexpr int moveFrom(Move m) { return int(m & 0x3F); }
constexpr int moveTo(Move m) { return int((m >> 6) & 0x3F); }
constexpr int movePiece(Move m) { return int((m >> 12) & 7); }
constexpr int moveCaptured(Move m) { return int((m >> 15) & 7); }
constexpr int movePromotion(Move m) { return int((m >> 18) & 7); }
constexpr bool isCastle(Move m) { return m & CastleMask; }
constexpr bool isEnPassant(Move m) { return m & EnPassantFlag; }

constexpr Move composeMove(int from, int to, int piece, int captured = 0, int promotion = 0, Move flags = 0) {
  return Move(from) | (Move(to) << 6) | (Move(piece) << 12) | (Move(captured) << 15) |
         (Move(promotion) << 18) | flags;
}

struct MoveEntry {
  Move move;
  int32_t score;
};

struct MoveList {
  static constexpr int Capacity = 256;
  int32_t count = 0;
  MoveEntry entries[Capacity] = {};

  // Appends with score 0; a full list drops the move (only odd set-up positions get there).
  void append(Move m) {
    if (count < Capacity) entries[count++] = {m, 0};
  }
  void removeAt(int index);
  bool containsMove(Move m) const;
  void toText(std::string& out) const;           // coordinate texts joined by blanks
  void toAlgebraicText(std::string& out) const;  // long texts; "???" for an empty list
};

std::ostream& operator<<(std::ostream& out, const MoveList& list);

}  // namespace miret
