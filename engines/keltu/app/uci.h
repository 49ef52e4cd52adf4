#pragma once
// The UCI front end: identification, options and the command loop.

#include <functional>
#include <string_view>

#include "engine/engine.h"

namespace keltu {

// A "setoption" line; `setHash` receives a Hash size already clamped to 1..4000.
void applySetOption(Engine& engine, std::string_view line, int weights[13], const std::function<void(int)>& setHash);

// The "go" parameters of a line for the side to move.
struct GoLimits {
    int depth = 0;         // 0: none
    int pondering = 0;
    int infinite = 0;
    std::int64_t time = 0, increment = 0;  // centiseconds
    int target = 0;        // move number at which the control ends, 0 none
    std::int64_t moveTime = 0;   // centiseconds, 0 none
    std::int64_t nodes = 0;      // 0 none
};
GoLimits parseGo(std::string_view line, int side, int plyCount);

// Runs the UCI loop after "uci"; returns at "quit" or the end of input.
void runUci();

} // namespace keltu
