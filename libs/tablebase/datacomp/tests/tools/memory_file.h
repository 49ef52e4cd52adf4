// Test files: bytes as an open read-only stream, and a whole-file decode
// through the reader with output buffers of exactly the size the reader may
// use, so that the sanitizers see any access outside them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "tablebase/datacomp/config.h"

namespace TABLEBASE_NS::tools {

class MemoryFile {
 public:
  explicit MemoryFile(const std::vector<std::uint8_t>& bytes);
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  std::FILE* get() const { return file_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::FILE* file_ = nullptr;
};

struct DecodedFile {
  int openError = 0;
  int blockError = 0;             // first failing read or decode
  std::uint32_t failedBlock = 0;
  std::vector<std::uint8_t> data;  // the decoded blocks in order
};

// Opens the bytes and reads and decodes every block in turn.
DecodedFile DecodeFile(const std::vector<std::uint8_t>& bytes);

}  // namespace TABLEBASE_NS::tools
