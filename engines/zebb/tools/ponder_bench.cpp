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
#include "testing/scratch_dir.h"

namespace {

using enginetest::EngineProcess;
namespace chess = enginetest::chess;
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

struct GameResult {
    std::string text;     // how it ended
    int flagged = -1;     // side that lost on time, -1 when none
    double worst[2] = {}; // the longest answer of each side (ms)
    double least[2] = {kBaseMs, kBaseMs}; // the lowest clock each side had left after a move (ms)
};

// The referee: the end of a game, or "" while it goes on. `seen` collects
// the positions met so far, for repetitions.
std::string GameOver(const chess::Position& position, int plies, std::vector<std::string>& seen) {
    if (chess::legalMoves(position).empty())
        return chess::inCheck(position, position.whiteToMove) ? "mate" : "stalemate";
    if (position.halfmoves >= 100) return "fifty moves";
    std::string key(position.board.begin(), position.board.end());
    key += position.whiteToMove ? 'w' : 'b';
    for (bool c : position.castle) key += c ? '1' : '0';
    key += std::to_string(position.enPassant);
    seen.push_back(key);
    if (std::count(seen.begin(), seen.end(), key) >= 3) return "repetition";
    int heavy = 0, minors = 0;
    for (char c : position.board) {
        if (std::strchr("PpRrQq", c)) ++heavy;
        if (std::strchr("NnBb", c)) ++minors;
    }
    if (heavy == 0 && minors <= 1) return "insufficient material";
    if (plies >= kMaxPlies) return "ply cap";
    return "";
}

// Keeps one side's clock: charges an answer, adds the increment.
bool Charge(GameResult& r, double clock[2], int side, double ms) {
    r.worst[side] = std::max(r.worst[side], ms);
    clock[side] -= ms;
    if (clock[side] < 0) {
        r.flagged = side;
        r.text = std::string(side == 0 ? "White" : "Black") + " lost on time";
        return false;
    }
    clock[side] += kIncrementMs;
    r.least[side] = std::min(r.least[side], clock[side]);
    return true;
}

std::string Cs(double ms) { return std::to_string(static_cast<long long>(std::max(0.0, ms) / 10)); }

GameResult XboardGame() {
    GameResult r;
    Engine engines[2];
    for (Engine& e : engines) {
        if (!e.start()) return {"engine not started"};
        e.send("xboard");
        e.send("protover 2");
        e.until("feature done=1");
        for (const char* line : {"new", "hard", "nopost", "level 0 0:05 0.1", "force"}) e.send(line);
    }
    chess::Position position = chess::startPosition();
    double clock[2] = {kBaseMs, kBaseMs};
    std::string last;
    std::vector<std::string> seen;
    for (int ply = 0;; ++ply) {
        if (r.text = GameOver(position, ply, seen); !r.text.empty()) return r;
        const int side = position.whiteToMove ? 0 : 1;
        Engine& e = engines[side];
        e.send("time " + Cs(clock[side]));
        e.send("otim " + Cs(clock[1 - side]));
        const Clock::time_point start = Clock::now();
        if (ply < 2) {
            // Each engine is told its side by "go" on its first move.
            if (ply == 1) e.send(last);
            e.send("go");
        } else {
            e.send(last);
        }
        std::optional<std::string> line;
        while ((line = e.process.readLine(std::chrono::milliseconds(static_cast<int>(clock[side]) + 2000)))) {
            if (line->rfind("move ", 0) == 0 || *line == "resign" || line->rfind("1-0", 0) == 0 ||
                line->rfind("0-1", 0) == 0 || line->rfind("1/2-1/2", 0) == 0)
                break;
        }
        if (!line) return {"no answer from " + std::string(side == 0 ? "White" : "Black")};
        if (!Charge(r, clock, side, MsSince(start))) return r;
        if (line->rfind("move ", 0) != 0) {
            r.text = *line;
            return r;
        }
        last = line->substr(5);
        if (!chess::makeMove(position, last)) return {"illegal move " + last};
    }
}

GameResult UciGame() {
    GameResult r;
    Engine engines[2];
    for (Engine& e : engines) {
        if (!e.start()) return {"engine not started"};
        e.send("uci");
        e.send("setoption name Ponder value true");
        e.send("ucinewgame");
        e.send("isready");
        e.until("readyok");
    }
    chess::Position position = chess::startPosition();
    std::string moves;
    std::string predicted[2]; // the move each side ponders on ("" when it does not ponder)
    double clock[2] = {kBaseMs, kBaseMs};
    std::string lastMove;
    auto times = [&] {
        return "wtime " + std::to_string(static_cast<long long>(clock[0])) + " btime " +
               std::to_string(static_cast<long long>(clock[1])) + " winc " + std::to_string(kIncrementMs) +
               " binc " + std::to_string(kIncrementMs);
    };
    std::vector<std::string> seen;
    for (int ply = 0;; ++ply) {
        if (r.text = GameOver(position, ply, seen); !r.text.empty()) return r;
        const int side = position.whiteToMove ? 0 : 1;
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
            e.send("position startpos" + (moves.empty() ? "" : " moves" + moves));
            start = Clock::now();
            e.send("go " + times());
        }
        predicted[side].clear();
        const auto line = e.until("bestmove", std::chrono::milliseconds(static_cast<int>(clock[side]) + 2000));
        if (!line) return {"no answer from " + std::string(side == 0 ? "White" : "Black")};
        if (!Charge(r, clock, side, MsSince(start))) return r;
        char best[16] = {}, ponder[16] = {};
        const int words = std::sscanf(line->c_str(), "bestmove %15s ponder %15s", best, ponder);
        lastMove = best;
        if (!chess::makeMove(position, lastMove)) return {"illegal move " + lastMove};
        moves += " " + lastMove;
        if (words == 2) {
            predicted[side] = ponder;
            e.send("position startpos moves" + moves + " " + ponder);
            e.send("go ponder " + times());
        }
    }
}

void Report(const char* protocol, int n, const GameResult& r) {
    std::printf("%s game %d: %s (%s); longest answer White %.0f ms, Black %.0f ms; least clock left White %.0f ms, "
                "Black %.0f ms\n",
                protocol, n, r.text.c_str(), r.flagged >= 0 ? "LOST ON TIME" : "no loss on time", r.worst[0],
                r.worst[1], r.least[0], r.least[1]);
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
        const GameResult x = XboardGame();
        Report("XBoard (hard)", n, x);
        const GameResult u = UciGame();
        Report("UCI (ponder)", n, u);
        lost += (x.flagged >= 0) + (u.flagged >= 0);
    }
    std::printf("games lost on time: %d of %d\n", lost, 2 * games);
    return 0;
}
