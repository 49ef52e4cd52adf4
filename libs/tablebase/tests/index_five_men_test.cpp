#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/index_rules.h"
#include "index_harness.h"
#include "tablebase/catalogue.h"
#include "tablebase/enumeration.h"

namespace tb = TABLEBASE_NS;
namespace h = TABLEBASE_NS::harness;

namespace {

class FiveMen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tb::BuildEnumerationTables(); }

  static uint64_t indexOf(const char* table, int side, const std::vector<std::string>& squares,
                          const char* enPassant = "", int coloursReversed = 0) {
    int t = tb::FindTablebase(table);
    return h::IndexOf(t, side, h::PositionOf(h::MaterialOf(t), squares, enPassant), coloursReversed);
  }
};

struct Example {
  const char* table;
  int side;
  std::vector<std::string> squares;  // in name order: white king, White's men, black king, Black's men
  const char* enPassant;
  int coloursReversed;
  uint64_t index;
};

TEST_F(FiveMen, WorkedExamples) {
  const Example examples[] = {
      // Two pieces against one, without pawns.
      {"krbkn", 0, {"b1", "e2", "g6", "f4", "c7"}, "", 0, 11597686},
      {"krbkn", 1, {"b1", "e2", "g6", "f4", "c7"}, "", 0, 86651953},
      {"kqqkq", 0, {"h8", "a2", "c1", "e6", "g3"}, "", 0, 1271619},
      {"kqqkq", 0, {"h8", "c1", "a2", "e6", "g3"}, "", 0, 1271619},
      {"kqqkq", 1, {"h8", "a2", "c1", "e6", "g3"}, "", 0, 38318245},
      {"kqqkq", 1, {"h8", "c1", "a2", "e6", "g3"}, "", 0, 38318245},
      {"knnkn", 0, {"d3", "a8", "h5", "b6", "f1"}, "", 0, 40917005},
      {"knnkn", 1, {"d3", "a8", "h5", "b6", "f1"}, "", 0, 26750650},
      {"kbnkr", 0, {"b2", "e4", "c6", "g7", "a5"}, "", 0, 46966530},
      {"kbnkr", 0, {"b2", "d5", "f3", "g7", "e1"}, "", 0, 46989724},
      {"kbnkr", 0, {"b2", "e4", "c6", "f7", "a5"}, "", 0, 46581964},
      {"kbnkr", 0, {"b2", "d5", "f3", "g6", "e1"}, "", 0, 46581964},
      // Two men against one, with pawns.
      {"kppkp", 0, {"e1", "b2", "g4", "d6", "f7"}, "", 0, 10112312},
      {"kppkp", 0, {"c1", "a2", "e5", "h8", "d5"}, "d6", 0, 83214669},
      {"kppkp", 0, {"c1", "c5", "e5", "h8", "d5"}, "d6", 0, 83215039},
      {"kppkp", 0, {"c1", "e5", "c5", "h8", "d5"}, "d6", 0, 83215039},
      {"krpkp", 1, {"a1", "h1", "c4", "e6", "d4"}, "c3", 0, 231348903},
      {"knpkn", 1, {"d2", "f3", "b5", "g7", "c6"}, "", 0, 232808526},
      {"kppkp", 0, {"d8", "f5", "h7", "h8", "g5"}, "g6", 0, 84219360},
      {"kppkr", 1, {"h8", "g7", "h7", "d8", "c8"}, "", 0, 119209295},
      // Three pieces against the bare king.
      {"kqnnk", 0, {"b1", "a4", "c6", "g3", "f7"}, "", 0, 6937784},
      {"kqqnk", 1, {"e6", "a8", "h1", "d5", "c2"}, "", 0, 30947024},
      {"kqqnk", 1, {"e6", "h1", "a8", "d5", "c2"}, "", 0, 30947024},
      {"krbnk", 1, {"b1", "d5", "e4", "g4", "f7"}, "", 0, 65907631},
      {"kbnnk", 0, {"c1", "h3", "a5", "f6", "d3"}, "", 0, 9766053},
      {"kqqqk", 0, {"d4", "d7", "e7", "f7", "h8"}, "", 0, 12479973},
      {"kqqqk", 0, {"d4", "f7", "d7", "e7", "h8"}, "", 0, 12479973},
      {"kqrbk", 0, {"d4", "f8", "e8", "g8", "h8"}, "", 0, 88557958},
      // Three men with pawns against the bare king.
      {"kqppk", 0, {"c2", "h4", "b5", "f6", "e8"}, "", 0, 22271535},
      {"kqppk", 0, {"c2", "h4", "f6", "b5", "e8"}, "", 0, 22271535},
      {"kbnpk", 0, {"g3", "e2", "a5", "c4", "c7"}, "", 0, 84669860},
      {"knnpk", 1, {"e4", "a1", "c2", "g5", "b6"}, "", 0, 46330155},
      {"knnpk", 1, {"e4", "c2", "a1", "g5", "b6"}, "", 0, 46330155},
      {"krnpk", 1, {"d3", "a1", "h8", "e5", "c6"}, "", 1, 213992407},
      {"kqrpk", 0, {"d1", "c1", "b1", "h2", "h1"}, "", 1, 265421906},
      {"kqrpk", 0, {"d8", "c8", "b8", "h7", "h8"}, "", 0, 265421906},
      {"kbnpk", 1, {"h1", "h8", "g8", "h2", "d1"}, "", 0, 307483919},
  };
  for (const Example& e : examples) {
    EXPECT_EQ(indexOf(e.table, e.side, e.squares, e.enPassant, e.coloursReversed), e.index)
        << e.table << (e.side == 0 ? " white" : " black") << " to move, example " << (&e - examples);
  }
}

// With both normalised kings on the a1-h8 diagonal a position and its
// reflection in it keep two indices; off the diagonal all eight images share.
TEST_F(FiveMen, DiagonalKingsKeepTheReflectionApart) {
  int t = tb::FindTablebase("kbnkr");
  h::Material material = h::MaterialOf(t);
  h::Position onDiagonal = h::PositionOf(material, {"b2", "e4", "c6", "g7", "a5"});
  EXPECT_NE(h::IndexOf(t, 0, onDiagonal), h::IndexOf(t, 0, h::Transformed(material, onDiagonal, 4)));
  h::Position offDiagonal = h::PositionOf(material, {"b2", "e4", "c6", "f7", "a5"});
  for (int side = 0; side < 2; ++side)
    for (const h::Position& image : h::SymmetryImages(material, offDiagonal))
      EXPECT_EQ(h::IndexOf(t, side, image), h::IndexOf(t, side, offDiagonal)) << h::Describe(material, image, side);
}

// The region without en passant ignores the square in the tables without a
// pawn on each side, and 127 always selects it in those with one.
TEST_F(FiveMen, EnPassantSquareOnlyCountsWithPawnsOnBothSides) {
  EXPECT_EQ(indexOf("knpkn", 1, {"d2", "f3", "b5", "g7", "c6"}, "c6"), 232808526u);
  EXPECT_EQ(indexOf("kqppk", 0, {"c2", "h4", "b5", "f6", "e8"}, "e3"), 22271535u);
  EXPECT_EQ(indexOf("kppkp", 0, {"e1", "b2", "g4", "d6", "f7"}, ""), 10112312u);
  uint64_t regionStart = 46 * uint64_t(tb::PawnTwoMenTotal[tb::kKindP][tb::kKindP]);
  EXPECT_LT(indexOf("kppkp", 0, {"c1", "a2", "e5", "h8", "d6"}), regionStart);
  EXPECT_GE(indexOf("kppkp", 0, {"c1", "a2", "e5", "h8", "d5"}, "d6"), regionStart);
}

// The black pawn's king pair is taken on the rank-mirrored board, except in the
// en-passant region.
TEST_F(FiveMen, EnPassantRegionKeepsTheKingPairUnmirrored) {
  uint64_t start = 2820 * uint64_t(tb::PawnOneManTotal[tb::kKindP]);
  uint64_t index = indexOf("krpkp", 1, {"a1", "h1", "c4", "e6", "d4"}, "c3");
  EXPECT_EQ((index - start) / 812, 1301u);
  EXPECT_EQ(tb::PawnKingPairIndex[43 ^ 56][7 ^ 56], 679);  // the mirrored pair d3/h8
}

TEST_F(FiveMen, IllegalInputGivesAnOutOfRangeIndex) {
  const char* tables[] = {"krbkn", "kppkp", "kqnnk", "kbnpk"};
  for (const char* name : tables) {
    int t = tb::FindTablebase(name);
    h::Material material = h::MaterialOf(t);
    h::PositionSampler sampler(material, 0, 7);
    h::Position adjacentKings = sampler.next();
    adjacentKings.list[1].square[tb::kKingSlot] = adjacentKings.list[0].square[tb::kKingSlot] ^ 1;
    h::Position offBoard = sampler.next();
    offBoard.list[0].square[tb::kKingSlot] = 64;
    for (int side = 0; side < 2; ++side) {
      EXPECT_EQ(h::IndexOf(t, side, adjacentKings), tb::index_rules::kInvalidIndex) << name;
      EXPECT_EQ(h::IndexOf(t, side, offBoard), tb::index_rules::kInvalidIndex) << name;
    }
  }
}

std::vector<std::pair<int, int>> fiveMenSides() {
  std::vector<std::pair<int, int>> sides;
  for (int t = tb::kFirstFiveMenTable; t < tb::kFirstSixMenTable; ++t)
    for (int side = 0; side < 2; ++side) sides.push_back({t, side});
  return sides;
}

std::string sideName(int table, int side) {
  return std::string(tb::TablebaseDescriptors[table].name) + (side == 0 ? " white to move" : " black to move");
}

// Every five-man table side: the last king pairs give the stored size.
TEST_F(FiveMen, LastKingPairGivesTheSizeOfEverySide) {
  for (auto [table, side] : fiveMenSides()) {
    ASSERT_NE(tb::TablebaseDescriptors[table].indexFunction[side], nullptr) << sideName(table, side);
    EXPECT_TRUE(h::CheckLastKingPairSize(table, side)) << sideName(table, side);
  }
}

// Every five-man table side: random legal positions and their images index
// within the size and apart.
TEST_F(FiveMen, SampledRangeSymmetriesAndInjectivityOfEverySide) {
  for (auto [table, side] : fiveMenSides()) {
    ASSERT_NE(tb::TablebaseDescriptors[table].indexFunction[side], nullptr) << sideName(table, side);
    EXPECT_TRUE(h::CheckSampledPositions(table, side, 3000, 1000 * table + side)) << sideName(table, side);
  }
}

// Exhaustive over every normalised legal position of every side: far longer
// than the default suite allows, so only run on request
// (--gtest_also_run_disabled_tests).
TEST_F(FiveMen, DISABLED_ExhaustiveRangeSizeAndInjectivityOfEverySide) {
  for (auto [table, side] : fiveMenSides())
    EXPECT_TRUE(h::CheckAllNormalisedPositions(table, side)) << sideName(table, side);
}

}  // namespace
