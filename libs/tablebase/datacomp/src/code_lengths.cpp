#include "tablebase/datacomp/code_lengths.h"

#include <algorithm>

#include "tablebase/datacomp/decoding_table.h"
#include "tablebase/datacomp/errors.h"

namespace TABLEBASE_NS {
namespace {

// No length needs more than 5 bits; 0 and widths above what one read takes
// cannot come from a sound file.
constexpr int kMaxLengthWidth = 16;

int ReadSimpleForm(DatacompBitReader& reader, std::uint8_t* lengths, int count) {
  const int width = static_cast<int>(reader.Read(5));
  if (width == 0 || width > kMaxLengthWidth) return kDatacompBadLengthWidth;
  int filled = 0;
  while (filled < count) {
    const std::uint8_t length = static_cast<std::uint8_t>(reader.Read(width));
    lengths[filled++] = length;
    if (length == 0) {
      const int zeros = static_cast<int>(reader.Read(4));
      if (zeros > count - filled) return kDatacompZeroRunTooLong;
      std::fill(lengths + filled, lengths + filled + zeros, 0);
      filled += zeros;
    }
  }
  return 0;
}

int ReadRunForm(DatacompBitReader& reader, std::uint8_t* lengths, int count) {
  std::uint8_t meta[kDatacompSimpleFormLimit];
  if (int error = DatacompReadCodeLengths(reader, meta, kDatacompSimpleFormLimit)) return error;

  constexpr int kMetaTableSize = DatacompTableSize(kDatacompMetaSymbols, kDatacompMetaDirectBits);
  std::int16_t codeA[kMetaTableSize];
  std::int16_t codeB[kMetaTableSize];
  if (int error = DatacompBuildDecodingTable(meta, kDatacompMetaSymbols, kDatacompMetaDirectBits, codeA))
    return error;
  if (int error = DatacompBuildDecodingTable(meta + kDatacompMetaSymbols, kDatacompMetaSymbols,
                                             kDatacompMetaDirectBits, codeB))
    return error;

  int filled = 0;
  while (filled < count) {
    const int a = DatacompDecodeSymbol<kDatacompMetaDirectBits>(reader, codeA, kMetaTableSize);
    if (a < 0) return kDatacompBadMetaSymbol;
    if (a < 32) {
      lengths[filled++] = static_cast<std::uint8_t>(a);
      continue;
    }
    const int b = DatacompDecodeSymbol<kDatacompMetaDirectBits>(reader, codeB, kMetaTableSize);
    if (b < 0) return kDatacompBadMetaSymbol;
    std::uint64_t run;
    if (b < 32) {
      run = static_cast<std::uint64_t>(b) + 2;
    } else {
      const int k = b - 32;
      run = (std::uint64_t{1} << k) + 33 + reader.ReadWide(k);
    }
    if (run > static_cast<std::uint64_t>(count - filled)) return kDatacompRunTooLong;
    std::fill(lengths + filled, lengths + filled + run, static_cast<std::uint8_t>(a - 32));
    filled += static_cast<int>(run);
  }
  return 0;
}

}  // namespace

int DatacompReadCodeLengths(DatacompBitReader& reader, std::uint8_t* lengths, int count) {
  if (reader.Read(1) == 1) {
    std::fill(lengths, lengths + count, 0);
    return 0;
  }
  return count <= kDatacompSimpleFormLimit ? ReadSimpleForm(reader, lengths, count)
                                           : ReadRunForm(reader, lengths, count);
}

}  // namespace TABLEBASE_NS
