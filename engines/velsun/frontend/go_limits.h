#pragma once
// The words of "go" and the time target the clock rules give.

#include <cstdint>
#include <string>
#include <vector>

namespace velsun {

constexpr double NoTimeLimit = 31622400.0;  // 366 days: only depth ends the search
constexpr std::uint64_t NoNodeLimit = ~std::uint64_t{0};

struct GoCommand {
    bool infinite = false;
    bool ponder = false;
    double time[2] = {0, 0};       // remaining seconds, White and Black
    double increment[2] = {0, 0};
    std::int64_t movesToGo = 0;    // 0: not given
    int depth = 0;                 // 0: not given; at most 150
    double moveTimeSeconds = 0;
    std::uint64_t nodeLimit = NoNodeLimit;
    std::string searchMoves;       // each move followed by one blank
};

// Reads the words after "go" (words[0] is "go").
GoCommand parseGo(const std::vector<std::string>& words);

struct SearchRequest {
    double targetSeconds = 0;
    int maxDepth = 99;
    double maxSeconds = NoTimeLimit;
    bool zeroContempt = false;  // infinite analysis without White Contempt
    int maxTimePercent = -1;    // the value the clock rules set; -1: unchanged
};

// The search limits of a "go" at game ply `gamePly` (even: White to move).
// `ponderBoost` is the counter after this "go" updated it.
SearchRequest computeSearchRequest(const GoCommand& go, int gamePly, int overheadMs, int timeUsage,
                                   int ponderBoost, bool whiteContempt);

// A non-negative decimal number; a negative or non-numeric word gives 0.
std::uint64_t readCount(const std::string& word);

} // namespace velsun
