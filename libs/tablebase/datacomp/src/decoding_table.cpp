#include "tablebase/datacomp/decoding_table.h"

#include "tablebase/datacomp/errors.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace TABLEBASE_NS {
namespace {

// Marks a tree entry not yet filled; never a valid pair index.
constexpr std::int16_t kUnfilled = INT16_MIN;

}  // namespace

int DatacompBuildDecodingTable(const std::uint8_t* lengths, int symbolCount, int directBits,
                               std::int16_t* table) {
  const int direct = 1 << directBits;
  const int size = DatacompTableSize(symbolCount, directBits);

  int countOfLength[kDatacompMaxCodeLength + 1] = {};
  int used = 0;
  int lastUsed = 0;
  for (int s = 0; s < symbolCount; ++s) {
    if (lengths[s] > kDatacompMaxCodeLength) return kDatacompLengthTooLong;
    if (lengths[s] != 0) {
      ++countOfLength[lengths[s]];
      ++used;
      lastUsed = s;
    }
  }

  if (used <= 1) {
    if (used == 1 && lengths[lastUsed] != 1) return kDatacompSingleCodeNotOne;
    const std::int16_t entry = static_cast<std::int16_t>(used == 1 ? lastUsed * 32 : 0);
    std::fill(table, table + direct, entry);
    std::fill(table + direct, table + size, kUnfilled);
    return 0;
  }

  // The code must fill its space exactly.
  std::uint64_t accumulator = 0;
  for (int length = kDatacompMaxCodeLength; length >= 1; --length) {
    accumulator += countOfLength[length];
    if (accumulator & 1) return kDatacompCodeOddLevel;
    accumulator >>= 1;
  }
  if (accumulator != 1) return kDatacompCodeNotFull;

  // Canonical order: by length, then by symbol.
  std::vector<int> order;
  order.reserve(used);
  for (int length = 1; length <= kDatacompMaxCodeLength; ++length) {
    for (int s = 0; s < symbolCount; ++s) {
      if (lengths[s] == length) order.push_back(s);
    }
  }

  std::fill(table, table + size, kUnfilled);
  int nextPair = direct;
  std::uint64_t code = 0;
  int previousLength = lengths[order.front()];
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int symbol = order[k];
    const int length = lengths[symbol];
    if (k > 0) code = (code + 1) << (length - previousLength);
    previousLength = length;

    if (length <= directBits) {
      const int first = static_cast<int>(code << (directBits - length));
      std::fill(table + first, table + first + (1 << (directBits - length)),
                static_cast<std::int16_t>(symbol * 32 + length));
      continue;
    }
    // Longer code: walk its bits behind the direct prefix, adding pairs.
    std::int16_t* slot = &table[code >> (length - directBits)];
    for (int bit = length - directBits - 1; bit >= 0; --bit) {
      if (*slot == kUnfilled) {
        if (nextPair + 2 > size) return kDatacompTreeOverflow;
        *slot = static_cast<std::int16_t>(-nextPair);
        nextPair += 2;
      } else if (*slot >= 0) {
        return kDatacompTreeOverflow;  // a shorter code is a prefix of this one
      }
      slot = &table[-*slot + static_cast<int>((code >> bit) & 1)];
    }
    *slot = static_cast<std::int16_t>(symbol);
  }
  return 0;
}

}  // namespace TABLEBASE_NS
