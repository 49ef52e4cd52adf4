// Node search, quiescence, the search driver and the second search thread.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "search_fixture.h"
#include "test_util.h"

namespace oskal::testing {
namespace {

class OskalSearch : public SearchTest {};

int RootSearch(TChessBoardList& d, bool black, int depth) { return d.StartSearch(-1, -1, false, false, black, 0, depth); }

TEST_F(OskalSearch, MateScoresCountPliesFromTheRoot) {
  Harness h(kStartFen);
  for (const char* m : {"f2f3", "e7e5", "g2g4", "d8h4"}) ASSERT_TRUE(h.Play(m));
  TBoard& b = h->Current();
  EXPECT_EQ(h->Search(3, -kInfinity, kInfinity, InCheck(b, false), false, false), 4 - 10000);

  Harness one("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  EXPECT_EQ(RootSearch(*one, false, 3), 10000 - 1);
  EXPECT_EQ(MoveText(one->pv.Get(0)), "d1d8");
  Harness two("kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1");
  EXPECT_EQ(RootSearch(*two, false, 4), 10000 - 3);
  EXPECT_EQ(MoveText(two->pv.Get(0)), "a1a6");
}

TEST_F(OskalSearch, BackRankMateAtDepthThree) {
  Harness h("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  EXPECT_GT(RootSearch(*h, false, 3), 9000);
  EXPECT_EQ(MoveText(h->pv.Get(0)), "d1d8");
}

TEST_F(OskalSearch, StalemateScoresMinusOne) {
  Harness h("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  EXPECT_EQ(h->Search(2, -kInfinity, kInfinity, 0, false, true), -1);
  EXPECT_EQ(RootSearch(*h, true, 2), -1);
  EXPECT_EQ(h->pv.Get(0), 0u);
}

TEST_F(OskalSearch, RepetitionScoresZero) {
  // Two rooks down, Black repeats the position instead.
  Harness h("7k/8/8/8/8/8/R7/1R4K1 b - - 0 1");
  for (const char* m : {"h8g8", "g1h1", "g8h8", "h1g1"}) ASSERT_TRUE(h.Play(m));
  EXPECT_EQ(RootSearch(*h, true, 3), 0);
  EXPECT_EQ(MoveText(h->pv.Get(0)), "h8g8");
}

TEST_F(OskalSearch, RepetitionTestByMode) {
  Harness h(kStartFen);
  EXPECT_FALSE(h->IsRepetition(false));
  for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) ASSERT_TRUE(h.Play(m));
  EXPECT_TRUE(h->IsRepetition(false));  // search mode: the first match
  EXPECT_FALSE(h->IsRepetition(true));  // game mode: the position twice before
  for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) ASSERT_TRUE(h.Play(m));
  EXPECT_TRUE(h->IsRepetition(true));
  ASSERT_TRUE(h.Play("e2e4"));
  EXPECT_FALSE(h->IsRepetition(false));
}

TEST_F(OskalSearch, CapturingTheKingInQuiescenceReturns9900) {
  Harness h("4r1k1/8/8/8/8/8/4B3/4K3 w - - 0 1");
  // The pinned bishop moves: the previous move was illegal.
  ASSERT_TRUE(h->PushMove(0x14 * 128 + 0x23));
  EXPECT_EQ(h->Quiescence(-kInfinity, kInfinity, true, -1), 9900);
}

TEST_F(OskalSearch, QuietCheckMateProbe) {
  // The probe follows the captures (b2xa3 here); Rd8 mates.
  const char* fen = "6k1/5ppp/8/8/8/p7/1P3PPP/3R2K1 w - - 0 1";
  Harness h(fen);
  EXPECT_EQ(h->Quiescence(-kInfinity, kInfinity, false, -1), 9950);
  EXPECT_EQ(MoveText(h->pv.Get(0)), "d1d8");
  // Below the first quiescence level the probe is not made.
  Harness deeper(fen);
  EXPECT_LT(deeper->Quiescence(-kInfinity, kInfinity, false, -2), 9000);
  Harness limited(fen);
  limited->strength = 1500;
  EXPECT_LT(limited->Quiescence(-kInfinity, kInfinity, false, -1), 9000);
}

TEST_F(OskalSearch, PerftThroughTheStack) {
  Harness h(kStartFen);
  EXPECT_EQ(h->Perft(4, 0, false), 197281u);
  Harness check("rnbqkbnr/ppp2ppp/3p4/1B2p3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3");
  EXPECT_EQ(check->Perft(1, InCheck(check->Current(), true), true), 6u);  // only the evasions
}

class Recorder : public TSearchObserver {
 public:
  std::vector<Node> nulls;
  int skips = 0;
  void NullMoveTried(const Node& n) override { nulls.push_back(n); }
  void FutilitySkip(const Node& n, int staticScore, int before, std::uint32_t move, int check) override {
    ++skips;
    EXPECT_EQ(n.depth, 1);
    EXPECT_FALSE(n.pvNode);
    EXPECT_EQ(n.check, 0);
    EXPECT_GE(before, 1);
    EXPECT_LT(staticScore + 160, n.alpha);
    EXPECT_EQ(check, 0);
    EXPECT_EQ(move & (kMoveCapture | kMovePromotion | kMoveSeventh), 0u);
  }
};

TEST_F(OskalSearch, NullMoveAndFutilityConditions) {
  const char* fens[] = {
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "6k1/5ppp/8/8/8/8/1q3PPP/3QR1K1 w - - 0 1",   // White a queen up
      "4k3/4p3/8/8/8/8/3P4/R3K3 w - - 0 1",         // little material
  };
  int nulls = 0, skips = 0;
  for (const char* fen : fens) {
    Harness h(fen);
    Recorder r;
    h->observer = &r;
    RootSearch(*h, h.black, 6);
    for (const auto& n : r.nulls) {
      EXPECT_EQ(n.check, 0) << fen;
      EXPECT_FALSE(n.pvNode) << fen;
      EXPECT_FALSE(n.nullChild) << fen;
      EXPECT_GT(n.material, 550) << fen;
      EXPECT_LT(n.beta, 9000) << fen;
      EXPECT_GT(n.depth, 0) << fen;
    }
    nulls += static_cast<int>(r.nulls.size());
    skips += r.skips;
  }
  EXPECT_GT(nulls, 0);
  EXPECT_GT(skips, 0);
}

TEST_F(OskalSearch, TimesOfASearch) {
  TSearchTimes t = SearchTimes(10000, 10000000, false, 0);
  EXPECT_EQ(t.budget, 7000);
  EXPECT_EQ(t.hard, 84000);
  EXPECT_EQ(IterationBudget(t.budget, true), 2100);
  EXPECT_EQ(IterationBudget(t.budget, false), 7000);
  EXPECT_EQ(SearchTimes(10000, 50000, false, 0).hard, 40000);  // 0.8 x the time left
  EXPECT_EQ(SearchTimes(10000, 10000000, true, 0).budget, 7600);
  EXPECT_TRUE(SearchTimes(-1, -1, false, 0).unlimited);
  EXPECT_TRUE(SecondThreadWanted(true, false, 0, 2000));
  EXPECT_FALSE(SecondThreadWanted(true, false, 0, 500));
  EXPECT_TRUE(SecondThreadWanted(true, false, 0, -1));
  EXPECT_FALSE(SecondThreadWanted(true, true, 0, 2000));
  EXPECT_FALSE(SecondThreadWanted(true, false, 1500, 2000));
  EXPECT_FALSE(SecondThreadWanted(false, false, 0, 2000));
}

TEST_F(OskalSearch, SingleLegalMoveEndsAfterTheFourthIteration) {
  Harness h("7k/8/8/8/8/8/6q1/7K w - - 0 1");  // Kxg2 only
  h->StartSearch(60000, 600000, false, false, false, 0, 40);
  EXPECT_EQ(h->depth, 4);
  EXPECT_EQ(MoveText(h->pv.Get(0)), "h1g2");
}

TEST_F(OskalSearch, SecondThreadRunsForLongSearchesOnly) {
  CreateSecondSearchDriver();
  Harness h("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  h->StartSearch(500, 600000, true, false, false, 0, 40);
  EXPECT_FALSE(h->usedSecondThread);
  h->StartSearch(1500, 600000, true, false, false, 0, 40);
  EXPECT_TRUE(h->usedSecondThread);
  EXPECT_EQ(SecondSearchDriver()->runState.load(), 2);
  EXPECT_TRUE(IsLegalMove(h->Current(), h->pv.Get(0), false));
}

// Two search objects on two threads share the table, the caches and the moves in progress.
TEST_F(OskalSearch, TwoObjectsSearchAtOnce) {
  Harness a("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  Harness b("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 4 4");
  std::thread other([&] { RootSearch(*b, true, 7); });
  RootSearch(*a, false, 7);
  other.join();
  EXPECT_TRUE(IsLegalMove(a->Current(), a->pv.Get(0), false));
  EXPECT_TRUE(IsLegalMove(b->Current(), b->pv.Get(0), true));
}

TEST_F(OskalSearch, RandomPositionsGiveLegalLines) {
  RandomGames(5, 24, [](const Position&, std::uint32_t, const Position& after) {
    static int n = 0;
    if (++n % 6) return;
    Harness h(kStartFen);
    h->Current() = after.board;
    h.black = after.black;
    int score = RootSearch(*h, after.black, 4);
    EXPECT_LE(std::abs(score), 10000);
    TBoard b = after.board;
    bool black = after.black;
    for (int i = 0; h->pv.Get(i) != 0; ++i) {
      ASSERT_TRUE(IsLegalMove(b, h->pv.Get(i), black)) << i;
      MakeMove(b, h->pv.Get(i));
      black = !black;
    }
  });
}

}  // namespace
}  // namespace oskal::testing
