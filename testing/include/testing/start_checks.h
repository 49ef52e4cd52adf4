#pragma once
// How an engine starts: on a machine up for any length of time, and with the
// one empty command-line argument an interface may pass.
//
// uptime: the engine runs in a time namespace (`unshare --time` in front of
// its path) whose monotonic and boot clocks read about 30 s, and again about
// two hours: a machine just booted and one up for a while. Over XBoard it
// gets "new", "force", a middle-game board out of the usual opening books
// ("setboard", or "edit" without it), "post", then "go" with no time command,
// and again after "level 40 5 0", "time 30000", "otim 30000". Over UCI it
// gets "position fen" of that board with "go wtime 60000 btime 60000", with
// "go movetime 1000", and with "go infinite" ("stop" once it has shown a
// line). Each search must show a line of its search (an XBoard thinking line
// "<ply> <score> <time> <nodes> <pv>", a UCI "info" with "depth N" or "pv
// <move>") before its legal move: an engine whose allotment depends on the
// machine's uptime moves at once without one. An XBoard engine that thinks long on its default
// clock gets "?" a few seconds after its first line. Where time namespaces
// cannot be made, the check is skipped.
//
// empty-argument: started with one empty argument, the engine starts as
// without it: the handshake of the protocol ("uci" to "uciok" and "readyok";
// "xboard", "protover 2" and its features) and a legal move of the start
// position on a one-minute clock.
//
// scid-start (UCI): as Scid's serious game starts an engine, with the words an
// interface starts it with for UCI: "setoption name Ponder value true",
// "stop" and "isready" before any "uci"; a first line, whatever it is, must
// come and the engine must not exit; then "uci" must bring "uciok",
// "isready" "readyok", and "position startpos" with "go wtime 60000 btime
// 60000" a legal "bestmove".

#include "testing/engine_process.h"

#include <string>
#include <vector>

namespace enginetest {

// The board of the uptime check, White to move, out of the usual books.
inline constexpr const char* kStartCheckFen =
    "r3r1k1/pp1q1pp1/2nbbn1p/3p4/3P4/1QN1PN1P/PP1B1PP1/R3KB1R w KQ - 3 13";

enum class StartCheck { uptime, emptyArgument, scidStart };

struct StartCheckConfig {
    std::string program; // full path of the engine
    bool xboard = false; // XBoard, else UCI
    StartCheck check = StartCheck::uptime;
    std::vector<std::string> args; // scid-start: the program's command line
    Milliseconds firstLineWait{0};  // scid-start: the wait for a first line; 0 for defaultTimeout()
};

struct StartCheckResult {
    bool passed = false;
    bool skipped = false;     // time namespaces are not available here
    std::string report;       // on failure: each failed case, the lines sent and read; on a skip: why
    std::vector<std::string> passedCases; // a line per case that passed
};

// The `unshare` program of the search path, or empty.
std::string unshareProgram();
// Empty when `unshare` makes a time namespace here, else why it cannot.
std::string timeNamespacesMissing();
// The arguments of `unshare` that start `program` in a new time namespace
// whose monotonic and boot clocks read `seconds` (from their readings now).
std::vector<std::string> inTimeNamespace(long seconds, const std::string& program);

// Runs the check, each case in a fresh engine in a scratch folder.
StartCheckResult runStartCheck(const StartCheckConfig& config);

} // namespace enginetest
