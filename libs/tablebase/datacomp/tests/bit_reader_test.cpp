#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tablebase/datacomp/bit_reader.h"
#include "tools/bit_writer.h"

namespace TABLEBASE_NS {
namespace {

TEST(DatacompBitReader, ReadsMostSignificantBitFirstAcrossRefills) {
  const std::uint8_t bytes[] = {0xA5, 0x3C, 0xFF, 0x00, 0x81, 0x7E};
  DatacompBitReader reader(bytes, sizeof bytes);
  EXPECT_EQ(reader.Peek(4), 0xAu);
  EXPECT_EQ(reader.Read(4), 0xAu);
  EXPECT_EQ(reader.Read(12), 0x53Cu);
  EXPECT_EQ(reader.Read(16), 0xFF00u);  // the refill of bytes 4-5 arrived after the first 16
  EXPECT_EQ(reader.Read(0), 0u);
  EXPECT_EQ(reader.Read(1), 1u);
  EXPECT_EQ(reader.Read(15), 0x017Eu);
  EXPECT_EQ(reader.BitsUsed(), 48u);
  EXPECT_FALSE(reader.Overran());
}

TEST(DatacompBitReader, WideFieldIsTopSixteenThenTheRest) {
  tools::BitWriter writer;
  writer.Write(0x1ABCDu, 17);
  writer.Write(0xDEADBEEFu, 32);
  DatacompBitReader reader(writer.bytes().data(), writer.bytes().size());
  EXPECT_EQ(reader.ReadWide(17), 0x1ABCDu);
  EXPECT_EQ(reader.ReadWide(32), 0xDEADBEEFu);
}

TEST(DatacompBitReader, BytesPastTheEndReadAsZeroAndAreReported) {
  const std::uint8_t bytes[] = {0xFF, 0xFF, 0xFF};
  DatacompBitReader reader(bytes, sizeof bytes);
  EXPECT_EQ(reader.Read(16), 0xFFFFu);
  EXPECT_EQ(reader.Read(8), 0xFFu);
  EXPECT_FALSE(reader.Overran());
  EXPECT_EQ(reader.Read(16), 0u);
  EXPECT_TRUE(reader.Overran());
}

TEST(DatacompBitReader, ResumedReaderContinuesTheSameStream) {
  std::mt19937 random(3);
  tools::BitWriter writer;
  std::vector<std::pair<std::uint32_t, int>> fields;
  for (int i = 0; i < 200; ++i) {
    const int width = static_cast<int>(random() % 17);
    const std::uint32_t value = width == 0 ? 0 : random() & ((1u << width) - 1);
    fields.push_back({value, width});
    writer.Write(value, width);
  }
  const auto& bytes = writer.bytes();
  DatacompBitReader reader(bytes.data(), bytes.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i % 7 == 0) {
      reader = DatacompBitReader::Resume(bytes.data(), bytes.size(), reader.window(), reader.spare(),
                                         reader.position());
    }
    ASSERT_EQ(reader.Read(fields[i].second), fields[i].first) << "field " << i;
  }
  EXPECT_EQ(reader.BitsUsed(), writer.bits());
  EXPECT_FALSE(reader.Overran());
}

}  // namespace
}  // namespace TABLEBASE_NS
