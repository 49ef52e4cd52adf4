#include "tablebase/datacomp/block_state.h"

#include <cstring>
#include <new>

#include <sys/types.h>

namespace TABLEBASE_NS {

int DatacompInitBlockState(DatacompBlockState* state, std::uint8_t* output) {
  if (state == nullptr) return kDatacompInitNoState;
  state->output = output;
  state->stored = state->storedBytes;
  // Nothing to decode until a block is read into the new output.
  state->cursor = output;
  state->decodedLength = 0;
  state->storedLength = 0;
  state->pendingCopy = 0;
  state->magic = kDatacompStateMagic;
  return 0;
}

int DatacompAllocBlockState(std::unique_ptr<DatacompBlockState>* outState) {
  if (outState == nullptr) return kDatacompAllocNoSlot;
  std::unique_ptr<DatacompBlockState> state(new (std::nothrow) DatacompBlockState);
  if (!state) return kDatacompAllocNoMemory;
  decompressionBytes += kDatacompBlockStateBytes;
  if (DatacompInitBlockState(state.get(), nullptr) != 0) return kDatacompAllocInitFailed;
  *outState = std::move(state);
  return 0;
}

int DatacompReadBlock(DatacompBlockState* state, const DatacompFileInfo* info, std::FILE* file,
                      std::uint32_t block) {
  if (state == nullptr || state->magic != kDatacompStateMagic || state->output == nullptr)
    return kDatacompReadBadState;
  if (info == nullptr || block >= info->blockCount) return kDatacompReadBadBlock;
  if (info->blockSize > kDatacompStoredCapacity) return kDatacompReadBlockTooLarge;

  // A failed read leaves nothing to decode.
  state->decodedLength = 0;
  state->storedLength = 0;
  state->cursor = state->output;
  const std::uint32_t storedLength = info->StoredLength(block);
  if (storedLength > kDatacompStoredCapacity) return kDatacompReadBlockTooLarge;

  if (file == nullptr || fseeko(file, static_cast<off_t>(info->Offset(block)), SEEK_SET) != 0)
    return kDatacompReadSeekFailed;
  if (std::fread(state->stored, 1, storedLength, file) != storedLength) return kDatacompReadShort;
  state->decodedLength = info->DecodedLength(block);
  state->storedLength = storedLength;

  state->pendingCopy = 0;
  state->copySource = nullptr;
  if (storedLength == state->decodedLength) {
    std::memcpy(state->output, state->stored, storedLength);
    state->cursor = state->output + storedLength;
  } else {
    state->cursor = state->output;
  }
  return 0;
}

}  // namespace TABLEBASE_NS
