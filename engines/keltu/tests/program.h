#pragma once
// The real program in a scratch folder, driven over its standard input.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "testing/chess_rules.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace keltu::test {

using Lines = std::vector<std::string>;
const enginetest::Milliseconds wait = enginetest::defaultTimeout();

inline bool isThinkingLine(const std::string& line) {
    static const std::regex thinking(R"(^\d+ -?\d+ \d+ \d+( \.)?( \S+)*( M\d+)?$)");
    return std::regex_match(line, thinking);
}

// Consecutive boards of an opening: the side to move alternates, so no
// variation of one board is legal on the next.
inline const Lines& openingWalk() {
    static const Lines boards = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
        "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
        "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
        "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
        "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4",
        "r1bqkbnr/1ppp1ppp/p1n5/4p3/B3P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 1 4",
        "r1bqkb1r/1ppp1ppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 2 5",
        "r1bqkb1r/1ppp1ppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 3 5",
        "r1bqk2r/1pppbppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQ1RK1 w kq - 4 6",
        "r1bqk2r/1pppbppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQR1K1 b kq - 5 6",
    };
    return boards;
}

// True when `moves` can be played one after another from `fen`.
inline bool playableOn(const std::string& fen, const Lines& moves) {
    std::string command = "position fen " + fen + " moves";
    for (const std::string& m : moves) command += " " + m;
    return enginetest::chess::fromUciPosition(command).has_value();
}

inline Lines withoutThinking(Lines lines) {
    lines.erase(std::remove_if(lines.begin(), lines.end(), isThinkingLine), lines.end());
    return lines;
}

class Program {
public:
    using Files = std::vector<std::pair<std::string, std::string>>;
    explicit Program(const Files& files = {}) {
        for (const auto& [name, text] : files) scratch.write(name, text);
        // The shell's process id stays the program's after exec.
        started = process.start("/bin/sh", {"-c", "echo $$ > pid; exec \"$0\"", enginetest::programPath("keltu")},
                                scratch.path().string());
    }
    void send(const Lines& lines) {
        for (const std::string& l : lines) process.send(l);
    }
    // Everything printed after the lines sent, up to the "pong" of a sync.
    Lines sync() {
        process.send("ping 999");
        const auto line = process.expect("pong 999", wait);
        Lines lines = process.before();
        if (!line) lines.push_back("<no pong>");
        return lines;
    }
    // Enters XBoard mode and reads up to the book line.
    Lines enter(bool protover2 = false) {
        send({"xboard"});
        if (protover2) send({"protover 2"});
        const auto line = process.expectMatch(R"(^\d+ positions in book\.$)", wait);
        Lines lines = process.before();
        if (line) lines.push_back(*line);
        return lines;
    }
    pid_t pid() const { return static_cast<pid_t>(std::stol(enginetest::ScratchDir::read(scratch.file("pid")))); }
    enginetest::ScratchDir scratch;
    enginetest::EngineProcess process;
    bool started = false;
};

} // namespace keltu::test
