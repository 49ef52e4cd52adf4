// Shared by the index functions of the six-man tables with two men against
// two: the men named by the letters of a table name, and the number of the
// side to move's two men within their king pair.
#pragma once

#include <cstdint>

#include "index/index_registry.h"
#include "index/index_rules.h"

namespace TABLEBASE_NS::two_against_two {

using namespace index_rules;

// Enumeration kind of a letter of a table name.
constexpr int kindOf(char letter) {
  return letter == 'p' ? kKindP : letter == 'n' ? kKindN : letter == 'b' ? kKindB : letter == 'r' ? kKindR : kKindQ;
}

// "k" A B "k" C D.
template <char A, char B, char C, char D>
inline constexpr char kTableName[] = {'k', A, B, 'k', C, D, '\0'};

// The squares of one side's two men, the first of kind First >= Second.
struct Men {
  int32_t first, second;
};

template <int First, int Second>
inline Men readMen(const SideInput* side) {
  return {readSquare(side, slotOf(First)), readSquare(side, slotOf(Second) + (First == Second ? 1 : 0))};
}

inline Men operator^(Men men, int32_t mask) { return {men.first ^ mask, men.second ^ mask}; }

// The side to move's two men numbered against the other king: the pair number
// of like men, else the stronger man as the upper digit. The two ranks are
// taken independently of one another.
template <int First, int Second>
inline uint64_t groupNumber(Men men, int32_t firstKing, int32_t secondKing) {
  if constexpr (First == Second)
    return pairNumber(enumRank(First, secondKing, firstKing, men.first),
                      enumRank(First, secondKing, firstKing, men.second));
  else
    return uint64_t{enumRank(First, secondKing, firstKing, men.first)} * enumCount(Second, secondKing, firstKing) +
           enumRank(Second, secondKing, firstKing, men.second);
}

}  // namespace TABLEBASE_NS::two_against_two
