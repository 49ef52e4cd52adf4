#pragma once
// The real program in a scratch working folder, with optional files there.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace zebb::test {

using Lines = std::vector<std::string>;
inline const enginetest::Milliseconds Wait = enginetest::defaultTimeout();

class Program {
public:
    explicit Program(const std::map<std::string, std::string>& files = {}) {
        for (const auto& [name, bytes] : files) scratch.write(name, bytes);
        started = process.start(enginetest::programPath("zebb"), {}, scratch.path().string());
    }
    void send(const Lines& lines) {
        for (const std::string& l : lines) process.send(l);
    }
    // The lines up to and including the first starting with `prefix`.
    Lines until(const std::string& prefix, enginetest::Milliseconds timeout = Wait) {
        auto line = process.expectPrefix(prefix, timeout);
        Lines lines = process.before();
        lines.push_back(line ? *line : "<no line starting with " + prefix + ">");
        return lines;
    }
    // An XBoard session, its features read.
    void xboard() {
        send({"xboard", "protover 2"});
        until("feature done=1");
    }
    // The console of a person, who reads numbered moves ("move 1. g1f3").
    void console() { process.setConsoleSession(); }
    // A UCI session, read up to the book notice that follows "uciok".
    void uci() {
        send({"uci"});
        until("info string Opening book");
    }
    // Sends "quit"; the exit code.
    int quit() {
        send({"quit"});
        return process.readUntilExit(Wait).code;
    }
    // The answer to a ping (XBoard) sent now.
    Lines ping(int n) {
        process.send("ping " + std::to_string(n));
        return until("pong " + std::to_string(n));
    }
    std::string file(const std::string& name) { return enginetest::ScratchDir::read(scratch.file(name)); }
    enginetest::ScratchDir scratch;
    enginetest::EngineProcess process;
    bool started = false;
};

// The bytes of a book made by the book writer from `lines` ("moves = score" per line).
inline std::string MakeBook(const std::string& lines) {
    enginetest::ScratchDir work;
    const std::string text = work.write("lines.txt", lines);
    const std::string command = enginetest::programPath("zebb_book") + " " + text + " " + work.file("b.bok");
    EXPECT_EQ(std::system(command.c_str()), 0);
    return enginetest::ScratchDir::read(work.file("b.bok"));
}

inline int countPrefix(const Lines& lines, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}
inline bool contains(const Lines& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

} // namespace zebb::test
