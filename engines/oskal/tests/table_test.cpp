#include <gtest/gtest.h>

#include "table.h"
#include "test_util.h"

namespace oskal {
namespace {

using testing::Fen;
using testing::Position;

class OskalTable : public ::testing::Test {
 protected:
  void SetUp() override {
    table.SetSize(2);
    table.NewGeneration(true);
    board = Fen(kStartFen).board;
    ASSERT_NE(table.BucketIndex(board, false) & (table.Half() - 1), 0u);
  }
  THashTable table;
  TBoard board;
};

TEST_F(OskalTable, SizesRoundDownAndRepeatsDoNothing) {
  THashTable t;
  struct Case {
    int asked, bytes;
  } cases[] = {{24, 16 << 20}, {1, 2 << 20}, {200, 128 << 20}, {3, 2 << 20}, {64, 64 << 20}};
  for (const auto& c : cases) {
    t.SetSize(c.asked);
    EXPECT_EQ(t.SizeBytes(), c.bytes) << c.asked;
    EXPECT_EQ(t.Half(), c.bytes / 32);
  }
  int before = t.Allocations();
  t.SetSize(16);
  t.SetSize(16);
  EXPECT_EQ(t.Allocations(), before + 1);
}

TEST_F(OskalTable, MateScoresAreStoredFromTheNode) {
  table.Store(board, 5, false, 3, 0x123, 9990, kBoundExact);
  std::uint32_t move;
  int score, type;
  EXPECT_TRUE(table.Probe(board, 0, move, score, type, false, 5, 5));
  EXPECT_EQ(score, 9988);
  EXPECT_EQ(type, kBoundExact);
  std::uint32_t bucket = table.BucketIndex(board, false);
  EXPECT_EQ(static_cast<int>(table.Word(bucket, 0, 1) & 0x7FFF) - 0x4000, 9993);
  // Bounds beyond the mate line.
  table.Store(board, 5, false, 3, 0x123, 9990, kBoundUpper);  // not stored
  EXPECT_TRUE(table.Probe(board, 0, move, score, type, false, 5, 5));
  EXPECT_EQ(type, kBoundExact);
  table.Store(board, 5, false, 3, 0x123, 9990, kBoundLower);
  EXPECT_TRUE(table.Probe(board, 0, move, score, type, false, 0, 6));
  EXPECT_EQ(score, 9000);
  EXPECT_EQ(table.Word(bucket, 0, 0) & 0x1F, 6u);
  table.Store(board, 5, false, 0, 0x123, 12000, kBoundExact);  // out of range
  EXPECT_EQ(table.Word(bucket, 0, 0) & 0x1F, 6u);
}

TEST_F(OskalTable, DepthIsCutAndMoveKept) {
  std::uint32_t m = static_cast<std::uint32_t>(ParseMoveText("h7h8")) | kMoveCapture;
  table.Store(board, 40, true, 0, m, -25, kBoundLower);
  std::uint32_t bucket = table.BucketIndex(board, true);
  EXPECT_EQ(table.Word(bucket, 0, 0) & 0x1F, 31u);
  std::uint32_t move;
  int score, type;
  EXPECT_TRUE(table.Probe(board, 0, move, score, type, true, 0, 31));
  EXPECT_EQ(move, m & 0x3FFF);
  EXPECT_EQ(score, -25);
  // The other side's half holds nothing.
  EXPECT_FALSE(table.Probe(board, 0, move, score, type, false, 0, 1));
  EXPECT_EQ(type, 5);
}

TEST_F(OskalTable, ProbeHints) {
  std::uint32_t m = static_cast<std::uint32_t>(ParseMoveText("e2e4"));
  std::uint32_t move;
  int score, type;
  table.Store(board, 4, false, 0, m, 30, kBoundUpper);
  EXPECT_FALSE(table.Probe(board, 50, move, score, type, false, 0, 6));
  EXPECT_EQ(type, 4);  // deep enough for the null-move hint, beta above the bound
  EXPECT_EQ(move, m);
  EXPECT_FALSE(table.Probe(board, 10, move, score, type, false, 0, 6));
  EXPECT_EQ(type, kBoundUpper);
  EXPECT_FALSE(table.Probe(board, 50, move, score, type, false, 0, 9));
  EXPECT_EQ(move, 0u);  // stored depth + 4 < depth
  table.Store(board, 4, false, 0, m, 0, kBoundMoveOnly);
  EXPECT_FALSE(table.Probe(board, 50, move, score, type, false, 0, 0));
  EXPECT_EQ(move, m);
}

TEST_F(OskalTable, BucketZeroIsNeverProbed) {
  TBoard b = board;
  b.keyLow = static_cast<std::uint32_t>(b.enPassant ^ b.castling);
  ASSERT_EQ(table.BucketIndex(b, false), 0u);
  table.Store(b, 3, false, 0, 0x55, 10, kBoundExact);
  EXPECT_EQ(table.Word(0, 0, 0) & 0x1F, 3u);  // written
  std::uint32_t move;
  int score, type;
  EXPECT_FALSE(table.Probe(b, 0, move, score, type, false, 0, 0));
  EXPECT_EQ(move, 0u);
  EXPECT_EQ(type, 5);
}

TEST_F(OskalTable, GenerationsCycleThroughSeven) {
  int start = table.Generation();
  std::uint32_t seen = 0;
  for (int i = 0; i < 7; ++i) {
    table.NewGeneration(false);
    seen |= 1u << table.Generation();
  }
  EXPECT_EQ(table.Generation(), start);
  EXPECT_EQ(seen, 0x7Fu);
  EXPECT_EQ(THashTable::AgePattern(0), 0x8000u);
  EXPECT_EQ(THashTable::AgePattern(6), 0x10208000u);
}

TEST_F(OskalTable, SlotChoice) {
  // Two positions sharing a bucket: same low key word, other check bits.
  TBoard a = board, b = board, c = board;
  b.keyHigh ^= 0x100;
  c.keyHigh ^= 0x200;
  std::uint32_t bucket = table.BucketIndex(board, false);
  auto depthOf = [&](int slot) { return table.Word(bucket, slot, 0) & 0x1F; };
  auto checkOf = [&](int slot) { return table.Word(bucket, slot, 0) & ~0x1Fu; };

  // Empty bucket of the current generation? Entry 0 is older (age 0): it is taken.
  table.Store(a, 5, false, 0, 1, 0, kBoundExact);
  EXPECT_EQ(checkOf(0), a.keyHigh & ~0x1Fu);
  // Entry 0 current, entry 1 older: entry 1.
  table.Store(b, 7, false, 0, 1, 0, kBoundExact);
  EXPECT_EQ(checkOf(1), b.keyHigh & ~0x1Fu);
  // Matching check bits win over age and depth.
  table.Store(b, 2, false, 0, 1, 0, kBoundExact);
  EXPECT_EQ(depthOf(1), 2u);
  // Both current, entry 1 shallower and a real bound: entry 1 is replaced.
  table.Store(c, 1, false, 0, 1, 0, kBoundLower);
  EXPECT_EQ(checkOf(1), c.keyHigh & ~0x1Fu);
  EXPECT_EQ(checkOf(0), a.keyHigh & ~0x1Fu);
  // Both current, move-only store: entry 0.
  table.Store(b, 1, false, 0, 1, 0, kBoundMoveOnly);
  EXPECT_EQ(checkOf(0), b.keyHigh & ~0x1Fu);
  // A new generation makes both older: entry 0 again.
  table.NewGeneration(false);
  table.Store(a, 9, false, 0, 1, 0, kBoundExact);
  EXPECT_EQ(checkOf(0), a.keyHigh & ~0x1Fu);
  EXPECT_EQ(depthOf(0), 9u);
}

TEST_F(OskalTable, PlantedVariationGivesItsMoves) {
  Position p = Fen(kStartFen);
  std::uint32_t pv[4] = {static_cast<std::uint32_t>(ParseMoveText("e2e4")),
                         static_cast<std::uint32_t>(ParseMoveText("e7e5")),
                         static_cast<std::uint32_t>(ParseMoveText("e1e3")), 0};
  table.PlantVariation(p.board, pv, false);
  std::uint32_t move;
  int score, type;
  table.Probe(p.board, 0, move, score, type, false, 0, 0);
  EXPECT_EQ(move, pv[0]);
  testing::Play(p, "e2e4");
  table.Probe(p.board, 0, move, score, type, true, 0, 0);
  EXPECT_EQ(move, pv[1]);
  testing::Play(p, "e7e5");
  table.Probe(p.board, 0, move, score, type, false, 0, 0);
  EXPECT_EQ(move, 0u);  // the illegal third move is not planted
}

TEST_F(OskalTable, HistoryTables) {
  Position p = Fen(kStartFen);
  std::uint32_t quiet = static_cast<std::uint32_t>(ParseMoveText("g1f3"));
  table.ClearHistory();
  table.AddCutBonus(quiet, 3, p.board);
  EXPECT_EQ(table.HistoryScore(quiet, p.board), 16);
  TBoard after = p.board;
  MakeMove(after, quiet);
  EXPECT_FALSE(table.ShouldReduce(quiet, after));
  table.AddFruitlessTry(quiet, p.board);
  table.AddFruitlessTry(quiet, p.board);
  EXPECT_TRUE(table.ShouldReduce(quiet, after));
  // Captures use their own entries and no counts.
  std::uint32_t capture = quiet | kMoveCapture;
  table.AddCutBonus(capture, 1, p.board);
  EXPECT_EQ(table.HistoryScore(capture, p.board), 4);
  EXPECT_EQ(table.HistoryScore(quiet, p.board), 16);
  // Passing 16000 halves every entry first.
  for (int i = 0; i < 100; ++i) table.AddCutBonus(quiet, 30, p.board);
  EXPECT_LE(table.HistoryScore(quiet, p.board), 16000);
  EXPECT_GT(table.HistoryScore(quiet, p.board), 8000);
}

TEST(OskalPrincipalVar, RowsAndGet) {
  TPrincipalVar pv;
  EXPECT_EQ(pv.Get(0), 0u);
  pv.Update(2, 30);
  pv.Update(1, 20);
  pv.Update(0, 10);
  EXPECT_EQ(pv.Get(0), 10u);
  EXPECT_EQ(pv.Get(1), 20u);
  EXPECT_EQ(pv.Get(2), 30u);
  EXPECT_EQ(pv.Get(3), 0u);
  EXPECT_EQ(pv.Row0()[3], 0u);
  pv.SetSingle(99);
  EXPECT_EQ(pv.Get(0), 99u);
  EXPECT_EQ(pv.Get(1), 0u);
  pv.ClearFrom(40);  // beyond the rows: nothing
  for (int ply = 34; ply >= 0; --ply) pv.Update(ply, static_cast<std::uint32_t>(ply + 1));
  EXPECT_EQ(pv.Get(0), 1u);
  EXPECT_EQ(pv.Get(33), 34u);
  EXPECT_EQ(pv.Get(34), 0u);  // row 34 was never filled: ply 34 is past the update limit
}

}  // namespace
}  // namespace oskal
