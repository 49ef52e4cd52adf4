// Most-significant-bit-first writer, the counterpart of DatacompBitReader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tablebase/datacomp/config.h"

namespace TABLEBASE_NS::tools {

class BitWriter {
 public:
  // Appends the low `count` bits of `value` (count 0 to 32), top bit first.
  void Write(std::uint32_t value, int count);
  std::size_t bits() const { return bits_; }
  // The bytes written so far, the last one padded with zero bits.
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t bits_ = 0;
};

}  // namespace TABLEBASE_NS::tools
