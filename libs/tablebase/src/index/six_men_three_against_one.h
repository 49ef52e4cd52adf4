// What the index functions of the six-man tables with three men against one
// share: the registration names, reading the six men, and the number of
// White's group when White is to move.
#pragma once

#include <cstdint>

#include "index/index_rules.h"

namespace TABLEBASE_NS {
namespace three_against_one {

using namespace index_rules;

// The enumeration kind of a letter of a table name; a pawn is kind P in every
// member of these classes.
constexpr int kindOfLetter(char letter) {
  return letter == 'q' ? kKindQ : letter == 'r' ? kKindR : letter == 'b' ? kKindB : letter == 'n' ? kKindN : kKindP;
}

// The table name "k" a b c "k" w, kept in static storage for the registration
// table, so that every entry's name and kinds come from the same letters.
template <char A, char B, char C, char W>
struct TableName {
  static constexpr char value[7] = {'k', A, B, C, 'k', W, '\0'};
};

// White's three men, of enumeration kinds A >= B >= C (the order of the table's
// name): the slot each is read from. Like men fill consecutive slots of their
// kind.
template <int A, int B, int C>
struct WhiteGroup {
  static_assert(A >= B && B >= C && C >= kKindP, "kinds in name order");
  static constexpr bool kAllLike = A == B && B == C;
  static constexpr bool kPairFirst = A == B && B != C;   // pair, then a single
  static constexpr bool kSingleFirst = A != B && B == C;  // single, then a pair
  static constexpr int kSlotA = slotOf(A);
  static constexpr int kSlotB = slotOf(B) + (B == A);
  static constexpr int kSlotC = slotOf(C) + (C == B) + (C == A);
  static constexpr int kPawns = (A == kKindP) + (B == kKindP) + (C == kKindP);
};

// The six men of a table: the kings, White's three men in name order and
// Black's man.
struct Men {
  int32_t wk, bk, a, b, c, y;

  template <class Map>
  void map(Map f) {
    wk = f(wk), bk = f(bk), a = f(a), b = f(b), c = f(c), y = f(y);
  }
  void mirror(int32_t mask) {
    map([mask](int32_t s) { return s ^ mask; });
  }
};

// Reads the men of the table with White's kinds A >= B >= C and Black's kind W;
// false when a square lies off the board.
template <int A, int B, int C, int W>
inline bool readMen(const SideInput* white, const SideInput* black, Men& men) {
  using G = WhiteGroup<A, B, C>;
  men = {readSquare(white, kKingSlot), readSquare(black, kKingSlot), readSquare(white, G::kSlotA),
         readSquare(white, G::kSlotB),  readSquare(white, G::kSlotC),  readSquare(black, slotOf(W))};
  return !offBoard(men.wk, men.bk, men.a, men.b, men.c, men.y);
}

// White to move: the number of White's three men within their king pair, from
// their ranks against the black king (o) with the white king on l. Like men
// are numbered as a set; a pair is always the upper part beside a single,
// otherwise the stronger man is.
template <int A, int B, int C>
inline uint64_t whiteGroupNumber(int32_t a, int32_t b, int32_t c, int32_t l, int32_t o) {
  using G = WhiteGroup<A, B, C>;
  uint32_t ra = enumRank(A, o, l, a), rb = enumRank(B, o, l, b), rc = enumRank(C, o, l, c);
  if constexpr (G::kAllLike) {
    return trioNumber(ra, rb, rc);
  } else if constexpr (G::kPairFirst) {
    return rc + uint64_t{enumCount(C, o, l)} * pairNumber(ra, rb);
  } else if constexpr (G::kSingleFirst) {
    return ra + uint64_t{enumCount(A, o, l)} * pairNumber(rb, rc);
  } else {
    return rc + uint64_t{enumCount(C, o, l)} * (rb + uint64_t{enumCount(B, o, l)} * ra);
  }
}

}  // namespace three_against_one
}  // namespace TABLEBASE_NS
