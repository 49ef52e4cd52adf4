#include "testing/start_checks.h"

#include "testing/bad_positions.h"
#include "testing/chess_rules.h"
#include "testing/xboard_session.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace enginetest {

namespace {

using Clock = std::chrono::steady_clock;

// How long an XBoard engine that has shown its thinking may go on before "?"
// asks for its move: its own allotment on a default clock may be minutes.
constexpr Milliseconds kThinkingPatience{3000};

// A program of the search path, or empty.
std::string findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

long clockSeconds(clockid_t id)
{
    timespec now{};
    ::clock_gettime(id, &now);
    return static_cast<long>(now.tv_sec);
}

bool xboardPvLine(const std::string& line)
{
    if (!isXboardThinkingLine(line))
        return false;
    std::istringstream words(line);
    std::string word;
    int count = 0;
    while (words >> word)
        ++count;
    return count >= 5;
}

// A line of a UCI search: an "info" line with a depth or a pv (some engines
// show their pv only after a while, their depths at once).
bool uciSearchLine(const std::string& line)
{
    if (!line.starts_with("info "))
        return false;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        std::string value;
        if (word == "depth" && words >> value)
            return value.find_first_not_of("0123456789") == std::string::npos;
        if (word == "pv" && words >> value)
            return isCoordinateMove(value);
    }
    return false;
}

// One case of a check in a fresh engine.
class StartRun : public XboardSession {
public:
    StartRun(const StartCheckConfig& config, std::string unshare, long uptime)
        : config_(config), unshare_(std::move(unshare)), uptime_(uptime)
    {
    }

    // The case's result: empty when it passed, else the report.
    std::string run(const std::string& caseName, const std::vector<std::string>& clock)
    {
        const bool ok = config_.check == StartCheck::scidStart ? scidStartFlow()
                        : config_.xboard                       ? xboardFlow(clock)
                                                               : uciFlow(clock);
        if (finish(ok))
            return {};
        return caseName + ": " + report();
    }

private:
    bool begin()
    {
        std::vector<std::string> args{""};
        std::string program = config_.program;
        if (config_.check == StartCheck::uptime) {
            args = inTimeNamespace(uptime_, config_.program);
            program = unshare_;
        }
        if (!config_.xboard)
            return launch(program, args);
        return start(program, args);
    }

    // A fresh engine's answer to `go` (sent by the caller): the move line, with
    // a thinking line before it in an uptime case.
    bool answer(const chess::Position& position, bool xboard, bool stopAfterLine)
    {
        const auto sent = Clock::now();
        const auto deadline = sent + defaultTimeout();
        std::optional<Clock::time_point> firstLine;
        bool asked = false;
        for (;;) {
            auto now = Clock::now();
            if (firstLine && !asked && xboard && now - *firstLine >= kThinkingPatience) {
                send("?");
                asked = true;
            }
            auto left = std::chrono::duration_cast<Milliseconds>(deadline - now);
            if (left.count() <= 0)
                return fail("no move within " + std::to_string(defaultTimeout().count()) + " ms of \"go\"");
            if (firstLine && !asked && xboard)
                left = std::min(left, std::chrono::duration_cast<Milliseconds>(*firstLine + kThinkingPatience - now) +
                                          Milliseconds(1));
            auto line = engine_.readLine(left);
            if (!line) {
                if (engine_.outputEnded())
                    return fail(ended("") + " after \"go\"");
                continue;
            }
            lines_.push_back(*line);
            const auto ms = std::chrono::duration_cast<Milliseconds>(Clock::now() - sent).count();
            if (xboard ? xboardPvLine(*line) : uciSearchLine(*line)) {
                if (!firstLine) {
                    firstLine = Clock::now();
                    if (stopAfterLine)
                        send("stop");
                }
                continue;
            }
            if (xboard && (isXboardErrorLine(*line) || line->starts_with("resign") || line->starts_with("1-0") ||
                           line->starts_with("0-1") || line->starts_with("1/2-1/2")))
                return fail("\"" + *line + "\" in place of a move");
            if (!line->starts_with(xboard ? "move " : "bestmove "))
                continue;
            std::string move = secondWord(*line);
            if (xboard)
                move = xboardMoveText(position, move);
            if (move.empty() || !chess::isLegal(position, move))
                return fail("\"" + *line + "\" is no legal move of the board");
            if (config_.check == StartCheck::uptime && !firstLine)
                return fail("\"" + *line + "\" " + std::to_string(ms) +
                            " ms after \"go\" with no thinking line before it: the engine did not search");
            return true;
        }
    }

    bool xboardFlow(const std::vector<std::string>& clock)
    {
        if (!begin())
            return false;
        send("new");
        if (config_.check == StartCheck::emptyArgument) {
            for (const auto& line : clock)
                send(line);
            send("go");
            return answer(chess::startPosition(), true, false);
        }
        send("force");
        if (!sendBoard(kStartCheckFen))
            return false;
        send("post");
        for (const auto& line : clock)
            send(line);
        send("go");
        return answer(*chess::readFen(kStartCheckFen), true, false);
    }

    bool uciFlow(const std::vector<std::string>& go)
    {
        if (!begin())
            return false;
        if (!exchange("uci", "uciok", "\"uci\"") || !exchange("isready", "readyok", "\"isready\""))
            return false;
        const bool startBoard = config_.check == StartCheck::emptyArgument;
        send(startBoard ? "position startpos" : std::string("position fen ") + kStartCheckFen);
        for (const auto& line : go)
            send(line);
        return answer(startBoard ? chess::startPosition() : *chess::readFen(kStartCheckFen), false,
                      go.back() == "go infinite");
    }

    // Scid's serious game: "setoption", "stop" and "isready" before "uci",
    // which it sends only once a first line has come; then "uciok", "readyok"
    // and a game.
    bool scidStartFlow()
    {
        if (!launch(config_.program, config_.args))
            return false;
        const std::string before = "\"setoption name Ponder value true\", \"stop\" and \"isready\" before \"uci\"";
        send("setoption name Ponder value true");
        send("stop");
        send("isready");
        const Milliseconds wait = config_.firstLineWait.count() > 0 ? config_.firstLineWait : defaultTimeout();
        auto first = engine_.readLine(wait);
        if (!first)
            return fail(engine_.outputEnded()
                            ? "the engine's output ended after " + before
                            : "no line within " + std::to_string(wait.count()) + " ms after " + before +
                                  " (an interface that sends \"uci\" only after a first line waits for ever)");
        lines_.push_back(*first);
        if (!exchange("uci", "uciok", before + ", a first line and \"uci\"") ||
            !exchange("isready", "readyok", "\"uciok\" and \"isready\""))
            return false;
        send("position startpos");
        send("go wtime 60000 btime 60000");
        return answer(chess::startPosition(), false, false);
    }

    const StartCheckConfig& config_;
    std::string unshare_;
    long uptime_;
};

struct Case {
    std::string name;
    std::vector<std::string> lines; // XBoard: the clock before "go"; UCI: the "go"
};

} // namespace

std::string unshareProgram() { return findProgram("unshare"); }

std::string timeNamespacesMissing()
{
    const std::string unshare = unshareProgram();
    if (unshare.empty())
        return "no \"unshare\" on the search path";
    const std::string trueProgram = findProgram("true");
    if (trueProgram.empty())
        return "no \"true\" on the search path to try \"unshare --time\" with";
    EngineProcess probe;
    if (!probe.start(unshare, inTimeNamespace(30, trueProgram)))
        return "\"unshare\" cannot be started";
    auto exit = probe.readUntilExit(scaled(Milliseconds(10000)));
    if (!exit.exited || exit.code != 0)
        return "\"unshare --time\" fails here (time namespaces need a kernel with them and the right to make one)";
    return {};
}

std::vector<std::string> inTimeNamespace(long seconds, const std::string& program)
{
    return {"--time", "--monotonic=" + std::to_string(seconds - clockSeconds(CLOCK_MONOTONIC)),
            "--boottime=" + std::to_string(seconds - clockSeconds(CLOCK_BOOTTIME)), program};
}

StartCheckResult runStartCheck(const StartCheckConfig& config)
{
    StartCheckResult result;
    std::vector<Case> cases;
    std::vector<std::pair<std::string, long>> uptimes{{"", 0}};
    std::string unshare;
    if (config.check == StartCheck::uptime) {
        unshare = unshareProgram();
        if (auto missing = timeNamespacesMissing(); !missing.empty()) {
            result.skipped = true;
            result.report = missing;
            return result;
        }
        uptimes = {{"up 30 s", 30}, {"up 2 h", 7200}};
        if (config.xboard)
            cases = {{"no clock", {}}, {"level 40 5 0", {"level 40 5 0", "time 30000", "otim 30000"}}};
        else
            cases = {{"go wtime 60000 btime 60000", {"go wtime 60000 btime 60000"}},
                     {"go movetime 1000", {"go movetime 1000"}},
                     {"go infinite", {"go infinite"}}};
    } else if (config.check == StartCheck::scidStart) {
        cases = {{"Scid's serious game", {}}};
    } else if (config.xboard) {
        cases = {{"one empty argument", {"level 0 1 0", "time 6000", "otim 6000"}}};
    } else {
        cases = {{"one empty argument", {"go wtime 60000 btime 60000"}}};
    }
    std::string failures;
    for (const auto& [uptime, seconds] : uptimes)
        for (const auto& c : cases) {
            const std::string name = uptime.empty() ? c.name : uptime + ", " + c.name;
            StartRun run(config, unshare, seconds);
            auto failed = run.run(name, c.lines);
            if (failed.empty())
                result.passedCases.push_back(name);
            else
                failures += failed;
        }
    result.passed = failures.empty();
    result.report = failures;
    return result;
}

} // namespace enginetest
