#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "test_files.h"

namespace TABLEBASE_NS {
namespace {

using namespace test_support;
using Bytes = std::vector<std::uint8_t>;

std::vector<Bytes> Seeds() {
  std::vector<Bytes> seeds;
  seeds.push_back(tools::CompressFile(PatternData(3 * 8192 + 500, 1)).bytes);
  tools::CompressorOptions small;
  small.exponent = 10;
  for (int slot = 0; slot < 24; ++slot) small.distances[slot] = static_cast<std::uint32_t>(slot * 37 + 1);
  small.minMatch = 1;
  seeds.push_back(tools::CompressFile(PatternData(7000, 2), small).bytes);
  Bytes geometric(5000);
  std::mt19937 random(3);
  for (auto& b : geometric) b = static_cast<std::uint8_t>(__builtin_ctz(random() | 0x10000));
  tools::CompressorOptions literals = small;
  literals.minMatch = 1 << 30;
  seeds.push_back(tools::CompressFile(geometric, literals).bytes);
  return seeds;
}

// Mutated files must give an error value or blocks of their stated lengths,
// never an access outside the reader's buffers (the sanitizer build checks).
TEST(DatacompFuzz, MutatedFilesNeverBreakTheReader) {
  const std::vector<Bytes> seeds = Seeds();
  std::mt19937 random(12345);
  int opened = 0;
  int decodedWhole = 0;
  for (int iteration = 0; iteration < 3000; ++iteration) {
    Bytes bytes = seeds[iteration % seeds.size()];
    const std::size_t indexSize = tools::IndexSize(bytes);
    const int mutations = 1 + static_cast<int>(random() % 6);
    for (int m = 0; m < mutations; ++m) {
      // Aim at the index half of the time, where most of the checks are.
      const std::size_t span = (random() % 2) ? indexSize : bytes.size();
      bytes[random() % span] = static_cast<std::uint8_t>(random());
    }
    if (random() % 8 == 0) bytes.resize(random() % bytes.size());
    if (random() % 4 != 0) tools::ResealIndex(bytes);

    const tools::DecodedFile result = tools::DecodeFile(bytes);
    if (result.openError != 0) continue;
    ++opened;
    if (result.blockError != 0) continue;
    ++decodedWhole;
    tools::MemoryFile file(bytes);
    std::unique_ptr<DatacompFileInfo> info;
    ASSERT_EQ(DatacompOpen(&info, file.get()), 0);
    const std::uint64_t expected =
        info->blockCount == 0 ? 0 : std::uint64_t{info->blockCount - 1} * info->blockSize + info->lastBlockLength;
    EXPECT_EQ(result.data.size(), expected);
  }
  // The mutations must reach the block decoder, not only the open checks.
  EXPECT_GT(opened, 300);
  EXPECT_GT(decodedWhole, 50);
}

}  // namespace
}  // namespace TABLEBASE_NS
