// analysis_switch_bench [--bin FOLDER] [engine...]: how long an XBoard
// engine goes on showing a board the interface has left. Each engine steps
// through the boards of an opening, about a second each, twice: in analysis,
// switched as an interface steps through a game ("exit", "force", "setboard
// <FEN>", "analyze", written together; "edit" for an engine without
// setboard), and while it thinks, as an interface sends each board ("setboard
// <FEN>", "post", "st 3", "go", written together, without "force"; a
// one-minute clock for an engine without "st"). Per switch the time is the
// milliseconds from writing the new board's commands to the arrival of the
// last thinking line of the old board (0 when none came); the table gives
// the largest and the median per engine and case. Default engines that are
// not built are skipped, bad arguments fail (engine_list.h); nothing fails on
// a time.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine_list.h"
#include "testing/bad_positions.h"
#include "testing/chess_rules.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"
#include "testing/xboard_flows.h"
#include "testing/xboard_features.h"

namespace {

using enginetest::EngineProcess;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace chess = enginetest::chess;

constexpr auto kPerBoard = 1000ms;

// True when `line` is a thinking line ("depth score time nodes" and a
// variation) whose first move is legal on `board`.
bool thinkingOn(const chess::Position& board, const std::string& line)
{
    std::istringstream words(line);
    std::string w;
    for (int i = 0; i < 4; ++i) {
        if (!(words >> w))
            return false;
        const std::size_t digits = w.find_first_not_of("-+0123456789");
        if (digits == 0 || (digits != std::string::npos && i != 1))
            return false;
    }
    // The first word that is no move number or marker is the first move.
    while (words >> w) {
        if (w == "." || w == "..." || w.find_first_not_of("0123456789.") == std::string::npos)
            continue;
        return !chess::readMove(board, w).empty();
    }
    return false;
}

// The lines that set `fen` up: "setboard", or without it "edit" after "new"
// and "force" (which put White to move), and "a2a3" for Black to move.
std::string boardLines(const enginetest::XboardFeatures& features, const std::string& fen)
{
    if (features.setboard)
        return "setboard " + fen + "\n";
    const auto edit = enginetest::xboardEditCommands(fen);
    std::string text = "new\nforce\n";
    if (edit->blackToMove)
        text += std::string(features.usermove ? "usermove " : "") + "a2a3\n";
    for (const auto& command : edit->commands)
        text += command + "\n";
    return text;
}

// Engines whose XBoard side has no "st": a one-minute clock ends their
// searches in its place (as in the board flows, FIXED_TIME_LEFT_OUT_<engine>
// in testing/CMakeLists.txt).
const std::vector<std::string> kWithoutSt{"keltu", "nessary", "oskal"};

// The two ways a board is switched.
enum class Case { analysis, thinking };

// The lines that switch to `fen`: in analysis "exit", "force", the board and
// "analyze"; while thinking the board, "post", the limit and "go".
std::string switchLines(Case c, const enginetest::XboardFeatures& features, const std::string& fen, bool st)
{
    if (c == Case::analysis)
        return "exit\nforce\n" + boardLines(features, fen) + "analyze\n";
    return boardLines(features, fen) + "post\n" + (st ? "st 3\n" : "level 0 1 0\ntime 6000\notim 6000\n") + "go\n";
}

struct Result {
    std::string failure;
    std::vector<long long> delays; // per switch, ms
};

Result run(const std::string& name, const std::string& path, Case c)
{
    Result result;
    const auto& fens = enginetest::openingWalk();
    std::vector<chess::Position> boards;
    for (const auto& fen : fens)
        boards.push_back(*chess::readFen(fen));
    const bool st = std::find(kWithoutSt.begin(), kWithoutSt.end(), name) == kWithoutSt.end();
    enginetest::ScratchDir folder;
    EngineProcess engine;
    engine.onProtocolFault([](const std::string&) {});
    if (!engine.start(path, {}, folder.path().string())) {
        result.failure = "(no start)";
        return result;
    }
    engine.send("xboard");
    engine.send("protover 2");
    enginetest::XboardFeatures features;
    std::vector<std::string> read;
    if (!enginetest::readXboardFeatures(engine, features, read, 30s)) {
        result.failure = "(no features)";
        return result;
    }
    engine.send("new");
    engine.send("force");
    engine.send("post");
    if (c == Case::analysis) {
        engine.sendRaw(boardLines(features, fens[0]));
        engine.send("analyze");
    } else {
        engine.sendRaw(switchLines(c, features, fens[0], st));
    }
    auto deadline = Clock::now() + kPerBoard;
    while (Clock::now() < deadline && engine.readLine(
               std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())))
        ;
    for (std::size_t i = 1; i < boards.size(); ++i) {
        const auto written = Clock::now();
        if (!engine.sendRaw(switchLines(c, features, fens[i], st))) {
            result.failure = "(input closed)";
            return result;
        }
        long long last = 0;
        deadline = written + kPerBoard;
        while (Clock::now() < deadline) {
            auto line =
                engine.readLine(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
            if (!line)
                break;
            if (thinkingOn(boards[i - 1], *line))
                last = std::chrono::duration_cast<std::chrono::milliseconds>(engine.lastLineArrival() - written)
                           .count();
        }
        result.delays.push_back(std::max(last, 0LL));
        if (engine.outputEnded()) {
            result.failure = "(ended)";
            return result;
        }
    }
    engine.send(c == Case::analysis ? "exit" : "force");
    engine.send("quit");
    engine.readUntilExit(2s);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const auto engines = enginetest::benchEngines(argc, argv, enginetest::kXboardEngines, enginetest::BenchProtocol::xboard);
    std::printf("%-10s %-9s %9s %12s %11s\n", "engine", "case", "switches", "largest ms", "median ms");
    for (const auto& [name, path] : engines) {
        for (Case c : {Case::analysis, Case::thinking}) {
            const char* label = c == Case::analysis ? "analysis" : "thinking";
            Result r = run(name, path, c);
            if (r.delays.empty()) {
                std::printf("%-10s %-9s %9s %12s %11s\n", name.c_str(), label, "0", r.failure.c_str(), "-");
            } else {
                std::vector<long long> sorted = r.delays;
                std::sort(sorted.begin(), sorted.end());
                std::printf("%-10s %-9s %9zu %12lld %11lld %s\n", name.c_str(), label, sorted.size(), sorted.back(),
                            sorted[sorted.size() / 2], r.failure.c_str());
            }
            std::fflush(stdout);
        }
    }
    return 0;
}
