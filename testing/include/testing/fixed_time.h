#pragma once
// A move's time holds: over XBoard the seconds of "st" hold through "force",
// moves and "go" until "level", another "st" or "new" changes them; after a
// ponder hit, over either protocol, the move comes within its own time.
//
// force: the engine gets what an interface sends for it: "xboard", "protover
// 2", "new", "force", a middle-game board out of the usual opening books (by
// "setboard", by "edit" for an engine without it), "st N", "go": a move; then
// "force", a legal reply of the other side, "go": another move. Each move must
// be legal (chess_rules.h) and come within a bound of several times N
// seconds; an engine that forgets the move time on "force" searches on
// without end and never answers.
//
// ponder-hit (XBoard): "new", "hard", "post", "st 1" (or "level 40 1 0" with
// "time" and "otim" of a minute before "go" and each reply), the board and
// "go". Each move is answered after a pause longer than its time by the move
// the engine ponders on: a "Hint: " line (by itself or after "hint", sent in
// the pause), else the second move of its last thinking line that starts with
// its move, else the first legal move. Every move, the first and one after
// each of several hits in a row, must be legal and come within ten times the
// move's time (the seconds of "st", a fortieth of the minute), scaled; on
// "st" a move after a hit also within the pause before it, so that an engine
// that adds the time pondered fails at any scale. The pause only sets up the
// hit and is not scaled: an engine that adds it takes longer than it however
// long it is.
//
// ponder-hit (UCI): "setoption name Ponder value true" (where the engine
// offers it: one without answers "go ponder" all the same), the board, "go wtime
// W btime W"; then, several times in a row, the board with the engine's move
// and the one it names to ponder on ("bestmove ... ponder <move>", else the
// second move of its last pv that starts with its move, else the first legal
// reply), "go ponder wtime W btime W", a pause, "ponderhit": no "bestmove"
// in the pause, then a legal one within a third of W, scaled.

#include "testing/engine_process.h"

#include <string>
#include <vector>

namespace enginetest {

// The board the check starts from, White to move.
inline constexpr const char* kFixedTimeFen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8";

enum class FixedTimeCheck { force, ponderHitSt, ponderHitLevel, ponderHitUci };

struct FixedTimeConfig {
    std::string program;           // full path of the engine
    std::vector<std::string> args; // its command line
    FixedTimeCheck check = FixedTimeCheck::force;
    int seconds = 1; // of "st"
    // The wait for each move; 0 for ten times the move's time, scaled (a
    // third of the clock over UCI).
    Milliseconds moveBound{0};
    int hits = 3;             // ponder hits in a row
    Milliseconds pause{3000}; // from a move to the reply or "ponderhit"; not scaled
};

struct FixedTimeResult {
    bool passed = false;
    std::string report; // on failure: what was wrong, the lines sent and read
    std::string note;   // on a pass: the milliseconds each move took
};

// Runs the check in a fresh engine in a scratch folder.
FixedTimeResult runFixedTime(const FixedTimeConfig& config);

} // namespace enginetest
