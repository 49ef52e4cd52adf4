#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "tablebase/datacomp/decoding_table.h"
#include "tablebase/datacomp/errors.h"
#include "tools/bit_writer.h"
#include "tools/huffman.h"

namespace TABLEBASE_NS {
namespace {

using Lengths = std::vector<std::uint8_t>;

struct Built {
  int error;
  std::vector<std::int16_t> table;
};

Built Build(const Lengths& lengths, int directBits) {
  const int n = static_cast<int>(lengths.size());
  Built built{0, std::vector<std::int16_t>(DatacompTableSize(n, directBits))};
  built.error = DatacompBuildDecodingTable(lengths.data(), n, directBits, built.table.data());
  return built;
}

Lengths WithLengths(int n, std::initializer_list<std::pair<int, int>> symbolLengths) {
  Lengths lengths(n, 0);
  for (auto [symbol, length] : symbolLengths) lengths[symbol] = static_cast<std::uint8_t>(length);
  return lengths;
}

TEST(DatacompDecodingTable, RefusesCodesThatCannotBeDecoded) {
  struct Case {
    const char* what;
    Lengths lengths;
    int error;
  };
  const Case cases[] = {
      {"length above 31", WithLengths(64, {{0, 32}, {1, 1}}), kDatacompLengthTooLong},
      {"single code of length 2", WithLengths(64, {{5, 2}}), kDatacompSingleCodeNotOne},
      {"three of length 1", WithLengths(64, {{0, 1}, {1, 1}, {2, 1}}), kDatacompCodeOddLevel},
      {"one short", WithLengths(64, {{0, 1}, {1, 2}}), kDatacompCodeOddLevel},
      {"one short deep", WithLengths(64, {{0, 1}, {1, 2}, {2, 3}}), kDatacompCodeOddLevel},
      {"four of length 1", WithLengths(64, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}), kDatacompCodeNotFull},
      {"half full", WithLengths(64, {{0, 2}, {1, 2}}), kDatacompCodeOddLevel},
      {"oversubscribed", WithLengths(64, {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}), kDatacompCodeNotFull},
  };
  for (const Case& c : cases) EXPECT_EQ(Build(c.lengths, 8).error, c.error) << c.what;
}

TEST(DatacompDecodingTable, DegenerateCodesReadNoBits) {
  const std::uint8_t bytes[] = {0xFF, 0xFF, 0xFF, 0xFF};
  for (auto [lengths, symbol] : {std::pair{Lengths(1024, 0), 0}, std::pair{WithLengths(1024, {{700, 1}}), 700}}) {
    const Built built = Build(lengths, 13);
    ASSERT_EQ(built.error, 0);
    DatacompBitReader reader(bytes, sizeof bytes);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(DatacompDecodeSymbol<13>(reader, built.table.data(), static_cast<int>(built.table.size())), symbol);
    }
    EXPECT_EQ(reader.BitsUsed(), 0u);
  }
}

TEST(DatacompDecodingTable, CanonicalCodesOfTheBlockExample) {
  // Lengths 1, 2, 2 for symbols 65, 66, 303 give the codes 0, 10, 11.
  const Built built = Build(WithLengths(1024, {{65, 1}, {66, 2}, {303, 2}}), 13);
  ASSERT_EQ(built.error, 0);
  const std::uint8_t bytes[] = {0x5C, 0x00, 0x00, 0x00};  // 0 10 11 1 0...
  DatacompBitReader reader(bytes, sizeof bytes);
  const int size = static_cast<int>(built.table.size());
  EXPECT_EQ(DatacompDecodeSymbol<13>(reader, built.table.data(), size), 65);
  EXPECT_EQ(DatacompDecodeSymbol<13>(reader, built.table.data(), size), 66);
  EXPECT_EQ(DatacompDecodeSymbol<13>(reader, built.table.data(), size), 303);
  EXPECT_EQ(reader.BitsUsed(), 5u);
}

// Encodes random symbols with the canonical codes and decodes them again.
void ExpectRoundTrip(const Lengths& lengths, int directBits, unsigned seed) {
  const Built built = Build(lengths, directBits);
  ASSERT_EQ(built.error, 0);
  const auto codes = tools::CanonicalCodes(lengths);
  std::vector<int> used;
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] != 0) used.push_back(static_cast<int>(s));
  }
  std::mt19937 random(seed);
  std::vector<int> symbols;
  tools::BitWriter writer;
  for (int i = 0; i < 3000; ++i) {
    const int s = used[random() % used.size()];
    symbols.push_back(s);
    writer.Write(codes[s], lengths[s]);
  }
  DatacompBitReader reader(writer.bytes().data(), writer.bytes().size());
  for (int s : symbols) {
    const int size = static_cast<int>(built.table.size());
    const int decoded = directBits == 13 ? DatacompDecodeSymbol<13>(reader, built.table.data(), size)
                                         : DatacompDecodeSymbol<8>(reader, built.table.data(), size);
    ASSERT_EQ(decoded, s);
  }
  EXPECT_EQ(reader.BitsUsed(), writer.bits());
}

TEST(DatacompDecodingTable, RoundTripsLongCodesThroughTheTree) {
  // One symbol of each length 1..30 and two of 31: the longest codes there are.
  Lengths chain(1024, 0);
  for (int length = 1; length <= 30; ++length) chain[length * 31] = static_cast<std::uint8_t>(length);
  chain[1000] = 31;
  chain[1001] = 31;
  ExpectRoundTrip(chain, 13, 1);

  // Every symbol of length 10: all within the direct part.
  ExpectRoundTrip(Lengths(1024, 10), 13, 2);

  std::vector<std::uint64_t> counts(1024);
  std::mt19937 random(9);
  for (auto& c : counts) c = (random() % 4 == 0) ? 0 : (std::uint64_t{1} << (random() % 24)) + random() % 5;
  const Lengths skewed = tools::HuffmanLengths(counts, 31);
  ASSERT_GT(*std::max_element(skewed.begin(), skewed.end()), 13);
  ExpectRoundTrip(skewed, 13, 3);
  ExpectRoundTrip(tools::HuffmanLengths(std::vector<std::uint64_t>(counts.begin(), counts.begin() + 64), 31), 8, 4);
}

}  // namespace
}  // namespace TABLEBASE_NS
