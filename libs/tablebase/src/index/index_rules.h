// Building blocks shared by the index functions of every class: reading the
// men, normalising the board, king pairs, enumeration ranks, free-square and
// pawn numbers, and the numbering of like men.
#pragma once

#include <cstdint>

#include "tablebase/config.h"
#include "tablebase/enumeration.h"
#include "tablebase/square_list.h"
#include "tablebase/square_tables.h"

namespace TABLEBASE_NS {
namespace index_rules {

// Returned for input that no legal position gives (a square outside the board,
// kings next to each other); it lies beyond every table side.
inline constexpr uint64_t kInvalidIndex = ~uint64_t{0};

// First slot of the men of an enumeration kind in a TablebaseSquareList.
constexpr int slotOf(int kind) {
  return kind <= kKindP ? kPawnSlot : kind == kKindN ? kKnightSlot : kind == kKindB ? kBishopSlot
                                                     : kind == kKindR ? kRookSlot : kQueenSlot;
}

// True when any of the squares lies outside 0..63.
template <class... Squares>
inline bool offBoard(Squares... squares) {
  return ((static_cast<uint32_t>(squares) | ...) & ~uint32_t{63}) != 0;
}

// Normalisation without pawns: the first king into a1-d4 by mirroring, then into
// the king triangle by transposing; on the diagonal the second king decides.
struct PawnlessFrame {
  int32_t mask;
  bool transpose;
  int32_t operator()(int32_t square) const {
    square ^= mask;
    return transpose ? TransposeSquare[square] : square;
  }
};

inline PawnlessFrame pawnlessFrame(int32_t firstKing, int32_t secondKing) {
  int32_t mask = QuadrantMirrorMask[firstKing];
  int32_t first = firstKing ^ mask, second = secondKing ^ mask;
  bool transpose = !KingTriangle[first] || (!OffDiagonal[first] && !H1SideOrDiagonal[second]);
  return {mask, transpose};
}

// Normalisation with pawns: XOR every square (and the en-passant square) with
// this mask; the first king lands on files a-d, and with coloursReversed the
// ranks are mirrored too.
inline int32_t pawnMask(int32_t firstKing, int32_t coloursReversed) {
  return FileMirrorMask[firstKing] ^ ColoursReversedMask[coloursReversed & 1];
}

// The enumeration squares of the black-to-move members: the board mirrored top
// to bottom.
inline int32_t mirrorRanks(int32_t square) { return square ^ 56; }

// Rank of a man of the kind on square s among the squares enumerated against
// the second king, less one when the first king stands on a lower enumerated
// square.
inline uint32_t enumRank(int kind, int32_t secondKing, int32_t firstKing, int32_t s) {
  const uint8_t* row = EnumeratedSquareRank[kind] + 64 * secondKing;
  return row[s] - ((row[firstKing] != kNotEnumerated) & (firstKing < s));
}

// The radix of enumRank.
inline uint32_t enumCount(int kind, int32_t secondKing, int32_t firstKing) {
  return EnumeratedSquareCount[kind][secondKing] -
         (EnumeratedSquareRank[kind][64 * secondKing + firstKing] != kNotEnumerated);
}

// The square less the number of the given men that stand on lower squares.
template <class... Men>
inline uint32_t freeSquare(int32_t s, Men... men) {
  return static_cast<uint32_t>(s - (0 + ... + static_cast<int32_t>(men < s)));
}

// The pawn's square - 8 less the number of the given pawns on lower squares.
template <class... Pawns>
inline uint32_t pawnNumber(int32_t s, Pawns... pawns) {
  return static_cast<uint32_t>(s - 8 - (0 + ... + static_cast<int32_t>(pawns < s)));
}

// C(b, 2) + a for a < b, in either order of the arguments.
inline uint64_t pairNumber(uint32_t a, uint32_t b) {
  if (a > b) {
    uint32_t t = a;
    a = b;
    b = t;
  }
  return uint64_t{b} * (b - 1) / 2 + a;
}

// C(c, 3) + C(b, 2) + a for a < b < c, in any order of the arguments.
inline uint64_t trioNumber(uint32_t a, uint32_t b, uint32_t c) {
  if (a > b) { uint32_t t = a; a = b; b = t; }
  if (b > c) { uint32_t t = b; b = c; c = t; }
  if (a > b) { uint32_t t = a; a = b; b = t; }
  return uint64_t{c} * (c - 1) * (c - 2) / 6 + uint64_t{b} * (b - 1) / 2 + a;
}

}  // namespace index_rules
}  // namespace TABLEBASE_NS
