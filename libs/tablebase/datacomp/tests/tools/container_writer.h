// Writer of compressed files from their parts: header, block records, size
// and distance fields, code-length section, index CRC and blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "tablebase/datacomp/config.h"
#include "tools/bit_writer.h"

namespace TABLEBASE_NS::tools {

struct ContainerBlock {
  std::vector<std::uint8_t> decoded;  // what the block decodes to
  std::vector<std::uint8_t> stored;   // its stored bytes (equal to decoded when stored whole)
};

struct Container {
  int exponent = 13;
  std::array<std::uint32_t, 24> distances{};  // each below 2^exponent
  std::vector<ContainerBlock> blocks;
  std::vector<std::uint8_t> codeLengthSection;
  std::uint16_t unused = 0;   // bytes 68-69
  std::size_t padding = 0;    // unread bytes before the index CRC
};

std::vector<std::uint8_t> WriteContainer(const Container& container);

// The index part alone (its S bytes), for files whose blocks need not exist.
struct IndexFields {
  int exponent = 13;
  std::array<std::uint32_t, 24> distances{};
  std::vector<std::uint32_t> storedLengths;  // per block, 1 to 2^exponent
  std::vector<std::pair<std::uint32_t, std::uint32_t>> blockCrcs;  // per block; zeros when missing
  std::uint32_t lastBlockLength = 0;         // 1 to 2^exponent
  std::vector<std::uint8_t> codeLengthSection;
  std::uint16_t unused = 0;
  std::size_t padding = 0;
};
std::vector<std::uint8_t> WriteIndex(const IndexFields& fields);

// Size S of header and index of a written file (its bytes 64-67).
std::size_t IndexSize(const std::vector<std::uint8_t>& file);

// Puts a fresh index CRC into a file whose index bytes were changed.
void ResealIndex(std::vector<std::uint8_t>& file);

// Writes a list of code lengths: the simple form for up to 128, the run form
// (with Huffman-coded meta lengths) for longer lists; a list of zeros as the
// single flag bit.
void WriteCodeLengths(BitWriter& writer, const std::vector<std::uint8_t>& lengths);
std::vector<std::uint8_t> CodeLengthSection(const std::vector<std::uint8_t>& lengths);

}  // namespace TABLEBASE_NS::tools
