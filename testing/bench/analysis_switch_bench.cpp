// analysis_switch_bench [--bin FOLDER] [engine...]: how long an XBoard
// engine's analysis goes on showing a board the interface has left. Each
// engine analyses the boards of an opening one after another, switched as an
// interface steps through a game ("exit", "force", "setboard <FEN>",
// "analyze", written together; "edit" for an engine without setboard),
// about a second each. Per switch the time is
// the milliseconds from writing the new board's commands to the last thinking
// line of the old board (0 when none came); the table gives the largest and
// the median per engine. Engines that are not built are skipped; nothing
// fails on a time.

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
#include "testing/xboard_features.h"

namespace {

using enginetest::EngineProcess;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace chess = enginetest::chess;

const std::vector<std::string> kEngines{"brint",    "keltu", "miret",  "nessary", "oskal",
                                        "pelgrave", "tarno", "torvek", "wendimor", "zebb"};

// Consecutive boards of one opening: the side to move alternates, so no move
// of one board is legal on the next.
const char* const kBoards[] = {
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4",
    "r1bqkbnr/1ppp1ppp/p1n5/4p3/B3P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 1 4",
    "r1bqkb1r/1ppp1ppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 2 5",
};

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

struct Result {
    std::string failure;
    std::vector<long long> delays; // per switch, ms
};

Result run(const std::string& path)
{
    Result result;
    std::vector<chess::Position> boards;
    for (const char* fen : kBoards)
        boards.push_back(*chess::readFen(fen));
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
    engine.sendRaw(boardLines(features, kBoards[0]));
    engine.send("analyze");
    auto deadline = Clock::now() + kPerBoard;
    while (Clock::now() < deadline && engine.readLine(
               std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())))
        ;
    for (std::size_t i = 1; i < boards.size(); ++i) {
        const auto written = Clock::now();
        if (!engine.sendRaw("exit\nforce\n" + boardLines(features, kBoards[i]) + "analyze\n")) {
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
                last = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - written).count();
        }
        result.delays.push_back(last);
        if (engine.outputEnded()) {
            result.failure = "(ended)";
            return result;
        }
    }
    engine.send("exit");
    engine.send("quit");
    engine.readUntilExit(2s);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    std::printf("%-10s %9s %12s %11s\n", "engine", "switches", "largest ms", "median ms");
    for (const auto& [name, path] : enginetest::benchEngines(argc, argv, kEngines)) {
        Result r = run(path);
        if (r.delays.empty()) {
            std::printf("%-10s %9s %12s %11s\n", name.c_str(), "0", r.failure.c_str(), "-");
        } else {
            std::vector<long long> sorted = r.delays;
            std::sort(sorted.begin(), sorted.end());
            std::printf("%-10s %9zu %12lld %11lld %s\n", name.c_str(), sorted.size(), sorted.back(),
                        sorted[sorted.size() / 2], r.failure.c_str());
        }
        std::fflush(stdout);
    }
    return 0;
}
