// Canonical prefix codes and their decoding tables.
//
// A table has 2^D direct entries, one per D-bit prefix, followed by 2 * n
// tree entries for the codes longer than D bits. A direct entry not below 0
// is symbol * 32 + bits to use; a negative entry is the negated index of a
// pair of tree entries. A tree entry is a symbol or the negated index of the
// next pair.
#pragma once

#include <cstdint>

#include "tablebase/datacomp/bit_reader.h"
#include "tablebase/datacomp/config.h"

namespace TABLEBASE_NS {

inline constexpr int kDatacompMaxCodeLength = 31;

constexpr int DatacompTableSize(int symbolCount, int directBits) {
  return (1 << directBits) + 2 * symbolCount;
}

// Builds the table of `symbolCount` code lengths with a direct part of
// `directBits` bits into `table` (DatacompTableSize entries). Returns 0 or an
// error value. All lengths 0 decode symbol 0, a single length of 1 decodes
// its symbol, both without using bits.
int DatacompBuildDecodingTable(const std::uint8_t* lengths, int symbolCount, int directBits,
                               std::int16_t* table);

// Decodes one symbol; -1 when a tree walk leaves the table (never for a table
// built by DatacompBuildDecodingTable).
template <int DirectBits>
inline int DatacompDecodeSymbol(DatacompBitReader& reader, const std::int16_t* table, int tableSize) {
  int entry = table[reader.Peek(DirectBits)];
  if (entry >= 0) {
    reader.Skip(entry & 31);
    return entry >> 5;
  }
  reader.Skip(DirectBits);
  do {
    const int pair = -entry;
    if (pair < (1 << DirectBits) || pair + 1 >= tableSize) return -1;
    entry = table[pair + static_cast<int>(reader.Read(1))];
  } while (entry < 0);
  return entry;
}

}  // namespace TABLEBASE_NS
