// The three-word move record.
#pragma once

#include <cstdint>

namespace wendimor {

struct Move {
  std::uint32_t word;  // from 0-7, to 8-15, piece 16-20, captured 21-25, flag 26-31
  std::int32_t score;
  std::int32_t picked;
};

enum MoveFlag {
  kFlagWhiteDoubleStep = 10,
  kFlagBlackDoubleStep = 11,
  kFlagWhiteEnPassant = 12,
  kFlagBlackEnPassant = 13,
  kFlagWhiteCastleKing = 21,
  kFlagWhiteCastleQueen = 22,
  kFlagBlackCastleKing = 24,
  kFlagBlackCastleQueen = 28,
};

inline std::uint32_t PackMove(int from, int to, int piece, int captured, int flag) {
  return static_cast<std::uint32_t>(from) | static_cast<std::uint32_t>(to) << 8 |
         (static_cast<std::uint32_t>(piece) & 31u) << 16 | (static_cast<std::uint32_t>(captured) & 31u) << 21 |
         (static_cast<std::uint32_t>(flag) & 63u) << 26;
}
inline int MoveFrom(const Move& m) { return static_cast<int>(m.word & 0xFF); }
inline int MoveTo(const Move& m) { return static_cast<int>(m.word >> 8 & 0xFF); }
inline int SignExtend5(std::uint32_t v) { return static_cast<int>(v & 16 ? (v | ~31u) : v); }
inline int MovePiece(const Move& m) { return SignExtend5(m.word >> 16 & 31); }
inline int MoveCaptured(const Move& m) { return SignExtend5(m.word >> 21 & 31); }
inline int MoveFlag(const Move& m) { return static_cast<std::int32_t>(m.word) >> 26; }

inline bool IsPromotionFlag(int flag) { return flag != 0 && flag >= -5 && flag <= 5; }

}  // namespace wendimor
