// Prefix-code lengths from symbol counts, and the canonical codes of a list
// of lengths, as the compressed-file format assigns them.
#pragma once

#include <cstdint>
#include <vector>

#include "tablebase/datacomp/config.h"

namespace TABLEBASE_NS::tools {

// Huffman lengths of at most `maxLength` bits. No used symbol gives all
// zeros; one used symbol gets length 1 (the format then spends no bits on it).
std::vector<std::uint8_t> HuffmanLengths(const std::vector<std::uint64_t>& counts, int maxLength);

// Code of every symbol with a length (by length, then symbol; each code the
// previous plus one, shifted by the difference of the lengths).
std::vector<std::uint32_t> CanonicalCodes(const std::vector<std::uint8_t>& lengths);

// Number of symbols with a length not 0.
int UsedSymbols(const std::vector<std::uint8_t>& lengths);

}  // namespace TABLEBASE_NS::tools
