// Search, quiescence, exchange evaluation and draw scans on the current position.
#include <string>

#include "fixture.h"
#include "protocol/engine.h"
#include "search/output.h"
#include "search/search.h"
#include "diag/diagnostics.h"

namespace wendimor::test {
namespace {

class SearchTest : public WendimorTest {
 protected:
  void SetUp() override {
    WendimorTest::SetUp();
    egbb_enabled = 0;
    engine_mode = 0;
    stop_search = 0;
    time_mode = 3;
    stats = SearchStats{};
    std::memset(KillerMoves, 0, sizeof KillerMoves);
  }
  static int RootSearch(const std::string& fen, int depth) {
    SetFen(fen);
    return Search(depth, 0, -kInfinity, kInfinity);
  }
};

TEST_F(SearchTest, MateAndStalemateAtTheRoot) {
  EXPECT_EQ(RootSearch("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 2), 9999);
  EXPECT_EQ(Text(PrincipalVariation[0][0]), "d1d8");
  EXPECT_EQ(RootSearch("3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 3), -10000);
  ClearHashTable();
  EXPECT_EQ(RootSearch("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 3), 0);
  EXPECT_EQ(HashProbe(0, 0), kHashNothing);  // the stalemate is not stored
}

TEST_F(SearchTest, MateNumbers) {
  EXPECT_EQ(MateMoves(9999), 1);
  EXPECT_EQ(MateMoves(9995), 3);
  EXPECT_EQ(MateMoves(-9994), -3);
  EXPECT_EQ(MateMoves(-10000), 0);
}

TEST_F(SearchTest, RepetitionAndFiftyMoves) {
  for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) Play(m);
  EXPECT_EQ(IsDrawByRule(), 1);
  EXPECT_EQ(Search(3, 1, -kInfinity, kInfinity), 0);
  // A clock larger than the game so far reads no entry before the set-up.
  SetFen("4k3/8/8/8/8/8/4P3/4K3 w - - 90 1");
  EXPECT_EQ(IsDrawByRule(), 0);
  SetFen("4k3/8/8/8/8/8/4P3/4K3 w - - 100 80");
  EXPECT_EQ(IsDrawByRule(), 1);
}

TEST_F(SearchTest, StaticExchange) {
  struct Case {
    const char* fen;
    const char* move;
    int value;
  };
  const Case cases[] = {
      {"1k6/8/8/3p4/4P3/8/8/6K1 w - - 0 1", "e4d5", 100},
      {"1k6/8/2p5/3p4/4P3/8/8/6K1 w - - 0 1", "e4d5", 0},
      {"1k6/8/2p5/3p4/8/8/8/3Q2K1 w - - 0 1", "d1d5", -800},
      // The rook behind the first one takes back.
      {"3r2k1/8/8/3p4/8/8/3R4/3R2K1 w - - 0 1", "d2d5", 100},
      {"3r2k1/8/8/3p4/8/8/3R4/6K1 w - - 0 1", "d2d5", -400},
      // A queen behind a bishop on the diagonal.
      {"6k1/8/2p5/3p4/8/5B2/8/4K2Q w - - 0 1", "f3d5", -100},
      {"6k1/8/2p5/3p4/8/5B2/8/4K3 w - - 0 1", "f3d5", -200},
  };
  for (const Case& c : cases) {
    SetFen(c.fen);
    EXPECT_EQ(StaticExchange(Find(c.move)), c.value) << c.fen;
  }
}

TEST_F(SearchTest, FindsAWinningCapture) {
  EXPECT_GT(RootSearch("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", 4), 300);
  EXPECT_EQ(Text(PrincipalVariation[0][0]), "d1d5");
}

TEST_F(SearchTest, VariationWalkStopsAtAnUnplayableMove) {
  SetFen(kStartFen);
  PrincipalVariation[0][0] = Find("e2e4");
  HashStore(1, 0, 0, kExact);  // the hash move of the start position is not looked at by the walk
  Play("e2e4");
  PrincipalVariation[1][1] = Move{PackMove(12, 28, kPawn, 0, 0), 0, 0};  // not a move of this position
  HashStore(1, 1, 0, kExact);
  UnmakeMove();
  EXPECT_EQ(WalkPrincipalVariation(0, false), 1);
  EXPECT_TRUE(IsEmptyMove(PrincipalVariation[0][1]));
  EXPECT_EQ(Fen(), kStartFen);
}

}  // namespace
}  // namespace wendimor::test

namespace wendimor::test {
namespace {

TEST_F(SearchTest, BenchNodesArePinned) {
  // Changes to the search or the evaluation that alter the tree change this figure.
  EXPECT_EQ(SearchBench(kSearchBenchDepth), 1613002u);
  EXPECT_EQ(SearchBench(kSearchBenchDepth), 1613002u);
}

}  // namespace
}  // namespace wendimor::test
