// Attack tests on the current position.
#pragma once

#include "board/tables.h"

namespace wendimor {

u64 AttackersOf(int square);  // men of both colours
int IsAttacked(int square, int by_white);
int InCheck(int side);  // side 1 white, 0 black

}  // namespace wendimor
