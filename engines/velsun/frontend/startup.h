#pragma once
// Start-up, the command loop and bench mode.

#include <cstdint>
#include <string>
#include <vector>

namespace velsun {

extern bool hasPopcnt;

// Placement, side to move, castling and en-passant fields; no move counters.
extern const char* const benchPositions[50];

struct BenchArguments {
    int threads = 1;   // 1..64; any other value keeps one thread
    int maxDepth = 12;
    int repeats = 1;
};
// Reads "bench [threads [maxdepth [repeats]]]" (args[0] is "bench").
BenchArguments readBenchArguments(const std::vector<std::string>& args);

// Start-up up to the command loop (also used by the bench tool).
void initEngine();
// Bench mode: depths 5..maxDepth over the bench positions, `repeats` times;
// returns the node total of all depths of the last repetition.
std::uint64_t runBench(const BenchArguments& bench);

// The banner line, ending in a newline.
std::string bannerLine();

// Program entry: bench mode when the first argument is "bench", else UCI.
int programMain(int argc, char** argv);

} // namespace velsun
