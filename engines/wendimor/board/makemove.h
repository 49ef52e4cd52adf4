// Playing and taking back moves on the current position.
#pragma once

#include "board/move.h"

namespace wendimor {

// Plays the move and pushes the new position; 1 when the mover's king is left attacked.
int MakeMove(const Move& move);
// Restores the position of the previous ply; nothing at the set-up position.
void UnmakeMove();

}  // namespace wendimor
