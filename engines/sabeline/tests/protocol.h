#pragma once
// The real program over pipes, started in a scratch folder of its own.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "testing/scratch_dir.h"
#include "testing/engine_process.h"

namespace sabeline::test {

using Lines = std::vector<std::string>;

class ProgramTest : public ::testing::Test {
protected:
    // Starts the engine and reads its banner.
    void start()
    {
        ASSERT_TRUE(engine.start(enginetest::programPath("sabeline"), {}, folder.path().string()));
        ASSERT_TRUE(engine.expect("Sabeline 1.4.3 x32 UCI by The Sabeline Authors, Canada"));
    }
    void send(const Lines& lines)
    {
        for (const std::string& line : lines)
            engine.send(line);
    }
    // Sends the lines, then "isready", and returns what came before "readyok".
    Lines exchange(const Lines& lines, enginetest::Milliseconds timeout = enginetest::defaultTimeout())
    {
        send(lines);
        engine.send("isready");
        EXPECT_TRUE(engine.expect("readyok", timeout)) << lines.front();
        return engine.before();
    }
    // Reads up to the bestmove line; the lines before it are in engine.before().
    std::string bestmove(enginetest::Milliseconds timeout = enginetest::defaultTimeout())
    {
        auto line = engine.expectPrefix("bestmove", timeout);
        EXPECT_TRUE(line.has_value());
        return line.value_or("");
    }
    std::string log_text()
    {
        std::ifstream in(folder.path() / "sabeline_log.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    enginetest::ScratchDir folder;
    enginetest::EngineProcess engine;
};

inline int count_prefix(const Lines& lines, const std::string& prefix)
{
    int n = 0;
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0)
            ++n;
    return n;
}

} // namespace sabeline::test
