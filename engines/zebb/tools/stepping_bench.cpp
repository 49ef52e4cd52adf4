// zebb_stepping_bench [--boards N] [--program PATH]: how soon Zebb follows an
// interface that steps through a game while the engine searches.
// UCI: every 75 ms "stop", "position fen <FEN>", "go movetime 3000" written
// together; per board the milliseconds from the "stop" to the "bestmove" of
// the search it ends. XBoard: every 200 ms "setboard <FEN>", "post", "st 3",
// "go" written together; per board the milliseconds from writing them to the
// last thinking line of the board before (0 when none came after). Prints the
// median and the largest of each; fails on nothing but an engine that cannot
// be started.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "bench_engine.h"
#include "testing/chess_rules.h"

namespace {

using zebbbench::Engine;
using zebbbench::Program;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace chess = enginetest::chess;

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string Fen(const chess::Position& p) {
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = p.board[rank * 8 + file];
            if (c == '.') {
                ++empty;
                continue;
            }
            if (empty > 0) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty > 0) fen += static_cast<char>('0' + empty);
        if (rank > 0) fen += '/';
    }
    fen += p.whiteToMove ? " w " : " b ";
    std::string castle;
    for (int i = 0; i < 4; ++i)
        if (p.castle[i]) castle += "KQkq"[i];
    fen += castle.empty() ? "-" : castle;
    fen += " ";
    if (p.enPassant < 0) fen += "-";
    else fen += std::string{static_cast<char>('a' + p.enPassant % 8), static_cast<char>('1' + p.enPassant / 8)};
    return fen + " " + std::to_string(p.halfmoves) + " " + std::to_string(p.fullmoves);
}

// The boards of a game after its first 1, 2, ... moves: the side to move
// alternates, so a variation of one board is no variation of the next.
std::vector<std::string> Boards(int n) {
    std::vector<std::string> boards;
    chess::Position p = chess::startPosition();
    for (const std::string& m : chess::longGame(n)) {
        chess::makeMove(p, m);
        boards.push_back(Fen(p));
    }
    return boards;
}

struct Line {
    Clock::time_point read;
    std::string text;
};

// Every line read until `until`.
void ReadUntil(Engine& e, Clock::time_point until, std::vector<Line>& lines) {
    for (auto now = Clock::now(); now < until; now = Clock::now()) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now) + 1ms;
        if (auto l = e.process.readLine(wait)) lines.push_back({Clock::now(), *l});
    }
}

void Report(const char* what, std::vector<double> ms) {
    if (ms.empty()) {
        std::printf("%s: no figures\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%s: %zu boards, median %.1f ms, largest %.1f ms\n", what, ms.size(), ms[ms.size() / 2], ms.back());
}

void UciStepping(const std::vector<std::string>& boards) {
    Engine e;
    if (!e.start()) return;
    e.process.send("uci");
    e.process.send("isready");
    e.process.expect("readyok", 30s);
    std::vector<Clock::time_point> stops;
    std::vector<Line> lines;
    for (const std::string& fen : boards) {
        stops.push_back(Clock::now());
        e.process.sendRaw("stop\nposition fen " + fen + "\ngo movetime 3000\n");
        ReadUntil(e, stops.back() + 75ms, lines);
    }
    stops.push_back(Clock::now());
    e.process.send("stop");
    e.process.send("isready");
    for (auto l = e.process.readLine(30s); l; l = e.process.readLine(30s)) {
        lines.push_back({Clock::now(), *l});
        if (*l == "readyok") break;
    }
    // The n-th "bestmove" ends the n-th search, which the stop after its board ends.
    std::vector<double> ms;
    std::size_t n = 0;
    for (const Line& l : lines)
        if (l.text.rfind("bestmove", 0) == 0 && ++n < stops.size()) ms.push_back(MsBetween(stops[n], l.read));
    if (n != boards.size()) std::printf("UCI: %zu bestmoves for %zu searches\n", n, boards.size());
    Report("UCI, stop to bestmove", ms);
    e.process.send("quit");
}

// The variation of an XBoard thinking line ("depth score time nodes moves...").
std::vector<std::string> Variation(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.size() < 5 || words[0].find_first_not_of("0123456789") != std::string::npos) return {};
    return {words.begin() + 4, words.end()};
}

bool VariationOn(const std::string& fen, const std::vector<std::string>& moves) {
    std::string command = "position fen " + fen + " moves";
    for (const std::string& m : moves) command += " " + m;
    return chess::fromUciPosition(command).has_value();
}

void XboardStepping(const std::vector<std::string>& boards) {
    Engine e;
    if (!e.start()) return;
    e.process.send("xboard");
    e.process.send("protover 2");
    e.process.expect("feature done=1", 30s);
    std::vector<double> ms;
    for (std::size_t i = 0; i < boards.size(); ++i) {
        const auto sent = Clock::now();
        e.process.sendRaw("setboard " + boards[i] + "\npost\nst 3\ngo\n");
        std::vector<Line> lines;
        ReadUntil(e, sent + 200ms, lines);
        if (i == 0) continue;
        double late = 0;
        for (const Line& l : lines) {
            const std::vector<std::string> pv = Variation(l.text);
            if (!pv.empty() && VariationOn(boards[i - 1], pv) && !VariationOn(boards[i], pv))
                late = std::max(late, MsBetween(sent, l.read));
        }
        ms.push_back(late);
    }
    e.process.send("force");
    e.process.send("quit");
    Report("XBoard, new board to the last line of the board before", ms);
}

} // namespace

int main(int argc, char** argv) {
    int boards = 40;
    Program = enginetest::programPath("zebb");
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--boards") == 0) boards = std::max(2, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--program") == 0) Program = argv[i + 1];
    }
    {
        Engine probe;
        if (!probe.start()) {
            std::fprintf(stderr, "cannot start %s\n", Program.c_str());
            return 1;
        }
    }
    const std::vector<std::string> list = Boards(boards);
    UciStepping(list);
    XboardStepping(list);
    return 0;
}
