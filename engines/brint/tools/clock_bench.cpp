// brint_clock_bench [--games N] [--program PATH]: refereed games of Brint
// against itself over UCI at 2 s + 0.05 s a side, after two fixed openings.
// The referee's clock of the mover runs from "go" to its "bestmove". Prints
// each game's end, its longest answer and the least clock left; fails on
// nothing but an engine that cannot be started.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "testing/engine_process.h"
#include "testing/referee.h"
#include "testing/scratch_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using enginetest::Referee;

constexpr double kBaseMs = 2000;
constexpr double kIncrementMs = 50;
constexpr int kMaxPlies = 160;

std::string Program;

struct Engine {
    enginetest::ScratchDir folder;
    enginetest::EngineProcess process;
    bool start()
    {
        process.onProtocolFault(
            [](const std::string& what) { std::fprintf(stderr, "protocol fault: %s\n", what.c_str()); });
        if (!process.start(Program, {}, folder.path().string()))
            return false;
        process.send("uci");
        process.send("isready");
        return process.expect("readyok").has_value();
    }
};

void PlayGame(Referee& game, const std::string& opening)
{
    Engine engines[2];
    for (Engine& e : engines)
        if (!e.start())
            return game.end("engine not started");
    std::istringstream first(opening);
    for (std::string move; first >> move;)
        if (!game.play(move))
            return;
    while (game.result().empty()) {
        const int side = game.mover();
        Engine& e = engines[side];
        e.process.send(game.uciPosition());
        e.process.send("go " + game.uciClock());
        const auto start = Clock::now();
        const auto line = e.process.expectPrefix("bestmove ", std::chrono::milliseconds(
                                                                  static_cast<int>(game.clock(side)) + 2000));
        const double used = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!line)
            return game.end("no answer from " + std::string(side == 0 ? "White" : "Black"));
        if (!game.charge(used))
            return;
        std::istringstream words(*line);
        std::string word, move;
        words >> word >> move;
        game.play(move);
    }
}

} // namespace

int main(int argc, char** argv)
{
    int games = 1;
    Program = enginetest::programPath("brint");
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--games") == 0)
            games = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--program") == 0)
            Program = argv[i + 1];
    }
    {
        Engine probe;
        if (!probe.start()) {
            std::fprintf(stderr, "cannot start %s\n", Program.c_str());
            return 1;
        }
    }
    std::printf("Brint against itself over UCI, %.0f ms + %.0f ms a side, at most %d plies\n", kBaseMs, kIncrementMs,
                kMaxPlies);
    int lost = 0, played = 0;
    for (int n = 1; n <= games; ++n) {
        for (const char* opening : {"e2e4 e7e5", "d2d4 d7d5"}) {
            Referee game(kBaseMs, kIncrementMs, kMaxPlies);
            PlayGame(game, opening);
            ++played;
            lost += game.flagged() >= 0;
            std::printf("%s: %s after %d plies (%s); longest answer White %.0f ms, Black %.0f ms; least clock left "
                        "White %.0f ms, Black %.0f ms\n",
                        opening, game.result().c_str(), game.plies(),
                        game.flagged() >= 0 ? "LOST ON TIME" : "no loss on time", game.longest(0), game.longest(1),
                        game.leastLeft(0), game.leastLeft(1));
        }
    }
    std::printf("games lost on time: %d of %d\n", lost, played);
    return 0;
}
