#include "probe_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tools/block_compressor.h"

namespace TABLEBASE_NS::probe_test {

int TableNumber(const char* name) {
  const int t = FindTablebase(name);
  EXPECT_GT(t, 0) << name;
  return t;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  EXPECT_EQ(std::fclose(file), 0);
}

void WriteSparse(const std::string& path, uint64_t size, const std::vector<std::pair<uint64_t, uint8_t>>& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  EXPECT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
  for (auto [offset, value] : bytes) EXPECT_EQ(pwrite(fd, &value, 1, static_cast<off_t>(offset)), 1);
  close(fd);
}

std::vector<uint8_t> Compressed(const std::vector<uint8_t>& bytes, int exponent) {
  tools::CompressorOptions options;
  options.exponent = exponent;
  for (auto& d : options.distances) d %= (1u << exponent);
  return tools::CompressFile(bytes, options).bytes;
}

std::vector<uint8_t> PatternBytes(uint64_t size) {
  std::vector<uint8_t> bytes(size);
  for (uint64_t i = 0; i < size; ++i) {
    const int value = static_cast<int>((i * 7 + i / kTablebaseBlockBytes * 13) % 200);  // 0..199
    bytes[i] = static_cast<uint8_t>(static_cast<int8_t>(value < 100 ? value + 1 : 99 - value));  // 1..100, -1..-100
  }
  return bytes;
}

void ProbeTest::TearDown() {
  InitTablebaseCache(nullptr, 0);
  InitTablebases(nullptr);
}

int ProbeTest::UseCache(uint32_t bytes) {
  buffer_.assign(bytes, 0);
  return InitTablebaseCache(buffer_.data(), bytes);
}

std::vector<uint32_t> CachedBlocksByRecency() {
  std::vector<uint32_t> blocks;
  for (uint32_t i = tablebaseCache.mostRecent; i != kNoBucket; i = tablebaseCache.bucket(i).older)
    blocks.push_back(tablebaseCache.bucket(i).block);
  return blocks;
}

}  // namespace TABLEBASE_NS::probe_test
