#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tablebase/datacomp/crc.h"

namespace TABLEBASE_NS {
namespace {

// The common reflected CRC-32 step, started at 0, no final inversion, over
// complemented bytes.
std::uint32_t ReferenceCrc(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t crc = 0;
  for (std::uint8_t b : bytes) {
    crc ^= static_cast<std::uint8_t>(b ^ 0xFF);
    for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
  }
  return crc;
}

TEST(DatacompCrc, CheckValues) {
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(DatacompCrc(abc, 3), 0xCADBBEC2u);
  EXPECT_EQ(DatacompCrc(abc, 0), 0u);
  EXPECT_EQ(DatacompCrc(nullptr, 0), 0u);
}

TEST(DatacompCrc, MatchesComplementedCommonStepAtEveryLength) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> bytes;
  for (int length = 0; length <= 70; ++length) {  // whole 16-byte passes and every tail
    EXPECT_EQ(DatacompCrc(bytes.data(), bytes.size()), ReferenceCrc(bytes)) << "length " << length;
    bytes.push_back(static_cast<std::uint8_t>(random()));
  }
}

}  // namespace
}  // namespace TABLEBASE_NS
