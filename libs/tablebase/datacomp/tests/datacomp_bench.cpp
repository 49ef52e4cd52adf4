// Decoding speed of compressed blocks: prints decoded megabytes per second
// for a few kinds of data. Never fails on a time.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "tablebase/datacomp/datacomp.h"
#include "tools/block_compressor.h"
#include "tools/memory_file.h"

namespace tb = TABLEBASE_NS;

namespace {

std::vector<std::uint8_t> TableLike(std::size_t size, double valueShare) {
  std::mt19937 random(1);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<std::uint8_t> data(size, 0);
  for (std::size_t i = 0; i < size; ++i) {
    if (unit(random) < valueShare) data[i] = static_cast<std::uint8_t>(random() % 60);
    else if (i >= 48 && unit(random) < 0.5) data[i] = data[i - 48];
  }
  return data;
}

void Measure(const char* name, const std::vector<std::uint8_t>& input) {
  const auto compressed = tb::tools::CompressFile(input);
  tb::tools::MemoryFile file(compressed.bytes);
  std::unique_ptr<tb::DatacompFileInfo> info;
  std::unique_ptr<tb::DatacompBlockState> state;
  if (tb::DatacompOpen(&info, file.get()) != 0 || tb::DatacompAllocBlockState(&state) != 0) {
    std::printf("%s: cannot open the benchmark file\n", name);
    return;
  }
  std::vector<std::uint8_t> output(8192 + tb::kDatacompOutputSlack);
  std::uint64_t bytes = 0;
  std::uint64_t check = 0;
  const auto start = std::chrono::steady_clock::now();
  double seconds = 0;
  do {
    for (std::uint32_t b = 0; b < info->blockCount; ++b) {
      tb::DatacompInitBlockState(state.get(), output.data());
      tb::DatacompReadBlock(state.get(), info.get(), file.get(), b);
      tb::DatacompDecodeBlock(info.get(), state.get(), output.data() + state->decodedLength);
      bytes += state->decodedLength;
      check += output[b % 8192];
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } while (seconds < 1.0);
  std::printf("%-24s ratio %5.2f  %8.1f MB/s decoded (check %llu)\n", name,
              static_cast<double>(input.size()) / compressed.bytes.size(), bytes / seconds / 1e6,
              static_cast<unsigned long long>(check % 1000));
}

}  // namespace

int main() {
  const std::size_t size = 8u << 20;
  Measure("table-like, sparse", TableLike(size, 0.05));
  Measure("table-like, dense", TableLike(size, 0.3));
  Measure("zeros", std::vector<std::uint8_t>(size, 0));
  return 0;
}
