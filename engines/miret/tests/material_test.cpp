// Material table entries, its self-check, and the pawn hash table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "eval/material_table.h"
#include "eval/pawn_hash_table.h"

namespace miret {
namespace {

// counts as pawns, knights, bishops, rooks, queens
MaterialCounts c(int p, int n = 0, int b = 0, int r = 0, int q = 0) { return MaterialCounts{p, n, b, r, q}; }

const MaterialTable& table() {
  static MaterialTable* t = [] {
    auto* m = new MaterialTable;
    m->build();
    return m;
  }();
  return *t;
}

const MaterialEntry& entry(const MaterialCounts& s, const MaterialCounts& o, int f = 0) {
  return table()[MaterialTable::index(s, o, f)];
}

TEST(MaterialTable, IndexAndPhase) {
  EXPECT_EQ(MaterialTable::index(c(8, 2, 2, 2, 1), c(8, 2, 2, 2, 1), 1), MaterialTable::Size - 1);
  EXPECT_EQ(gamePhase(c(8, 2, 2, 2, 1), c(8, 2, 2, 2, 1)), 0);
  EXPECT_EQ(gamePhase(c(1), c(1)), 254);
  EXPECT_EQ(gamePhase(c(0), c(0)), 256);
}

struct Expected {
  MaterialCounts s, o;
  int f;
  int32_t value, phase, profile;
};

TEST(MaterialTable, HandComputedEntries) {
  const Expected cases[] = {
      {c(8, 2, 2, 2, 1), c(8, 2, 2, 2, 1), 0, 0, 0, 0},
      {c(1), c(0), 0, 1538, 255, 11},
      {c(0), c(1), 0, -1538, 255, 11},
      {c(0, 0, 0, 1), c(0), 0, 5794, 237, 10},
      {c(0, 0, 0, 0, 1), c(0), 0, 10390, 216, 1},
      {c(0, 0, 0, 0, 1), c(0, 0, 2), 0, 2724, 197, 1},
      {c(0, 0, 0, 1), c(1, 0, 0, 1), 0, 1000003, -1, 3},
      {c(0, 2), c(0), 0, DrawCode, -1, 1},
      {c(0, 2), c(2), 0, 1000011, -1, 1},
      {c(0, 0, 1), c(0), 0, DrawCode, -1, 1},
      {c(0), c(0), 0, DrawCode, 256, 1},
      {c(0, 1), c(1), 0, 1000009, -1, 1},
      {c(0, 0, 1), c(2), 0, 1000004, -1, 1},
      {c(0, 0, 1, 1), c(0, 0, 0, 1), 0, 1000011, -1, 1},       // pawnless, 3250 apart
      {c(0, 0, 1, 1), c(1, 0, 0, 1), 0, 1000007, -1, 1},       // the weaker side has a pawn
      {c(0, 0, 0, 1), c(1, 1), 0, 1000003, -1, 1},
      {c(0, 2), c(5), 0, 1000002, -1, 1},
      {c(1, 0, 1), c(1, 0, 1), 1, 0, -1, 5},
      {c(1, 0, 1), c(1, 0, 1), 0, 0, -1, 1},
      {c(2, 0, 1), c(0), 0, INT32_MIN, -1, 9},
      {c(3), c(2), 0, INT32_MIN, -1, 2},
      {c(0, 1, 1), c(0), 0, INT32_MIN, -1, 4},
      {c(2, 0, 1, 1), c(3, 0, 1, 1), 1, INT32_MIN, -1, 7},
      {c(8, 2, 2, 2, 1), c(0), 0, INT32_MIN, -1, 0},
  };
  for (const Expected& x : cases) {
    const MaterialEntry& e = entry(x.s, x.o, x.f);
    SCOPED_TRACE(::testing::Message() << "case p" << x.s.pawns << " n" << x.s.knights << " b" << x.s.bishops << " r"
                                      << x.s.rooks << " q" << x.s.queens << " vs p" << x.o.pawns << " n" << x.o.knights
                                      << " b" << x.o.bishops << " r" << x.o.rooks << " q" << x.o.queens);
    if (x.value != INT32_MIN) {
      EXPECT_EQ(e.value, x.value);
    }
    if (x.phase >= 0) {
      EXPECT_EQ(e.phase, x.phase);
    }
    EXPECT_EQ(e.profile, x.profile);
  }
}

TEST(MaterialTable, ImbalanceTerms) {
  // Bishop pair against bishop and knight, all else equal: +229 mid-game, +516 end-game.
  int32_t pair = entry(c(4, 0, 2, 1), c(4, 1, 1, 1)).value;
  int phase = entry(c(4, 0, 2, 1), c(4, 1, 1, 1)).phase;
  int expected = ((3284 - 3023 + 229) * (256 - phase) + (3386 - 3226 + 516) * phase) / 256;
  EXPECT_EQ(pair, expected);
  // The exchange when both sides have pawns, and not when each has exactly one.
  const MaterialEntry& ex = entry(c(3, 0, 0, 2), c(3, 1, 0, 1));
  EXPECT_EQ(ex.value, ((4616 - 3023 - 4) * (256 - ex.phase) + (5349 - 3226 + 626) * ex.phase) / 256);
  const MaterialEntry& one = entry(c(1, 0, 0, 2), c(1, 1, 0, 1));
  EXPECT_EQ(one.value, ((4616 - 3023) * (256 - one.phase) + (5349 - 3226) * one.phase) / 256);
}

TEST(MaterialTable, BuildsAndPassesItsCheck) {
  MaterialTable t;
  t.build();
  std::ostringstream out;
  t.verify(out);
  EXPECT_EQ(out.str(), "");
}

TEST(MaterialTable, CorruptedEntryIsReported) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        MaterialTable t;
        t.build();
        t[MaterialTable::index(c(1), c(0), 0)].value = 1500;
        t.verify(std::cout);
      },
      ::testing::ExitedWithCode(0),
      "   p  0 n  0 b  0 r  0 q  0 po 1 no 0 bo 0 ro 0 qo 0 dcb 0\n"
      "   po 1 no 0 bo 0 ro 0 qo 0 p  0 n  0 b  0 r  0 q  0 dcb 0\n"
      "   value  -1538\n   ovalue 1500");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        MaterialTable t;
        t.build();
        t[MaterialTable::index(c(0, 2), c(0), 0)].value = 1000011;
        t.verify(std::cout);
      },
      ::testing::ExitedWithCode(0), "   Tablas : p  0 n  0 b  0 r  0 q  0 po 0 no 2 bo 0 ro 0 qo 0 dcb 0\n"
      "   Tablas : po 0 no 2 bo 0 ro 0 qo 0 p  0 n  0 b  0 r  0 q  0 dcb 0\n"
      "   value  1000100\n   ovalue 1000011");
}

TEST(PawnHashTable, SizesProbeAndPrintout) {
  PawnHashTable t;
  EXPECT_EQ(t.size, 174762u);
  t.clear();
  EXPECT_EQ(t.probe(0x1234567890ULL), nullptr);  // an all-zero entry never matches
  PawnHashEntry data;
  data.passedPawns = 0xFF00;
  data.colour[1].structureMg = -25;
  data.colour[0].farWing[1] = 7;
  t.store(0xABCDEF12345ULL, data);
  const PawnHashEntry* hit = t.probe(0xABCDEF12345ULL);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->colour[1].structureMg, -25);
  EXPECT_EQ(t.probe(0xABCDEF12345ULL + t.size), nullptr);  // same slot, other key
  std::ostringstream out;
  t.printStatistics(out);
  EXPECT_EQ(out.str(),
            "# PAWN TTABLE ACCESS\n#  size            174762\n#  access               0\n"
            "#  hits                 0 0%\n#  colisions            0\n#  occupation           0/174762 0%\n");
  t.hits = 4567;
  t.accesses = 10000;
  t.occupied = 174762;
  std::ostringstream rates;
  t.printStatistics(rates);
  EXPECT_NE(rates.str().find("#  hits              4567 46%\n"), std::string::npos);
  EXPECT_NE(rates.str().find("174762/174762 1e+02%\n"), std::string::npos);
  t.resize(1);
  EXPECT_EQ(t.size, 10922u);
}

}  // namespace
}  // namespace miret
