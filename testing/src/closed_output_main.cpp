// closed_output: an engine whose interface stops reading its output in the
// middle of a search, while the input stays open, must end by itself on its
// next write, as "quit" ends it (not by SIGPIPE, which every engine ignores).
//   closed_output [--xboard] PROGRAM
//       UCI: "uci", "isready", "position startpos", "go infinite"; XBoard:
//       "xboard", "protover 2", "new", "post", then "analyze" (or "go" on a
//       long clock for an engine that announces analyze=0). Once the search
//       has printed a line, the reading end of its output is closed and the
//       engine has a few seconds (scaled) to exit.
//       exits 0 when it exited normally in time, 1 otherwise
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"
#include "testing/xboard_features.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

namespace {

using enginetest::EngineProcess;
using enginetest::Milliseconds;
using Clock = std::chrono::steady_clock;

// The wait for the first line of the search. Once the output is closed, the
// next line of the search ends the engine: every engine prints its search
// from the start position at each new depth or more often, and the first
// depths come well within the wait for the exit.
constexpr Milliseconds kFirstLine{10000};
constexpr Milliseconds kExit{5000};

struct Config {
    bool xboard = false;
    std::string program;
};

bool searchLine(const std::string& line, bool xboard)
{
    static const std::regex thinking(R"(\s*[0-9]+\.?\s+[-+]?[0-9]+\s+[0-9]+\s+[0-9]+.*)");
    return xboard ? std::regex_match(line, thinking) : line.starts_with("info ");
}

int run(const Config& config)
{
    enginetest::ScratchDir folder;
    EngineProcess engine;
    std::vector<std::string> faults;
    engine.onProtocolFault([&](const std::string& what) { faults.push_back(what); });
    std::vector<std::string> read;
    auto report = [&](const std::string& what) {
        std::cout << "FAILED  " << config.program << (config.xboard ? " (XBoard)" : " (UCI)") << ": " << what << "\n";
        std::cout << "  lines read:\n";
        for (const auto& line : read)
            std::cout << "    " << line << "\n";
        for (const auto& fault : faults)
            std::cout << "  protocol fault: " << fault << "\n";
        std::cout << std::flush;
        return 1;
    };
    if (!engine.start(config.program, {}, folder.path().string()))
        return report("the program cannot be started");

    auto waitFor = [&](auto matches, Milliseconds timeout) {
        auto deadline = Clock::now() + timeout;
        for (;;) {
            auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            auto line = engine.readLine(left);
            if (!line)
                return false;
            read.push_back(*line);
            if (matches(*line))
                return true;
        }
    };
    const auto timeout = enginetest::defaultTimeout();
    if (config.xboard) {
        engine.send("xboard");
        engine.send("protover 2");
        enginetest::XboardFeatures features;
        // An engine without "done=1" has had XBoard's two seconds when none comes.
        if (!enginetest::readXboardFeatures(engine, features, read, enginetest::scaled(Milliseconds(2000))))
            return report("the output ended in the handshake");
        engine.send("new");
        engine.send("post");
        if (features.analyze) {
            engine.send("analyze");
        } else {
            engine.send("level 0 60 0");
            engine.send("time 600000");
            engine.send("otim 600000");
            engine.send("go");
        }
    } else {
        engine.send("uci");
        if (!waitFor([](const std::string& line) { return line == "uciok"; }, timeout))
            return report("no \"uciok\" after \"uci\"");
        engine.send("isready");
        if (!waitFor([](const std::string& line) { return line == "readyok"; }, timeout))
            return report("no \"readyok\" after \"isready\"");
        engine.send("position startpos");
        engine.send("go infinite");
    }
    const bool printed = waitFor([&](const std::string& line) { return searchLine(line, config.xboard); },
                                 enginetest::scaled(kFirstLine));
    if (engine.outputEnded())
        return report("the output ended before the search printed");
    if (!printed)
        return report("the search printed no line in " + std::to_string(enginetest::scaled(kFirstLine).count()) +
                      " ms");
    // The interface stops reading; its input stays open.
    engine.closeOutput();
    const auto closed = Clock::now();
    const auto result = engine.waitForExit(enginetest::scaled(kExit));
    const auto ms = std::chrono::duration_cast<Milliseconds>(Clock::now() - closed).count();
    if (!faults.empty())
        return report("protocol faults");
    if (result.signal != 0)
        return report("ended by signal " + std::to_string(result.signal) + " (" + strsignal(result.signal) + ")" +
                      (result.signal == SIGPIPE ? ": SIGPIPE is not ignored" : "") + " after " + std::to_string(ms) +
                      " ms");
    if (!result.exited)
        return report("still running " + std::to_string(ms) + " ms after its output was closed (killed)");
    std::cout << config.program << (config.xboard ? " (XBoard)" : " (UCI)") << ": exited with code " << result.code
              << " " << ms << " ms after its output was closed" << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Config config;
    int i = 1;
    config.xboard = i < argc && std::strcmp(argv[i], "--xboard") == 0;
    i += config.xboard ? 1 : 0;
    if (i + 1 != argc || std::string(argv[i]).starts_with("--")) {
        std::cerr << "usage: closed_output [--xboard] PROGRAM\n";
        return 2;
    }
    config.program = std::filesystem::absolute(argv[i]).string();
    return run(config);
}
