// Strength limit: tables, noise, the hard time factor and pauses.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "strength.h"
#include "test_util.h"

namespace oskal {
namespace {

std::mt19937 gRng;
int TestRandom(int n) { return n <= 0 ? 0 : static_cast<int>(gRng() % static_cast<unsigned>(n)); }

int gSleeps = 0;
void CountSleep(std::int64_t ms) {
  EXPECT_EQ(ms, kStrengthPauseMs);
  ++gSleeps;
}

class OskalStrength : public ::testing::Test {
 protected:
  void SetUp() override {
    gRng.seed(7);
    gSleeps = 0;
  }
};

TEST_F(OskalStrength, Interpolate) {
  EXPECT_EQ(Interpolate(kNoiseBase, 1650), 82);
  EXPECT_EQ(Interpolate(kNoiseBase, 1000), 160);
  EXPECT_EQ(Interpolate(kPauseDivisor, 1850), (2 * 50 + 2250 * 50) / 100);
  // A table whose reading shows x: at 2300 the strength 2299 is read (i = 12, f = 99).
  std::int32_t ramp[kStrengthTableSize];
  for (int i = 0; i < kStrengthTableSize; ++i) ramp[i] = i * 100;
  EXPECT_EQ(Interpolate(ramp, 2300), 1299);
  EXPECT_EQ(Interpolate(ramp, 9999), 1299);
  EXPECT_EQ(Interpolate(ramp, 1234), 234);
  EXPECT_EQ(Interpolate(ramp, 0), 0);
}

TEST_F(OskalStrength, HardTimeFactor) {
  const std::pair<int, int> cases[] = {{0, 12}, {999, 2}, {800, 2}, {1000, 2}, {1299, 2}, {1300, 3},
                                       {1500, 5}, {2000, 10}, {2300, 12}, {9000, 12}};
  for (auto [strength, factor] : cases) EXPECT_EQ(HardTimeFactor(strength), factor) << strength;
}

TEST_F(OskalStrength, PrepareNoiseSetsOneSquareOnRanksTwoToSeven) {
  std::set<int> squares;
  for (int round = 0; round < 300; ++round) {
    PrepareNoise(1500, TestRandom);
    int set = 0;
    for (int s = 0; s < 128; ++s) {
      int v = NoiseEntry(s);
      if (v == 0) continue;
      ++set;
      squares.insert(s);
      EXPECT_TRUE(OnBoard(s)) << s;
      EXPECT_GE(s >> 4, 1);
      EXPECT_LE(s >> 4, 6);
      EXPECT_GE(v, 160);
      EXPECT_LT(v, 320);
    }
    EXPECT_EQ(set, 1);
  }
  EXPECT_GT(squares.size(), 30u);  // spread over the 48 squares
  PrepareNoise(2000, TestRandom);
  for (int s = 0; s < 128; ++s) EXPECT_LT(NoiseEntry(s), 8);
}

TEST_F(OskalStrength, NoiseSumsThePieceListsAndIsZeroAtFullStrength) {
  testing::Position p = testing::Fen("4k3/8/8/8/8/8/1P4p1/4K3 w - - 0 1");  // white pawn b2, black pawn g2
  for (int round = 0; round < 200; ++round) {
    PrepareNoise(1200, TestRandom);
    int b2 = NoiseEntry(0x11), g2 = NoiseEntry(0x16);
    EXPECT_EQ(Noise(1200, false, p.board.whiteList, p.board.blackList), b2 - g2);
    EXPECT_EQ(Noise(1200, true, p.board.whiteList, p.board.blackList), g2 - b2);
    EXPECT_EQ(Noise(0, false, p.board.whiteList, p.board.blackList), 0);
    EXPECT_EQ(Noise(2400, false, p.board.whiteList, p.board.blackList), 0);
  }
  // An emptied slot is skipped.
  gRng.seed(1);
  std::uint8_t list[16] = {kSlotEmpty, 0x11, kBorder};
  std::uint8_t none[16] = {kBorder};
  for (int round = 0; round < 200; ++round) {
    PrepareNoise(1200, TestRandom);
    EXPECT_EQ(Noise(1200, false, list, none), NoiseEntry(0x11));
  }
}

TEST_F(OskalStrength, PauseOdds) {
  EXPECT_EQ(PauseOdds(0, 5, 1000, 3000), 0);
  EXPECT_EQ(PauseOdds(1500, 1, 1000, 3000), 0);  // never in the first iteration
  EXPECT_EQ(PauseOdds(1500, 2, 1000, 3000), 2);
  EXPECT_EQ(PauseOdds(2000, 2, 100, 3000), 2);  // first 200 ms
  EXPECT_EQ(PauseOdds(2000, 2, 200, 3000), 2250);
  EXPECT_EQ(PauseOdds(2000, 2, 5000, 799), 4500);
  EXPECT_EQ(PauseOdds(1500, 3, 5000, 700), 4);
}

TEST_F(OskalStrength, PausesCountedOverManyNodes) {
  auto pauses = [](int strength, int depth, std::int64_t elapsed, int nodes) {
    gSleeps = 0;
    int paused = 0;
    for (int i = 0; i < nodes; ++i) paused += StrengthPause(strength, depth, elapsed, 3000, TestRandom, CountSleep);
    EXPECT_EQ(paused, gSleeps);
    return paused;
  };
  EXPECT_NEAR(pauses(1500, 2, 1000, 10000), 5000, 300);
  EXPECT_NEAR(pauses(2000, 3, 50, 10000), 5000, 300);
  EXPECT_NEAR(pauses(2000, 3, 1000, 225000), 100, 40);
  EXPECT_EQ(pauses(1500, 1, 1000, 10000), 0);
  EXPECT_EQ(pauses(0, 5, 1000, 10000), 0);
}

}  // namespace
}  // namespace oskal
