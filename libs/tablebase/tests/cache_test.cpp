#include <gtest/gtest.h>

#include <unistd.h>

#include "probe_fixture.h"
#include "tablebase/datacomp/datacomp.h"

namespace TABLEBASE_NS::probe_test {
namespace {

class Cache : public ProbeTest {
 protected:
  // Registers a plain kqkr.nbw holding PatternBytes.
  void registerKqkr() {
    table_ = TableNumber("kqkr");
    bytes_ = PatternBytes(TablebaseDescriptors[table_].size[0]);
    WriteBytes(folder_ / "kqkr.nbw", bytes_);
    ASSERT_EQ(InitTablebases(folder_.path().c_str()), 4);
  }
  int expected(uint64_t index) const { return TablebaseScoreOfByte(static_cast<int8_t>(bytes_[index])); }
  int probeBlock(uint32_t block, uint32_t offset = 5) {
    return ProbeTablebase(table_, 0, uint64_t{block} * kTablebaseBlockBytes + offset);
  }
  bool probesRight(uint32_t block, uint32_t offset = 5) {
    return probeBlock(block, offset) == expected(uint64_t{block} * kTablebaseBlockBytes + offset);
  }

  TempFolder folder_;
  int table_ = 0;
  std::vector<uint8_t> bytes_;
};

TEST_F(Cache, BufferSizes) {
  registerKqkr();
  struct Case {
    uint32_t bytes;
    int result;
    uint32_t buckets;
  };
  for (Case c : {Case{31, 0, 0}, Case{8259, 1, 0}, Case{8260, 1, 1}, Case{3 * 8260 + 8259, 1, 3},
                 Case{8388608, 1, 1015}}) {
    EXPECT_EQ(UseCache(c.bytes), c.result) << c.bytes;
    EXPECT_EQ(tablebaseCache.bucketCount, c.buckets) << c.bytes;
    if (c.buckets == 0)
      EXPECT_EQ(probeBlock(0), kTablebaseNoValue) << c.bytes;
    else
      EXPECT_TRUE(probesRight(0)) << c.bytes;
  }
  // 8 MB: 1015 buckets and 4708 bytes that hold nothing.
  EXPECT_EQ(8388608u - 1015u * kTablebaseBucketBytes, 4708u);
}

TEST_F(Cache, OneBucketHoldsTheLastBlock) {
  registerKqkr();
  UseCache(kTablebaseBucketBytes);
  for (uint32_t block : {0u, 1u, 0u, 7u, 7u}) {
    EXPECT_TRUE(probesRight(block, block + 3)) << block;
    EXPECT_EQ(CachedBlocksByRecency(), std::vector<uint32_t>{block});
  }
}

TEST_F(Cache, ReplacesTheLeastRecentlyUsedBlock) {
  registerKqkr();
  UseCache(3 * kTablebaseBucketBytes);
  for (uint32_t block : {0u, 1u, 2u}) EXPECT_TRUE(probesRight(block));
  EXPECT_EQ(CachedBlocksByRecency(), (std::vector<uint32_t>{2, 1, 0}));
  EXPECT_TRUE(probesRight(0));  // a hit moves block 0 to the front
  EXPECT_EQ(CachedBlocksByRecency(), (std::vector<uint32_t>{0, 2, 1}));
  EXPECT_TRUE(probesRight(3));  // replaces block 1
  EXPECT_EQ(CachedBlocksByRecency(), (std::vector<uint32_t>{3, 0, 2}));

  // Cached blocks are served without the file; others are not.
  ASSERT_EQ(unlink((folder_ / "kqkr.nbw").c_str()), 0);
  CloseTablebaseFiles();
  for (uint32_t block : {0u, 2u, 3u}) EXPECT_TRUE(probesRight(block, 100)) << block;
  EXPECT_EQ(probeBlock(1), kTablebaseNoValue);
}

TEST_F(Cache, BlocksOfOneChainAreToldApartByNumber) {
  registerKqkr();
  UseCache(4 * kTablebaseBucketBytes);
  EXPECT_TRUE(probesRight(5, 1));
  EXPECT_TRUE(probesRight(37, 2));
  EXPECT_TRUE(probesRight(69, 3));
  const TablebaseBlockDirectory* directory = TablebaseDescriptors[table_].blockDirectory[0];
  // The chain holds the most recent block first.
  std::vector<uint32_t> chain;
  for (uint32_t i = directory->head(5); i != kNoBucket; i = tablebaseCache.bucket(i).chainNext)
    chain.push_back(tablebaseCache.bucket(i).block);
  EXPECT_EQ(chain, (std::vector<uint32_t>{69, 37, 5}));
  EXPECT_TRUE(probesRight(5, 4));
  EXPECT_EQ(tablebaseCache.bucket(directory->head(5)).block, 5u);
  EXPECT_TRUE(probesRight(37, 5));
  EXPECT_TRUE(probesRight(69, 6));
}

TEST_F(Cache, ShortLastBlockOfAPlainFile) {
  registerKqkr();
  UseCache(2 * kTablebaseBucketBytes);
  const uint64_t size = TablebaseDescriptors[table_].size[0];
  ASSERT_NE(size % kTablebaseBlockBytes, 0u);
  for (uint64_t index : {size - 1, size - 2, size - size % kTablebaseBlockBytes})
    EXPECT_EQ(ProbeTablebase(table_, 0, index), expected(index)) << index;
  EXPECT_EQ(ProbeTablebase(table_, 0, size), kTablebaseNoValue);
}

TEST_F(Cache, AShortReadIsAFailedRead) {
  registerKqkr();
  UseCache(kTablebaseBucketBytes);
  // The file loses its tail after registration; the one bucket holds block 0.
  ASSERT_EQ(truncate((folder_ / "kqkr.nbw").c_str(), 3 * kTablebaseBlockBytes + 100), 0);
  EXPECT_TRUE(probesRight(0));
  EXPECT_EQ(probeBlock(3, 50), kTablebaseNoValue);
  EXPECT_EQ(TablebaseRegistered(table_, 0), 0);
  // The part's file stays open: complete blocks still read.
  EXPECT_TRUE(probesRight(2));
}

TEST_F(Cache, ARemovedFileDropsItsPart) {
  registerKqkr();
  UseCache(2 * kTablebaseBucketBytes);
  EXPECT_TRUE(probesRight(0));
  ASSERT_EQ(unlink((folder_ / "kqkr.nbw").c_str()), 0);
  EXPECT_TRUE(probesRight(1));  // still open
  EXPECT_EQ(TablebaseRegistered(table_, 0), 1);
  CloseTablebaseFiles();
  EXPECT_EQ(probeBlock(2), kTablebaseNoValue);
  EXPECT_EQ(TablebaseRegistered(table_, 0), 0);
  EXPECT_EQ(probeBlock(3), kTablebaseNoValue);
}

TEST_F(Cache, SplitPartsOfASparseTable) {
  // kbnkbp is split: eight parts of 2^31 bytes with white to move.
  const int t = TableNumber("kbnkbp");
  ASSERT_EQ(TablebasePartCount(t, 0), 8);
  const uint64_t part = uint64_t{1} << 31;
  const uint64_t size = TablebaseDescriptors[t].size[0];
  const uint64_t marked[] = {17, part + 8192 * 5 + 1, 3 * part + 8192 * 7 + 9, 7 * part + (size % part) - 1};
  for (int p = 0; p < 8; ++p) {
    std::vector<std::pair<uint64_t, uint8_t>> bytes;
    for (size_t k = 0; k < std::size(marked); ++k)
      if (marked[k] / part == uint64_t(p)) bytes.push_back({marked[k] % part, static_cast<uint8_t>(10 + k)});
    WriteSparse(folder_ / TablebaseFileName("", t, 0, p), p == 7 ? size % part : part, bytes);
  }
  ASSERT_EQ(InitTablebases(folder_.path().c_str()), 6);
  UseCache(8 * kTablebaseBucketBytes);
  for (size_t k = 0; k < std::size(marked); ++k) {
    EXPECT_EQ(ProbeTablebase(t, 0, marked[k]), 32640 + 10 + int(k)) << marked[k];
    EXPECT_EQ(ProbeTablebase(t, 0, marked[k] + 1 == size ? marked[k] - 1 : marked[k] + 1), 0);
  }
  // Block 3 * 2^18 + 7 is block 7 of part 3.
  const uint32_t block = static_cast<uint32_t>(marked[2] / kTablebaseBlockBytes);
  EXPECT_EQ(block, 3u * kTablebaseBlocksPerPart + 7);
  EXPECT_NE(TablebaseDescriptors[t].files[0][3], nullptr);
  EXPECT_EQ(TablebaseDescriptors[t].files[0][2], nullptr);
}

TEST_F(Cache, PlainAndCompressedCopiesProbeAlike) {
  const int t = TableNumber("kqkr");
  const uint64_t size = TablebaseDescriptors[t].size[1];
  std::vector<uint8_t> bytes = PatternBytes(size);
  // Some runs, so that blocks compress, and the special bytes.
  for (uint64_t i = 0; i < size; i += 3000) bytes[i] = static_cast<uint8_t>(i % 5 == 0 ? 127 : i % 5 == 1 ? 0x80 : 0x81);
  for (uint64_t i = 100000; i < 300000; ++i) bytes[i] = 0;
  TempFolder plain, compressed;
  WriteBytes(plain / "kqkr.nbb", bytes);
  WriteBytes(compressed / "kqkr.nbb.emd", Compressed(bytes));
  UseCache(64 * kTablebaseBucketBytes);

  std::vector<int> fromPlain(size), fromCompressed(size);
  ASSERT_EQ(InitTablebases(plain.path().c_str()), 4);
  EXPECT_EQ(TablebaseDescriptors[t].datacomp[1][0], nullptr);
  for (uint64_t i = 0; i < size; ++i) fromPlain[i] = ProbeTablebase(t, 1, i);
  ASSERT_EQ(InitTablebases(compressed.path().c_str()), 4);
  EXPECT_NE(TablebaseDescriptors[t].datacomp[1][0], nullptr);
  EXPECT_NE(blockStatePool[0], nullptr);
  EXPECT_GT(decompressionBytes, 8256u);
  for (uint64_t i = 0; i < size; ++i) fromCompressed[i] = ProbeTablebase(t, 1, i);
  EXPECT_TRUE(fromPlain == fromCompressed);
  for (uint64_t i = 0; i < size; i += 997) ASSERT_EQ(fromPlain[i], TablebaseScoreOfByte(int8_t(bytes[i]))) << i;
}

}  // namespace
}  // namespace TABLEBASE_NS::probe_test
