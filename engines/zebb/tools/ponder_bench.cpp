// zebb_ponder_bench [--games N] [--program PATH]: how much of its clock Zebb
// spends after "ponderhit" compared with a normal search on the same clock,
// and refereed games at 5 s + 0.1 s with pondering on, over XBoard ("hard",
// time and otim before every move) and over UCI (go ponder, then ponderhit or
// stop, as an interface does). Prints times and results; fails on nothing
// but an engine that cannot be started.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/engine_process.h"
#include "testing/referee.h"
#include "testing/scratch_dir.h"

namespace {

using enginetest::EngineProcess;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string Program;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Zebb in a scratch folder of its own, protocol faults reported on stderr.
struct Engine {
    enginetest::ScratchDir folder;
    EngineProcess process;
    bool start() {
        process.onProtocolFault([](const std::string& what) { std::fprintf(stderr, "protocol fault: %s\n", what.c_str()); });
        return process.start(Program, {}, folder.path().string());
    }
    void send(const std::string& line) { process.send(line); }
    std::optional<std::string> until(const std::string& prefix, enginetest::Milliseconds wait = 30s) {
        return process.expectPrefix(prefix, wait);
    }
};

// --- ponderhit against a normal search ---

constexpr const char* kPosition = "position startpos moves e2e4 e7e5 g1f3";

// Milliseconds from "go" (pondered 0) or from "ponderhit" after `pondered` ms
// of "go ponder" to "bestmove"; a negative number when the engine failed.
double AnswerTime(int clock, int pondered) {
    Engine e;
    if (!e.start()) return -1;
    e.send("uci");
    e.send("setoption name Ponder value true");
    e.send("isready");
    if (!e.until("readyok")) return -1;
    e.send(kPosition);
    const std::string times = "wtime " + std::to_string(clock) + " btime " + std::to_string(clock) +
                              " winc 100 binc 100";
    Clock::time_point start;
    if (pondered == 0) {
        start = Clock::now();
        e.send("go " + times);
    } else {
        e.send("go ponder " + times);
        std::this_thread::sleep_for(std::chrono::milliseconds(pondered));
        start = Clock::now();
        e.send("ponderhit");
    }
    if (!e.until("bestmove")) return -1;
    const double ms = MsSince(start);
    e.send("quit");
    return ms;
}

void PonderHitTable() {
    constexpr int kRuns = 5;
    std::printf("%s, wtime/btime R, 100 ms increments; median (lowest-highest) of %d runs\n", kPosition, kRuns);
    std::printf("%8s %22s %30s %30s\n", "R (ms)", "normal go (ms)", "ponderhit after 2000 ms (ms)",
                "ponderhit after 50 ms (ms)");
    for (int clock : {3000, 1500, 800}) {
        std::printf("%8d", clock);
        for (int pondered : {0, 2000, 50}) {
            std::vector<double> t;
            for (int i = 0; i < kRuns; ++i) t.push_back(AnswerTime(clock, pondered));
            std::sort(t.begin(), t.end());
            char cell[64];
            std::snprintf(cell, sizeof cell, "%.0f (%.0f-%.0f)", t[kRuns / 2], t.front(), t.back());
            std::printf(" %*s", pondered == 0 ? 22 : 30, cell);
        }
        std::printf("\n");
    }
}

// --- refereed games ---

constexpr int kBaseMs = 5000;
constexpr int kIncrementMs = 100;
constexpr int kMaxPlies = 400;

std::string Cs(double ms) { return std::to_string(static_cast<long long>(std::max(0.0, ms) / 10)); }

using enginetest::Referee;

// Reads the engine's answer to its move: a move, a resignation or a result.
std::optional<std::string> XboardAnswer(Engine& e, double clockMs) {
    std::optional<std::string> line;
    while ((line = e.process.readLine(std::chrono::milliseconds(static_cast<int>(clockMs) + 2000)))) {
        if (line->rfind("move ", 0) == 0 || *line == "resign" || line->rfind("1-0", 0) == 0 ||
            line->rfind("0-1", 0) == 0 || line->rfind("1/2-1/2", 0) == 0)
            break;
    }
    return line;
}

void XboardGame(Referee& game) {
    Engine engines[2];
    for (Engine& e : engines) {
        if (!e.start()) return game.end("engine not started");
        e.send("xboard");
        e.send("protover 2");
        e.until("feature done=1");
        for (const char* line : {"new", "hard", "nopost", "level 0 0:05 0.1", "force"}) e.send(line);
    }
    std::string last;
    while (game.result().empty()) {
        const int side = game.mover();
        Engine& e = engines[side];
        e.send("time " + Cs(game.clock(side)));
        e.send("otim " + Cs(game.clock(1 - side)));
        const Clock::time_point start = Clock::now();
        if (game.plies() < 2) {
            // Each engine is told its side by "go" on its first move.
            if (game.plies() == 1) e.send(last);
            e.send("go");
        } else {
            e.send(last);
        }
        const auto line = XboardAnswer(e, game.clock(side));
        if (!line) return game.end("no answer from " + std::string(side == 0 ? "White" : "Black"));
        if (!game.charge(MsSince(start))) return;
        if (line->rfind("move ", 0) != 0) return game.end(*line);
        last = line->substr(5);
        game.play(last);
    }
}

void UciGame(Referee& game) {
    Engine engines[2];
    for (Engine& e : engines) {
        if (!e.start()) return game.end("engine not started");
        e.send("uci");
        e.send("setoption name Ponder value true");
        e.send("ucinewgame");
        e.send("isready");
        e.until("readyok");
    }
    std::string predicted[2]; // the move each side ponders on ("" when it does not ponder)
    std::string lastMove;
    while (game.result().empty()) {
        const int side = game.mover();
        Engine& e = engines[side];
        Clock::time_point start;
        if (!predicted[side].empty() && predicted[side] == lastMove) {
            start = Clock::now();
            e.send("ponderhit");
        } else {
            if (!predicted[side].empty()) {
                e.send("stop");
                e.until("bestmove");
            }
            e.send(game.uciPosition());
            start = Clock::now();
            e.send("go " + game.uciClock());
        }
        predicted[side].clear();
        const auto line = e.until("bestmove", std::chrono::milliseconds(static_cast<int>(game.clock(side)) + 2000));
        if (!line) return game.end("no answer from " + std::string(side == 0 ? "White" : "Black"));
        if (!game.charge(MsSince(start))) return;
        char best[16] = {}, ponder[16] = {};
        const int words = std::sscanf(line->c_str(), "bestmove %15s ponder %15s", best, ponder);
        lastMove = best;
        if (!game.play(lastMove)) return;
        if (words == 2) {
            predicted[side] = ponder;
            e.send(game.uciPosition() + " " + ponder);
            e.send("go ponder " + game.uciClock());
        }
    }
}

void Report(const char* protocol, int n, Referee& r) {
    std::printf("%s game %d: %s after %d plies (%s); longest answer White %.0f ms, Black %.0f ms; least clock left "
                "White %.0f ms, Black %.0f ms\n",
                protocol, n, r.result().c_str(), r.plies(), r.flagged() >= 0 ? "LOST ON TIME" : "no loss on time",
                r.longest(0), r.longest(1), r.leastLeft(0), r.leastLeft(1));
}

} // namespace

int main(int argc, char** argv) {
    int games = 1;
    Program = enginetest::programPath("zebb");
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--games") == 0) games = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--program") == 0) Program = argv[i + 1];
    }
    {
        Engine probe;
        if (!probe.start()) {
            std::fprintf(stderr, "cannot start %s\n", Program.c_str());
            return 1;
        }
    }
    PonderHitTable();
    int lost = 0;
    for (int n = 1; n <= games; ++n) {
        Referee x(kBaseMs, kIncrementMs, kMaxPlies);
        XboardGame(x);
        Report("XBoard (hard)", n, x);
        Referee u(kBaseMs, kIncrementMs, kMaxPlies);
        UciGame(u);
        Report("UCI (ponder)", n, u);
        lost += (x.flagged() >= 0) + (u.flagged() >= 0);
    }
    std::printf("games lost on time: %d of %d\n", lost, 2 * games);
    return 0;
}
