// hash_move_bench [--bin FOLDER] [engine...]: what a large hash table costs a
// UCI engine at every move. Each engine whose "Hash" option reaches 2048 MB
// (its "option name Hash ... max N" line) plays the first moves of a game
// twice, in two processes: with 16 MB and with its largest table up to
// 4096 MB. For each move it gets "position startpos moves ..." and
// "go movetime 500", and its best move is played for the next one. The table
// gives the median milliseconds from "go" to "bestmove" at both sizes, their
// difference (target: under 100 ms) and the median nodes per second of the
// last info line of each search. Only one engine, and one table, runs at a
// time. Default engines that are not built are skipped, bad arguments fail
// (engine_list.h); nothing fails on a time.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine_list.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace {

using enginetest::EngineProcess;
using namespace std::chrono_literals;

constexpr int kSmallMegabytes = 16;
constexpr int kLargestMegabytes = 4096;
constexpr int kQualifyingMegabytes = 2048;
constexpr int kMoves = 8;
constexpr int kMovetimeMs = 500;
constexpr long long kTargetMs = 100;
// Allocating and clearing a large table took some engines tens of seconds.
constexpr auto kPatience = 180s;

// The value after `word` in a line of words; nullopt when absent.
std::optional<long long> valueAfter(const std::string& line, const std::string& word)
{
    std::istringstream words(line);
    std::string w;
    while (words >> w)
        if (w == word) {
            long long n = 0;
            if (words >> n)
                return n;
        }
    return std::nullopt;
}

// Nodes per second of the last info line that tells them ("nps", or else
// "nodes" and "time": one engine writes "nps 0" beside both).
std::optional<long long> lastNps(const std::vector<std::string>& lines)
{
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->rfind("info ", 0) != 0)
            continue;
        if (auto nps = valueAfter(*it, "nps"); nps && *nps > 0)
            return nps;
        auto nodes = valueAfter(*it, "nodes");
        auto time = valueAfter(*it, "time");
        if (nodes && time && *time > 0)
            return *nodes * 1000 / *time;
    }
    return std::nullopt;
}

std::optional<long long> median(std::vector<long long> values)
{
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Starts the engine in `folder` and has it answer "uci"; what went wrong, or
// empty.
std::string startUci(EngineProcess& engine, const std::string& path, const enginetest::ScratchDir& folder)
{
    // Engine lines outside UCI's grammar are not this benchmark's concern.
    engine.onProtocolFault([](const std::string&) {});
    if (!engine.start(path, {}, folder.path().string()))
        return "(no start)";
    engine.send("uci");
    if (!engine.expect("uciok", 30s))
        return "(no uciok)";
    return "";
}

// The largest "Hash" the engine offers; nullopt when it does not start or
// has no "Hash" option.
std::optional<long long> hashMaximum(const std::string& path)
{
    enginetest::ScratchDir folder;
    EngineProcess engine;
    if (!startUci(engine, path, folder).empty())
        return std::nullopt;
    std::optional<long long> maximum;
    for (const std::string& line : engine.before())
        if (line.rfind("option name Hash type spin", 0) == 0)
            maximum = valueAfter(line, "max");
    engine.send("quit");
    engine.readUntilExit(10s);
    return maximum;
}

struct Game {
    std::string failure;           // empty when every move was answered
    std::vector<long long> ms;     // "go" to "bestmove", per move
    std::vector<long long> nps;    // per move that told them
};

// One game of kMoves searches with a table of `megabytes`.
Game play(const std::string& path, int megabytes)
{
    Game game;
    enginetest::ScratchDir folder;
    EngineProcess engine;
    game.failure = startUci(engine, path, folder);
    if (!game.failure.empty())
        return game;
    engine.send("setoption name Hash value " + std::to_string(megabytes));
    engine.send("ucinewgame");
    engine.send("isready");
    if (!engine.expect("readyok", kPatience)) {
        game.failure = "(no readyok)";
        return game;
    }
    // Work an engine may still do after "readyok" stays out of the first move.
    std::this_thread::sleep_for(1s);
    std::string moves;
    for (int i = 0; i < kMoves; ++i) {
        engine.send(moves.empty() ? "position startpos" : "position startpos moves" + moves);
        const auto start = std::chrono::steady_clock::now();
        engine.send("go movetime " + std::to_string(kMovetimeMs));
        auto line = engine.expectPrefix("bestmove", 30s);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (!line) {
            game.failure = "(no bestmove)";
            break;
        }
        game.ms.push_back(ms);
        if (auto nps = lastNps(engine.before()))
            game.nps.push_back(*nps);
        std::istringstream words(*line);
        std::string word, move;
        words >> word >> move;
        if (!enginetest::isCoordinateMove(move))
            break; // the game is over
        moves += " " + move;
    }
    engine.send("quit");
    engine.readUntilExit(10s);
    return game;
}

std::string text(const std::optional<long long>& n) { return n ? std::to_string(*n) : "-"; }

} // namespace

int main(int argc, char** argv)
{
    const auto engines = enginetest::benchEngines(argc, argv, enginetest::kUciEngines);
    std::printf("median over %d moves of a game, \"go movetime %d\" to \"bestmove\" (ms), and nodes per second;\n"
                "target: the large table within %lld ms of the %d MB one\n",
                kMoves, kMovetimeMs, kTargetMs, kSmallMegabytes);
    std::printf("%-10s %7s %9s %9s %7s %12s %12s %7s  %s\n", "engine", "large", "16 MB ms", "large ms", "diff",
                "16 MB nps", "large nps", "nps %", "target");
    for (const auto& [name, path] : engines) {
        const std::optional<long long> maximum = hashMaximum(path);
        if (!maximum) {
            std::printf("%-10s (no start over UCI, or no \"Hash\" option)\n", name.c_str());
            std::fflush(stdout);
            continue;
        }
        if (*maximum < kQualifyingMegabytes) {
            std::printf("%-10s (\"Hash\" reaches %lld MB: left out)\n", name.c_str(), *maximum);
            std::fflush(stdout);
            continue;
        }
        const int large = static_cast<int>(std::min<long long>(*maximum, kLargestMegabytes));
        const Game small = play(path, kSmallMegabytes);
        const Game big = play(path, large);
        const auto smallMs = median(small.ms), bigMs = median(big.ms);
        const auto smallNps = median(small.nps), bigNps = median(big.nps);
        std::string diff = "-", share = "-", target = "-";
        if (smallMs && bigMs) {
            diff = std::to_string(*bigMs - *smallMs);
            target = *bigMs - *smallMs <= kTargetMs ? "met" : "missed";
        }
        if (smallNps && bigNps && *smallNps > 0)
            share = std::to_string(*bigNps * 100 / *smallNps);
        std::printf("%-10s %7s %9s %9s %7s %12s %12s %7s  %s %s %s\n", name.c_str(), (std::to_string(large) + "MB").c_str(),
                    text(smallMs).c_str(), text(bigMs).c_str(), diff.c_str(), text(smallNps).c_str(),
                    text(bigNps).c_str(), share.c_str(), target.c_str(), small.failure.c_str(), big.failure.c_str());
        std::fflush(stdout);
    }
    return 0;
}
