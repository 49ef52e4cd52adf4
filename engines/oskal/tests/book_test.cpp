// Opening book: loading, the choice among entries, ply limits, mirroring.
#include <gtest/gtest.h>

#include <testing/scratch_dir.h>

#include <random>
#include <string>
#include <vector>

#include "book.h"
#include "test_util.h"
#include "tools/book_build.h"

namespace oskal {
namespace {

using testing::Fen;
using testing::Play;
using testing::Position;

std::mt19937 gRng;
int TestRandom(int n) { return n <= 0 ? 0 : static_cast<int>(gRng() % static_cast<unsigned>(n)); }

class OskalBook : public ::testing::Test {
 protected:
  void SetUp() override { gRng.seed(2024); }

  TChessBook Build(const std::vector<std::string>& lines) {
    std::string error;
    EXPECT_TRUE(BuildBook(lines, dir_.file(kBookFile), error)) << error;
    return TChessBook(dir_.path().string());
  }
  TChessBook FromBytes(const std::string& bytes) {
    dir_.write(kBookFile, bytes);
    return TChessBook(dir_.path().string());
  }

  ::enginetest::ScratchDir dir_;
};

std::string Le(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

// An entry of the start position with a move from and to 64-index squares.
std::string StartEntry(int from, int to, std::uint32_t flags = 0) {
  Position p = Fen(kStartFen);
  return Le(p.board.pawnKeyLow) + Le(p.board.keyLow) + Le(static_cast<std::uint32_t>(to | from << 6) | flags);
}

// Share of draws that give each move.
std::map<std::string, double> Shares(const TChessBook& book, const Position& p, int plies, int strength, int draws) {
  std::map<std::string, double> shares;
  for (int i = 0; i < draws; ++i) shares[MoveText(book.PickMove(p.board, plies, p.black, strength, TestRandom))] += 1.0 / draws;
  return shares;
}

TEST_F(OskalBook, SecondChoiceIsOfferedLessOftenAndMoreUnderALimit) {
  TChessBook book = Build({"e2e4", "d2d4?"});
  ASSERT_EQ(book.Count(), 2);
  Position start = Fen(kStartFen);
  auto full = Shares(book, start, 0, 0, 8000);
  EXPECT_NEAR(full["e2e4"], 0.75, 0.03);
  EXPECT_NEAR(full["d2d4"], 0.25, 0.03);
  auto weak = Shares(book, start, 0, 1500, 8000);
  EXPECT_NEAR(weak["e2e4"], 0.6, 0.03);
  EXPECT_NEAR(weak["d2d4"], 0.4, 0.03);
}

TEST_F(OskalBook, WeakOnlyEntryIsNeverPlayedAtFullStrength) {
  TChessBook book = Build({"e2e4", "g1f3~"});
  Position start = Fen(kStartFen);
  auto full = Shares(book, start, 0, 0, 4000);
  EXPECT_EQ(full.count("g1f3"), 0u);
  EXPECT_NEAR(full["e2e4"], 1.0, 1e-9);
  auto weak = Shares(book, start, 0, 1200, 4000);
  EXPECT_NEAR(weak["g1f3"], 0.25, 0.03);
}

TEST_F(OskalBook, PlyLimits) {
  TChessBook book = Build({"e2e4"});
  Position start = Fen(kStartFen);
  EXPECT_EQ(MoveText(book.PickMove(start.board, 49, false, 0, TestRandom)), "e2e4");
  EXPECT_EQ(book.PickMove(start.board, 50, false, 0, TestRandom), 0u);
  // At 1500 the book is left after 15 + (0..9) plies.
  for (int i = 0; i < 500; ++i) {
    EXPECT_NE(book.PickMove(start.board, 14, false, 1500, TestRandom), 0u);
    EXPECT_EQ(book.PickMove(start.board, 24, false, 1500, TestRandom), 0u);
  }
  int used = 0;
  for (int i = 0; i < 1000; ++i) used += book.PickMove(start.board, 19, false, 1500, TestRandom) != 0;
  EXPECT_NEAR(used / 1000.0, 0.5, 0.06);  // limit 20..24 of 15..24
}

TEST_F(OskalBook, BlackPositionsAreStoredMirrored) {
  TChessBook book = Build({"e2e4 e7e5 g1f3 b8c6"});
  Position p = Fen(kStartFen);
  ASSERT_TRUE(Play(p, "e2e4"));
  EXPECT_EQ(MoveText(book.PickMove(p.board, 1, true, 0, TestRandom)), "e7e5");
  ASSERT_TRUE(Play(p, "e7e5"));
  ASSERT_TRUE(Play(p, "g1f3"));
  EXPECT_EQ(MoveText(book.PickMove(p.board, 3, true, 0, TestRandom)), "b8c6");
  // A position not in the book.
  ASSERT_TRUE(Play(p, "a7a6"));
  EXPECT_EQ(book.PickMove(p.board, 4, false, 0, TestRandom), 0u);
}

TEST_F(OskalBook, StoredMoveThatIsIllegalIsNotPlayed) {
  TChessBook book = FromBytes(Le(1) + StartEntry(12, 36));  // e2e5
  ASSERT_EQ(book.Count(), 1);
  EXPECT_EQ(book.PickMove(Fen(kStartFen).board, 0, false, 0, TestRandom), 0u);
}

TEST_F(OskalBook, DamagedFilesUseTheWholeEntriesThatExist) {
  Position start = Fen(kStartFen);
  const std::string e4 = StartEntry(12, 28), d4 = StartEntry(11, 27);
  struct Case {
    const char* what;
    std::string bytes;
    int count;
  } cases[] = {
      {"empty file", "", 0},
      {"one byte", "\x02", 0},
      {"three bytes", std::string("\x02\x00\x00", 3), 0},
      {"count only", Le(2), 0},
      {"count -1", Le(0xFFFFFFFFu) + e4, 0},
      {"count 0", Le(0) + e4, 0},
      {"count 1000, two entries", Le(1000) + e4 + d4, 2},
      {"last entry cut", Le(2) + e4 + d4.substr(0, 5), 1},
  };
  for (const Case& c : cases) {
    TChessBook book = FromBytes(c.bytes);
    EXPECT_EQ(book.Count(), c.count) << c.what;
    std::uint32_t move = book.PickMove(start.board, 0, false, 0, TestRandom);
    if (c.count == 0) {
      EXPECT_EQ(move, 0u) << c.what;
    } else {
      EXPECT_TRUE(MoveText(move) == "e2e4" || MoveText(move) == "d2d4") << c.what;
    }
  }
  // No file at all: an empty book.
  ::enginetest::ScratchDir empty;
  EXPECT_EQ(TChessBook(empty.path().string()).Count(), 0);
}

TEST_F(OskalBook, FileLargerThanTheImageIsReadUpToTheImage) {
  const std::int32_t fit = static_cast<std::int32_t>((TChessBook::kImageBytes - 4) / 12);
  ASSERT_EQ(fit, 166333);
  std::string filler = Le(0) + Le(0) + Le(0);
  std::string bytes = Le(200000) + StartEntry(6, 21);  // g1f3 first
  for (std::int32_t k = 1; k < 170000; ++k) bytes += k == 168000 ? StartEntry(12, 28) : filler;  // e2e4 past the image
  TChessBook book = FromBytes(bytes);
  EXPECT_EQ(book.Count(), fit);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(MoveText(book.PickMove(Fen(kStartFen).board, 0, false, 0, TestRandom)), "g1f3");
}

TEST_F(OskalBook, CandidatesAreCappedAtFifty) {
  std::string bytes = Le(40);
  for (int i = 0; i < 40; ++i) bytes += StartEntry(12, 28);  // the same plain entry 40 times
  TChessBook book = FromBytes(bytes);
  EXPECT_EQ(book.Candidates(Fen(kStartFen).board, false, 0).size(), 50u);
}

TEST_F(OskalBook, BuilderRejectsAnIllegalMoveAndKeepsNoPartialFile) {
  std::string error;
  EXPECT_FALSE(BuildBook({"e2e4 e2e4"}, dir_.file(kBookFile), error));
  EXPECT_NE(error.find("e2e4"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_.file(kBookFile)));
  EXPECT_TRUE(BuildBook({"# comment", "e2e4 e7e5\r", "e2e4 c7c5"}, dir_.file(kBookFile), error)) << error;
  EXPECT_FALSE(std::filesystem::exists(dir_.file(std::string(kBookFile) + ".partial")));
  EXPECT_EQ(TChessBook(dir_.path().string()).Count(), 3);  // e2e4 once, e7e5, c7c5
}

}  // namespace
}  // namespace oskal
