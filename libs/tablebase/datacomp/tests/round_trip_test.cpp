#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "test_files.h"
#include "tools/huffman.h"

namespace TABLEBASE_NS {
namespace {

using namespace test_support;
using Bytes = std::vector<std::uint8_t>;

Bytes Runs(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes data;
  while (data.size() < size) {
    const std::size_t run = 1 + random() % 400;
    data.insert(data.end(), std::min(run, size - data.size()), static_cast<std::uint8_t>(random() % 5));
  }
  return data;
}

Bytes Periodic(std::size_t size, std::size_t period) {
  const Bytes pattern = RandomData(period, static_cast<unsigned>(period));
  Bytes data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = pattern[i % period];
  return data;
}

// Byte k with probability about 2^-(k+1): Huffman codes far longer than 13 bits.
Bytes Geometric(std::size_t size, unsigned seed) {
  std::mt19937_64 random(seed);
  Bytes data(size);
  for (auto& b : data) {
    const std::uint64_t r = random() | (std::uint64_t{1} << 40);
    b = static_cast<std::uint8_t>(__builtin_ctzll(r));
  }
  return data;
}

// Table-like data: mostly draws, some values, stretches of one value.
Bytes TableLike(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes data(size, 0);
  for (std::size_t i = 0; i < size; ++i) {
    if (random() % 8 == 0) data[i] = static_cast<std::uint8_t>(random() % 40);
    if (i > 64 && random() % 5 == 0) data[i] = data[i - 64];
  }
  return data;
}

std::array<std::uint32_t, 24> SmallDistances(int exponent) {
  std::array<std::uint32_t, 24> d{};
  for (int slot = 0; slot < 24; ++slot) d[slot] = static_cast<std::uint32_t>(slot + 1) % (1u << exponent);
  return d;
}

struct Case {
  const char* what;
  Bytes input;
  tools::CompressorOptions options;
  std::function<void(const tools::CompressedFile&)> check;
};

tools::CompressorOptions WithExponent(int exponent) {
  tools::CompressorOptions o;
  o.exponent = exponent;
  o.distances = SmallDistances(exponent);
  return o;
}

tools::CompressorOptions LiteralsOnly() {
  tools::CompressorOptions o;
  o.minMatch = 1 << 30;
  return o;
}

tools::CompressorOptions ShortMatches() {
  tools::CompressorOptions o;
  o.minMatch = 1;
  return o;
}

tools::CompressorOptions StoreWhole(std::vector<std::uint32_t> blocks) {
  tools::CompressorOptions o;
  o.storeWhole = std::move(blocks);
  return o;
}

int LongestCode(const tools::CompressedFile& f) { return *std::max_element(f.mainLengths.begin(), f.mainLengths.end()); }

TEST(DatacompRoundTrip, CompressorFilesDecodeToTheirInput) {
  const std::vector<Case> cases = {
      {"random bytes", RandomData(5 * 8192 + 100, 1), {},
       [](const tools::CompressedFile& f) { EXPECT_GT(f.storedWholeBlocks, 0u); }},
      {"zeros", Bytes(4 * 8192, 0), {}, [](const tools::CompressedFile& f) { EXPECT_EQ(f.storedWholeBlocks, 0u); }},
      {"zeros as literals: one code of length 1", Bytes(2 * 8192 + 5, 0), LiteralsOnly(),
       [](const tools::CompressedFile& f) { EXPECT_EQ(tools::UsedSymbols(f.mainLengths), 1); }},
      {"runs", Runs(6 * 8192 + 77, 2), {}, nullptr},
      {"period 7", Periodic(3 * 8192, 7), {}, nullptr},
      {"period 1000", Periodic(3 * 8192, 1000), {}, nullptr},
      {"period 5000", Periodic(3 * 8192, 5000), {}, nullptr},
      {"codes longer than the direct table", Geometric(3 * 8192, 3), LiteralsOnly(),
       [](const tools::CompressedFile& f) { EXPECT_GT(LongestCode(f), kDatacompMainDirectBits); }},
      {"tree codes with matches", Geometric(4 * 8192, 4), {},
       [](const tools::CompressedFile& f) { EXPECT_GT(LongestCode(f), kDatacompMainDirectBits); }},
      {"short matches", PatternData(3 * 8192, 5), ShortMatches(),
       [](const tools::CompressedFile& f) {
         for (int q = 0; q < 4; ++q) EXPECT_GT(f.lengthCodes[q], 0u) << "length code " << q;
       }},
      {"table-like", TableLike(9 * 8192 + 4000, 6), {}, nullptr},
      {"last block of one byte", PatternData(2 * 8192 + 1, 7), {}, nullptr},
      {"last block one short of full", PatternData(2 * 8192 - 1, 8), {}, nullptr},
      {"single short block", PatternData(300, 9), {}, nullptr},
      {"blocks of 1024 bytes", TableLike(20000, 10), WithExponent(10), nullptr},
      {"blocks of 256 bytes", Runs(5000, 11), WithExponent(8), nullptr},
      {"blocks of 4096 bytes, random", RandomData(30000, 12), WithExponent(12), nullptr},
      {"mixed stored and coded blocks",
       [] {
         Bytes d = PatternData(8192 * 2, 13);
         const Bytes r = RandomData(8192 * 9, 14);
         d.insert(d.end(), r.begin(), r.end());
         const Bytes z(8192 * 8, 0);
         d.insert(d.end(), z.begin(), z.end());
         return d;
       }(),
       StoreWhole({3, 8, 9, 10, 11, 12, 13, 14, 15}),
       [](const tools::CompressedFile& f) { EXPECT_GE(f.storedWholeBlocks, 9u); }},
  };
  for (const Case& c : cases) {
    const tools::CompressedFile compressed = tools::CompressFile(c.input, c.options);
    if (c.check) c.check(compressed);
    const tools::DecodedFile decoded = tools::DecodeFile(compressed.bytes);
    ASSERT_EQ(decoded.openError, 0) << c.what;
    ASSERT_EQ(decoded.blockError, 0) << c.what << " block " << decoded.failedBlock;
    EXPECT_TRUE(decoded.data == c.input) << c.what;
  }
}

TEST(DatacompRoundTrip, BlocksReadInAnyOrder) {
  const Bytes input = TableLike(12 * 8192 + 10, 20);
  const auto compressed = tools::CompressFile(input);
  tools::MemoryFile file(compressed.bytes);
  std::unique_ptr<DatacompFileInfo> info;
  ASSERT_EQ(DatacompOpen(&info, file.get()), 0);
  std::unique_ptr<DatacompBlockState> state;
  ASSERT_EQ(DatacompAllocBlockState(&state), 0);
  std::vector<std::uint32_t> order(info->blockCount);
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(21));
  Bytes output(8192 + kDatacompOutputSlack);
  for (std::uint32_t b : order) {
    ASSERT_EQ(DatacompInitBlockState(state.get(), output.data()), 0);
    ASSERT_EQ(DatacompReadBlock(state.get(), info.get(), file.get(), b), 0);
    ASSERT_EQ(DatacompDecodeBlock(info.get(), state.get(), output.data() + state->decodedLength), 0);
    EXPECT_TRUE(std::equal(output.begin(), output.begin() + state->decodedLength, input.begin() + 8192 * b)) << b;
  }
}

}  // namespace
}  // namespace TABLEBASE_NS
