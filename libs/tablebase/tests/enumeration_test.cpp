#include <gtest/gtest.h>

#include "tablebase/enumeration.h"
#include "tablebase/square_tables.h"

namespace tb = TABLEBASE_NS;

namespace {

constexpr int sq(const char* a) { return 8 * (a[1] - '1') + (a[0] - 'a'); }

class Enumeration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tb::BuildEnumerationTables(); }
};

TEST_F(Enumeration, CountsPerKind) {
  const int sums[6] = {3024, 2940, 3696, 3836, 3808, 3612};
  const int lowest[6] = {47, 45, 55, 59, 59, 55}, highest[6] = {48, 48, 61, 62, 61, 60};
  for (int kind = 0; kind < 6; ++kind) {
    int sum = 0, low = 255, high = 0;
    for (int j = 0; j < 64; ++j) {
      int n = tb::EnumeratedSquareCount[kind][j];
      sum += n;
      low = std::min(low, n);
      high = std::max(high, n);
      // Ranks run 0..n-1 over the enumerated squares in square order.
      int next = 0;
      for (int k = 0; k < 64; ++k) {
        uint8_t r = tb::EnumeratedSquareRank[kind][64 * j + k];
        if (r != tb::kNotEnumerated) {
          EXPECT_EQ(r, next++);
        }
      }
      EXPECT_EQ(next, n);
      EXPECT_EQ(tb::EnumeratedSquareRank[kind][64 * j + j], tb::kNotEnumerated);
    }
    EXPECT_EQ(sum, sums[kind]) << kind;
    EXPECT_EQ(low, lowest[kind]) << kind;
    EXPECT_EQ(high, highest[kind]) << kind;
  }
  EXPECT_EQ(tb::EnumeratedSquareCount[tb::kKindN][sq("a1")], 61);
  EXPECT_EQ(tb::EnumeratedSquareCount[tb::kKindN][sq("d4")], 55);
}

TEST_F(Enumeration, PawnKinds) {
  const uint8_t* P = tb::EnumeratedSquareRank[tb::kKindP];
  EXPECT_EQ(P[64 * sq("e5") + sq("d4")], tb::kNotEnumerated);
  EXPECT_EQ(P[64 * sq("e5") + sq("f4")], tb::kNotEnumerated);
  EXPECT_NE(P[64 * sq("e5") + sq("e4")], tb::kNotEnumerated);
  EXPECT_EQ(tb::EnumeratedSquareCount[tb::kKindP][sq("e5")], 45);
  EXPECT_EQ(tb::EnumeratedSquareCount[tb::kKindP][sq("e1")], 48);
  EXPECT_EQ(tb::EnumeratedSquareCount[tb::kKindP][sq("e2")], 47);
  for (int kind : {tb::kKindp, tb::kKindP})
    for (int j = 0; j < 64; ++j)
      for (int file = 0; file < 8; ++file) {
        EXPECT_EQ(tb::EnumeratedSquareRank[kind][64 * j + file], tb::kNotEnumerated);
        EXPECT_EQ(tb::EnumeratedSquareRank[kind][64 * j + 56 + file], tb::kNotEnumerated);
      }
}

TEST_F(Enumeration, Totals) {
  const int32_t pawnOne[6] = {84012, 81664, 102748, 106500, 105684, 100212};
  const int32_t pawnlessOne[6] = {0, 0, 26282, 27243, 27036, 25635};
  for (int kind = 0; kind < 6; ++kind) {
    EXPECT_EQ(tb::PawnOneManTotal[kind], pawnOne[kind]) << kind;
    EXPECT_EQ(tb::PawnlessOneManTotal[kind], pawnlessOne[kind]) << kind;
  }
  using K = tb::EnumerationKind;
  const K N = tb::kKindN, B = tb::kKindB, R = tb::kKindR, Q = tb::kKindQ, P = tb::kKindP, p = tb::kKindp;
  EXPECT_EQ(tb::PawnThreeMenTotal[R][B][N], 354930000);
  // Totals that the tables of three to six men rely on.
  const struct {
    K i, j;
    int32_t total;
  } pawnTwo[] = {{P, P, 1806671}, {N, P, 4648581}, {B, P, 4817128}, {R, P, 4779624}, {Q, P, 4533584},
                 {N, N, 2874826}, {B, N, 6062284}, {B, B, 3087990}, {R, N, 6014436}, {R, B, 6233400},
                 {R, R, 3039726}, {Q, N, 5706344}, {Q, B, 5912880}, {Q, R, 5866128}, {Q, Q, 2732826},
                 {p, p, 1912372}};
  for (auto c : pawnTwo) EXPECT_EQ(tb::PawnTwoMenTotal[c.i][c.j], c.total) << c.i << c.j;
  const struct {
    K i, j;
    int32_t total;
  } pawnlessTwo[] = {{N, N, 735304},   {B, N, 1550621}, {B, B, 789885},  {R, N, 1538479}, {R, B, 1594560},
                     {R, R, 777639},   {Q, N, 1459616}, {Q, B, 1512507}, {Q, R, 1500642}, {Q, Q, 699072}};
  for (auto c : pawnlessTwo) EXPECT_EQ(tb::PawnlessTwoMenTotal[c.i][c.j], c.total) << c.i << c.j;
  EXPECT_EQ(tb::PawnlessThreeMenTotal[N][N][N], 13486227);
  EXPECT_EQ(tb::PawnlessThreeMenTotal[Q][R][B], 88558020);
  EXPECT_EQ(tb::PawnThreeMenTotal[p][p][p], 28388716);
  EXPECT_EQ(tb::PawnThreeMenTotal[P][P][P], 26061704);
  EXPECT_EQ(tb::PawnThreeMenTotal[Q][Q][Q], 48822000);
  EXPECT_EQ(tb::PawnThreeMenTotal[Q][Q][P], 123694264);
}

TEST_F(Enumeration, BaseOffsetsRunWithoutGaps) {
  // Consecutive base offsets differ by the placements of the group for that
  // king pair, and the last pair ends at the total.
  const int32_t* base = tb::PawnOneManBase[tb::kKindP];
  int32_t previous = -1;
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) {
      int16_t kp = tb::PawnKingPairIndex[a][b];
      if (kp == tb::kNoKingPair) continue;
      EXPECT_GT(base[kp], previous);
      previous = base[kp];
    }
  EXPECT_EQ(base[0], 0);
  // The last pair is d8-h8; d8 is not a pawn square, so nothing is taken off.
  EXPECT_EQ(tb::PawnOneManBase[tb::kKindP][1805] + tb::EnumeratedSquareCount[tb::kKindP][sq("h8")],
            tb::PawnOneManTotal[tb::kKindP]);
}

TEST_F(Enumeration, BuiltCombinationsOnly) {
  int built = 0;
  for (int i = 0; i < 6; ++i) {
    built += tb::PawnOneManBase[i] != nullptr;
    built += tb::PawnlessOneManBase[i] != nullptr;
    for (int j = 0; j < 6; ++j) {
      built += tb::PawnTwoMenBase[i][j] != nullptr;
      built += tb::PawnlessTwoMenBase[i][j] != nullptr;
      for (int m = 0; m < 6; ++m) {
        built += tb::PawnThreeMenBase[i][j][m] != nullptr;
        built += tb::PawnlessThreeMenBase[i][j][m] != nullptr;
      }
    }
  }
  EXPECT_EQ(built, 92);
  EXPECT_EQ(tb::PawnlessTwoMenBase[tb::kKindN][tb::kKindP], nullptr);
  EXPECT_EQ(tb::PawnTwoMenBase[tb::kKindP][tb::kKindp], nullptr);
  EXPECT_EQ(tb::PawnlessOneManBase[tb::kKindP], nullptr);
}

TEST_F(Enumeration, SecondBuildKeepsTheTables) {
  uint8_t* rank = tb::EnumeratedSquareRank[tb::kKindQ];
  int32_t* base = tb::PawnThreeMenBase[tb::kKindR][tb::kKindB][tb::kKindN];
  tb::BuildEnumerationTables();
  EXPECT_EQ(tb::EnumeratedSquareRank[tb::kKindQ], rank);
  EXPECT_EQ(tb::PawnThreeMenBase[tb::kKindR][tb::kKindB][tb::kKindN], base);
  EXPECT_EQ(tb::EnumerationBuilt, 1);
}

}  // namespace
