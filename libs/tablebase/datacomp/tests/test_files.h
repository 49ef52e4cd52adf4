// Small helpers shared by the tests: files made by the test tooling and
// access to their header fields.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tablebase/datacomp/datacomp.h"
#include "tools/block_compressor.h"
#include "tools/container_writer.h"
#include "tools/memory_file.h"

namespace TABLEBASE_NS::test_support {

inline void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Data that compresses: a repeating pattern with a few changes.
inline std::vector<std::uint8_t> PatternData(std::size_t size, unsigned seed = 1) {
  std::vector<std::uint8_t> data(size);
  std::uint32_t x = seed;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    data[i] = ((x >> 16) % 29 == 0) ? static_cast<std::uint8_t>(x >> 24) : static_cast<std::uint8_t>("kqkrnbw"[i % 7]);
  }
  return data;
}

inline std::vector<std::uint8_t> RandomData(std::size_t size, unsigned seed) {
  std::vector<std::uint8_t> data(size);
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (auto& b : data) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    b = static_cast<std::uint8_t>(x >> 32);
  }
  return data;
}

struct Opened {
  int error;
  std::unique_ptr<DatacompFileInfo> info;
};

inline Opened Open(const std::vector<std::uint8_t>& bytes, const DatacompOpenForm* form = nullptr) {
  tools::MemoryFile file(bytes);
  Opened opened;
  opened.error = form ? DatacompOpenInForm(*form, &opened.info, file.get()) : DatacompOpen(&opened.info, file.get());
  return opened;
}

}  // namespace TABLEBASE_NS::test_support
