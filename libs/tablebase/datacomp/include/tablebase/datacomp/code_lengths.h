// Reading a list of code lengths from a bit stream.
//
// A leading 1 bit stands for a list of zeros. Lists of up to 128 lengths use
// the simple form (a 5-bit width, then values of that width, each 0 followed
// by a 4-bit count of further zeros). Longer lists use the run form: 128 meta
// lengths in the simple form give two 64-symbol codes, A for lengths and
// repeats, B for repeat counts.
#pragma once

#include <cstdint>

#include "tablebase/datacomp/bit_reader.h"
#include "tablebase/datacomp/config.h"

namespace TABLEBASE_NS {

inline constexpr int kDatacompSimpleFormLimit = 128;
inline constexpr int kDatacompMetaSymbols = 64;
inline constexpr int kDatacompMetaDirectBits = 8;

// Reads `count` lengths into `lengths`. Returns 0 or an error value.
int DatacompReadCodeLengths(DatacompBitReader& reader, std::uint8_t* lengths, int count);

}  // namespace TABLEBASE_NS
