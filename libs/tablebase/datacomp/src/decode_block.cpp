#include <algorithm>
#include <cstring>

#include "tablebase/datacomp/bit_reader.h"
#include "tablebase/datacomp/block_state.h"
#include "tablebase/datacomp/decoding_table.h"

namespace TABLEBASE_NS {
namespace {

// Copies `count` bytes in ascending order, so that a source `distance` bytes
// back repeats the last `distance` bytes; whole 16-byte passes when they
// cannot overlap.
inline void CopyMatch(std::uint8_t* out, const std::uint8_t* source, std::size_t count,
                      std::size_t distance) {
  std::size_t done = 0;
  if (distance >= 16) {
    for (; done + 16 <= count; done += 16) std::memcpy(out + done, source + done, 16);
  }
  for (; done < count; ++done) out[done] = source[done];
}

// Extra bits and base of the lengths of codes 15 to 31.
inline std::uint32_t MatchLength(DatacompBitReader& reader, int code) {
  if (code < 15) return static_cast<std::uint32_t>(code) + 1;
  const int k = code - 14;
  return (std::uint32_t{1} << k) + 14 + reader.ReadWide(k);
}

}  // namespace

int DatacompDecodeBlock(const DatacompFileInfo* info, DatacompBlockState* state, std::uint8_t* end) {
  if (state == nullptr || state->magic != kDatacompStateMagic || info == nullptr)
    return kDatacompDecodeBadState;
  std::uint8_t* const start = state->output;
  std::uint8_t* const blockEnd = start + state->decodedLength;
  if (end > blockEnd) end = blockEnd;
  std::uint8_t* out = state->cursor;
  if (out >= end) return 0;

  DatacompBitReader reader;
  if (out == start) {
    reader = DatacompBitReader(state->stored, state->storedLength);
    state->pendingCopy = 0;
  } else {
    reader = DatacompBitReader::Resume(state->stored, state->storedLength, state->window,
                                       state->spareBits, state->inputCursor);
  }
  const std::uint8_t* source = state->copySource;
  std::uint32_t pending = state->pendingCopy;
  int result = 0;

  if (pending != 0) {
    const std::size_t now = std::min<std::size_t>(pending, static_cast<std::size_t>(end - out));
    CopyMatch(out, source, now, static_cast<std::size_t>(out - source));
    out += now;
    source += now;
    pending -= static_cast<std::uint32_t>(now);
  }

  const std::int16_t* table = info->decodingTable;
  while (out < end) {
    const int symbol = DatacompDecodeSymbol<kDatacompMainDirectBits>(reader, table, kDatacompMainTableSize);
    if (symbol < 0) {
      result = kDatacompDecodeBadTree;
      break;
    }
    if (symbol < 256) {
      *out++ = static_cast<std::uint8_t>(symbol);
      continue;
    }
    const int value = symbol - 256;
    const std::uint32_t length = MatchLength(reader, value & 31);
    const std::size_t distance = static_cast<std::size_t>(-static_cast<std::int64_t>(info->distances[value >> 5]));
    if (distance == 0 || distance > static_cast<std::size_t>(out - start)) {
      result = kDatacompDecodeBadMatch;
      break;
    }
    source = out - distance;
    if (length <= 4) {
      CopyMatch(out, source, 4, distance);  // the bytes past the length are overwritten later
      out += length;
    } else if (length <= 16) {
      CopyMatch(out, source, length, distance);
      out += length;
    } else if (length > static_cast<std::size_t>(end - out)) {
      const std::size_t now = static_cast<std::size_t>(end - out);
      CopyMatch(out, source, now, distance);
      out = end;
      source += now;
      pending = length - static_cast<std::uint32_t>(now);
    } else {
      CopyMatch(out, source, length, distance);
      out += length;
    }
  }

  state->cursor = out;
  state->copySource = source;
  state->pendingCopy = pending;
  state->window = reader.window();
  state->spareBits = reader.spare();
  state->inputCursor = static_cast<std::uint32_t>(reader.position());
  if (result == 0 && reader.Overran()) result = kDatacompDecodePastStream;
  return result;
}

}  // namespace TABLEBASE_NS
