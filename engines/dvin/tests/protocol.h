#pragma once
// The real program over pipes, started in a scratch folder of its own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace dvin::test {

using Lines = std::vector<std::string>;

inline const char* const kBanner = "Dvin Chess Engine, V3.5";
// Generous: start-up fills 42 MB of tables, slow on a loaded machine.
inline const enginetest::Milliseconds kWait = enginetest::defaultTimeout();

class ProgramTest : public ::testing::Test {
protected:
    void start(const std::vector<std::string>& args = {})
    {
        ASSERT_TRUE(engine.start(enginetest::programPath("dvin"), args, folder.path().string()));
        auto first = engine.readLine(kWait);
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(*first, kBanner);
        for (int i = 0; i < 5; ++i)
            notice.push_back(engine.readLine(kWait).value_or(""));
    }
    void send(const Lines& lines)
    {
        for (const std::string& line : lines)
            engine.send(line);
    }
    // Sends the lines, then "isready"; returns what came before "readyok".
    Lines exchange(const Lines& lines, enginetest::Milliseconds timeout = kWait)
    {
        send(lines);
        engine.send("isready");
        EXPECT_TRUE(engine.expect("readyok", timeout)) << (lines.empty() ? "" : lines.front());
        return engine.before();
    }
    std::string bestmove(enginetest::Milliseconds timeout = kWait)
    {
        auto line = engine.expectPrefix("bestmove", timeout);
        EXPECT_TRUE(line.has_value());
        return line.value_or("");
    }
    Lines notice;  // the five lines after the banner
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

} // namespace dvin::test
