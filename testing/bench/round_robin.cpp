// round_robin [--bin FOLDER] [--games N] [--base SECONDS] [--inc SECONDS]
//             [--plies N] [--jobs N] [engine...]
// A refereed round robin over UCI: every pair of the engines named (default:
// all seventeen) plays N games (default 2, rounded up to an even number), each
// opening of a pairing once with either colour, the openings taken in turn
// from a short list so that games differ. Each engine runs in a fresh scratch
// folder with the files of the bin folder it reads from its working folder.
// The referee keeps the clocks (base plus increment, charged from "go" to
// "bestmove"), judges every move and ends the game; a game that reaches the
// ply cap is a draw. Games run in parallel (--jobs, default 4). Prints one
// line per game on standard error, then the crosstable, the points and the
// losses on time, by illegal moves and by crashes. Fails on bad arguments
// (status 2) and when an engine did not start or answer "uci" (status 1,
// naming it on standard error after the table).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine_list.h"
#include "testing/engine_process.h"
#include "testing/referee.h"
#include "testing/scratch_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using enginetest::EngineProcess;
using enginetest::Referee;

const std::vector<std::string> kEngines{"miret",   "lorwend", "torvek", "sabeline", "pelgrave", "brint",
                                        "velsun",  "tarno",   "keltu",  "nessary",  "dvin",     "cavore",
                                        "wendimor", "zebb",   "oskal",  "bellowin", "posket"};

// Files of the bin folder an engine reads from its working folder.
const std::map<std::string, std::vector<std::string>> kWorkingFiles{{"cavore", {"KPK.dat"}}};

// Short openings, each played once with either colour in a pairing.
const std::vector<std::string> kOpenings{
    "e2e4 e7e5 g1f3 b8c6", "d2d4 d7d5 c2c4 e7e6", "e2e4 c7c5 g1f3 d7d6", "d2d4 g8f6 c2c4 g7g6",
    "e2e4 e7e6 d2d4 d7d5", "c2c4 e7e5 b1c3 g8f6", "e2e4 c7c6 d2d4 d7d5", "g1f3 d7d5 g2g3 g8f6",
};

struct Settings {
    double baseMs = 10000;
    double incrementMs = 100;
    int maxPlies = 300;
    int games = 2;
    int jobs = 4;
};

enum class Loss { none, time, illegal, crash };

struct Game {
    int white = 0, black = 0; // engine indexes
    std::string opening;
    // Filled in by play():
    int loser = -1; // 0 White, 1 Black, -1 a draw
    Loss loss = Loss::none;
    std::string result;
    int plies = 0;
    int faults[2] = {0, 0}; // protocol faults of each side
    bool unstarted = false; // the loser did not start or answer "uci"
};

struct Player {
    enginetest::ScratchDir folder;
    EngineProcess process;
    int faults = 0;

    // Starts the engine over UCI in its own folder; false when it does not answer.
    bool start(const std::string& name, const std::string& path, const std::string& bin)
    {
        auto files = kWorkingFiles.find(name);
        if (files != kWorkingFiles.end())
            for (const std::string& file : files->second) {
                std::error_code ignored;
                std::filesystem::copy_file(bin + "/" + file, folder.file(file), ignored);
            }
        process.onProtocolFault([this, name](const std::string& what) {
            if (faults++ == 0)
                std::fprintf(stderr, "%s: protocol fault: %s\n", name.c_str(), what.c_str());
        });
        if (!process.start(path, {}, folder.path().string()))
            return false;
        process.send("uci");
        if (!process.expect("uciok"))
            return false;
        process.send("ucinewgame");
        process.send("isready");
        return process.expect("readyok").has_value();
    }
};

void play(Game& game, const std::vector<std::pair<std::string, std::string>>& engines, const std::string& bin,
          const Settings& settings)
{
    Referee referee(settings.baseMs, settings.incrementMs, settings.maxPlies);
    Player players[2];
    const int index[2] = {game.white, game.black};
    auto finish = [&] {
        game.plies = referee.plies();
        for (int side = 0; side < 2; ++side)
            game.faults[side] = players[side].faults;
    };
    auto lose = [&](int side, Loss loss, const std::string& why) {
        game.loser = side;
        game.loss = loss;
        game.result = why;
        finish();
    };
    for (int side = 0; side < 2; ++side)
        if (!players[side].start(engines[index[side]].first, engines[index[side]].second, bin)) {
            game.unstarted = true;
            return lose(side, Loss::crash, engines[index[side]].first + " did not start");
        }
    std::istringstream opening(game.opening);
    for (std::string move; opening >> move;)
        referee.play(move);
    while (referee.result().empty()) {
        const int side = referee.mover();
        EngineProcess& engine = players[side].process;
        engine.send(referee.uciPosition());
        engine.send("go " + referee.uciClock());
        const auto start = Clock::now();
        const auto wait = std::chrono::milliseconds(static_cast<long long>(referee.clock(side)) + 1000);
        const auto line = engine.expectPrefix("bestmove ", wait);
        const double used = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!line && engine.outputEnded())
            return lose(side, Loss::crash, "crash");
        if (!referee.charge(used) || !line)
            return lose(side, Loss::time, "lost on time");
        std::istringstream words(*line);
        std::string word, move;
        words >> word >> move;
        if (!referee.play(move))
            return lose(side, Loss::illegal, "illegal move " + move);
    }
    game.result = referee.result();
    if (game.result == "mate")
        game.loser = referee.mover();
    finish();
}

const char* const kUsage = "[--bin FOLDER] [--games N] [--base SECONDS] [--inc SECONDS] [--plies N] [--jobs N] [engine...]";

// Takes the round robin's own options into `settings` and leaves the rest
// (program name, "--bin FOLDER", engine names, options it does not know) in
// `rest` for benchEngines.
void readArgs(int argc, char** argv, Settings& settings, std::vector<char*>& rest)
{
    rest.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        double* seconds = arg == "--base" ? &settings.baseMs : arg == "--inc" ? &settings.incrementMs : nullptr;
        int* count = arg == "--games"   ? &settings.games
                     : arg == "--plies" ? &settings.maxPlies
                     : arg == "--jobs"  ? &settings.jobs
                                        : nullptr;
        if (!seconds && !count) {
            rest.push_back(argv[i]);
            continue;
        }
        if (i + 1 == argc)
            enginetest::benchArgumentError(argv[0], arg + " needs a value", kUsage);
        const std::string value = argv[++i];
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        const bool whole = count == nullptr || number == static_cast<int>(number);
        const bool zero = arg == "--inc"; // no increment
        if (end == value.c_str() || *end != '\0' || !whole || number < 0 || (number == 0 && !zero))
            enginetest::benchArgumentError(argv[0],
                                           arg + " takes a " + (count ? "whole number" : "number of seconds") +
                                               (zero ? " of 0 or more" : " above 0") + ", not \"" + value + "\"",
                                           kUsage);
        if (seconds)
            *seconds = number * 1000;
        else
            *count = static_cast<int>(number);
    }
    settings.games += settings.games % 2;
}

std::string points(double p)
{
    char text[16];
    std::snprintf(text, sizeof text, p == static_cast<int>(p) ? "%.0f" : "%.1f", p);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    Settings settings;
    std::vector<char*> rest;
    readArgs(argc, argv, settings, rest);
    const auto engines =
        enginetest::benchEngines(static_cast<int>(rest.size()), rest.data(), kEngines, enginetest::BenchProtocol::uci, kUsage);
    if (engines.size() < 2)
        enginetest::benchArgumentError(argv[0], "a round robin needs two engines or more");
    const std::string bin = std::filesystem::path(engines[0].second).parent_path().string();
    const int n = static_cast<int>(engines.size());

    std::vector<Game> games;
    int pairing = 0;
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b, ++pairing)
            for (int k = 0; k < settings.games / 2; ++k) {
                const std::string& opening = kOpenings[(pairing + k) % kOpenings.size()];
                for (int white : {a, b}) {
                    Game g;
                    g.white = white;
                    g.black = white == a ? b : a;
                    g.opening = opening;
                    games.push_back(g);
                }
            }
    std::printf("Round robin over UCI: %d engines, %d games a pairing, %zu games; %.1f s + %.2f s a side, "
                "draw at %d plies; %d games at once\n",
                n, settings.games, games.size(), settings.baseMs / 1000, settings.incrementMs / 1000,
                settings.maxPlies, settings.jobs);
    std::fflush(stdout);

    std::atomic<size_t> next{0};
    std::mutex printing;
    size_t done = 0;
    std::vector<std::thread> workers;
    for (int j = 0; j < settings.jobs; ++j)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < games.size();) {
                Game& g = games[i];
                play(g, engines, bin, settings);
                std::lock_guard<std::mutex> lock(printing);
                const char* score = g.loser == 0 ? "0-1" : g.loser == 1 ? "1-0" : "1/2-1/2";
                std::fprintf(stderr, "[%zu/%zu] %s - %s (%s): %s, %s after %d plies\n", ++done, games.size(),
                             engines[g.white].first.c_str(), engines[g.black].first.c_str(), g.opening.c_str(),
                             score, g.result.c_str(), g.plies);
            }
        });
    for (std::thread& w : workers)
        w.join();

    // Points of each engine against each other one, and its losses by kind.
    std::vector<std::vector<double>> cross(n, std::vector<double>(n, 0));
    std::vector<double> total(n, 0);
    std::vector<int> wins(n, 0), draws(n, 0), losses(n, 0), onTime(n, 0), illegal(n, 0), crashed(n, 0),
        faults(n, 0), unstarted(n, 0);
    for (const Game& g : games) {
        const int side[2] = {g.white, g.black};
        for (int s = 0; s < 2; ++s) {
            const int me = side[s], other = side[1 - s];
            const double p = g.loser < 0 ? 0.5 : g.loser == s ? 0 : 1;
            cross[me][other] += p;
            total[me] += p;
            (g.loser < 0 ? draws : g.loser == s ? losses : wins)[me]++;
            faults[me] += g.faults[s];
            if (g.loser == s) {
                onTime[me] += g.loss == Loss::time;
                illegal[me] += g.loss == Loss::illegal;
                crashed[me] += g.loss == Loss::crash;
                unstarted[me] += g.unstarted;
            }
        }
    }
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return total[a] > total[b]; });

    std::printf("\n%-3s %-10s %6s ", "", "engine", "points");
    for (int i = 0; i < n; ++i)
        std::printf("%4d", i + 1);
    std::printf("   +   =   -  time illegal crash faults\n");
    for (int r = 0; r < n; ++r) {
        const int me = order[r];
        std::printf("%-3d %-10s %6s ", r + 1, engines[me].first.c_str(), points(total[me]).c_str());
        for (int c = 0; c < n; ++c)
            std::printf("%4s", c == r ? "-" : points(cross[me][order[c]]).c_str());
        std::printf(" %3d %3d %3d %5d %7d %5d %6d\n", wins[me], draws[me], losses[me], onTime[me], illegal[me],
                    crashed[me], faults[me]);
    }
    std::printf("\n(column N: points against the engine in row N, of %d games; time, illegal, crash: games lost so; "
                "faults: lines that break UCI's grammar or name an illegal move)\n",
                settings.games);
    std::fflush(stdout);
    int status = 0;
    for (int i = 0; i < n; ++i)
        if (unstarted[i] > 0) {
            std::fprintf(stderr, "round_robin: %s did not start in %d games (program %s)\n", engines[i].first.c_str(),
                         unstarted[i], engines[i].second.c_str());
            status = 1;
        }
    return status;
}
