#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "test_files.h"

namespace TABLEBASE_NS {
namespace {

using namespace test_support;
using Bytes = std::vector<std::uint8_t>;

// A file of 20 blocks: 16 + 4, so the groups are offset(0), offset(16), offset(20).
const tools::CompressedFile& TwentyBlocks() {
  static const tools::CompressedFile file = tools::CompressFile(PatternData(19 * 8192 + 1000));
  return file;
}

TEST(DatacompOpen, ReadsTheIndex) {
  const auto& compressed = TwentyBlocks();
  decompressionBytes = 0;
  Opened opened = Open(compressed.bytes);
  ASSERT_EQ(opened.error, 0);
  const DatacompFileInfo& info = *opened.info;
  EXPECT_EQ(info.blockSize, 8192u);
  EXPECT_EQ(info.blockCount, 20u);
  EXPECT_EQ(info.lastBlockLength, 1000u);
  EXPECT_EQ(decompressionBytes, 20634u + 4 * (20 / 16) + 2 * 20);
  const auto distances = tools::DefaultDistances();
  for (int slot = 0; slot < kDatacompDistanceCount; ++slot) {
    EXPECT_EQ(info.distances[slot], -static_cast<std::int32_t>(distances[slot]));
  }
}

TEST(DatacompOpen, BlockOffsetsAsGroupsAndDeltas) {
  const Bytes& bytes = TwentyBlocks().bytes;
  Opened opened = Open(bytes);
  ASSERT_EQ(opened.error, 0);
  const DatacompFileInfo& info = *opened.info;
  ASSERT_TRUE(info.fullOffsets.empty());
  ASSERT_EQ(info.groupOffsets.size(), 3u);
  ASSERT_EQ(info.blockDeltas.size(), 21u);

  // Offsets from the file itself: S, then the stored lengths; the last block ends the file.
  std::vector<std::uint32_t> offsets = {static_cast<std::uint32_t>(tools::IndexSize(bytes))};
  for (std::uint32_t i = 0; i < 20; ++i) offsets.push_back(offsets.back() + info.StoredLength(i));
  EXPECT_EQ(offsets.back(), bytes.size());
  EXPECT_EQ(info.groupOffsets[0], offsets[0]);
  EXPECT_EQ(info.groupOffsets[1], offsets[16]);
  EXPECT_EQ(info.groupOffsets[2], offsets[20]);
  EXPECT_EQ(offsets[9], info.groupOffsets[1] - info.blockDeltas[9]);
  EXPECT_EQ(offsets[17], info.groupOffsets[1] + info.blockDeltas[17]);
  for (std::uint32_t i = 0; i <= 20; ++i) EXPECT_EQ(info.Offset(i), offsets[i]) << "block " << i;
}

TEST(DatacompOpen, EightWholeBlocksInAHalfGroupKeepCorrectOffsets) {
  // All 17 blocks stored whole: offset(16) - offset(8) is 65536, one more
  // than a delta holds.
  const Bytes data = PatternData(17 * 8192, 4);
  tools::CompressorOptions options;
  for (std::uint32_t b = 0; b < 17; ++b) options.storeWhole.push_back(b);
  const auto compressed = tools::CompressFile(data, options);
  ASSERT_EQ(compressed.storedWholeBlocks, 17u);
  decompressionBytes = 0;
  Opened opened = Open(compressed.bytes);
  ASSERT_EQ(opened.error, 0);
  EXPECT_EQ(decompressionBytes, 20634u + 4 * 1 + 2 * 17);
  const std::uint32_t start = static_cast<std::uint32_t>(tools::IndexSize(compressed.bytes));
  for (std::uint32_t i = 0; i <= 17; ++i) EXPECT_EQ(opened.info->Offset(i), start + 8192 * i) << "block " << i;
  EXPECT_EQ(tools::DecodeFile(compressed.bytes).data, data);
}

struct Damage {
  const char* what;
  void (*apply)(Bytes&);
  int error;
};

void SetByte(Bytes& b, std::size_t at, std::uint8_t v) { b[at] = v; }

TEST(DatacompOpen, HeaderAndIndexDamage) {
  const Damage cases[] = {
      {"banner first byte", [](Bytes& b) { b[0] ^= 1; }, 0x2C702},
      {"banner text end", [](Bytes& b) { b[57] = 'X'; }, 0x2C702},
      {"banner carriage return", [](Bytes& b) { b[58] = '\n'; }, 0x2C702},
      {"banner line feed", [](Bytes& b) { b[59] = 0; }, 0x2C702},
      {"banner trailing zero", [](Bytes& b) { b[63] = 1; }, 0x2C702},
      {"empty file", [](Bytes& b) { b.clear(); }, 0x2C402},
      {"79 bytes", [](Bytes& b) { b.resize(79); }, 0x2C402},
      {"S of 83", [](Bytes& b) { test_support::Put32(b, 64, 83); }, 0x2D006},
      {"negative S", [](Bytes& b) { test_support::Put32(b, 64, 0x80000000u); }, 0x2D006},
      {"E of 17", [](Bytes& b) { SetByte(b, 70, 17); }, 0x2D006},
      {"23 distances", [](Bytes& b) { SetByte(b, 71, 23); }, 0x2D306},
      {"fixed byte 76", [](Bytes& b) { SetByte(b, 76, 1); }, 0x2D806},
      {"fixed byte 79", [](Bytes& b) { SetByte(b, 79, 0xF4); }, 0x2D806},
      {"S past the end of the file", [](Bytes& b) { test_support::Put32(b, 64, static_cast<std::uint32_t>(b.size() + 1)); }, 0x2E002},
      {"file cut inside the index", [](Bytes& b) { b.resize(tools::IndexSize(b) - 1); }, 0x2E002},
      {"S of 84 passes the header checks", [](Bytes& b) { test_support::Put32(b, 64, 84); }, 0x2E606},
      {"byte 68", [](Bytes& b) { b[68] ^= 0x40; }, 0x2E606},
      {"byte 69", [](Bytes& b) { b[69] ^= 1; }, 0x2E606},
      {"E of 12", [](Bytes& b) { SetByte(b, 70, 12); }, 0x2E606},
      {"block count", [](Bytes& b) { b[75] ^= 1; }, 0x2E606},
      {"block record", [](Bytes& b) { b[80] ^= 0x80; }, 0x2E606},
      {"last index byte before the CRC", [](Bytes& b) { b[tools::IndexSize(b) - 5] ^= 1; }, 0x2E606},
      {"index CRC", [](Bytes& b) { b[tools::IndexSize(b) - 1] ^= 1; }, 0x2E606},
      {"block count past the index, resealed",
       [](Bytes& b) {
         test_support::Put32(b, 72, 0x10000000u);
         tools::ResealIndex(b);
       },
       0x2E906},
  };
  for (const Damage& d : cases) {
    Bytes bytes = TwentyBlocks().bytes;
    d.apply(bytes);
    Opened opened = Open(bytes);
    EXPECT_EQ(opened.error, d.error) << d.what;
    EXPECT_EQ(opened.info, nullptr) << d.what;
  }
}

TEST(DatacompOpen, MissingOutInfo) {
  tools::MemoryFile file(TwentyBlocks().bytes);
  EXPECT_EQ(DatacompOpen(nullptr, file.get()), 0x2BD07);
}

TEST(DatacompOpen, LeavesAnEarlierRecordEmptyOnFailure) {
  Opened good = Open(TwentyBlocks().bytes);
  ASSERT_EQ(good.error, 0);
  Bytes bad = TwentyBlocks().bytes;
  bad[0] = 0;
  tools::MemoryFile file(bad);
  EXPECT_EQ(DatacompOpen(&good.info, file.get()), 0x2C702);
  EXPECT_EQ(good.info, nullptr);
}

tools::IndexFields OneBlockIndex(std::vector<std::uint8_t> codeLengthSection) {
  tools::IndexFields f;
  f.storedLengths = {10};
  f.lastBlockLength = 100;
  f.distances = tools::DefaultDistances();
  f.codeLengthSection = std::move(codeLengthSection);
  return f;
}

// Main and meta flags 0, width 1, a 1, then eight runs of 16 zeros: one too many.
Bytes ZeroRunPast128() {
  tools::BitWriter w;
  w.Write(0, 2);
  w.Write(1, 5);
  w.Write(1, 1);
  for (int i = 0; i < 8; ++i) {
    w.Write(0, 1);
    w.Write(15, 4);
  }
  return w.bytes();
}

// Code A repeats length 0, code B gives runs of 2^9 + 33 + x: 545, then 1025.
Bytes RunPast1024() {
  tools::BitWriter w;
  w.Write(0, 1);
  std::vector<std::uint8_t> meta(128, 0);
  meta[32] = 1;
  meta[64 + 41] = 1;
  tools::WriteCodeLengths(w, meta);
  w.Write(0, 9);
  w.Write(480, 9);
  return w.bytes();
}

TEST(DatacompOpen, CodeSectionDamage) {
  const Bytes example = {0x04, 0x05, 0x1E, 0x62, 0x79, 0xE7, 0x9E, 0x1A,
                         0x04, 0x04, 0x78, 0xA0, 0x2D, 0x4B, 0xDA, 0xBC};
  std::vector<std::uint8_t> oversubscribed(1024, 0);
  oversubscribed[65] = oversubscribed[66] = oversubscribed[67] = 1;
  struct Case {
    const char* what;
    Bytes section;
    int error;
  };
  const Case cases[] = {
      {"example code", example, 0},
      {"section running into the CRC", Bytes(example.begin(), example.begin() + 8), 0x32F06},
      {"width 0", {0x00, 0x00}, 0x32F06},
      {"meta zero run past 128", ZeroRunPast128(), 0x32F06},
      {"run past 1024", RunPast1024(), 0x32F06},
      {"no section at all", {}, 0x32F06},
      {"oversubscribed main code", tools::CodeLengthSection(oversubscribed), 0x33606},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Open(tools::WriteIndex(OneBlockIndex(c.section))).error, c.error) << c.what;
  }
}

TEST(DatacompOpen, RefusesBlocksEndingPastFourGigabytes) {
  tools::IndexFields f = OneBlockIndex(tools::CodeLengthSection(std::vector<std::uint8_t>(1024, 10)));
  f.exponent = 16;
  f.storedLengths.assign(65537, 65536);
  f.lastBlockLength = 65536;
  EXPECT_EQ(Open(tools::WriteIndex(f)).error, 0x30006);
  f.storedLengths.resize(65000);
  EXPECT_EQ(Open(tools::WriteIndex(f)).error, 0);
}

TEST(DatacompOpen, ExponentSixteenOpensButItsBlocksAreNotRead) {
  tools::CompressorOptions options;
  options.exponent = 16;
  const auto compressed = tools::CompressFile(PatternData(70000), options);
  Opened opened = Open(compressed.bytes);
  ASSERT_EQ(opened.error, 0);
  EXPECT_EQ(opened.info->blockSize, 65536u);
  EXPECT_EQ(opened.info->lastBlockLength, 70000u - 65536u);
  EXPECT_EQ(tools::DecodeFile(compressed.bytes).blockError, kDatacompReadBlockTooLarge);
}

TEST(DatacompOpen, OlderFormsKeepFullOffsetsAndTheirOwnErrorValues) {
  const Bytes& bytes = TwentyBlocks().bytes;
  Opened current = Open(bytes);
  ASSERT_EQ(current.error, 0);
  struct Form {
    const DatacompOpenForm* form;
    int banner, crc;
  };
  const Form forms[] = {
      {&kDatacompOpenForms[1], 684 * 256 + 2, 714 * 256 + 6},
      {&kDatacompOpenForms[2], 694 * 256 + 2, 724 * 256 + 6},
  };
  for (const Form& f : forms) {
    decompressionBytes = 0;
    Opened opened = Open(bytes, f.form);
    ASSERT_EQ(opened.error, 0);
    EXPECT_EQ(decompressionBytes, 20620u + 4 * 20);
    ASSERT_EQ(opened.info->fullOffsets.size(), 21u);
    for (std::uint32_t i = 0; i <= 20; ++i) EXPECT_EQ(opened.info->Offset(i), current.info->Offset(i));

    Bytes damaged = bytes;
    damaged[1] ^= 1;
    EXPECT_EQ(Open(damaged, f.form).error, f.banner);
    damaged = bytes;
    damaged[81] ^= 1;
    EXPECT_EQ(Open(damaged, f.form).error, f.crc);
  }
}

}  // namespace
}  // namespace TABLEBASE_NS
