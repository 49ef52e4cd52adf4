#pragma once
// Drives a program over pipes for protocol tests: start it, send lines,
// wait for expected output lines, and always end it.

#include "testing/chess_rules.h"

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace enginetest {

using Milliseconds = std::chrono::milliseconds;

// The factor every deadline of the driver and the tests is multiplied by: the
// environment variable ENGINE_TEST_TIME_SCALE (a number, at least 1; default 1),
// for a slow or loaded machine. Read once.
double timeScale();
// The factor a value of ENGINE_TEST_TIME_SCALE stands for: the number, or 1
// for none, for text that is no number and for a number below 1 (with a
// warning on standard error).
double timeScaleFrom(const char* text);
// `deadline` multiplied by timeScale(). For deadlines that only bound a
// failure; a window in which something must not happen stays as it is.
Milliseconds scaled(Milliseconds deadline);

// The wait for a line or an exit that only bounds a failure: a passing test
// gets its line at once, so it is generous. Every wait of the driver defaults
// to defaultTimeout(), this scaled.
inline constexpr Milliseconds kDefaultTimeout{30000};
inline Milliseconds defaultTimeout() { return scaled(kDefaultTimeout); }

// The phrase of `line` that XBoard takes for a failed engine start ("not
// found", "No such file", ...), or null when there is none. XBoard parses an
// error reply "Error (...)" as such, and ignores a "#" comment once the engine
// has sent "feature debug=1" (`commentsAnnounced`).
const char* xboardFailurePhrase(const std::string& line, bool commentsAnnounced);

// What is wrong with `line` read in an XBoard session, or null when nothing
// is: a line that starts with "move " is exactly "move <move>", one word
// after one blank (strict interfaces take everything after "move " as the
// move, so a trailing blank makes it one they cannot play).
const char* xboardLineFault(const std::string& line);

// What is wrong with `line` read in a UCI session, or null when nothing is.
// A line that starts with "info" (no blank before it) carries only UCI's
// fields, each at most once: numbers after depth, seldepth, time, nodes,
// multipv, currmovenumber, hashfull, nps, tbhits, sbhits, cpuload; one score
// "score cp|mate N [lowerbound|upperbound]", and with it "time" and "nodes"
// (interfaces show no scored line without both); coordinate moves after pv (at
// least one, and nothing after them: interfaces read every word after "pv"
// as a move), refutation (at least one), currmove (one) and currline (an
// optional thread number first); "string" takes the rest of the line. A
// "bestmove" line is exactly "bestmove <move>|0000 [ponder <move>]", one blank
// between its words and none before or after them. Lines of XBoard's
// engine side ("move e2e4", "offer draw", "resign", "feature x=1", "pong 1",
// "tellics ...", "1-0 {...}", ...) have no place in UCI once the engine has
// answered in it (`engineInUci`; before that, lines an engine prints at start
// may belong to the protocol it starts in). Other lines pass.
const char* uciLineFault(const std::string& line, bool engineInUci = true);

// What is illegal in a UCI line read for a search of `position`: a move of
// its "pv" (each played in turn), the "bestmove" (other than "0000") or the
// "ponder" move after it. Empty when nothing is (and for other lines).
std::string uciIllegalMove(const chess::Position& position, const std::string& line);

// What is false in the score of a UCI info line read for a search of
// `position`: "score mate 0" says the side to move is mated, so it fails on a
// board where that side has a legal move or is not in check (a stalemate).
// Empty when nothing is (and for other lines).
std::string uciFalseMateScore(const chess::Position& position, const std::string& line);

// True for a move in coordinate notation: from and to squares, and a
// lower-case promotion piece (e2e4, e7e8q).
bool isCoordinateMove(const std::string& word);

// Full path of a program built into the build tree's bin folder.
std::string programPath(const std::string& name);

// The read-only shared test data folder (may be absent on some machines).
std::string sharedDataDir();

struct ExitResult {
    bool exited = false;       // false: still running at the deadline (it was killed)
    int code = -1;             // exit code when it exited normally
    int signal = 0;            // signal number when a signal ended it
    std::vector<std::string> lines; // output lines read while waiting
};

class EngineProcess {
public:
    EngineProcess() = default;
    // Ends the child (closes its input, waits briefly, then kills it).
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Starts `path` with `args` in `workingDir` (the current folder when
    // empty). Standard input and output are pipes; standard error is inherited.
    // False when the program cannot be started.
    bool start(const std::string& path, const std::vector<std::string>& args = {},
               const std::string& workingDir = "");
    bool running() const { return pid_ > 0; }
    // The child's process id (-1 when none runs).
    pid_t pid() const { return pid_; }

    // Writes `line` and a line end. False when the child no longer reads.
    bool send(const std::string& line);
    // Writes `text` as it is, in one write where the pipe takes it (several
    // lines that the child reads together). False when the child no longer reads.
    bool sendRaw(const std::string& text);

    // In an XBoard session every line read is checked for the phrases XBoard
    // takes for a failed engine start (xboardFailurePhrase), in a UCI session
    // against UCI's grammar (uciLineFault): such a line is a protocol fault,
    // which fails the running test.
    // A session is XBoard from a start argument "xboard" or "-xboard", a line
    // "xboard" written, or, while no protocol was chosen, a "feature" line
    // read (engines that start in XBoard mode announce themselves so). It is
    // UCI from a start argument "uci" or "-uci", a line "uci" written, or,
    // while no protocol was chosen, a line read that only UCI has: "uciok",
    // "readyok", "id ...", "option name ...", "bestmove ...", "info ..." (an
    // engine that starts in UCI mode answers so without a "uci" line).
    bool xboardSession() const { return session_ == Session::xboard; }
    bool uciSession() const { return session_ == Session::uci; }
    // In a UCI session the driver also knows the position of a search where it
    // can: the position of the "position" line written before a "go" (the
    // first go after it), when the rules module takes it
    // (chess::fromUciPosition), no other search is owed a "bestmove", no
    // "ucinewgame" came between them, and every command UCI does not know
    // (which may set the board or run a search of its own) was followed by
    // an "isready" answered before. Then the pv moves of the search's info
    // lines and its "bestmove" and "ponder" moves must be legal
    // (uciIllegalMove), and a "score mate 0" only comes on a mate
    // (uciFalseMateScore). With "UCI_Chess960" set, castling is written
    // otherwise: moves are not judged.
    // For a test that picks the protocol by other means.
    void setXboardSession(bool on) { session_ = on ? Session::xboard : Session::uci; }
    // A person's console session (until "xboard" or "uci" is written): no
    // protocol's rules hold, since consoles print moves their own way.
    void setConsoleSession() { session_ = Session::console; }
    // Receives each protocol fault (the line and what is wrong with it) in
    // place of failing the running test; for a runner outside GoogleTest.
    void onProtocolFault(std::function<void(const std::string&)> handler) { onFault_ = std::move(handler); }
    // Closes the child's standard input (end of input).
    void closeInput();
    // Closes the reading end of the child's standard output, as an interface
    // that stops reading does; its writes then fail. Nothing more is read.
    void closeOutput();

    // Reads lines until one equals `text` exactly; nullopt on timeout or when
    // the output ends. Lines read before it are kept in before().
    std::optional<std::string> expect(const std::string& text, Milliseconds timeout = defaultTimeout());
    // Same, for a line that the regular expression `pattern` (ECMAScript
    // syntax) matches as a whole.
    std::optional<std::string> expectMatch(const std::string& pattern, Milliseconds timeout = defaultTimeout());
    // Same, for a line that starts with `prefix`.
    std::optional<std::string> expectPrefix(const std::string& prefix, Milliseconds timeout = defaultTimeout());

    // The lines read before the line the last expect returned (or all lines
    // read by an expect that failed).
    const std::vector<std::string>& before() const { return before_; }

    // True once the child's output has ended (it closed it or exited).
    bool outputEnded() const { return outputEnded_ && buffer_.empty(); }

    // Reads one line; nullopt on timeout or end of output.
    std::optional<std::string> readLine(Milliseconds timeout = defaultTimeout());

    // When the line returned last (by readLine or an expect) came from the
    // child: the moment the read from the pipe that completed it returned
    // (lines read together share it), not when it was taken from the buffer.
    std::chrono::steady_clock::time_point lastLineArrival() const { return lastArrival_; }

    // Closes input, reads the remaining output and waits for the exit; the
    // child is killed if it has not exited by the deadline.
    ExitResult readUntilExit(Milliseconds timeout = defaultTimeout());

    // Waits for the exit with the child's input left open (lines written
    // before stay sent); the child is killed if it has not exited by the
    // deadline. Reads nothing: output that still comes is left in the pipe.
    ExitResult waitForExit(Milliseconds timeout = defaultTimeout());

    // Kills the child at once (if it still runs) and reaps it.
    void kill();

private:
    template <typename Matches>
    std::optional<std::string> expectLine(Matches matches, Milliseconds timeout);
    bool fillBuffer(std::chrono::steady_clock::time_point deadline);
    std::optional<std::string> takeLine();
    void checkLine(const std::string& line);
    void fault(const std::string& what);
    bool reap(bool block, ExitResult* result);

    pid_t pid_ = -1;
    int in_ = -1;   // our end of the child's standard input
    int out_ = -1;  // our end of the child's standard output
    bool outputEnded_ = false;
    enum class Session { unknown, xboard, uci, console } session_ = Session::unknown;
    bool commentsAnnounced_ = false; // "feature debug=1" read
    std::function<void(const std::string&)> onFault_;
    void noteSent(const std::string& line);
    std::optional<chess::Position> sentPosition_;   // of the last "position" line
    std::optional<chess::Position> searchPosition_; // of the search owed a bestmove
    int searchesOwed_ = 0;                          // "go" lines not yet answered by "bestmove"
    int chess960_ = 0; // UCI_Chess960: 1 on, 0 off, -1 set to a value the driver cannot read
    int readySent_ = 0, readyRead_ = 0; // "isready" lines written, "readyok" lines read
    int quietUntil_ = 0;                // moves are judged again once this many "readyok" were read
    bool engineInUci_ = false; // a line only UCI has was read in this session
    std::string buffer_;
    // The arrival of each whole line in buffer_, in order; of the last read.
    std::deque<std::chrono::steady_clock::time_point> arrivals_;
    std::chrono::steady_clock::time_point lastRead_{}, lastArrival_{};
    std::vector<std::string> before_;
};

} // namespace enginetest
