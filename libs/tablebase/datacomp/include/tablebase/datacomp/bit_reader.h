// Most-significant-bit-first reader over one byte range, shared by the index
// fields, the code-length section and the blocks.
//
// The window holds 32 bits; refills take 16 bits at a time once the spare
// count drops to 0 or below, so the reader looks up to four bytes ahead of
// the last bit it used. It is bound to its range: bytes past the end read as
// zero, and overran() tells whether any bit used lay past the end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tablebase/datacomp/config.h"

namespace TABLEBASE_NS {

class DatacompBitReader {
 public:
  DatacompBitReader() = default;

  // Starts at the first byte of [data, data + size): four bytes into the
  // window, spare count 16.
  DatacompBitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {
    window_ = Next16() << 16;
    window_ |= Next16();
    spare_ = 16;
  }

  // Continues a reader whose state was saved with window(), spare() and
  // position().
  static DatacompBitReader Resume(const std::uint8_t* data, std::size_t size, std::uint32_t window,
                                  std::int32_t spare, std::size_t position) {
    DatacompBitReader reader;
    reader.data_ = data;
    reader.size_ = size;
    reader.window_ = window;
    reader.spare_ = spare;
    reader.position_ = position;
    return reader;
  }

  // The next `count` bits (at most 16) without using them.
  std::uint32_t Peek(int count) const { return count == 0 ? 0 : window_ >> (32 - count); }

  // Uses `count` bits (0 to 16).
  void Skip(int count) {
    window_ <<= count;
    spare_ -= count;
    if (spare_ <= 0) {
      window_ |= Next16() << -spare_;
      spare_ += 16;
    }
  }

  // Reads `count` bits (0 to 16) as an unsigned number.
  std::uint32_t Read(int count) {
    const std::uint32_t value = Peek(count);
    Skip(count);
    return value;
  }

  // Reads up to 32 bits: the top 16 first, then the rest.
  std::uint32_t ReadWide(int count) {
    if (count <= 16) return Read(count);
    const std::uint32_t high = Read(16);
    return (high << (count - 16)) | Read(count - 16);
  }

  // Number of bits used since the start.
  std::uint64_t BitsUsed() const {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(position_) * 8 - 16 - spare_);
  }

  bool Overran() const { return BitsUsed() > static_cast<std::uint64_t>(size_) * 8; }

  std::uint32_t window() const { return window_; }
  std::int32_t spare() const { return spare_; }
  std::size_t position() const { return position_; }

 private:
  std::uint32_t Next16() {
    std::uint32_t value = 0;
    if (position_ + 2 <= size_) {
      value = (static_cast<std::uint32_t>(data_[position_]) << 8) | data_[position_ + 1];
    } else if (position_ < size_) {
      value = static_cast<std::uint32_t>(data_[position_]) << 8;
    }
    position_ += 2;
    return value;
  }

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t position_ = 0;
  std::uint32_t window_ = 0;
  std::int32_t spare_ = 0;
};

}  // namespace TABLEBASE_NS
