// Constant square tables shared by all index functions: board symmetries and
// the numbering of king pairs.
#pragma once

#include <array>
#include <cstdint>

#include "tablebase/config.h"

namespace TABLEBASE_NS {

namespace square_tables_detail {

constexpr int fileOf(int s) { return s & 7; }
constexpr int rankOf(int s) { return s >> 3; }
constexpr bool kingsApart(int a, int b) {
  int df = fileOf(a) - fileOf(b), dr = rankOf(a) - rankOf(b);
  return (df > 1 || df < -1 || dr > 1 || dr < -1);
}

template <class T, class Rule>
constexpr std::array<T, 64> bySquare(Rule rule) {
  std::array<T, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = static_cast<T>(rule(s));
  return t;
}

constexpr bool inKingTriangle(int s) { return fileOf(s) >= rankOf(s) && fileOf(s) <= 3; }
constexpr bool onH1SideOrDiagonal(int s) { return fileOf(s) >= rankOf(s); }

// Allowed pairs numbered in increasing order of the first king, then the second.
template <class Allowed>
constexpr std::array<std::array<int16_t, 64>, 64> kingPairTable(Allowed allowed) {
  std::array<std::array<int16_t, 64>, 64> t{};
  int16_t next = 0;
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) t[a][b] = allowed(a, b) ? next++ : int16_t{4000};
  return t;
}

}  // namespace square_tables_detail

// The square reflected in the a1-h8 diagonal.
inline constexpr std::array<int32_t, 64> TransposeSquare =
    square_tables_detail::bySquare<int32_t>([](int s) { return 8 * (s & 7) + (s >> 3); });

// XOR with it brings a square of files e-h to files a-d.
inline constexpr std::array<int32_t, 64> FileMirrorMask =
    square_tables_detail::bySquare<int32_t>([](int s) { return (s & 7) >= 4 ? 7 : 0; });

// XOR with it brings a square of any quadrant into a1-d4.
inline constexpr std::array<int32_t, 64> QuadrantMirrorMask = square_tables_detail::bySquare<int32_t>(
    [](int s) { return ((s & 7) >= 4 ? 7 : 0) + ((s >> 3) >= 4 ? 56 : 0); });

// a1, b1, c1, d1, b2, c2, d2, c3, d3, d4.
inline constexpr std::array<uint8_t, 64> KingTriangle =
    square_tables_detail::bySquare<uint8_t>(square_tables_detail::inKingTriangle);

inline constexpr std::array<uint8_t, 64> OffDiagonal =
    square_tables_detail::bySquare<uint8_t>([](int s) { return (s & 7) != (s >> 3); });

inline constexpr std::array<uint8_t, 64> H1SideOrDiagonal =
    square_tables_detail::bySquare<uint8_t>(square_tables_detail::onH1SideOrDiagonal);

// Indexed by coloursReversed: XOR 56 mirrors the ranks.
inline constexpr std::array<int32_t, 2> ColoursReversedMask = {0, 56};

inline constexpr int16_t kNoKingPair = 4000;
inline constexpr int kPawnlessKingPairs = 462;
inline constexpr int kPawnKingPairs = 1806;

// [first king][second king]; the first king is the king of the side to move.
// Without pawns the first king stands in the king triangle, and on its diagonal
// the second king stands on the h1 side of the diagonal or on it.
inline constexpr std::array<std::array<int16_t, 64>, 64> PawnlessKingPairIndex =
    square_tables_detail::kingPairTable([](int a, int b) {
      using namespace square_tables_detail;
      if (!inKingTriangle(a) || !kingsApart(a, b)) return false;
      return fileOf(a) != rankOf(a) || onH1SideOrDiagonal(b);
    });

// With pawns the first king stands on files a-d.
inline constexpr std::array<std::array<int16_t, 64>, 64> PawnKingPairIndex =
    square_tables_detail::kingPairTable([](int a, int b) {
      using namespace square_tables_detail;
      return fileOf(a) <= 3 && kingsApart(a, b);
    });

}  // namespace TABLEBASE_NS
