#pragma once
// A fixed time per move over XBoard: the seconds of "st" hold through "force",
// moves and "go" until "level", another "st" or "new" changes them.
//
// The engine gets what an interface sends for it: "xboard", "protover 2",
// "new", "force", a middle-game board out of the usual opening books (by
// "setboard", by "edit" for an engine without it), "st N", "go": a move;
// then "force", a legal reply of the other side, "go": another move. Each
// move must be legal (chess_rules.h) and come within a bound of several
// times N seconds; an engine that forgets the move time on "force" searches
// on without end and never answers.

#include "testing/engine_process.h"

#include <string>
#include <vector>

namespace enginetest {

// The board the check starts from, White to move.
inline constexpr const char* kFixedTimeFen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8";

struct FixedTimeConfig {
    std::string program;           // full path of the engine
    std::vector<std::string> args; // its command line
    int seconds = 1;               // of "st"
    // The wait for each move; 0 for ten times the seconds, scaled.
    Milliseconds moveBound{0};
};

struct FixedTimeResult {
    bool passed = false;
    std::string report; // on failure: what was wrong, the lines sent and read
};

// Runs the flow in a fresh engine in a scratch folder.
FixedTimeResult runFixedTime(const FixedTimeConfig& config);

} // namespace enginetest
