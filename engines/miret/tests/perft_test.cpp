// Perft counts of well-known positions.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "moves/perft.h"
#include "test_util.h"

namespace miret {
namespace {

struct PerftCase {
  const char* fen;
  int depth;
  uint64_t nodes;
};

const char* const Kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char* const EndgamePins = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
const char* const Promotions = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
const char* const ChecksAndPromotion = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
// The published position has a black bishop on g4 (without it there are 47 moves).
const char* const Middlegame = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

class Perft : public ::testing::TestWithParam<PerftCase> {};

TEST_P(Perft, MatchesPublishedCount) {
  const PerftCase& c = GetParam();
  Position& p = test::setUp(c.fen);
  uint64_t keyBefore = p.top().key;
  PerftCounters counters;
  perftCount(*p.sideToMove, c.depth, counters);
  EXPECT_EQ(counters.nodes, c.nodes);
  EXPECT_EQ(p.top().key, keyBefore);
  EXPECT_EQ(p.history.top, p.history.begin);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, Perft,
    ::testing::Values(
        PerftCase{StartFen.c_str(), 1, 20}, PerftCase{StartFen.c_str(), 2, 400},
        PerftCase{StartFen.c_str(), 3, 8902}, PerftCase{StartFen.c_str(), 4, 197281},
        PerftCase{Kiwipete, 1, 48}, PerftCase{Kiwipete, 2, 2039}, PerftCase{Kiwipete, 3, 97862},
        PerftCase{EndgamePins, 1, 14}, PerftCase{EndgamePins, 2, 191}, PerftCase{EndgamePins, 3, 2812},
        PerftCase{EndgamePins, 4, 43238}, PerftCase{EndgamePins, 5, 674624},
        PerftCase{Promotions, 1, 6}, PerftCase{Promotions, 2, 264}, PerftCase{Promotions, 3, 9467},
        PerftCase{Promotions, 4, 422333},
        PerftCase{ChecksAndPromotion, 1, 44}, PerftCase{ChecksAndPromotion, 2, 1486},
        PerftCase{ChecksAndPromotion, 3, 62379}, PerftCase{ChecksAndPromotion, 4, 2103487},
        PerftCase{Middlegame, 1, 46}, PerftCase{Middlegame, 2, 2079}, PerftCase{Middlegame, 3, 89890},
        PerftCase{Middlegame, 4, 3894594}));

// The deeper published counts, a few seconds each.
TEST(PerftSlow, DeepCounts) {
  const PerftCase cases[] = {{StartFen.c_str(), 5, 4865609}, {Kiwipete, 4, 4085603}};
  for (const PerftCase& c : cases) {
    Position& p = test::setUp(c.fen);
    PerftCounters counters;
    perftCount(*p.sideToMove, c.depth, counters);
    EXPECT_EQ(counters.nodes, c.nodes) << c.fen;
  }
}

TEST(PerftReport, CountersAndTexts) {
  Position& p = test::setUp(StartFen);
  PerftCounters counters;
  perftCount(*p.sideToMove, 3, counters);
  EXPECT_EQ(counters.captures, 34u);
  perftCount(*p.sideToMove, 4, counters);
  EXPECT_EQ(counters.captures, 1576u);
  perftCount(*p.sideToMove, 0, counters);
  EXPECT_EQ(counters.nodes, 20u);

  std::ostringstream out;
  runPerft(*p.sideToMove, 1, counters, out);
  std::string text = out.str();
  EXPECT_EQ(text.substr(0, text.find('\n')), "ply 1 nodes 20 Captures 0 Promotions 0 Castles 0");
  // The time line: "time 0 moves/seconds = ?" when no millisecond passed, else the rate.
  std::string timeLine = text.substr(text.find('\n') + 1);
  timeLine = timeLine.substr(0, timeLine.find('\n'));
  EXPECT_TRUE(std::regex_match(timeLine, std::regex(R"(time (0 moves/seconds = \?|[0-9.]+ moves/seconds = [0-9]+))")))
      << timeLine;

  Position& castles = test::setUp("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  perftCount(*castles.sideToMove, 1, counters);
  EXPECT_EQ(counters.castles, 2u);
  EXPECT_EQ(counters.captures, 2u);  // the two rooks take the corner rooks
  EXPECT_EQ(counters.promotions, 0u);

  Position& kiwi = test::setUp(Kiwipete);
  perftCount(*kiwi.sideToMove, 2, counters);
  EXPECT_EQ(counters.captures, 351u);
  EXPECT_EQ(counters.castles, 91u);
}

TEST(PerftReport, SpeedTestListsTheMoves) {
  Position& p = test::setUp(StartFen);
  std::ostringstream out;
  generatorSpeedTest(*p.sideToMove, out, 10);
  std::string text = out.str();
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "b1a3 b1c3 g1f3 g1h3 a2a3 b2b3 c2c3 d2d3 e2e3 f2f3 g2g3 h2h3 a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4 h2h4");
  EXPECT_NE(text.find("\n20 moves \n"), std::string::npos);
  EXPECT_NE(text.find("generated/made/unmade "), std::string::npos);
}

}  // namespace
}  // namespace miret
