#include "tools/memory_file.h"

#include <memory>
#include <stdexcept>

#include "tablebase/datacomp/datacomp.h"

namespace TABLEBASE_NS::tools {

MemoryFile::MemoryFile(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {
  if (bytes_.empty()) {
    file_ = std::tmpfile();
  } else {
    file_ = fmemopen(bytes_.data(), bytes_.size(), "rb");
  }
  if (file_ == nullptr) throw std::runtime_error("cannot open a memory file");
}

MemoryFile::~MemoryFile() { std::fclose(file_); }

DecodedFile DecodeFile(const std::vector<std::uint8_t>& bytes) {
  DecodedFile result;
  MemoryFile file(bytes);
  std::unique_ptr<DatacompFileInfo> info;
  result.openError = DatacompOpen(&info, file.get());
  if (result.openError != 0) return result;

  std::unique_ptr<DatacompBlockState> state;
  if (int error = DatacompAllocBlockState(&state)) throw std::runtime_error("no block state " + std::to_string(error));
  for (std::uint32_t b = 0; b < info->blockCount; ++b) {
    const std::uint32_t length = info->DecodedLength(b);
    // The reader refuses blocks above its capacity before it writes.
    std::vector<std::uint8_t> output(std::min<std::uint32_t>(length, kDatacompStoredCapacity) + kDatacompOutputSlack);
    int error = DatacompInitBlockState(state.get(), output.data());
    if (error == 0) error = DatacompReadBlock(state.get(), info.get(), file.get(), b);
    if (error == 0) error = DatacompDecodeBlock(info.get(), state.get(), output.data() + state->decodedLength);
    if (error != 0) {
      result.blockError = error;
      result.failedBlock = b;
      return result;
    }
    result.data.insert(result.data.end(), output.begin(), output.begin() + length);
  }
  return result;
}

}  // namespace TABLEBASE_NS::tools
