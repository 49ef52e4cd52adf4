#pragma once
// Protocol stress: a seeded stream of valid, malformed and out-of-order
// protocol lines sent to an engine in bursts of one to five, each burst
// followed by a check that the engine still answers.
//
// UCI probe: "stop", "isready" must bring "readyok" within the answer timeout,
// after the "readyok" of every "isready" in the burst (so a late one cannot
// answer the probe); a burst that sent "go" must also have seen a "bestmove"
// by then. XBoard probe: "exit" when analysing, then "force" and "ping N",
// which must bring "pong N" (with "ping" declared; otherwise an unknown word,
// which must bring its error line). Lines that an interface never sends and
// that the engine answers by exiting are left out for an engine registered
// with strict input.

#include "testing/engine_process.h"
#include "testing/xboard_features.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace enginetest {

enum class StressProtocol { uci, xboard };

struct StressSettings {
    std::uint64_t seed = 0;
    int bursts = 0;
};

// The suite's fixed seed and burst count, replaced by STRESS_SEED and
// STRESS_BURSTS when they are set (a value that is not a number is an error:
// false, with `error` saying why).
bool stressSettingsFromEnvironment(StressSettings& settings, std::string& error);
inline constexpr std::uint64_t kStressDefaultSeed = 20261215;
inline constexpr int kStressDefaultBursts = 200;

struct StressConfig {
    std::string program;                 // full path of the engine
    std::vector<std::string> args;       // its command line
    StressProtocol protocol = StressProtocol::uci;
    // The engine's answer to a board it cannot set up (malformed or
    // impossible) or a search word without its value is to exit: send it legal
    // boards, "position fen|startpos" and valued "go" words only.
    bool strictInput = false;
    StressSettings settings;
    Milliseconds answerTimeout = defaultTimeout();
};

struct StressResult {
    bool passed = false;
    int burstsRun = 0;
    std::string report;  // on failure: what failed, seed, burst, last lines each side
};

// A UCI option as the engine declares it after "uci".
struct UciOption {
    std::string name;
    std::string type;                  // "spin", "check", "combo", "string", "button"
    long long min = 0, max = 0;        // spin bounds
    std::vector<std::string> vars;     // combo values
    std::string defaultValue;          // as printed after "default"
};
// Parses an "option name ... type ..." line; false for any other line.
bool parseUciOption(const std::string& line, UciOption& option);

// The seeded line generator. Lines of a burst are chosen by class; the
// generator knows whether a search may be running so it can send the
// commands an interface sends mid-search.
class StressLines {
public:
    StressLines(std::uint64_t seed, StressProtocol protocol, bool strictInput);
    void setUciOptions(std::vector<UciOption> options) { options_ = std::move(options); }
    void setXboardFeatures(const XboardFeatures& features) { features_ = features; }

    // The next burst of one to five lines. A line ending in '\r' is sent as
    // CR LF.
    std::vector<std::string> burst();
    // Milliseconds to wait after a line before the next one (mostly none).
    int pauseMs() { return percent(25) ? below(60) : 0; }
    // Whether the engine may be in analysis mode (XBoard): the probe sends
    // "exit" first then.
    bool analysing() const { return analysing_; }
    // Called after a probe: no search runs and analysis has been left.
    void settled() { searching_ = analysing_ = false; }

private:
    std::uint64_t next();
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool percent(int p) { return below(100) < p; }
    const std::string& pick(const std::vector<std::string>& list) { return list[static_cast<std::size_t>(below(static_cast<int>(list.size())))]; }
    std::string junk(int length);
    std::string number(long long low, long long high);

    std::string anyLine();
    std::string uciLine();
    std::string uciPosition();
    std::string uciGo();
    std::string uciSetoption();
    std::string xboardLine();
    std::string xboardMove();
    std::string fen();
    std::string longLine(const std::string& head, const std::string& unit);

    std::uint64_t state_;
    StressProtocol protocol_;
    bool strictInput_;
    std::vector<UciOption> options_;
    XboardFeatures features_;
    bool searching_ = false;
    bool analysing_ = false;
};

// Starts the engine in a scratch folder, runs the handshake, the bursts and
// "quit".
StressResult runProtocolStress(const StressConfig& config);

} // namespace enginetest
