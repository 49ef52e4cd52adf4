// The generated ending tables: KPK against a brute-force solver written here,
// hand-analysed positions of the other tables, and a second solve.
#include <gtest/gtest.h>

#include <testing/scratch_dir.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "endgame.h"

namespace oskal {
namespace {

int Sq(const char* text) { return (text[1] - '1') * 8 + (text[0] - 'a'); }

class OskalEndingTables : public ::testing::Test {
 protected:
  void SetUp() override {
    if (EndingTablesLoaded()) return;
    std::string message;
    ASSERT_EQ(LoadEndingTables(OSKAL_ENDING_TABLES, message), EndingLoadStatus::kOk) << message;
  }
};

// White king and one white man (pawn, queen or rook) against the black king,
// solved by repeated forward passes: win[...] says White wins.
class BruteForce {
 public:
  explicit BruteForce(char man, const BruteForce* queen = nullptr, const BruteForce* rook = nullptr)
      : man_(man), queen_(queen), rook_(rook), win_(64 * 64 * 64 * 2, 0) {
    for (bool changed = true; changed;) {
      changed = false;
      for (int wk = 0; wk < 64; ++wk)
        for (int x = 0; x < 64; ++x)
          for (int bk = 0; bk < 64; ++bk)
            for (int stm = 0; stm < 2; ++stm) {
              if (win_[Index(wk, x, bk, stm)] || !Legal(wk, x, bk, stm)) continue;
              if (stm == 0 ? WhiteWins(wk, x, bk) : BlackLoses(wk, x, bk)) {
                win_[Index(wk, x, bk, stm)] = 1;
                changed = true;
              }
            }
    }
  }

  bool Legal(int wk, int x, int bk, int stm) const {
    if (wk == x || wk == bk || x == bk || Adjacent(wk, bk)) return false;
    if (man_ == 'P' && (x < 8 || x >= 56)) return false;
    return stm == 1 || !Attacks(x, bk, wk);
  }
  bool Win(int wk, int x, int bk, int stm) const { return win_[Index(wk, x, bk, stm)] != 0; }

 private:
  static int Index(int wk, int x, int bk, int stm) { return ((wk * 64 + x) * 64 + bk) * 2 + stm; }
  static int F(int s) { return s % 8; }
  static int R(int s) { return s / 8; }
  static bool Adjacent(int a, int b) { return a != b && std::abs(F(a) - F(b)) <= 1 && std::abs(R(a) - R(b)) <= 1; }

  // The white man on x attacks t, with the white king on wk in the way.
  bool Attacks(int x, int t, int wk) const {
    if (man_ == 'P') return R(t) == R(x) + 1 && std::abs(F(t) - F(x)) == 1;
    int df = F(t) - F(x), dr = R(t) - R(x);
    bool straight = df == 0 || dr == 0, diagonal = std::abs(df) == std::abs(dr);
    if (x == t || !(straight || (man_ == 'Q' && diagonal))) return false;
    int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int s = x + sr * 8 + sf; s != t; s += sr * 8 + sf)
      if (s == wk) return false;
    return true;
  }

  // Calls visit(to) for each square one king step from s.
  template <typename Visit>
  static bool AnyNeighbour(int s, Visit visit) {
    for (int df = -1; df <= 1; ++df)
      for (int dr = -1; dr <= 1; ++dr) {
        int f = F(s) + df, r = R(s) + dr;
        if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8 && visit(r * 8 + f)) return true;
      }
    return false;
  }

  bool WhiteWins(int wk, int x, int bk) const {
    if (AnyNeighbour(wk, [&](int to) { return to != x && !Adjacent(to, bk) && to != bk && Win(to, x, bk, 1); }))
      return true;
    if (man_ == 'P') {
      int step = x + 8;
      if (step == wk || step == bk) return false;
      if (step >= 56) return (queen_->Legal(wk, step, bk, 1) && queen_->Win(wk, step, bk, 1)) ||
                             (rook_->Legal(wk, step, bk, 1) && rook_->Win(wk, step, bk, 1));
      if (Win(wk, step, bk, 1)) return true;
      int two = x + 16;
      return R(x) == 1 && two != wk && two != bk && Win(wk, two, bk, 1);
    }
    for (int df = -1; df <= 1; ++df)
      for (int dr = -1; dr <= 1; ++dr) {
        if ((!df && !dr) || (man_ == 'R' && df && dr)) continue;
        for (int f = F(x) + df, r = R(x) + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
          int to = r * 8 + f;
          if (to == wk || to == bk) break;
          if (Win(wk, to, bk, 1)) return true;
        }
      }
    return false;
  }

  bool BlackLoses(int wk, int x, int bk) const {
    int moves = 0;
    bool escape = AnyNeighbour(bk, [&](int to) {
      if (Adjacent(to, wk) || to == wk) return false;
      if (to == x) return true;  // takes the man: a draw
      if (Attacks(x, to, wk)) return false;
      ++moves;
      return !Win(wk, x, to, 0);
    });
    if (escape) return false;
    return moves > 0 || Attacks(x, bk, wk);  // no move: mate wins, stalemate does not
  }

  char man_;
  const BruteForce* queen_;
  const BruteForce* rook_;
  std::vector<std::uint8_t> win_;
};

TEST_F(OskalEndingTables, KpkEqualsABruteForceSolveForBothSidesToMove) {
  BruteForce queen('Q'), rook('R');
  BruteForce pawn('P', &queen, &rook);
  int positions = 0, wins = 0;
  for (int wk = 0; wk < 64; ++wk)
    for (int p = 8; p < 56; ++p)
      for (int bk = 0; bk < 64; ++bk)
        for (int stm = 0; stm < 2; ++stm) {
          if (!pawn.Legal(wk, p, bk, stm)) continue;
          ++positions;
          bool expected = pawn.Win(wk, p, bk, stm);
          wins += expected;
          ASSERT_EQ(TableBit(kTableKpk, KpkIndex(wk, p, bk, stm == 1)), expected)
              << "K " << wk << " P " << p << " k " << bk << (stm ? " black" : " white") << " to move";
        }
  EXPECT_GT(wins, positions / 2);
  // K e6, P e5 against K e8: won with either side to move; K a6, P a5 against K a8: drawn.
  for (bool weak : {false, true}) {
    EXPECT_TRUE(TableBit(kTableKpk, KpkIndex(Sq("e6"), Sq("e5"), Sq("e8"), weak)));
    EXPECT_FALSE(TableBit(kTableKpk, KpkIndex(Sq("a6"), Sq("a5"), Sq("a8"), weak)));
  }
}

struct BitCase {
  const char* what;
  EndingTable table;
  std::int32_t index;
  bool bit;
};

TEST_F(OskalEndingTables, HandAnalysedPositionsReadTheExpectedBit) {
  const BitCase cases[] = {
      // kpak (set: draw), pawn side to move.
      {"rook pawn, wrong bishop, defender in the corner", kTableKpak, KpakIndex(Sq("c5"), Sq("a6"), Sq("e5"), Sq("a8")), true},
      {"rook pawn, defender cut off", kTableKpak, KpakIndex(Sq("b7"), Sq("a6"), Sq("d4"), Sq("d8")), false},
      {"pawn on b6 runs in", kTableKpak, KpakIndex(Sq("c6"), Sq("b6"), Sq("e5"), Sq("f5")), false},
      // krkp (set: the rook side wins), rook side to move.
      {"rook takes the far pawn", kTableKrkp, KrkpIndex(Sq("d4"), Sq("h1"), Sq("e7"), Sq("a2")), true},
      {"guarded pawn on b2, rook side's king far", kTableKrkp, KrkpIndex(Sq("h8"), Sq("b8"), Sq("c2"), Sq("b2")), false},
      // kqkp (set: draw), queen side to move.
      {"a-pawn on a2 with its king on b1", kTableKqkp, KqkpIndex(Sq("h8"), Sq("g4"), Sq("b1"), Sq("a2")), true},
      {"king takes the c-pawn", kTableKqkp, KqkpIndex(Sq("d3"), Sq("g1"), Sq("h5"), Sq("c2")), false},
      // kpkp (set: the side to move wins), White to move.
      {"a-pawn queens with check", kTableKpkp, KpkpIndex(Sq("c5"), Sq("a6"), Sq("h8"), Sq("h4")), true},
      {"blocked centre pawns", kTableKpkp, KpkpIndex(Sq("e1"), Sq("e4"), Sq("e8"), Sq("e5")), false},
      // krkn (set: the rook side wins), rook side to move.
      {"trapped knight", kTableKrkn, KrknIndex(Sq("d2"), Sq("g1"), Sq("h8"), Sq("a1")), true},
      {"knight beside its king", kTableKrkn, KrknIndex(Sq("a8"), Sq("h1"), Sq("e4"), Sq("e5")), false},
      // krpkr (set: the pawn side wins), pawn side to move.
      {"Lucena", kTableKrpkr, KrpkrIndex(Sq("c8"), Sq("d1"), Sq("c7"), Sq("b2"), Sq("e7")), true},
      {"Philidor", kTableKrpkr, KrpkrIndex(Sq("d5"), Sq("h7"), Sq("e5"), Sq("a6"), Sq("e8")), false},
  };
  for (const BitCase& c : cases) {
    ASSERT_GE(c.index, 0) << c.what;
    EXPECT_EQ(TableBit(c.table, c.index), c.bit) << c.what;
  }
}

// A second solve (here, of two of the tables) gives the bytes the build's solve wrote.
TEST(OskalEndingGenerator, SolvingAgainGivesIdenticalBytes) {
  ::enginetest::ScratchDir dir;
  std::string command = std::string("\"") + OSKAL_ENDING_GEN + "\" \"" + dir.path().string() + "\" 2 kpk krkn >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name : {"kpk.z", "krkn.z"}) {
    std::string again = ::enginetest::ScratchDir::read(dir.path() / name);
    std::string built = ::enginetest::ScratchDir::read(std::string(OSKAL_ENDING_TABLES) + "/" + name);
    ASSERT_FALSE(again.empty()) << name;
    EXPECT_EQ(again, built) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "kpk.z.partial"));
}

}  // namespace
}  // namespace oskal
