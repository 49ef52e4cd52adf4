// The tables that the generator writes once per build tree, as the tests
// find them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tablebase/config.h"

namespace TABLEBASE_NS::generated {

// The folder of one form ("plain" or "compressed") of the generated tables.
std::string Folder(const char* form);

// The stored bytes of a generated plain file; empty when it is missing.
std::vector<int8_t> PlainSide(int table, int side);

}  // namespace TABLEBASE_NS::generated
