#include <gtest/gtest.h>

#include "tablebase/square_tables.h"

namespace tb = TABLEBASE_NS;

namespace {

constexpr int sq(const char* a) { return 8 * (a[1] - '1') + (a[0] - 'a'); }

template <class Table>
std::vector<int> pairsPerFirstKing(const Table& table, int* total, int* largest) {
  std::vector<int> perSquare(64);
  *total = 0;
  *largest = -1;
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b)
      if (table[a][b] != tb::kNoKingPair) {
        EXPECT_EQ(table[a][b], *largest + 1) << "numbered in square order";
        *largest = table[a][b];
        ++perSquare[a];
        ++*total;
      }
  return perSquare;
}

TEST(SquareTables, PawnlessKingPairs) {
  int total, largest;
  std::vector<int> perSquare = pairsPerFirstKing(tb::PawnlessKingPairIndex, &total, &largest);
  EXPECT_EQ(total, 462);
  EXPECT_EQ(largest, 461);
  const struct {
    const char* square;
    int pairs;
  } counts[] = {{"a1", 33}, {"b1", 58}, {"c1", 58}, {"d1", 58}, {"b2", 30},
                {"c2", 55}, {"d2", 55}, {"c3", 30}, {"d3", 55}, {"d4", 30}};
  int listed = 0;
  for (auto c : counts) {
    EXPECT_EQ(perSquare[sq(c.square)], c.pairs) << c.square;
    listed += c.pairs;
  }
  EXPECT_EQ(listed, 462);
  EXPECT_EQ(tb::PawnlessKingPairIndex[sq("a1")][sq("c1")], 0);
  EXPECT_EQ(tb::PawnlessKingPairIndex[sq("d4")][sq("h8")], 461);
  EXPECT_EQ(tb::PawnlessKingPairIndex[sq("a1")][sq("b2")], 4000);
  EXPECT_EQ(tb::PawnlessKingPairIndex[sq("a1")][sq("a3")], 4000);  // second king on the a8 side
  EXPECT_EQ(tb::PawnlessKingPairIndex[sq("e1")][sq("a8")], 4000);  // first king outside the triangle
}

TEST(SquareTables, PawnKingPairs) {
  int total, largest;
  std::vector<int> perSquare = pairsPerFirstKing(tb::PawnKingPairIndex, &total, &largest);
  EXPECT_EQ(total, 1806);
  EXPECT_EQ(largest, 1805);
  for (int s = 0; s < 64; ++s) {
    int file = s & 7, rank = s >> 3;
    int expected = file > 3 ? 0 : (file == 0 && (rank == 0 || rank == 7)) ? 60
                              : (file == 0 || rank == 0 || rank == 7)     ? 58
                                                                         : 55;
    EXPECT_EQ(perSquare[s], expected) << s;
  }
  EXPECT_EQ(tb::PawnKingPairIndex[sq("a1")][sq("c1")], 0);
  EXPECT_EQ(tb::PawnKingPairIndex[sq("d8")][sq("h8")], 1805);
  EXPECT_EQ(tb::PawnKingPairIndex[sq("a1")][sq("b2")], 4000);
}

TEST(SquareTables, SymmetryTables) {
  EXPECT_EQ(tb::TransposeSquare[sq("b1")], sq("a2"));
  EXPECT_EQ(tb::TransposeSquare[sq("h8")], sq("h8"));
  EXPECT_EQ(tb::FileMirrorMask[sq("d5")], 0);
  EXPECT_EQ(tb::FileMirrorMask[sq("e2")], 7);
  EXPECT_EQ(tb::QuadrantMirrorMask[sq("e5")], 63);
  EXPECT_EQ(tb::QuadrantMirrorMask[sq("c6")], 56);
  int triangle = 0, diagonal = 0, h1Side = 0;
  for (int s = 0; s < 64; ++s) {
    EXPECT_LT((s ^ tb::QuadrantMirrorMask[s]) & 7, 4);
    EXPECT_LT((s ^ tb::QuadrantMirrorMask[s]) >> 3, 4);
    triangle += tb::KingTriangle[s];
    diagonal += !tb::OffDiagonal[s];
    h1Side += tb::H1SideOrDiagonal[s];
  }
  EXPECT_EQ(triangle, 10);
  EXPECT_EQ(diagonal, 8);
  EXPECT_EQ(h1Side, 36);
  for (const char* s : {"a1", "b1", "c1", "d1", "b2", "c2", "d2", "c3", "d3", "d4"}) EXPECT_EQ(tb::KingTriangle[sq(s)], 1) << s;
  EXPECT_EQ(tb::ColoursReversedMask[0], 0);
  EXPECT_EQ(tb::ColoursReversedMask[1], 56);
}

}  // namespace
