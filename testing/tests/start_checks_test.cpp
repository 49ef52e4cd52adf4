#include "testing/start_checks.h"

#include <gtest/gtest.h>

namespace {

enginetest::StartCheckResult scidStart(std::vector<std::string> faults)
{
    enginetest::StartCheckConfig config;
    config.program = enginetest::programPath("stress_fake_engine");
    config.check = enginetest::StartCheck::scidStart;
    config.args = std::move(faults);
    config.firstLineWait = enginetest::scaled(enginetest::Milliseconds(2000)); // the fake answers at once
    return enginetest::runStartCheck(config);
}

TEST(ScidStart, AnEngineThatAnswersBeforeUciPlays)
{
    auto result = scidStart({});
    EXPECT_TRUE(result.passed) << result.report;
}

TEST(ScidStart, AnEngineSilentUntilUciOrEndingOnSetoptionFails)
{
    const struct {
        const char* fault;
        const char* report;
    } cases[] = {
        {"--silent-until-uci", "Scid's serious game: no line within "},
        {"--ends-on-first-setoption", "Scid's serious game: the engine's output ended after \"setoption name Ponder"},
    };
    for (const auto& c : cases) {
        auto result = scidStart({c.fault});
        EXPECT_FALSE(result.passed) << c.fault;
        EXPECT_EQ(result.report.rfind(c.report, 0), 0u) << c.fault << ": " << result.report;
    }
}

} // namespace
