// Shared by the cache, probe and registration tests: temporary folders, table
// files made on the spot (dense, sparse or compressed) and a cache buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tablebase/cache.h"
#include "tablebase/catalogue.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"
#include "testing/scratch_dir.h"

namespace TABLEBASE_NS::probe_test {

// A scratch folder whose path is a string, with "folder / name" for its files.
class TempFolder {
 public:
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  enginetest::ScratchDir dir_;
  std::string path_ = dir_.path().string();
};

int TableNumber(const char* name);

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// A file of `size` bytes that holds zeros except for the given bytes, with no
// disk blocks behind the zeros.
void WriteSparse(const std::string& path, uint64_t size, const std::vector<std::pair<uint64_t, uint8_t>>& bytes = {});
// A compressed copy of `bytes` with 2^exponent-byte blocks.
std::vector<uint8_t> Compressed(const std::vector<uint8_t>& bytes, int exponent = 13);

// Bytes of a one-byte table side whose values differ from block to block and
// within each block, all of them wins or losses.
std::vector<uint8_t> PatternBytes(uint64_t size);

// Removes the cache and every registration after each test.
class ProbeTest : public ::testing::Test {
 protected:
  void TearDown() override;
  // Hands the cache a buffer of `bytes`; returns InitTablebaseCache's result.
  int UseCache(uint32_t bytes);
  std::vector<uint8_t> buffer_;
};

// Blocks in the recency list, most recent first.
std::vector<uint32_t> CachedBlocksByRecency();

}  // namespace TABLEBASE_NS::probe_test
