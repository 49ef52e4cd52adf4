// CRC of the compressed-file format. Not the common CRC-32: the table XORs
// its polynomial when the bit shifted out is 0, the register starts at 0 and
// there is no final inversion ("abc" gives 0xCADBBEC2, an empty range 0).
#pragma once

#include <cstddef>
#include <cstdint>

#include "tablebase/datacomp/config.h"

namespace TABLEBASE_NS {

std::uint32_t DatacompCrc(const std::uint8_t* first, std::size_t length);

}  // namespace TABLEBASE_NS
