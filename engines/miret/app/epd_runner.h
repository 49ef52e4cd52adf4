#pragma once
// The EPD test mode: searches every position of a file against its best moves.
#include <string>

#include "board/move_text.h"  // isBestMove

namespace miret {

class XBoardEngine;

// A file that cannot be opened ends the process (-1). Releases the helper threads at the end.
void runEpdTests(XBoardEngine& engine, bool fixedTime, const std::string& fileName);

}  // namespace miret
