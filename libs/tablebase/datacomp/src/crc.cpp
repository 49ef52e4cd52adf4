#include "tablebase/datacomp/crc.h"

#include <array>

namespace TABLEBASE_NS {
namespace {

std::array<std::uint32_t, 256> BuildCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int step = 0; step < 8; ++step) c = (c & 1) ? c >> 1 : (c >> 1) ^ 0xEDB88320u;
    table[i] = c;
  }
  return table;
}

// Built on first use, kept for the life of the process.
const std::array<std::uint32_t, 256>& CrcTable() {
  static const std::array<std::uint32_t, 256> table = BuildCrcTable();
  return table;
}

}  // namespace

std::uint32_t DatacompCrc(const std::uint8_t* first, std::size_t length) {
  const auto& table = CrcTable();
  std::uint32_t crc = 0;
  auto step = [&](std::uint8_t b) { crc = (crc >> 8) ^ table[(crc ^ b) & 0xFF]; };
  std::size_t i = 0;
  for (; i + 16 <= length; i += 16) {
    for (std::size_t j = 0; j < 16; ++j) step(first[i + j]);
  }
  for (; i < length; ++i) step(first[i]);
  return crc;
}

}  // namespace TABLEBASE_NS
