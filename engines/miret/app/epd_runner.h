#pragma once
// The EPD test mode: searches every position of a file against its best moves.
#include <string>

namespace miret {

class XBoardEngine;

// A file that cannot be opened ends the process (-1). Releases the helper threads at the end.
void runEpdTests(XBoardEngine& engine, bool fixedTime, const std::string& fileName);

// The moves with trailing check and mate signs dropped, so "Rd8#" matches "Rd8+".
std::string withoutCheckSigns(const std::string& moves);
// True when the SAN text, signs aside, is one of the blank-separated best moves.
bool isBestMove(const std::string& san, const std::string& bestMoves);

}  // namespace miret
