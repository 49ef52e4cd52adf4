// Compressor of the test tooling: cuts input into blocks, parses each block
// greedily into literals and matches at the 24 fixed distances, codes the
// symbols with one Huffman code per file and writes the file. A block whose
// code would not be shorter than the block is stored whole.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tablebase/datacomp/config.h"

namespace TABLEBASE_NS::tools {

std::array<std::uint32_t, 24> DefaultDistances();

struct CompressorOptions {
  int exponent = 13;
  std::array<std::uint32_t, 24> distances = DefaultDistances();
  int minMatch = 3;           // shortest match taken; a larger value means literals only
  int maxCodeLength = 31;
  std::optional<std::vector<std::uint8_t>> mainLengths;  // main code to use instead of Huffman
  std::vector<std::uint32_t> storeWhole;  // blocks stored whole even where they compress
};

struct CompressedFile {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> mainLengths;   // the main code used
  std::uint32_t blockCount = 0;
  std::uint32_t storedWholeBlocks = 0;
  std::uint64_t matches = 0;               // matches in the coded blocks
  std::array<std::uint64_t, 32> lengthCodes{};  // how often each length code was coded
};

CompressedFile CompressFile(const std::vector<std::uint8_t>& input, const CompressorOptions& options = {});

}  // namespace TABLEBASE_NS::tools
