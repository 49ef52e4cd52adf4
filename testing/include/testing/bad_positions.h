#pragma once
// Positions an engine cannot take, sent over UCI: each is answered either by
// a legal move of the position as it was sent (a dropped en-passant square or
// castling right removes no piece and moves no rook) or, for a position the
// engine refuses, never by a move: "bestmove 0000" after an "info string"
// naming the refusal, for every "go" until a valid position arrives; or, for
// an engine specified to exit on such a board, that exit.

#include "testing/engine_process.h"

#include <string>
#include <vector>

namespace enginetest {

struct BadPositionCase {
    std::string name;
    std::string position; // the "position" line sent
    // Refused: a side without one king, the side not to move in check, a pawn
    // on the first or last rank, a malformed field, an illegal move in the
    // moves list. Otherwise any legal move of the position answers.
    bool refused = false;
    // An engine specified to exit on a board it cannot set up must exit here
    // (a side without exactly one king); on the other refused positions it
    // may exit with its code or answer "bestmove 0000".
    bool exitRequired = false;
    // A malformed field (board, side to move): an engine specified to exit on
    // one may do so (BadPositionsConfig::malformedExit).
    bool malformed = false;
};

// The table of cases.
const std::vector<BadPositionCase>& badPositionCases();

struct BadPositionsConfig {
    std::string program;           // full path of the engine
    std::vector<std::string> args; // its command line
    // The exit code of an engine specified to exit on a board it cannot set
    // up, or -1 for an engine that answers "bestmove 0000".
    int refusalExit = -1;
    // The exit code of an engine specified to exit on a malformed FEN field
    // only (it answers "bestmove 0000" to the other refused positions), or -1.
    int malformedExit = -1;
};

struct BadPositionResult {
    std::string name;
    bool passed = false;
    std::string report; // on failure: what was wrong and the lines read
};

// Runs one case in a fresh engine in a scratch folder.
BadPositionResult runBadPosition(const BadPositionsConfig& config, const BadPositionCase& c);

} // namespace enginetest
