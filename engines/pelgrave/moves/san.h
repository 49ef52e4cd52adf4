#pragma once
// Reading standard algebraic notation with English or German piece letters.

#include "moves/state.h"

namespace pelgrave {

// A legal move of the position, or 0. The position is left unchanged.
Zug_t SanLesen(Stellung_t& s, const char* text, const StellungsInfo_t& info);

} // namespace pelgrave
