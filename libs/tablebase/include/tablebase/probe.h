// The engine's view of a table once its number is known: whether a side has
// files, and the value stored for one index.
#pragma once

#include <cstdint>

#include "tablebase/config.h"

namespace TABLEBASE_NS {

// 1 when the side to move (0 white, 1 black) of table 1..440 has at least one
// registered file, else 0. A symmetric table answers for side 0.
int TablebaseRegistered(int table, int side);

// The value stored for `index` of the table side, in the score scale: 0 draw,
// 32640 + b for a stored byte b of 1..126 (a win), b - 32640 for -1..-126 (a
// loss), -32640 for -127, +32640 for -128; the stored 16-bit value of
// two-byte tables; 0x7fff when no value is available (cache off, side without
// files, index not below the side's size, a block that cannot be read).
int ProbeTablebase(int table, int side, uint64_t index);

// The score of a stored byte of a one-byte table.
int TablebaseScoreOfByte(int8_t stored);

}  // namespace TABLEBASE_NS
