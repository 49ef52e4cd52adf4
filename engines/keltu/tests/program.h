#pragma once
// The real program in a scratch folder, driven over its standard input.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace keltu::test {

using Lines = std::vector<std::string>;
const enginetest::Milliseconds wait = enginetest::defaultTimeout();

inline bool isThinkingLine(const std::string& line) {
    static const std::regex thinking(R"(^\d+ -?\d+ \d+ \d+( \.)?( \S+)*( M\d+)?$)");
    return std::regex_match(line, thinking);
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
