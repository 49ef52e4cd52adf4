// Index functions of the six-man tables with three men against one: fixed
// vectors, the stored size of every side against the largest legal index of its
// last king pairs, and sampled range, symmetry and injectivity checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <unordered_map>
#include <random>
#include <string>
#include <vector>

#include "index/index_registry.h"
#include "index/index_rules.h"
#include "index_harness.h"
#include "tablebase/catalogue.h"
#include "tablebase/enumeration.h"

namespace tb = TABLEBASE_NS;
namespace h = TABLEBASE_NS::harness;

namespace {

// Tables 266..440: three men against one, without pawns (266-345), then with
// pawns on one or both sides (346-440).
constexpr int kFirstTable = 266;
constexpr int kLastTable = 440;

void buildTables() { tb::BuildEnumerationTables(); }

class SixMenThreeAgainstOne : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { buildTables(); }
};

struct Example {
  const char* table;
  int side;
  std::vector<std::string> squares;  // white king, White's men, black king, Black's men
  const char* enPassant;
  int coloursReversed;
  uint64_t index;
};

TEST_F(SixMenThreeAgainstOne, WorkedExamples) {
  const Example examples[] = {
      // Three pieces against a piece.
      {"krbnkn", 0, {"b1", "d5", "e4", "g4", "f7", "b8"}, "", 0, 919609275},
      {"krbnkn", 1, {"b1", "d5", "e4", "g4", "f7", "b8"}, "", 0, 3552522898},
      {"kbnnkr", 0, {"c1", "h3", "a5", "f6", "d3", "h1"}, "", 0, 576197133},
      {"kbnnkr", 0, {"c1", "h3", "f6", "a5", "d3", "h1"}, "", 0, 576197133},
      {"kbbnkr", 1, {"g7", "c1", "h5", "a6", "d3", "b8"}, "", 0, 2671112874},
      {"kbbnkr", 1, {"g7", "h5", "c1", "a6", "d3", "b8"}, "", 0, 2671112874},
      {"kqrnkn", 0, {"d4", "f8", "e8", "g8", "h8", "d8"}, "", 0, 5042765576},
      {"krbnkq", 1, {"h8", "g8", "e8", "d8", "d4", "f8"}, "", 0, 5535621899},
      {"krbnkn", 0, {"b2", "a7", "e4", "g2", "e5", "b8"}, "", 0, 2625588847},
      {"krbnkn", 0, {"b2", "g1", "d5", "b7", "e5", "h2"}, "", 0, 2618957208},
      // Pawns on one side.
      {"krbnkp", 0, {"g3", "d1", "e2", "b5", "c6", "a5"}, "", 0, 5176064863},
      {"kbnpkn", 1, {"d2", "f1", "h3", "e5", "b7", "a8"}, "", 0, 13727851996},
      {"knnnkp", 1, {"f4", "c3", "d5", "g6", "b7", "h3"}, "", 0, 525899670},
      {"knnnkp", 1, {"f4", "g6", "c3", "d5", "b7", "h3"}, "", 0, 525899670},
      {"knnnkp", 1, {"f4", "d5", "g6", "c3", "b7", "h3"}, "", 0, 525899670},
      {"knnnkp", 1, {"c4", "f3", "e5", "b6", "g7", "a3"}, "", 0, 525899670},
      {"kpppkn", 0, {"b1", "a2", "c4", "h6", "f7", "e5"}, "", 0, 95078179},
      {"kpppkn", 0, {"b8", "a7", "c5", "h3", "f2", "e4"}, "", 1, 95078179},
      {"kbnpkn", 0, {"d8", "g8", "f8", "h7", "h8", "e8"}, "", 0, 16186823400},
      {"kpppkr", 1, {"h8", "f7", "g7", "h7", "d8", "c8"}, "", 0, 1827875871},
      {"kpppkr", 1, {"h8", "f7", "g7", "h7", "d8", "e8"}, "", 0, 1827893167},  // White in check: never probed
      {"kbnpkb", 1, {"h8", "f8", "e8", "h7", "d8", "g8"}, "", 0, 18096479999},
      // Pawns on both sides.
      {"knppkp", 0, {"d1", "b3", "a4", "g5", "f7", "c6"}, "", 0, 597389244},
      {"kbnpkp", 1, {"a1", "c4", "f3", "g2", "e5", "d3"}, "", 0, 6783551831},
      {"kpppkp", 0, {"c1", "b5", "d5", "h2", "g8", "c5"}, "c6", 0, 1175085442},
      {"kpppkp", 0, {"c1", "h2", "d5", "b5", "g8", "c5"}, "c6", 0, 1175085442},
      {"knnpkp", 1, {"b1", "g1", "h4", "e4", "h8", "f4"}, "e3", 0, 6830149199},
      {"kpppkp", 0, {"d8", "f5", "f7", "h7", "h8", "g5"}, "g6", 0, 1196695342},
  };
  for (const Example& e : examples) {
    int t = tb::FindTablebase(e.table);
    ASSERT_GT(t, 0) << e.table;
    h::Material material = h::MaterialOf(t);
    h::Position position = h::PositionOf(material, e.squares, e.enPassant);
    EXPECT_EQ(h::IndexOf(t, e.side, position, e.coloursReversed), e.index)
        << h::Describe(material, position, e.side) << " reversed " << e.coloursReversed;
  }
}

TEST_F(SixMenThreeAgainstOne, LargestIndicesSitAtTheStoredSize) {
  struct Largest {
    const char* table;
    int side;
    uint64_t index;
  };
  const Largest largest[] = {{"kqrnkn", 0, 5042765576}, {"krbnkq", 1, 5535621899}, {"kbnpkn", 0, 16186823400},
                             {"kpppkr", 1, 1827875871}, {"kbnpkb", 1, 18096479999}, {"kpppkp", 0, 1196695342}};
  for (const Largest& l : largest)
    EXPECT_EQ(tb::TablebaseDescriptors[tb::FindTablebase(l.table)].size[l.side], l.index + 1) << l.table;
}

TEST_F(SixMenThreeAgainstOne, PawnlessMembersIgnoreEnPassantAndColoursReversed) {
  int t = tb::FindTablebase("krbnkn");
  h::Material material = h::MaterialOf(t);
  h::Position position = h::PositionOf(material, {"b1", "d5", "e4", "g4", "f7", "b8"});
  for (int side = 0; side < 2; ++side) {
    uint64_t index = h::IndexOf(t, side, position);
    for (int32_t square : {0, 20, 44, 63, 127}) {
      h::Position withSquare = position;
      withSquare.enPassant = square;
      EXPECT_EQ(h::IndexOf(t, side, withSquare, 0), index);
      EXPECT_EQ(h::IndexOf(t, side, withSquare, 1), index);
    }
  }
}

// The capture code counts the capture toward the a-file from file b on, the one
// toward the h-file from 7 on; the pawn that cannot take is not the capturer.
TEST_F(SixMenThreeAgainstOne, EnPassantTakesTheLowestPawnThatCanCapture) {
  int t = tb::FindTablebase("kpppkp");
  h::Material material = h::MaterialOf(t);
  // Black pawn d5 from d7; pawns c5 and e5 can both take, h2 cannot.
  h::Position both = h::PositionOf(material, {"c1", "c5", "e5", "h2", "g8", "d5"}, "d6");
  h::Position onlyHigh = h::PositionOf(material, {"c1", "a5", "e5", "h2", "g8", "d5"}, "d6");
  ASSERT_TRUE(h::IsLegal(material, both, 0));
  ASSERT_TRUE(h::IsLegal(material, onlyHigh, 0));
  uint64_t start = 45 * uint64_t(tb::PawnThreeMenTotal[tb::kKindP][tb::kKindP][tb::kKindP]);
  int kp = tb::PawnKingPairIndex[2][62];
  // c5 captures toward the h-file: code 7 + 2; the others h2 (7) and e5 (36 - 8 - 2 = 26).
  EXPECT_EQ(h::IndexOf(t, 0, both), start + 13244 * uint64_t(kp) + 14 * (7 + 26 * 25 / 2) + 9);
  // e5 captures toward the a-file: code 4 - 1; the others h2 (7) and a5 (32 - 8 = 24).
  EXPECT_EQ(h::IndexOf(t, 0, onlyHigh), start + 13244 * uint64_t(kp) + 14 * (7 + 24 * 23 / 2) + 3);
}

TEST_F(SixMenThreeAgainstOne, IllegalInputGivesAnOutOfRangeIndex) {
  for (const char* name : {"kqrbkq", "kqrrkp", "kqqpkq", "kqrpkp"}) {
    int t = tb::FindTablebase(name);
    h::Material material = h::MaterialOf(t);
    h::Position adjacentKings = h::PositionOf(material, {"a1", "d7", "e6", "c2", "b2", "h3"});
    h::Position offBoard = h::PositionOf(material, {"a1", "d7", "e6", "c2", "h8", "h3"});
    offBoard.list[0].square[tb::kKingSlot] = 64;
    for (int side = 0; side < 2; ++side) {
      EXPECT_EQ(h::IndexOf(t, side, adjacentKings), tb::index_rules::kInvalidIndex) << name;
      EXPECT_EQ(h::IndexOf(t, side, offBoard), tb::index_rules::kInvalidIndex) << name;
    }
  }
}

TEST(SixMenThreeAgainstOneRegistration, EveryTableHasBothMembers) {
  for (int t = kFirstTable; t <= kLastTable; ++t) {
    EXPECT_NE(tb::TablebaseDescriptors[t].indexFunction[0], nullptr) << tb::TablebaseDescriptors[t].name;
    EXPECT_NE(tb::TablebaseDescriptors[t].indexFunction[1], nullptr) << tb::TablebaseDescriptors[t].name;
  }
  size_t members = tb::SixMenThreeAgainstOnePawnlessIndexFunctions().size() +
                   tb::SixMenThreeAgainstOnePawnsOnOneSideIndexFunctions().size() +
                   tb::SixMenThreeAgainstOnePawnsOnBothSidesIndexFunctions().size();
  EXPECT_EQ(members, size_t(kLastTable - kFirstTable + 1));
  EXPECT_TRUE(tb::IndexRegistrationProblems().empty());
}

// ---------------------------------------------------------------------------
// The largest legal index of a side, searched in its last king pairs without
// enumerating every position: the index is (number of the side to move's
// men) x radix + number of the other men, so the side to move's placements are
// taken in decreasing order of their block, and the first block that holds a
// legal position holds the largest index. Tables with pawns on both sides also
// number the en-passant positions after all others; these are few and are
// enumerated in full.

class LargestIndexSearch {
 public:
  LargestIndexSearch(int table, int side) : table_(table), side_(side), material_(h::MaterialOf(table)) {
    for (size_t i = 2; i < material_.men.size(); ++i)
      (material_.men[i].colour == side ? leading_ : trailing_).push_back(i);
  }

  // The largest index of a legal position whose kings (first king, second
  // king) are one of the pairs, or false when there is none.
  bool largest(const std::vector<std::pair<int, int>>& kingPairs, uint64_t* largest, h::Position* where) {
    bool found = false;
    if (material_.enPassantPossible())
      for (auto [first, second] : kingPairs) largestWithEnPassant(kings(first, second), largest, where, &found);
    if (!found) largestWithoutEnPassant(kingPairs, largest, where, &found);
    return found;
  }

 private:
  static uint64_t bit(int s) { return uint64_t{1} << s; }

  h::Position kings(int first, int second) const {
    h::Position position = h::EmptyPosition();
    position.list[side_].square[tb::kKingSlot] = first;
    position.list[1 - side_].square[tb::kKingSlot] = second;
    return position;
  }

  uint64_t occupancy(const h::Position& position) const {
    uint64_t occupied = 0;
    for (const h::Man& man : material_.men)
      if (position.at(man) >= 0) occupied |= bit(position.at(man));
    return occupied;
  }

  bool likeBefore(const std::vector<size_t>& men, size_t k) const {
    return k > 0 && material_.likePrevious(men[k]) && men[k - 1] == men[k] - 1;
  }

  // Every placement of the men on free squares, like men as sets.
  template <class Visit>
  void forEachPlacement(const std::vector<size_t>& men, h::Position& position, uint64_t occupied, Visit& visit,
                        size_t k = 0) {
    if (k == men.size()) {
      visit(position, occupied);
      return;
    }
    const h::Man& man = material_.men[men[k]];
    int lowest = man.kind == h::kPawn ? 8 : 0, highest = man.kind == h::kPawn ? 55 : 63;
    if (likeBefore(men, k)) lowest = std::max(lowest, position.at(material_.men[men[k - 1]]) + 1);
    for (int s = lowest; s <= highest; ++s) {
      if (occupied & bit(s)) continue;
      position.at(man) = s;
      forEachPlacement(men, position, occupied | bit(s), visit, k + 1);
    }
    position.at(man) = -1;
  }

  void consider(const h::Position& position, uint64_t* largest, h::Position* where, bool* found) {
    if (!h::IsLegal(material_, position, side_)) return;
    uint64_t index = h::IndexOf(table_, side_, position);
    if (!*found || index > *largest) *largest = index, *where = position;
    *found = true;
  }

  // The blocks of the side to move's placements, highest first; the other men
  // stand anywhere (on the lowest free squares) to find a block's place.
  struct Block {
    uint64_t index;
    int8_t kingPair;
    int8_t squares[3];
  };

  void largestWithoutEnPassant(const std::vector<std::pair<int, int>>& kingPairs, uint64_t* largest,
                               h::Position* where, bool* found) {
    std::vector<Block> blocks;
    blocks.reserve(kingPairs.size() * 64 * 64 * 64);
    for (size_t pair = 0; pair < kingPairs.size(); ++pair) {
      h::Position position = kings(kingPairs[pair].first, kingPairs[pair].second);
      auto addBlock = [&](h::Position& placed, uint64_t taken) {
        for (size_t i : trailing_) {
          int s = material_.men[i].kind == h::kPawn ? 8 : 0;
          while (taken & bit(s)) ++s;
          placed.at(material_.men[i]) = s;
          taken |= bit(s);
        }
        Block block{h::IndexOf(table_, side_, placed), int8_t(pair), {}};
        for (size_t k = 0; k < leading_.size(); ++k) block.squares[k] = int8_t(placed.at(material_.men[leading_[k]]));
        for (size_t i : trailing_) placed.at(material_.men[i]) = -1;
        blocks.push_back(block);
      };
      forEachPlacement(leading_, position, occupancy(position), addBlock);
    }
    auto lower = [](const Block& a, const Block& b) { return a.index < b.index; };
    std::make_heap(blocks.begin(), blocks.end(), lower);
    auto visit = [&](h::Position& p, uint64_t) { consider(p, largest, where, found); };
    for (auto end = blocks.end(); end != blocks.begin(); --end) {
      std::pop_heap(blocks.begin(), end, lower);
      const Block& block = end[-1];
      h::Position position = kings(kingPairs[block.kingPair].first, kingPairs[block.kingPair].second);
      for (size_t k = 0; k < leading_.size(); ++k) position.at(material_.men[leading_[k]]) = block.squares[k];
      forEachPlacement(trailing_, position, occupancy(position), visit);
      if (*found) return;
    }
  }

  // Every en-passant position with these kings: the pawn of the side not to
  // move that has just advanced, a pawn of the side to move beside it, the
  // other men anywhere.
  void largestWithEnPassant(const h::Position& kings, uint64_t* largest, h::Position* where, bool* found) {
    size_t advanced = 0, capturer = 0;
    for (size_t i = 2; i < material_.men.size(); ++i) {
      const h::Man& man = material_.men[i];
      if (man.kind != h::kPawn) continue;
      if (man.colour != side_ && advanced == 0) advanced = i;
      if (man.colour == side_ && capturer == 0) capturer = i;
    }
    std::vector<size_t> rest;
    for (size_t i = 2; i < material_.men.size(); ++i)
      if (i != advanced && i != capturer) rest.push_back(i);
    int row = side_ == h::kWhite ? 4 : 3, step = side_ == h::kWhite ? 8 : -8;
    uint64_t occupied = occupancy(kings);
    auto visit = [&](h::Position& p, uint64_t) { consider(p, largest, where, found); };
    for (int file = 0; file < 8; ++file)
      for (int beside : {-1, 1}) {
        if (file + beside < 0 || file + beside > 7) continue;
        int a = 8 * row + file, c = a + beside, e = a + step, start = a + 2 * step;
        uint64_t squares = bit(a) | bit(c) | bit(e) | bit(start);
        if (occupied & squares) continue;
        h::Position position = kings;
        position.at(material_.men[advanced]) = a;
        position.at(material_.men[capturer]) = c;
        position.enPassant = e;
        forEachPlacement(rest, position, occupied | squares, visit);
      }
  }

  int table_;
  int side_;
  h::Material material_;
  std::vector<size_t> leading_, trailing_;
};

// Each class in one test of its own, looping over its tables (one test per
// table would start hundreds of test processes).
struct IndexClassOfTables {
  const char* name;
  tb::IndexFunctionTable (*members)();
};

void PrintTo(const IndexClassOfTables& indexClass, std::ostream* out) { *out << indexClass.name; }

class EveryTableSide : public ::testing::TestWithParam<IndexClassOfTables> {
 protected:
  static void SetUpTestSuite() { buildTables(); }

  template <class Check>
  void forEachTable(Check check) {
    for (const tb::IndexFunctionEntry& entry : GetParam().members()) {
      SCOPED_TRACE(entry.name);
      check(tb::FindTablebase(entry.name));
    }
  }
};

// The stored size of each side is one more than the largest index that a legal
// position of its last king pairs yields.
TEST_P(EveryTableSide, LastKingPairsReachTheStoredSize) {
  forEachTable([](int table) {
    h::Material material = h::MaterialOf(table);
    for (int side = 0; side < 2; ++side) {
      LargestIndexSearch search(table, side);
      uint64_t largest = 0;
      h::Position where = h::EmptyPosition();
      ASSERT_TRUE(search.largest(h::LastKingPairs(material), &largest, &where));
      EXPECT_EQ(largest + 1, tb::TablebaseDescriptors[table].size[side])
          << h::Describe(material, where, side) << " gives " << largest;
    }
  });
}

// Random legal positions: index below the size, one index for every symmetry
// image and order of like men, coloursReversed as the rank mirror, the
// en-passant square ignored where only one side has pawns, and no two
// different positions on one index.
TEST_P(EveryTableSide, SampledPositions) {
  forEachTable([](int table) {
    for (int side = 0; side < 2; ++side)
      EXPECT_TRUE(h::CheckSampledPositions(table, side, 1000, 0x5eed0000 + 2 * table + side));
  });
}

struct KeyHash {
  size_t operator()(const h::PositionKey& key) const {
    uint64_t hash = 1469598103934665603ull;
    for (int8_t v : key) hash = (hash ^ uint8_t(v)) * 1099511628211ull;
    return hash;
  }
};

// Around random positions every placement of each two of the men besides the
// kings: the indices of legal positions are below the size, and positions that
// differ after normalisation never share one.
void checkNeighbourhoods(int table) {
  h::Material material = h::MaterialOf(table);
  for (int side = 0; side < 2; ++side) {
    uint64_t size = tb::TablebaseDescriptors[table].size[side];
    h::PositionSampler sampler(material, side, 0xab5e0000 + 2 * table + side);
    for (int round = 0; round < (material.enPassantPossible() ? 2 : 1); ++round) {
      h::Position base = round == 1 ? sampler.nextWithEnPassant() : sampler.next();
      for (size_t i = 2; i < material.men.size(); ++i)
        for (size_t j = i + 1; j < material.men.size(); ++j) {
          std::unordered_map<uint64_t, h::PositionKey> keyOfIndex;
          std::unordered_map<h::PositionKey, uint64_t, KeyHash> indexOfKey;
          keyOfIndex.reserve(4096), indexOfKey.reserve(4096);
          int faults = 0;
          for (int si = 0; si < 64 && faults < 3; ++si)
            for (int sj = 0; sj < 64 && faults < 3; ++sj) {
              h::Position p = base;
              p.at(material.men[i]) = si;
              p.at(material.men[j]) = sj;
              if (!h::IsLegal(material, p, side)) continue;
              uint64_t index = h::IndexOf(table, side, p);
              h::PositionKey key = h::NormalisedKey(material, p, side);
              auto [at, fresh] = keyOfIndex.emplace(index, key);
              auto [back, freshKey] = indexOfKey.emplace(key, index);
              if (index >= size || (!fresh && at->second != key) || (!freshKey && back->second != index)) {
                ++faults;
                ADD_FAILURE() << h::Describe(material, p, side) << " gives " << index << ", out of range, shared"
                              << " with another position or not the index of its images";
              }
            }
        }
    }
  }
}

TEST_P(EveryTableSide, NeighbourhoodsAreInjective) { forEachTable(checkNeighbourhoods); }

INSTANTIATE_TEST_SUITE_P(SixMenThreeAgainstOne, EveryTableSide,
                         ::testing::Values(IndexClassOfTables{"Pawnless", tb::SixMenThreeAgainstOnePawnlessIndexFunctions},
                                           IndexClassOfTables{"PawnsOnOneSide",
                                                              tb::SixMenThreeAgainstOnePawnsOnOneSideIndexFunctions},
                                           IndexClassOfTables{"PawnsOnBothSides",
                                                              tb::SixMenThreeAgainstOnePawnsOnBothSidesIndexFunctions}),
                         [](const ::testing::TestParamInfo<IndexClassOfTables>& info) { return info.param.name; });

}  // namespace
