// Index functions of the six-man tables with two men against two: fixed
// vectors, the largest index of every side against its stored size, and
// sampled range, symmetry and injectivity checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <unordered_set>

#include "index/index_registry.h"
#include "index/index_rules.h"
#include "index_harness.h"
#include "tablebase/catalogue.h"
#include "tablebase/enumeration.h"

namespace tb = TABLEBASE_NS;
namespace h = TABLEBASE_NS::harness;

namespace {

// The tables of the three classes: knnknn (146) to kqqkqp (265).
constexpr int kFirstTable = 146, kLastTable = 265;

class SixMenTwoAgainstTwo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tb::BuildEnumerationTables(); }
};

struct Side {
  int table;
  int sideToMove;
};

std::vector<Side> AllSides() {
  std::vector<Side> sides;
  for (int t = kFirstTable; t <= kLastTable; ++t)
    for (int side = 0; side < 2; ++side) sides.push_back({t, side});
  return sides;
}

std::string NameOf(const Side& side) {
  return std::string(tb::TablebaseDescriptors[side.table].name) + (side.sideToMove == 0 ? " wtm" : " btm");
}

TEST_F(SixMenTwoAgainstTwo, EveryTableOfTheClassesIsInstalled) {
  const std::pair<tb::IndexFunctionTable, size_t> classes[] = {
      {tb::SixMenTwoAgainstTwoPawnlessIndexFunctions(), 55},
      {tb::SixMenTwoAgainstTwoPawnsOnOneSideIndexFunctions(), 50},
      {tb::SixMenTwoAgainstTwoPawnsOnBothSidesIndexFunctions(), 15},
  };
  std::set<int> listed;
  for (auto [members, count] : classes) {
    EXPECT_EQ(members.size(), count);
    for (const tb::IndexFunctionEntry& entry : members) {
      int t = tb::FindTablebase(entry.name);
      ASSERT_GE(t, kFirstTable) << entry.name;
      ASSERT_LE(t, kLastTable) << entry.name;
      EXPECT_TRUE(listed.insert(t).second) << entry.name;
      EXPECT_EQ(tb::TablebaseDescriptors[t].indexFunction[0], entry.whiteToMove) << entry.name;
      EXPECT_EQ(tb::TablebaseDescriptors[t].indexFunction[1], entry.blackToMove) << entry.name;
    }
  }
  EXPECT_EQ(listed.size(), size_t(kLastTable - kFirstTable + 1));
  EXPECT_TRUE(tb::IndexRegistrationProblems().empty());
}

struct Example {
  const char* table;
  int side;
  std::vector<std::string> squares;  // in name order
  const char* enPassant;
  int coloursReversed;
  uint64_t index;
};

uint64_t IndexOfExample(const Example& e, h::Position* out = nullptr) {
  int t = tb::FindTablebase(e.table);
  h::Position position = h::PositionOf(h::MaterialOf(t), e.squares, e.enPassant);
  if (out != nullptr) *out = position;
  return h::IndexOf(t, e.side, position, e.coloursReversed);
}

TEST_F(SixMenTwoAgainstTwo, WorkedExamples) {
  const Example examples[] = {
      // Without pawns.
      {"knnknn", 0, {"e1", "b1", "g1", "e8", "b8", "g8"}, "", 0, 564277707},
      {"knnknn", 1, {"e1", "b1", "g1", "e8", "b8", "g8"}, "", 0, 564277707},
      {"knnknn", 0, {"e1", "g1", "b1", "e8", "g8", "b8"}, "", 0, 564277707},
      {"kqrkqr", 0, {"e5", "a1", "h1", "b7", "a8", "h7"}, "", 0, 5128497540},
      {"kbnknn", 1, {"c3", "c1", "b1", "f6", "a8", "h1"}, "", 0, 2086741380},
      // Pawns on one side.
      {"knnkpp", 0, {"e1", "b1", "g1", "e8", "d7", "e6"}, "", 0, 407820357},
      {"knnkpp", 0, {"e1", "g1", "b1", "e8", "e6", "d7"}, "", 0, 407820357},
      {"krnknp", 1, {"b3", "c7", "f1", "g6", "e2", "b4"}, "", 0, 5026796626},
      {"kqpkrn", 0, {"c2", "d1", "f5", "h7", "b8", "g4"}, "", 0, 3497316384},
      {"kbpknn", 1, {"c2", "d3", "f5", "h7", "b8", "g6"}, "", 0, 6156993281},
      // Colours reversed: Black's men passed as the table's white side.
      {"knnkpp", 1, {"g7", "b8", "h1", "c3", "a2", "f4"}, "", 1, 1089410162},
      {"knnkpp", 1, {"g2", "b1", "h8", "c6", "a7", "f5"}, "", 0, 1089410162},
      // Black's king on the eighth rank: not enumerated for its pawns.
      {"knnkpp", 1, {"e1", "b1", "g1", "e8", "d7", "e6"}, "", 0, 415799561},
      // Pawns on both sides.
      {"knpknp", 0, {"g2", "c3", "b4", "d7", "f6", "h6"}, "", 0, 2397318600},
      {"kppkpp", 1, {"b1", "a4", "f2", "g8", "c5", "h7"}, "", 0, 123411104},
      {"kppkpp", 0, {"g1", "c4", "h2", "b8", "a5", "f7"}, "", 0, 123411104},
      {"kbpknp", 1, {"d1", "h5", "e4", "b6", "d4", "g7"}, "", 0, 4028759812},
      {"kbpkpp", 1, {"d1", "h5", "e4", "b6", "d4", "g7"}, "e3", 0, 4945004580},
      {"kbpkpp", 1, {"d1", "h5", "e4", "b6", "g7", "d4"}, "e3", 0, 4945004580},
      {"krpknp", 0, {"f1", "a1", "e5", "b8", "a4", "f5"}, "f6", 0, 13262020602},
      // En passant with both white pawns beside the advanced one: the lower
      // one captures; and with only the higher one able to.
      {"kppkpp", 0, {"a1", "d5", "f5", "h8", "e5", "a7"}, "e6", 0, 1871489841},
      {"kppkpp", 0, {"a1", "f5", "d5", "h8", "a7", "e5"}, "e6", 0, 1871489841},
      {"kppkpp", 0, {"a1", "b2", "f5", "h8", "e5", "a7"}, "e6", 0, 1871489471},
  };
  for (const Example& e : examples) {
    h::Position position;
    uint64_t index = IndexOfExample(e, &position);
    EXPECT_EQ(index, e.index) << h::Describe(h::MaterialOf(tb::FindTablebase(e.table)), position, e.side)
                              << " reversed " << e.coloursReversed;
  }
}

// Positions whose index is the last stored one of their side.
TEST_F(SixMenTwoAgainstTwo, LargestIndexExamples) {
  const Example examples[] = {
      {"kqrkqr", 0, {"d4", "f8", "e8", "h8", "g8", "d8"}, "", 0, 5312269139},
      {"kbnkpp", 0, {"d8", "g8", "f8", "h8", "g7", "h7"}, "", 0, 6838255223},
      {"kqqkpp", 0, {"d8", "b8", "c8", "h8", "g7", "h7"}, "", 0, 3082498007},
      {"krnkrp", 1, {"h1", "g1", "h8", "d1", "f1", "h2"}, "", 0, 16919868905},
      {"kppkpp", 0, {"d8", "f5", "h7", "h8", "f7", "g5"}, "g6", 0, 1917741811},
  };
  for (const Example& e : examples) {
    int t = tb::FindTablebase(e.table);
    h::Position position;
    uint64_t index = IndexOfExample(e, &position);
    EXPECT_TRUE(h::IsLegal(h::MaterialOf(t), position, e.side)) << e.table;
    EXPECT_EQ(index, e.index) << e.table;
    EXPECT_EQ(index + 1, tb::TablebaseDescriptors[t].size[e.side]) << e.table;
  }
  // kbnknn with White to move: the last block of the range (bishop and knight
  // both on g8) is not stored.
  EXPECT_EQ(tb::TablebaseDescriptors[tb::FindTablebase("kbnknn")].size[0], 2744597400u);
}

TEST_F(SixMenTwoAgainstTwo, InputOutsideTheDomainGivesAnOutOfRangeIndex) {
  const Example examples[] = {
      {"kqrkqr", 0, {"a1", "f8", "e8", "b2", "g8", "d8"}, "", 0, 0},  // kings next to each other
      {"krnknp", 1, {"b3", "c7", "f1", "b4", "e2", "g4"}, "", 0, 0},
      {"kppkpp", 0, {"a1", "d5", "f5", "b1", "e5", "a7"}, "e6", 0, 0},
  };
  for (const Example& e : examples) EXPECT_EQ(IndexOfExample(e), tb::index_rules::kInvalidIndex) << e.table;
  Example offBoard = {"kbpknp", 1, {"d1", "h5", "e4", "b6", "d4", "g7"}, "", 0, 0};
  h::Position position;
  IndexOfExample(offBoard, &position);
  position.list[1].square[tb::kKnightSlot] = 64;
  EXPECT_EQ(h::IndexOf(tb::FindTablebase("kbpknp"), 1, position), tb::index_rules::kInvalidIndex);
}

// --- The largest index of each side, searched over the last king pairs ---

uint64_t Bit(int s) { return uint64_t{1} << s; }

// A man of the side to move that would check the other king from a square its
// enumeration leaves out (pawn or knight check, or a check from the next square).
bool ContactCheck(h::ManKind kind, h::Colour colour, int from, int king) {
  int df = (king & 7) - (from & 7), dr = (king >> 3) - (from >> 3);
  bool next = df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
  switch (kind) {
    case h::kPawn: return (df == 1 || df == -1) && dr == (colour == h::kWhite ? 1 : -1);
    case h::kKnight: return df * df + dr * dr == 5;
    case h::kBishop: return next && df != 0 && dr != 0;
    case h::kRook: return next && (df == 0 || dr == 0);
    default: return next;
  }
}

struct Best {
  bool any = false;
  uint64_t index = 0;
  h::Position position;
  void offer(uint64_t i, const h::Position& p) {
    if (!any || i > index) index = i, position = p;
    any = true;
  }
};

// Places the men of `men` (indices into material.men) on every free square,
// like men as sets, and calls visit for each placement.
void PlaceMen(const h::Material& material, const std::vector<size_t>& men, size_t k, h::Position& position,
              uint64_t occupied, const std::function<bool(const h::Man&, int)>& allowed,
              const std::function<void(h::Position&)>& visit) {
  if (k == men.size()) {
    visit(position);
    return;
  }
  const h::Man& man = material.men[men[k]];
  int lowest = man.kind == h::kPawn ? 8 : 0, highest = man.kind == h::kPawn ? 55 : 63;
  if (k > 0 && men[k - 1] + 1 == men[k] && material.likePrevious(men[k]))
    lowest = std::max(lowest, position.at(material.men[men[k - 1]]) + 1);
  for (int s = lowest; s <= highest; ++s) {
    if ((occupied & Bit(s)) || !allowed(man, s)) continue;
    position.at(man) = s;
    PlaceMen(material, men, k + 1, position, occupied | Bit(s), allowed, visit);
  }
  position.at(man) = -1;
}

// Without en passant the side to move's men are more significant than the
// other side's: rank the placements of the side to move by the index of any
// completion and complete them, highest first, until no lower one can win.
constexpr uint64_t kLargestOtherRadix = 3540;

void LargestWithoutEnPassant(const h::Material& material, int side, int firstKing, int secondKing, Best& best) {
  std::vector<size_t> own, other;
  for (size_t i = 2; i < material.men.size(); ++i) (material.men[i].colour == side ? own : other).push_back(i);
  h::Position position = h::EmptyPosition();
  position.list[side].square[tb::kKingSlot] = firstKing;
  position.list[1 - side].square[tb::kKingSlot] = secondKing;
  uint64_t kings = Bit(firstKing) | Bit(secondKing);

  std::vector<std::pair<uint64_t, h::Position>> ranked;
  auto noContactCheck = [&](const h::Man& man, int s) { return !ContactCheck(man.kind, man.colour, s, secondKing); };
  PlaceMen(material, own, 0, position, kings, noContactCheck, [&](h::Position& placed) {
    h::Position filled = placed;
    uint64_t occupied = kings;
    for (size_t i : own) occupied |= Bit(placed.at(material.men[i]));
    int s = 8;
    for (size_t i : other) {
      while (occupied & Bit(s)) ++s;
      filled.at(material.men[i]) = s;
      occupied |= Bit(s);
    }
    ranked.emplace_back(h::IndexOf(material.table, side, filled), placed);
  });
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  auto anywhere = [](const h::Man&, int) { return true; };
  for (auto& [key, placed] : ranked) {
    if (best.any && key + kLargestOtherRadix < best.index) break;
    uint64_t occupied = kings;
    for (size_t i : own) occupied |= Bit(placed.at(material.men[i]));
    PlaceMen(material, other, 0, placed, occupied, anywhere, [&](h::Position& complete) {
      if (h::IsLegal(material, complete, side)) best.offer(h::IndexOf(material.table, side, complete), complete);
    });
  }
}

// Every position with an en-passant capture and the given kings.
void LargestWithEnPassant(const h::Material& material, int side, int firstKing, int secondKing, Best& best) {
  int other = 1 - side;
  int advancedRank = other == h::kBlack ? 4 : 3, back = other == h::kBlack ? 8 : -8;
  size_t advanced = 0, capturing = 0;
  std::vector<size_t> rest;
  for (size_t i = 2; i < material.men.size(); ++i) {
    const h::Man& man = material.men[i];
    bool firstPawn = man.kind == h::kPawn && !material.likePrevious(i);
    if (firstPawn && man.colour == other && advanced == 0)
      advanced = i;
    else if (firstPawn && man.colour == side && capturing == 0)
      capturing = i;
    else
      rest.push_back(i);
  }
  auto anywhere = [](const h::Man&, int) { return true; };
  for (int file = 0; file < 8; ++file)
    for (int step : {-1, 1}) {
      if (file + step < 0 || file + step > 7) continue;
      int p = 8 * advancedRank + file, q = p + step;
      uint64_t occupied = Bit(firstKing) | Bit(secondKing) | Bit(p) | Bit(q) | Bit(p + back) | Bit(p + 2 * back);
      if (__builtin_popcountll(occupied) != 6) continue;
      h::Position position = h::EmptyPosition();
      position.list[side].square[tb::kKingSlot] = firstKing;
      position.list[other].square[tb::kKingSlot] = secondKing;
      position.at(material.men[advanced]) = p;
      position.at(material.men[capturing]) = q;
      position.enPassant = p + back;
      PlaceMen(material, rest, 0, position, occupied, anywhere,
               [&](h::Position& complete) {
                 if (h::IsLegal(material, complete, side))
                   best.offer(h::IndexOf(material.table, side, complete), complete);
               });
    }
}

TEST_F(SixMenTwoAgainstTwo, LastKingPairsGiveTheStoredSizeOfEverySide) {
  for (const Side& s : AllSides()) {
    h::Material material = h::MaterialOf(s.table);
    Best best;
    for (auto [first, second] : h::LastKingPairs(material)) {
      LargestWithoutEnPassant(material, s.sideToMove, first, second, best);
      if (material.enPassantPossible()) LargestWithEnPassant(material, s.sideToMove, first, second, best);
    }
    ASSERT_TRUE(best.any) << NameOf(s);
    EXPECT_EQ(best.index + 1, tb::TablebaseDescriptors[s.table].size[s.sideToMove])
        << NameOf(s) << ", largest: " << h::Describe(material, best.position, s.sideToMove);
  }
}

// --- Sampled checks ---

TEST_F(SixMenTwoAgainstTwo, SampledPositionsOfEverySide) {
  for (const Side& s : AllSides())
    EXPECT_TRUE(h::CheckSampledPositions(s.table, s.sideToMove, 2000, 1000 + 2 * s.table + s.sideToMove))
        << NameOf(s);
}

// Many more samples per side; run with TABLEBASE_SLOW_TESTS=1.
TEST_F(SixMenTwoAgainstTwo, ManySampledPositionsOfEverySide) {
  if (std::getenv("TABLEBASE_SLOW_TESTS") == nullptr) GTEST_SKIP() << "set TABLEBASE_SLOW_TESTS=1 to run";
  for (const Side& s : AllSides())
    EXPECT_TRUE(h::CheckSampledPositions(s.table, s.sideToMove, 200000, 7 + 2 * s.table + s.sideToMove))
        << NameOf(s);
}

// All legal positions that differ from a base position only in the squares of
// some men: every one indexes below the size, and no two share an index.
::testing::AssertionResult CheckVariants(const h::Material& material, int side, const h::Position& base,
                                         const std::vector<size_t>& moving) {
  uint64_t size = tb::TablebaseDescriptors[material.table].size[side];
  uint64_t occupied = 0;
  for (size_t i = 0; i < material.men.size(); ++i)
    if (std::find(moving.begin(), moving.end(), i) == moving.end()) occupied |= Bit(base.at(material.men[i]));
  if (base.enPassant != tb::kNoEnPassant) occupied |= Bit(base.enPassant);
  h::Position position = base;
  std::unordered_set<uint64_t> seen;
  std::string failure;
  PlaceMen(material, moving, 0, position, occupied, [](const h::Man&, int) { return true; },
           [&](h::Position& variant) {
             if (!failure.empty() || !h::IsLegal(material, variant, side)) return;
             uint64_t index = h::IndexOf(material.table, side, variant);
             if (index >= size) failure = h::Describe(material, variant, side) + " gives " + std::to_string(index);
             if (!seen.insert(index).second)
               failure = h::Describe(material, variant, side) + " repeats " + std::to_string(index);
           });
  if (!failure.empty()) return ::testing::AssertionFailure() << failure;
  return ::testing::AssertionSuccess();
}

TEST_F(SixMenTwoAgainstTwo, NeighbouringPositionsHaveDistinctIndices) {
  for (const Side& s : AllSides()) {
    h::Material material = h::MaterialOf(s.table);
    std::vector<size_t> own, other;
    for (size_t i = 2; i < material.men.size(); ++i)
      (material.men[i].colour == s.sideToMove ? own : other).push_back(i);
    h::PositionSampler sampler(material, s.sideToMove, 31 * s.table + s.sideToMove);
    for (int n = 0; n < 3; ++n) {
      h::Position base = sampler.next();
      EXPECT_TRUE(CheckVariants(material, s.sideToMove, base, own)) << NameOf(s) << ", the side to move's men";
      EXPECT_TRUE(CheckVariants(material, s.sideToMove, base, other)) << NameOf(s) << ", the other side's men";
    }
    if (!material.enPassantPossible()) continue;
    // With an en-passant capture: the two men besides the capturing and the
    // advanced pawn.
    h::Position base = sampler.nextWithEnPassant();
    int back = s.sideToMove == 0 ? -8 : 8;
    int advancedSquare = base.enPassant + back;
    std::vector<size_t> rest;
    for (size_t i = 2; i < material.men.size(); ++i) {
      const h::Man& man = material.men[i];
      int sq = base.at(man);
      bool advanced = man.colour != s.sideToMove && sq == advancedSquare;
      bool capturer = man.colour == s.sideToMove && man.kind == h::kPawn && (sq >> 3) == (advancedSquare >> 3) &&
                      (sq == advancedSquare + 1 || sq == advancedSquare - 1);
      if (!advanced && !capturer) rest.push_back(i);
    }
    // Keep one capturer: with two beside the advanced pawn the second moves too.
    if (rest.size() < 2) {
      for (size_t i = 2; i < material.men.size(); ++i)
        if (material.men[i].colour == s.sideToMove && material.men[i].kind == h::kPawn &&
            std::find(rest.begin(), rest.end(), i) == rest.end()) {
          rest.push_back(i);
          break;
        }
      std::sort(rest.begin(), rest.end());
    }
    EXPECT_TRUE(CheckVariants(material, s.sideToMove, base, rest)) << NameOf(s) << ", en passant";
  }
}

}  // namespace
