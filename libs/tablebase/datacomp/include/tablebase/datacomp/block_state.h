// Reading and decoding one block of a compressed file.
//
// A block state carries one block from its read to the end of its decoding:
// its stored bytes, the output it decodes into and the decoder's progress.
// The stored bytes live in the state itself. The output buffer belongs to the
// caller and must hold the block's decoded length plus kDatacompOutputSlack
// bytes, which short matches may write past the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "tablebase/datacomp/config.h"
#include "tablebase/datacomp/file_info.h"

namespace TABLEBASE_NS {

inline constexpr std::uint32_t kDatacompStateMagic = 0x79A3F29D;
inline constexpr std::uint32_t kDatacompStoredCapacity = 8192;  // largest block a state reads
inline constexpr int kDatacompOutputSlack = 15;
inline constexpr std::uint64_t kDatacompBlockStateBytes = 8256;  // counted per allocated state

struct DatacompBlockState {
  std::uint8_t* output = nullptr;        // start of the decoded block
  std::uint32_t decodedLength = 0;       // of the current block
  std::uint8_t* stored = nullptr;        // storedBytes below
  std::uint32_t storedLength = 0;        // of the current block
  std::uint8_t* cursor = nullptr;        // next output byte to produce
  const std::uint8_t* copySource = nullptr;
  std::uint32_t pendingCopy = 0;         // rest of a match cut at the wanted end
  std::uint32_t window = 0;              // bit reader between calls
  std::int32_t spareBits = 0;
  std::uint32_t inputCursor = 0;         // byte position in the stored bytes
  std::uint32_t magic = 0;
  std::uint8_t storedBytes[kDatacompStoredCapacity];
};

// Sets the output buffer and marks the state initialised. 0, or
// kDatacompInitNoState when state is null.
int DatacompInitBlockState(DatacompBlockState* state, std::uint8_t* output);

// Allocates and initialises a state (no output buffer yet) and counts it in
// decompressionBytes. 0 or an error value.
int DatacompAllocBlockState(std::unique_ptr<DatacompBlockState>* outState);

// Reads the stored bytes of block `block` of `file` into the state. A block
// stored whole is copied to the output at once; a compressed one is left for
// DatacompDecodeBlock. 0 or an error value.
int DatacompReadBlock(DatacompBlockState* state, const DatacompFileInfo* info, std::FILE* file,
                      std::uint32_t block);

// Decodes the block read into `state` up to `end` (at most output +
// decodedLength; the cache passes exactly that). A later call with a later
// end carries on where this one stopped. Returns 0, or an error value for a
// state without its magic or a corrupt block (a match reaching before the
// output start, a stream that runs out); the output is then not valid.
int DatacompDecodeBlock(const DatacompFileInfo* info, DatacompBlockState* state, std::uint8_t* end);

}  // namespace TABLEBASE_NS
