#pragma once
// Timing loops over the generators and over make/unmake of one side, with no legality
// tests; the perft speed test is the one the engine runs.
namespace miret {

class Side;

// Generates captures, castles and quiet moves `count` times; the size of the last list
// (0 when count <= 0).
int moveGenerationSpeedLoop(const Side& side, int count);
// Makes and takes back every pseudo-legal move `count` times; the size of the list.
int makeUnmakeSpeedLoop(Side& side, int count);

}  // namespace miret
