#pragma once
// The real program in a scratch folder (with the solved "KPK.dat" unless asked
// otherwise); standard error goes to "stderr.txt" there.
#include <filesystem>
#include <string>
#include <vector>

#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace cavore::test {

using Lines = std::vector<std::string>;
inline const enginetest::Milliseconds Wait = enginetest::defaultTimeout();

class Program {
public:
    explicit Program(bool withKpk = true, const std::vector<std::string>& args = {}) { start(withKpk, args); }
    void start(bool withKpk, const std::vector<std::string>& args)
    {
        if (withKpk) std::filesystem::copy_file(CAVORE_KPK_FILE, scratch.file("KPK.dat"));
        std::string command = "exec '" + enginetest::programPath("cavore") + "'";
        for (const std::string& a : args) command += " '" + a + "'";
        command += " 2>stderr.txt";
        started = process.start("/bin/sh", {"-c", command}, scratch.path().string());
    }
    void send(const Lines& lines)
    {
        for (const std::string& l : lines) process.send(l);
    }
    // The lines up to and including the first starting with `prefix`.
    Lines until(const std::string& prefix, enginetest::Milliseconds timeout = Wait)
    {
        auto line = process.expectPrefix(prefix, timeout);
        Lines lines = process.before();
        if (line) lines.push_back(*line);
        else lines.push_back("<no line starting with " + prefix + ">");
        return lines;
    }
    // Output after the lines sent, up to a "readyok" answering a sync.
    Lines sync(enginetest::Milliseconds timeout = Wait)
    {
        process.send("isready");
        auto line = process.expect("readyok", timeout);
        Lines lines = process.before();
        if (!line) lines.push_back("<no readyok>");
        return lines;
    }
    std::string file(const std::string& name) { return enginetest::ScratchDir::read(scratch.file(name)); }
    enginetest::ScratchDir scratch;
    enginetest::EngineProcess process;
    bool started = false;
};

inline bool contains(const Lines& lines, const std::string& line)
{
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

inline int countPrefix(const Lines& lines, const std::string& prefix)
{
    int n = 0;
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

} // namespace cavore::test
