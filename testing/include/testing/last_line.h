#pragma once
// The line of the move played: an interface shows the engine's last line
// beside the move it plays, so the move is the first move of that line.
//
// Over UCI, the "bestmove" of a search is the first pv move of the last
// info line with a pv printed since its "go" (with several lines, the last
// line "multipv 1"; a line without "multipv" is line 1). Info lines without
// a pv do not count; a search that printed no pv passes. Over XBoard the
// same holds for the "move" and the last thinking line with a pv.
//
// Each search runs in a fresh engine in a scratch folder (UCI: after "uci",
// "ucinewgame" and "isready"; XBoard: after "easy", "new", "force", the
// board, "post" and a "ping" answered):
//   UCI     the opening board r1bq1rk1/pp1nbppp/2p1p3/3n2B1/2BP4/2N1PN2/PP3PPP/2RQK2R
//           w K - 1 10 ("go movetime 3000"), the middle game of fixed_time.h
//           ("go depth 5", "go wtime 10000 btime 10000"), the start position
//           after e2e4 e7e5 ("go movetime 300"); and where the engine offers
//           "MultiPV" up to 3 or more, with 3 lines, the opening board ("go
//           movetime 1000"), the middle game ("go depth 5") and after e2e4
//           e7e5 ("go wtime 5000 btime 5000"), with 20 (its most, where
//           lower) the start position ("go wtime 500 btime 500 winc 10 binc
//           10 movestogo 1").
//   XBoard  the opening board ("st 3"), the middle game ("sd 5", and "level
//           40 1 0" with "time 3000" and "otim 3000"), the start position
//           after e2e4 e7e5 ("st 1"); an engine without "st" or "sd" skips
//           those searches.

#include "testing/chess_rules.h"

#include <string>
#include <vector>

namespace enginetest {

// The opening board of the check, where a move played off the last line was seen.
inline constexpr const char* kLastLineFen = "r1bq1rk1/pp1nbppp/2p1p3/3n2B1/2BP4/2N1PN2/PP3PPP/2RQK2R w K - 1 10";

// What is wrong with the "bestmove" line `answer` after the info lines
// `lines` of its search, or empty: it names another move than the first pv
// move of the last info line with a pv that is line 1.
std::string uciLastLineFault(const std::vector<std::string>& lines, const std::string& answer);

// The same over XBoard for the "move" line `answer` after the lines `lines`
// of its search of `position`: thinking lines with a pv, whose first move
// (in coordinate or algebraic notation) the rules module reads there.
std::string xboardLastLineFault(const chess::Position& position, const std::vector<std::string>& lines,
                                const std::string& answer);

struct LastLineConfig {
    std::string program;           // full path of the engine
    std::vector<std::string> args; // its command line
    bool xboard = false;           // over XBoard (default UCI)
    bool withoutSt = false;        // XBoard: the engine has no "st"
    bool withoutSd = false;        // XBoard: the engine has no "sd"
};

struct LastLineResult {
    bool passed = false;
    std::vector<std::string> passedCases; // the searches that passed, by name
    std::string report;                   // on failure: for each search that failed, what was wrong, the lines sent and read
};

// Runs every search of the check's protocol, each in a fresh engine.
LastLineResult runLastLineCheck(const LastLineConfig& config);

} // namespace enginetest
