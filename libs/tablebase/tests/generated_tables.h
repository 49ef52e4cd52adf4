// The tables that the generator writes once per build tree, as the tests
// find them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tablebase/config.h"

namespace TABLEBASE_NS::generated {

inline std::string Folder(const char* form) {
  std::string folder = TABLEBASE_GENERATED_TABLES;  // appended in place: g++ 12 misreads "+" chains here
  folder += '/';
  folder += form;
  return folder;
}

// The stored bytes of a generated plain file; empty when it is missing.
std::vector<int8_t> PlainSide(int table, int side);

}  // namespace TABLEBASE_NS::generated
