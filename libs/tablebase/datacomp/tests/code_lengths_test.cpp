#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tablebase/datacomp/code_lengths.h"
#include "tablebase/datacomp/errors.h"
#include "tools/bit_writer.h"
#include "tools/container_writer.h"

namespace TABLEBASE_NS {
namespace {

using Lengths = std::vector<std::uint8_t>;

int Read(const std::vector<std::uint8_t>& bytes, Lengths& lengths, std::uint64_t* bitsUsed = nullptr) {
  DatacompBitReader reader(bytes.data(), bytes.size());
  const int error = DatacompReadCodeLengths(reader, lengths.data(), static_cast<int>(lengths.size()));
  if (bitsUsed) *bitsUsed = reader.BitsUsed();
  return error;
}

TEST(DatacompCodeLengths, SixteenByteExampleGivesTheBlockExampleCode) {
  const std::vector<std::uint8_t> bytes = {0x04, 0x05, 0x1E, 0x62, 0x79, 0xE7, 0x9E, 0x1A,
                                           0x04, 0x04, 0x78, 0xA0, 0x2D, 0x4B, 0xDA, 0xBC};
  Lengths lengths(1024, 99);
  std::uint64_t bits = 0;
  ASSERT_EQ(Read(bytes, lengths, &bits), 0);
  Lengths expected(1024, 0);
  expected[65] = 1;
  expected[66] = 2;
  expected[303] = 2;
  EXPECT_EQ(lengths, expected);
  EXPECT_EQ(bits, 126u);
}

TEST(DatacompCodeLengths, LeadingOneBitGivesAllZeros) {
  for (int n : {64, 1024}) {
    Lengths lengths(n, 7);
    std::uint64_t bits = 0;
    ASSERT_EQ(Read({0x80}, lengths, &bits), 0);
    EXPECT_EQ(lengths, Lengths(n, 0));
    EXPECT_EQ(bits, 1u);
  }
}

std::vector<std::uint8_t> Bits(std::initializer_list<std::pair<std::uint32_t, int>> fields) {
  tools::BitWriter writer;
  for (auto [value, width] : fields) writer.Write(value, width);
  return writer.bytes();
}

TEST(DatacompCodeLengths, SimpleForm) {
  // Width 3: lengths 1, 0 (3 more zeros), 2, 2 for n = 8.
  Lengths lengths(8, 9);
  ASSERT_EQ(Read(Bits({{0, 1}, {3, 5}, {1, 3}, {0, 3}, {3, 4}, {2, 3}, {2, 3}, {0, 3}, {0, 4}}), lengths), 0);
  EXPECT_EQ(lengths, (Lengths{1, 0, 0, 0, 0, 2, 2, 0}));
}

TEST(DatacompCodeLengths, RefusesRunsPastTheEndAndImpossibleWidths) {
  struct Case {
    const char* what;
    int n;
    std::vector<std::uint8_t> bytes;
    int error;
  };
  // Run form: meta lengths give code A {symbol 32: length 1} (reads no bits) and
  // code B {symbol 41: length 1}: each item is a run of 2^9 + 33 + x zeros.
  tools::BitWriter runPast;
  runPast.Write(0, 1);       // main flag
  tools::WriteCodeLengths(runPast, [] {
    Lengths meta(128, 0);
    meta[32] = 1;
    meta[64 + 41] = 1;
    return meta;
  }());
  runPast.Write(0, 9);       // 545 zeros
  runPast.Write(480, 9);     // 1025 more: past 1024
  // Simple-form zero runs: a value 0 of `width` bits and 15 more zeros.
  auto zeroRuns = [](tools::BitWriter& w, int width, int runs) {
    for (int i = 0; i < runs; ++i) {
      w.Write(0, width);
      w.Write(15, 4);
    }
  };
  // Width 1: a 1, seven runs of 16 zeros, then a run of 16 where 15 are left.
  tools::BitWriter zeroPast;
  zeroPast.Write(0, 1);
  zeroPast.Write(1, 5);
  zeroPast.Write(1, 1);
  zeroRuns(zeroPast, 1, 8);
  // Meta lengths in width 6: 40, then zeros to 127, then 1.
  tools::BitWriter metaTooLong;
  metaTooLong.Write(0, 2);
  metaTooLong.Write(6, 5);
  metaTooLong.Write(40, 6);
  zeroRuns(metaTooLong, 6, 7);
  metaTooLong.Write(0, 6);
  metaTooLong.Write(13, 4);
  metaTooLong.Write(1, 6);
  const Case cases[] = {
      {"zero run past 128", 128, zeroPast.bytes(), kDatacompZeroRunTooLong},
      {"zero run past 8", 8, Bits({{0, 1}, {2, 5}, {1, 2}, {0, 2}, {7, 4}}), kDatacompZeroRunTooLong},
      {"run past 1024", 1024, runPast.bytes(), kDatacompRunTooLong},
      {"meta length above 31", 1024, metaTooLong.bytes(), kDatacompLengthTooLong},
      {"width 0", 64, Bits({{0, 1}, {0, 5}}), kDatacompBadLengthWidth},
      {"width 17", 64, Bits({{0, 1}, {17, 5}}), kDatacompBadLengthWidth},
  };
  for (const Case& c : cases) {
    Lengths lengths(c.n);
    EXPECT_EQ(Read(c.bytes, lengths), c.error) << c.what;
  }
}

TEST(DatacompCodeLengths, SingleSymbolCodeAReadsNoBitsPerLength) {
  // Code A only knows symbol 5: every main length is 5, without bits.
  Lengths meta(128, 0);
  meta[5] = 1;
  tools::BitWriter writer;
  writer.Write(0, 1);
  tools::WriteCodeLengths(writer, meta);
  const std::size_t metaBits = writer.bits();
  Lengths lengths(1024);
  std::uint64_t bits = 0;
  ASSERT_EQ(Read(writer.bytes(), lengths, &bits), 0);
  EXPECT_EQ(lengths, Lengths(1024, 5));
  EXPECT_EQ(bits, metaBits);
}

TEST(DatacompCodeLengths, WriterOutputReadsBack) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 40; ++trial) {
    const int n = trial % 2 ? 1024 : 1 + static_cast<int>(random() % 128);
    Lengths lengths(n);
    // Runs of random lengths, with long zero stretches.
    for (int i = 0; i < n;) {
      const int run = 1 + static_cast<int>(random() % (trial % 3 == 0 ? 300 : 6));
      const std::uint8_t value = random() % 3 == 0 ? 0 : static_cast<std::uint8_t>(random() % 32);
      for (int j = 0; j < run && i < n; ++j) lengths[i++] = value;
    }
    Lengths read(n);
    ASSERT_EQ(Read(tools::CodeLengthSection(lengths), read), 0) << "trial " << trial;
    EXPECT_EQ(read, lengths) << "trial " << trial;
  }
}

}  // namespace
}  // namespace TABLEBASE_NS
