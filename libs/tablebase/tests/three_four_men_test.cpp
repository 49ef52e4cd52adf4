#include <gtest/gtest.h>

#include "index/index_rules.h"
#include "index_harness.h"
#include "tablebase/catalogue.h"
#include "tablebase/enumeration.h"

namespace tb = TABLEBASE_NS;
namespace h = TABLEBASE_NS::harness;

namespace {

class ThreeFourMen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tb::BuildEnumerationTables(); }
};

struct Example {
  const char* table;
  int side;
  std::vector<std::string> squares;  // in name order
  const char* enPassant;
  int coloursReversed;
  uint64_t index;
};

TEST_F(ThreeFourMen, WorkedExamples) {
  const Example examples[] = {
      {"kqk", 0, {"c3", "d7", "e5"}, "", 0, 20389},
      {"kqk", 1, {"c3", "d7", "e5"}, "", 0, 28284},
      {"krk", 0, {"d4", "f8", "h8"}, "", 0, 27035},
      {"kpk", 0, {"e2", "d4", "e7"}, "", 0, 20146},
      {"kpk", 0, {"e2", "d4", "e7"}, "", 1, 68973},
      {"kpk", 1, {"e2", "d4", "e7"}, "", 0, 20783},
      {"knnk", 0, {"a1", "c5", "b6", "h8"}, "", 0, 50932},
      {"knnk", 0, {"a1", "b6", "c5", "h8"}, "", 0, 50932},
      {"kbnk", 1, {"b2", "e4", "f6", "g3"}, "", 0, 1049220},
      {"kpkp", 0, {"a1", "e5", "h8", "d5"}, "d6", 0, 3839037},
      {"kpkp", 1, {"a1", "e4", "h8", "d4"}, "e3", 0, 3860317},
      {"krkp", 0, {"c2", "h1", "f6", "e3"}, "", 0, 1075356},
      {"krkp", 1, {"c2", "h1", "f6", "e3"}, "", 0, 1695861},
      {"kqpk", 0, {"g1", "a8", "c2", "e8"}, "", 0, 288604},
      {"kqpk", 1, {"g1", "a8", "c2", "e8"}, "", 0, 656420},
  };
  for (const Example& e : examples) {
    int t = tb::FindTablebase(e.table);
    h::Material material = h::MaterialOf(t);
    h::Position position = h::PositionOf(material, e.squares, e.enPassant);
    EXPECT_EQ(h::IndexOf(t, e.side, position, e.coloursReversed), e.index)
        << h::Describe(material, position, e.side) << " reversed " << e.coloursReversed;
  }
  // krk beyond its stored size: Black is in check, never probed.
  EXPECT_GT(27035u, tb::TablebaseDescriptors[tb::FindTablebase("krk")].size[0] - 1);
}

TEST_F(ThreeFourMen, BothKingsOnTheDiagonalKeepTwoIndices) {
  int t = tb::FindTablebase("kqk");
  h::Material material = h::MaterialOf(t);
  h::Position position = h::PositionOf(material, {"b2", "c6", "f6"});
  h::Position reflected = h::Transformed(material, position, 4);
  EXPECT_NE(h::IndexOf(t, 0, position), h::IndexOf(t, 0, reflected));
  // Off the diagonal all eight images give one index.
  h::Position off = h::PositionOf(material, {"b1", "c6", "f6"});
  for (const h::Position& image : h::SymmetryImages(material, off)) EXPECT_EQ(h::IndexOf(t, 0, image), h::IndexOf(t, 0, off));
}

TEST_F(ThreeFourMen, IllegalInputGivesAnOutOfRangeIndex) {
  int t = tb::FindTablebase("kqkr");
  h::Material material = h::MaterialOf(t);
  h::Position adjacentKings = h::PositionOf(material, {"a1", "d7", "b2", "h8"});
  h::Position offBoard = h::PositionOf(material, {"a1", "d7", "e5", "h8"});
  offBoard.list[1].square[tb::kRookSlot] = 64;
  for (int side = 0; side < 2; ++side) {
    EXPECT_EQ(h::IndexOf(t, side, adjacentKings), tb::index_rules::kInvalidIndex);
    EXPECT_EQ(h::IndexOf(t, side, offBoard), tb::index_rules::kInvalidIndex);
  }
  int kpkp = tb::FindTablebase("kpkp");
  h::Position negative = h::PositionOf(h::MaterialOf(kpkp), {"a1", "e5", "h8", "d5"});
  negative.list[0].square[tb::kKingSlot] = -3;
  EXPECT_EQ(h::IndexOf(kpkp, 0, negative), tb::index_rules::kInvalidIndex);
}

// Each table side: every normalised legal position (exhaustive), then random
// positions and their images.
class ThreeFourMenSide : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  static void SetUpTestSuite() { tb::BuildEnumerationTables(); }
};

TEST_P(ThreeFourMenSide, RangeSizeInjectivityAndSymmetries) {
  auto [table, side] = GetParam();
  EXPECT_TRUE(h::CheckAllNormalisedPositions(table, side));
  EXPECT_TRUE(h::CheckLastKingPairSize(table, side));
  EXPECT_TRUE(h::CheckSampledPositions(table, side, 20000, 1000 * table + side));
}

std::vector<std::pair<int, int>> threeAndFourMenSides() {
  std::vector<std::pair<int, int>> sides;
  for (int t = 1; t < tb::kFirstFiveMenTable; ++t)
    for (int side = 0; side < 2; ++side) sides.push_back({t, side});
  return sides;
}

INSTANTIATE_TEST_SUITE_P(Tables, ThreeFourMenSide, ::testing::ValuesIn(threeAndFourMenSides()),
                         [](const auto& info) {
                           return std::string(tb::TablebaseDescriptors[info.param.first].name) +
                                  (info.param.second == 0 ? "_white" : "_black");
                         });

}  // namespace
