#pragma once
// UCI searches of a board without legal moves, as interfaces run them: a
// ponder or infinite search never ends by itself, whatever the board; its
// "bestmove" waits for "stop" or "ponderhit". A plain "go" answers unasked.
//
// Each flow runs on the stalemate "position fen k7/8/1K6/2Q5/8/8/8/8 w - - 0
// 1 moves c5c7" and the mate "position fen k7/8/1K6/8/8/8/8/2Q5 w - - 0 1
// moves c1c8", each in a fresh engine in a scratch folder, after "uci",
// "setoption name Ponder value true" (where the engine offers Ponder),
// "ucinewgame" and "isready". The driver judges every line by UCI's grammar
// and the moves of each search whose position it knows (engine_process.h).
//
//   ponder-stop       "go ponder wtime 5000 btime 5000", "isready": "readyok"
//                     comes before any "bestmove", and no "bestmove" in the
//                     quiet window after it; "stop" then brings one
//                     "bestmove" ("0000" on such a board), and no second one
//                     before the "readyok" of the next "isready".
//   ponder-ponderhit  the same with "ponderhit" in place of "stop".
//   infinite-stop     the same with "go infinite".
//   plain-go          "go wtime 5000 btime 5000", then the board again and
//                     "go depth 3": each answered unasked.
//
// After each, the engine still plays: "position startpos moves e2e4 e7e5",
// "go wtime 5000 btime 5000" brings a legal move.

#include "testing/engine_process.h"

#include <string>
#include <vector>

namespace enginetest {

struct UciFlowsConfig {
    std::string program;           // full path of the engine
    std::vector<std::string> args; // its command line
    // The window after "readyok" in which no "bestmove" may come. It only
    // catches an answer that comes: a sound engine passes whatever its speed.
    Milliseconds quietWindow{500};
    // The wait for a "bestmove" or "readyok" that must come; 0 for
    // defaultTimeout().
    Milliseconds answerBound{0};
};

struct UciFlowResult {
    bool passed = false;
    std::string report; // on failure: for each board that failed, what was wrong, the lines sent and read
};

// The flows' names, in the order above.
const std::vector<std::string>& uciFlowNames();

// Runs one flow on both boards (each in a fresh engine).
UciFlowResult runUciFlow(const UciFlowsConfig& config, const std::string& flow);

} // namespace enginetest
