#include "tools/container_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "tablebase/datacomp/crc.h"
#include "tablebase/datacomp/file_info.h"
#include "tools/huffman.h"

namespace TABLEBASE_NS::tools {
namespace {

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

std::uint32_t Get32(const std::vector<std::uint8_t>& in, std::size_t at) {
  return (std::uint32_t{in[at]} << 24) | (std::uint32_t{in[at + 1]} << 16) | (std::uint32_t{in[at + 2]} << 8) |
         in[at + 3];
}

int BitsFor(unsigned value) {
  int bits = 0;
  while ((1u << bits) <= value) ++bits;
  return bits;
}

void WriteSimpleForm(BitWriter& writer, const std::vector<std::uint8_t>& lengths) {
  const int width = std::max(1, BitsFor(*std::max_element(lengths.begin(), lengths.end())));
  writer.Write(static_cast<std::uint32_t>(width), 5);
  for (std::size_t i = 0; i < lengths.size();) {
    writer.Write(lengths[i], width);
    if (lengths[i] != 0) {
      ++i;
      continue;
    }
    std::size_t zeros = 0;
    while (zeros < 15 && i + 1 + zeros < lengths.size() && lengths[i + 1 + zeros] == 0) ++zeros;
    writer.Write(static_cast<std::uint32_t>(zeros), 4);
    i += 1 + zeros;
  }
}

// One item of the run form: a code-A symbol, and for repeats a code-B symbol
// with its extra bits.
struct RunItem {
  int a;
  int b = -1;
  int extraBits = 0;
  std::uint32_t extra = 0;
};

std::vector<RunItem> RunItems(const std::vector<std::uint8_t>& lengths) {
  std::vector<RunItem> items;
  for (std::size_t i = 0; i < lengths.size();) {
    std::size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == lengths[i]) ++run;
    if (run == 1) {
      items.push_back({lengths[i]});
    } else if (run <= 33) {
      items.push_back({32 + lengths[i], static_cast<int>(run) - 2});
    } else {
      const int k = BitsFor(static_cast<unsigned>(run - 33)) - 1;
      items.push_back({32 + lengths[i], 32 + k, k, static_cast<std::uint32_t>(run - 33 - (std::size_t{1} << k))});
    }
    i += run;
  }
  return items;
}

void WriteSymbol(BitWriter& writer, const std::vector<std::uint8_t>& lengths,
                 const std::vector<std::uint32_t>& codes, int symbol) {
  if (lengths[symbol] == 0) throw std::logic_error("symbol without a code");
  if (UsedSymbols(lengths) > 1) writer.Write(codes[symbol], lengths[symbol]);
}

}  // namespace

void WriteCodeLengths(BitWriter& writer, const std::vector<std::uint8_t>& lengths) {
  if (std::all_of(lengths.begin(), lengths.end(), [](std::uint8_t l) { return l == 0; })) {
    writer.Write(1, 1);
    return;
  }
  writer.Write(0, 1);
  if (lengths.size() <= 128) {
    WriteSimpleForm(writer, lengths);
    return;
  }
  const std::vector<RunItem> items = RunItems(lengths);
  std::vector<std::uint64_t> countsA(64, 0), countsB(64, 0);
  for (const RunItem& item : items) {
    ++countsA[item.a];
    if (item.b >= 0) ++countsB[item.b];
  }
  std::vector<std::uint8_t> lengthsA = HuffmanLengths(countsA, 31);
  std::vector<std::uint8_t> lengthsB = HuffmanLengths(countsB, 31);
  std::vector<std::uint8_t> meta(lengthsA);
  meta.insert(meta.end(), lengthsB.begin(), lengthsB.end());
  WriteCodeLengths(writer, meta);
  const auto codesA = CanonicalCodes(lengthsA);
  const auto codesB = CanonicalCodes(lengthsB);
  for (const RunItem& item : items) {
    WriteSymbol(writer, lengthsA, codesA, item.a);
    if (item.b < 0) continue;
    WriteSymbol(writer, lengthsB, codesB, item.b);
    writer.Write(item.extra, item.extraBits);
  }
}

std::vector<std::uint8_t> CodeLengthSection(const std::vector<std::uint8_t>& lengths) {
  BitWriter writer;
  WriteCodeLengths(writer, lengths);
  return writer.bytes();
}

std::vector<std::uint8_t> WriteIndex(const IndexFields& f) {
  const std::uint32_t blockSize = std::uint32_t{1} << f.exponent;
  const std::uint32_t mask = blockSize - 1;  // a full length is written as 0
  std::vector<std::uint8_t> out(kDatacompBanner, kDatacompBanner + kDatacompBannerSize);
  Put32(out, 0);  // S, filled in below
  out.push_back(static_cast<std::uint8_t>(f.unused >> 8));
  out.push_back(static_cast<std::uint8_t>(f.unused));
  out.push_back(static_cast<std::uint8_t>(f.exponent));
  out.push_back(kDatacompDistanceCount);
  Put32(out, static_cast<std::uint32_t>(f.storedLengths.size()));
  out.insert(out.end(), kDatacompFixedBytes, kDatacompFixedBytes + 4);

  for (std::size_t b = 0; b < f.storedLengths.size(); ++b) {
    const auto crcs = b < f.blockCrcs.size() ? f.blockCrcs[b] : std::pair<std::uint32_t, std::uint32_t>{};
    Put32(out, crcs.first);
    Put32(out, crcs.second);
  }
  BitWriter fields;
  for (std::uint32_t length : f.storedLengths) {
    if (length == 0 || length > blockSize) throw std::logic_error("bad stored length");
    fields.Write(length & mask, f.exponent);
  }
  fields.Write(f.lastBlockLength & mask, f.exponent);
  for (std::uint32_t d : f.distances) {
    if (d > mask) throw std::logic_error("distance too large for the fields");
    fields.Write(d, f.exponent);
  }
  out.insert(out.end(), fields.bytes().begin(), fields.bytes().end());
  out.insert(out.end(), f.codeLengthSection.begin(), f.codeLengthSection.end());
  out.insert(out.end(), f.padding, 0);

  const std::size_t indexSize = out.size() + 4;
  Set32(out, 64, static_cast<std::uint32_t>(indexSize));
  Put32(out, DatacompCrc(out.data(), out.size()));
  return out;
}

std::vector<std::uint8_t> WriteContainer(const Container& c) {
  IndexFields f;
  f.exponent = c.exponent;
  f.distances = c.distances;
  for (const ContainerBlock& block : c.blocks) {
    f.storedLengths.push_back(static_cast<std::uint32_t>(block.stored.size()));
    f.blockCrcs.push_back({DatacompCrc(block.decoded.data(), block.decoded.size()),
                           DatacompCrc(block.stored.data(), block.stored.size())});
  }
  f.lastBlockLength = c.blocks.empty() ? 0 : static_cast<std::uint32_t>(c.blocks.back().decoded.size());
  f.codeLengthSection = c.codeLengthSection;
  f.unused = c.unused;
  f.padding = c.padding;
  std::vector<std::uint8_t> out = WriteIndex(f);
  for (const ContainerBlock& block : c.blocks) out.insert(out.end(), block.stored.begin(), block.stored.end());
  return out;
}

std::size_t IndexSize(const std::vector<std::uint8_t>& file) { return Get32(file, 64); }

void ResealIndex(std::vector<std::uint8_t>& file) {
  const std::size_t size = IndexSize(file);
  if (size < 84 || size > file.size()) return;
  Set32(file, size - 4, DatacompCrc(file.data(), size - 4));
}

}  // namespace TABLEBASE_NS::tools
