// Endgame bitbase allocation and seeding; the square-pair move table.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "board/attack_tables.h"
#include "board/move_text.h"
#include "eval/bitbase.h"
#include "eval/square_pair_table.h"
#include "test_util.h"

namespace miret {
namespace {

using test::sq;

TEST(BitBase, AllocationReportAndSize) {
  BitBase base;
  std::ostringstream out;
  base.allocate(BitBase::SeededEntries, out);
  EXPECT_EQ(out.str(), "# BitBase:\n#   number of entries 524288\n#   size in bytes 131072\n");
  EXPECT_EQ(base.sizeInBytes, 131072u);

  struct Case {
    uint32_t entries, bytes;
  } cases[] = {{5, 2}, {4, 1}, {1, 1}, {8, 2}, {9, 3}};
  for (const Case& c : cases) {
    std::ostringstream ignored;
    base.allocate(c.entries, ignored);
    EXPECT_EQ(base.sizeInBytes, c.bytes) << c.entries;
    for (uint32_t e = 0; e < c.entries; ++e) EXPECT_EQ(base.entry(e), 0);
  }
}

TEST(BitBase, EntriesPackFourToAByte) {
  BitBase base;
  std::ostringstream ignored;
  base.allocate(8, ignored);
  base.setEntry(0, 1);
  base.setEntry(3, 3);
  base.setEntry(5, 2);
  EXPECT_EQ(base.data[0], 0xC1);
  EXPECT_EQ(base.data[1], 0x08);
  base.setEntry(3, 0);
  EXPECT_EQ(base.data[0], 0x01);
  base.clear();
  EXPECT_EQ(base.data[0], 0);
  EXPECT_EQ(base.data[1], 0);
}

TEST(BitBase, IndexIsOneToOneWithTheSideToMoveLowest) {
  std::vector<bool> seen(BitBase::SeededEntries);
  for (int stm = 0; stm < 2; ++stm)
    for (int k = 0; k < 64; ++k)
      for (int p = 0; p < 64; ++p)
        for (int o = 0; o < 64; ++o) {
          uint32_t e = BitBase::index(stm, k, p, o);
          ASSERT_LT(e, BitBase::SeededEntries);
          ASSERT_FALSE(seen[e]);
          seen[e] = true;
        }
  EXPECT_EQ(BitBase::index(1, 0, 0, 0), 1u);
}

TEST(BitBase, ResultCodes) {
  EXPECT_EQ(BitBase::resultCode(0), 3);
  EXPECT_EQ(BitBase::resultCode(1), 2);
  EXPECT_EQ(BitBase::resultCode(2), 1);
  EXPECT_EQ(BitBase::resultCode(3), 3);
  EXPECT_EQ(BitBase::constantResult(17), 2);
}

TEST(BitBase, SeedingMarksPawnOnTheSeventhWithKingsApart) {
  Position& p = test::position();
  BitBase base;
  std::ostringstream out;
  base.build(p, out);
  EXPECT_EQ(out.str(), "# BitBase:\n#   number of entries 524288\n#   size in bytes 131072\n");
  EXPECT_EQ(base.position, &p);
  for (int k = 0; k < 64; ++k)
    for (int q = 0; q < 64; ++q)
      for (int o = 0; o < 64; ++o) {
        bool seeded = q >= sq("a7") && q <= sq("h7") && k != q && o != q && kingDistance[k][o] > 1;
        for (int stm = 0; stm < 2; ++stm)
          ASSERT_EQ(base.entry(BitBase::index(stm, k, q, o)), seeded ? 2 : 0) << k << ' ' << q << ' ' << o;
      }
  // The scratch position is left cleared.
  for (int s = 0; s < 64; ++s) EXPECT_EQ(p.board[s], NoPiece);
  for (Side* side : {p.white, p.black}) {
    EXPECT_EQ(side->occupancy, 0u);
    EXPECT_EQ(side->material, 0);
    EXPECT_EQ(side->pieceCount, 0);
    for (int type = Pawn; type <= King; ++type) {
      EXPECT_EQ(side->pieces[type]->squares, 0u);
      EXPECT_EQ(side->pieces[type]->count, 0);
    }
  }
  test::setUp(StartFen);
}

TEST(BitBase, RetractedPawnMoves) {
  Position& p = test::setUp("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  BitBase base;
  MoveList list;
  // A white pawn on e2 could go to e3 and e4: those are the squares it came back from.
  base.retractedPawnMoves(sq("e2"), *p.white, list);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.entries[0].move, composeMove(sq("e3"), sq("e2"), Pawn));
  EXPECT_EQ(list.entries[1].move, composeMove(sq("e4"), sq("e2"), Pawn));
  base.retractedPawnMoves(sq("e7"), *p.black, list);
  EXPECT_EQ(list.count, 4);
  EXPECT_EQ(list.entries[2].move, composeMove(sq("e5"), sq("e7"), Pawn));
  EXPECT_EQ(list.entries[3].move, composeMove(sq("e6"), sq("e7"), Pawn));
  // A black pawn on e2 is blocked by the king on e1: nothing appended.
  base.retractedPawnMoves(sq("e2"), *p.black, list);
  EXPECT_EQ(list.count, 4);
}

TEST(SquarePairMoveTable, ClearAndPrint) {
  auto table = std::make_unique<SquarePairMoveTable>();
  table->initialise();
  Move m = composeMove(sq("g1"), sq("f3"), Knight);
  table->records[SquarePairMoveTable::indexOf(3, 1)] = {m, 77};
  table->records[SquarePairMoveTable::indexOf(0, 0)] = {m, 5};
  std::ostringstream out;
  table->print(out);
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 4096u);
  // Record 64 a + b is line a of block b.
  EXPECT_EQ(lines[0], "Ng1f3");
  EXPECT_EQ(lines[64 * 1 + 3], "Ng1f3");
  EXPECT_EQ(lines[3], "???");

  table->clearMoves();
  EXPECT_EQ(table->records[SquarePairMoveTable::indexOf(3, 1)].move, 0u);
  EXPECT_EQ(table->records[SquarePairMoveTable::indexOf(3, 1)].companion, 77u);
  table->clearAll();
  EXPECT_EQ(table->records[SquarePairMoveTable::indexOf(3, 1)].companion, 0u);
  EXPECT_EQ(table->records[0].companion, 0u);
}

}  // namespace
}  // namespace miret
