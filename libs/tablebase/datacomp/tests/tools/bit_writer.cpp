#include "tools/bit_writer.h"

namespace TABLEBASE_NS::tools {

void BitWriter::Write(std::uint32_t value, int count) {
  for (int bit = count - 1; bit >= 0; --bit) {
    if (bits_ % 8 == 0) bytes_.push_back(0);
    if ((value >> bit) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (bits_ % 8));
    ++bits_;
  }
}

}  // namespace TABLEBASE_NS::tools
