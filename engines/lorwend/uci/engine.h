#pragma once
// Start-up, the UCI word loop and its commands.

#include <cstdint>

#include "board/position.h"
#include "search/root.h"

namespace lorwend {

class CharReader;

extern PositionRecord CurrentPosition;

// Megabytes asked for by the Hash option (clamped to 1..2048), rounded down
// to a power of two, in bytes.
std::uint32_t HashSizeBytes(std::uint32_t megabytes);

// Replaces the transposition table by one of `bytes`, halving the size on
// failure; ends the process with exit code 1 below one megabyte.
void AllocateHashTable(std::uint32_t bytes);

// Raises the stop flag and waits for the running search, which prints its
// bestmove line before it ends.
void StopSearch();

// Reads the rest of a "go" line (the word "go" has been read) into limits,
// the times allotted from the clock of the side to move.
GoLimits ReadGoLimits(CharReader& in, bool whiteToMove);

// The command loop; returns for "quit" and "exit".
void RunUciLoop(CharReader& in);

// Start-up, loop and clean-up: the program's main routine.
int RunEngine();

} // namespace lorwend
