#include "tools/block_compressor.h"

#include <algorithm>
#include <stdexcept>

#include "tools/bit_writer.h"
#include "tools/container_writer.h"
#include "tools/huffman.h"

namespace TABLEBASE_NS::tools {
namespace {

constexpr std::uint32_t kMaxMatch = (1u << 17) + 14 + ((1u << 17) - 1);  // 262157

struct Token {
  int symbol;
  int extraBits = 0;
  std::uint32_t extra = 0;
};

int BitsFor(std::uint32_t value) {
  int bits = 0;
  while (bits < 32 && (std::uint64_t{1} << bits) <= value) ++bits;
  return bits;
}

Token MatchToken(int slot, std::uint32_t length) {
  if (length <= 15) return {256 + slot * 32 + static_cast<int>(length - 1)};
  const int k = BitsFor(length - 14) - 1;
  return {256 + slot * 32 + 14 + k, k, length - 14 - (1u << k)};
}

bool Codable(const std::vector<std::uint8_t>* lengths, int symbol) {
  return lengths == nullptr || (*lengths)[symbol] != 0;
}

std::vector<Token> ParseBlock(const std::uint8_t* data, std::uint32_t size, const CompressorOptions& options,
                              const std::vector<std::uint8_t>* lengths) {
  std::vector<Token> tokens;
  for (std::uint32_t p = 0; p < size;) {
    std::uint32_t bestLength = 0;
    int bestSlot = -1;
    for (int slot = 0; slot < 24; ++slot) {
      const std::uint32_t d = options.distances[slot];
      if (d == 0 || d > p) continue;
      const std::uint32_t limit = std::min(size - p, kMaxMatch);
      std::uint32_t length = 0;
      while (length < limit && data[p + length] == data[p + length - d]) ++length;
      // Only lengths the given code can express.
      while (length > 0 && !Codable(lengths, MatchToken(slot, length).symbol)) --length;
      if (length > bestLength) {
        bestLength = length;
        bestSlot = slot;
      }
    }
    if (bestSlot >= 0 && bestLength >= static_cast<std::uint32_t>(options.minMatch)) {
      tokens.push_back(MatchToken(bestSlot, bestLength));
      p += bestLength;
    } else {
      if (!Codable(lengths, data[p])) throw std::invalid_argument("literal without a code");
      tokens.push_back({data[p]});
      ++p;
    }
  }
  return tokens;
}

}  // namespace

std::array<std::uint32_t, 24> DefaultDistances() {
  return {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512, 1024, 2048, 4096};
}

CompressedFile CompressFile(const std::vector<std::uint8_t>& input, const CompressorOptions& options) {
  const std::uint32_t blockSize = std::uint32_t{1} << options.exponent;
  const std::size_t blockCount = (input.size() + blockSize - 1) / blockSize;
  const std::vector<std::uint8_t>* given = options.mainLengths ? &*options.mainLengths : nullptr;

  std::vector<std::vector<Token>> parsed(blockCount);
  std::vector<std::uint64_t> counts(1024, 0);
  for (std::size_t b = 0; b < blockCount; ++b) {
    const std::size_t at = b * blockSize;
    const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(blockSize, input.size() - at));
    parsed[b] = ParseBlock(input.data() + at, size, options, given);
    for (const Token& t : parsed[b]) ++counts[t.symbol];
  }

  CompressedFile result;
  result.mainLengths = given ? *given : HuffmanLengths(counts, options.maxCodeLength);
  const std::vector<std::uint32_t> codes = CanonicalCodes(result.mainLengths);
  const bool spendBits = UsedSymbols(result.mainLengths) > 1;

  Container container;
  container.exponent = options.exponent;
  container.distances = options.distances;
  container.codeLengthSection = CodeLengthSection(result.mainLengths);
  for (std::size_t b = 0; b < blockCount; ++b) {
    const std::size_t at = b * blockSize;
    const std::size_t size = std::min<std::size_t>(blockSize, input.size() - at);
    ContainerBlock block;
    block.decoded.assign(input.begin() + at, input.begin() + at + size);
    BitWriter writer;
    std::uint64_t matches = 0;
    std::array<std::uint64_t, 32> lengthCodes{};
    for (const Token& t : parsed[b]) {
      if (spendBits) writer.Write(codes[t.symbol], result.mainLengths[t.symbol]);
      writer.Write(t.extra, t.extraBits);
      if (t.symbol >= 256) {
        ++matches;
        ++lengthCodes[(t.symbol - 256) & 31];
      }
    }
    block.stored = writer.bytes();
    if (block.stored.empty()) block.stored.push_back(0);  // a stored length cannot be 0
    const bool forced = std::find(options.storeWhole.begin(), options.storeWhole.end(), b) != options.storeWhole.end();
    if (forced || block.stored.size() >= size) {
      block.stored = block.decoded;
      ++result.storedWholeBlocks;
    } else {
      result.matches += matches;
      for (int q = 0; q < 32; ++q) result.lengthCodes[q] += lengthCodes[q];
    }
    container.blocks.push_back(std::move(block));
  }
  result.blockCount = static_cast<std::uint32_t>(blockCount);
  result.bytes = WriteContainer(container);
  return result;
}

}  // namespace TABLEBASE_NS::tools
