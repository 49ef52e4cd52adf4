#include <gtest/gtest.h>

#include "probe_fixture.h"

namespace TABLEBASE_NS::probe_test {
namespace {

class Probe : public ProbeTest {
 protected:
  TempFolder folder_;
};

TEST_F(Probe, ScoreScaleOfOneByteEntries) {
  struct Case {
    int8_t stored;
    int score;
  };
  const Case cases[] = {{0, 0},        {1, 32641},       {126, 32766},  {127, kTablebaseNoValue},
                        {-1, -32641},  {-126, -32766},   {-127, -32640}, {-128, 32640}};
  const int t = TableNumber("kqkr");
  std::vector<uint8_t> bytes(TablebaseDescriptors[t].size[0], 0);
  for (size_t i = 0; i < std::size(cases); ++i) bytes[9000 + i] = static_cast<uint8_t>(cases[i].stored);
  WriteBytes(folder_ / "kqkr.nbw", bytes);
  ASSERT_EQ(InitTablebases(folder_.path().c_str()), 4);
  UseCache(4 * kTablebaseBucketBytes);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(TablebaseScoreOfByte(cases[i].stored), cases[i].score) << int(cases[i].stored);
    EXPECT_EQ(ProbeTablebase(t, 0, 9000 + i), cases[i].score) << int(cases[i].stored);
  }
  // The other side has no file; indices at or above the size give no value.
  EXPECT_EQ(TablebaseRegistered(t, 1), 0);
  EXPECT_EQ(ProbeTablebase(t, 1, 9000), kTablebaseNoValue);
  EXPECT_EQ(ProbeTablebase(t, 0, TablebaseDescriptors[t].size[0]), kTablebaseNoValue);
  EXPECT_EQ(ProbeTablebase(t, 0, ~uint64_t{0}), kTablebaseNoValue);
}

TEST_F(Probe, TwoByteEntriesAreLittleEndianAndUnmapped) {
  const int t = TableNumber("krnknn");
  ASSERT_TRUE(TablebaseDescriptors[t].flags & kTablebaseTwoByteEntries);
  ASSERT_FALSE(TablebaseDescriptors[t].flags & kTablebaseSplit);
  struct Case {
    uint8_t low, high;
    int score;
  };
  const Case cases[] = {{0xff, 0x7f, 32767}, {0x00, 0x80, -32768}, {0x80, 0x7f, 32640},
                        {0x01, 0x00, 1},     {0xff, 0xff, -1},     {0x34, 0x12, 0x1234}};
  // Two blocks: positions 4096 and up lie in block 1.
  std::vector<uint8_t> bytes(2 * kTablebaseBlockBytes, 0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    bytes[2 * (4094 + i)] = cases[i].low;
    bytes[2 * (4094 + i) + 1] = cases[i].high;
  }
  WriteBytes(folder_ / "krnknn.nbb", bytes);  // two-byte files are not measured
  ASSERT_EQ(InitTablebases(folder_.path().c_str()), 6);
  UseCache(4 * kTablebaseBucketBytes);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(ProbeTablebase(t, 1, 4094 + i), cases[i].score) << i;
  // Beyond the file's bytes: a failed read.
  EXPECT_EQ(ProbeTablebase(t, 1, 3 * 4096), kTablebaseNoValue);
}

TEST_F(Probe, FixedValuesOfPawnsAgainstPawn) {
  const int t = TableNumber("kppkp");
  ASSERT_EQ(t, 36);
  const uint64_t patched[] = {56802428, 56811076, 56849992, 56858640, 59592489, 67775659, 71071628};
  std::vector<std::pair<uint64_t, uint8_t>> bytes;
  for (uint64_t i : patched) bytes.push_back({i, 5});
  bytes.push_back({59592490, 5});
  WriteSparse(folder_ / "kppkp.nbw", TablebaseDescriptors[t].size[0], bytes);
  WriteSparse(folder_ / "kppkp.nbb", TablebaseDescriptors[t].size[1], bytes);
  ASSERT_EQ(InitTablebases(folder_.path().c_str()), 5);

  UseCache(100);  // off: no value even for the fixed indices
  for (uint64_t i : patched) EXPECT_EQ(ProbeTablebase(t, 1, i), kTablebaseNoValue);

  UseCache(4 * kTablebaseBucketBytes);
  for (uint64_t i : patched) {
    EXPECT_EQ(ProbeTablebase(t, 1, i), -32639) << i;
    EXPECT_EQ(ProbeTablebase(t, 0, i), 32645) << i;
  }
  EXPECT_EQ(ProbeTablebase(t, 1, 59592490), 32645);
  EXPECT_EQ(ProbeTablebase(t, 1, 59592491), 0);
}

TEST_F(Probe, SymmetricTablesReadTheWhiteToMoveFile) {
  const int t = TableNumber("kqkq");
  std::vector<uint8_t> bytes = PatternBytes(TablebaseDescriptors[t].size[0]);
  WriteBytes(folder_ / "kqkq.nbw", bytes);
  ASSERT_EQ(InitTablebases(folder_.path().c_str()), 4);
  UseCache(4 * kTablebaseBucketBytes);
  EXPECT_EQ(TablebaseRegistered(t, 1), 1);
  for (uint64_t i : {0ull, 77777ull, 1563734ull}) {
    EXPECT_EQ(ProbeTablebase(t, 1, i), TablebaseScoreOfByte(int8_t(bytes[i])));
    EXPECT_EQ(ProbeTablebase(t, 0, i), ProbeTablebase(t, 1, i));
  }
  EXPECT_EQ(TablebaseDescriptors[t].blockDirectory[1], nullptr);
}

TEST_F(Probe, NothingRegistered) {
  ASSERT_EQ(InitTablebases(folder_.path().c_str()), 0);
  UseCache(4 * kTablebaseBucketBytes);
  for (int t : {1, 19, 440}) {
    EXPECT_EQ(TablebaseRegistered(t, 0), 0);
    EXPECT_EQ(ProbeTablebase(t, 0, 0), kTablebaseNoValue);
  }
  EXPECT_EQ(TablebaseRegistered(0, 0), 0);
  EXPECT_EQ(TablebaseRegistered(441, 0), 0);
}

}  // namespace
}  // namespace TABLEBASE_NS::probe_test
