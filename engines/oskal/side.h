// Colour traits shared by the white and black forms of the generators.
#pragma once

#include <cstdint>

#include "board.h"

namespace oskal::side {

// Vertical mirror of a step: rank part negated, file part kept.
constexpr int Mirror(int d) {
  int df = ((d % 16) + 16 + 8) % 16 - 8;
  return -(d - df) + df;
}

template <bool B>
struct Side {
  static constexpr std::uint8_t kOwn = B ? 0x08 : 0x10;
  static constexpr std::uint8_t kEnemy = B ? 0x10 : 0x08;
  static constexpr int kFwd = B ? -16 : 16;
  static constexpr std::uint8_t kPawnCode = B ? kBPawn : kWPawn;
  static constexpr std::uint8_t kEnemyPawn = B ? kWPawn : kBPawn;
  static constexpr int Step(int whiteStep) { return B ? Mirror(whiteStep) : whiteStep; }
  // Rank counted from the side's own first rank.
  static int RelRank(int s) { return B ? 7 - (s >> 4) : s >> 4; }

  static bool Own(std::uint8_t c) { return (c & 0x98) == kOwn; }
  static bool Enemy(std::uint8_t c) { return (c & 0x98) == kEnemy; }
  static int OwnKing(const TBoard& b) { return B ? b.blackKing : b.whiteKing; }
  static int EnemyKing(const TBoard& b) { return B ? b.whiteKing : b.blackKing; }
  static std::uint32_t OwnCounts(const TBoard& b) { return B ? b.blackCounts : b.whiteCounts; }
  static std::uint32_t EnemyCounts(const TBoard& b) { return B ? b.whiteCounts : b.blackCounts; }
  static std::uint32_t EnemyFiles(const TBoard& b) { return B ? b.whiteFiles : b.blackFiles; }
  static std::uint32_t EnemyRanks(const TBoard& b) { return B ? b.whiteRanks : b.blackRanks; }
  static const std::uint8_t* OwnList(const TBoard& b) { return B ? b.blackList : b.whiteList; }
};

inline bool HasKnight(std::uint32_t counts) { return (counts & 0xF00) != 0; }
inline bool HasDiagonal(std::uint32_t counts) { return (counts & 0xF0F000) != 0; }
inline bool HasLine(std::uint32_t counts) { return (counts & 0xFF0000) != 0; }
inline bool IsDiagonalSlider(std::uint8_t c) { return Kind(c) == kBishop || Kind(c) == kQueen; }
inline bool IsLineSlider(std::uint8_t c) { return Kind(c) == kRook || Kind(c) == kQueen; }

constexpr int kKnightSteps[8] = {14, -14, 18, -18, 31, -31, 33, -33};
constexpr int kKingSteps[8] = {1, -1, 16, -16, 17, -17, 15, -15};
constexpr int kBishopSteps[4] = {17, -17, -15, 15};
constexpr int kRookSteps[4] = {16, -16, -1, 1};

}  // namespace oskal::side
