#pragma once
// The search thread: iterative deepening over the root moves, info lines and
// the final bestmove line.

#include <cstdint>

#include "board/position.h"

namespace lorwend {

// The value of softTimeMs that stands for a search without a clock.
inline constexpr std::uint32_t NoClockMs = 43200000;

// Limits of one search, read by "go" and handed to its thread when it starts.
struct GoLimits {
    unsigned depthLimit = 128;
    std::uint32_t softTimeMs = 60000;
    std::uint32_t hardTimeMs = NoClockMs;
    bool clock = false;     // the times were allotted from the clock
    bool infinite = false;  // bestmove only after "stop"
    bool ponder = false;
};

extern char BestMoveText[7];

// Searches `p` within the limits, printing info lines and one bestmove line
// ("bestmove 0000" without a legal move). An infinite or pondering search
// that ends by itself keeps its bestmove until "stop" or "ponderhit".
void SearchRoot(PositionRecord& p, const GoLimits& limits);

// "bestmove 0000" (no move to play), held as SearchRoot holds its answer.
void AnswerNoMove(const GoLimits& limits);

// The thread procedure: searches a copy of the position with the limits of "go".
void SearchThreadMain(const PositionRecord& position, GoLimits limits);

void PrintBestMove();

} // namespace lorwend
