#pragma once
// Drives a program over pipes for protocol tests: start it, send lines,
// wait for expected output lines, and always end it.

#include <chrono>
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

    // In an XBoard session every line read is checked for the phrases XBoard
    // takes for a failed engine start (xboardFailurePhrase): such a line fails
    // the running test.
    // A session is XBoard from a start argument "xboard" or "-xboard", a line
    // "xboard" written, or, while no "uci" was written, a "feature" line read
    // (engines that start in XBoard mode announce themselves so); a line "uci"
    // written ends it.
    bool xboardSession() const { return session_ == Session::xboard; }
    // For a test that picks the protocol by other means.
    void setXboardSession(bool on) { session_ = on ? Session::xboard : Session::uci; }
    // Closes the child's standard input (end of input).
    void closeInput();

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

    // Closes input, reads the remaining output and waits for the exit; the
    // child is killed if it has not exited by the deadline.
    ExitResult readUntilExit(Milliseconds timeout = defaultTimeout());

    // Kills the child at once (if it still runs) and reaps it.
    void kill();

private:
    template <typename Matches>
    std::optional<std::string> expectLine(Matches matches, Milliseconds timeout);
    bool fillBuffer(std::chrono::steady_clock::time_point deadline);
    std::optional<std::string> takeLine();
    void checkLine(const std::string& line);
    bool reap(bool block, ExitResult* result);

    pid_t pid_ = -1;
    int in_ = -1;   // our end of the child's standard input
    int out_ = -1;  // our end of the child's standard output
    bool outputEnded_ = false;
    enum class Session { unknown, xboard, uci } session_ = Session::unknown;
    bool commentsAnnounced_ = false; // "feature debug=1" read
    std::string buffer_;
    std::vector<std::string> before_;
};

} // namespace enginetest
