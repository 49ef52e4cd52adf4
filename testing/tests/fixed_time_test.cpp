#include "testing/fixed_time.h"

#include <gtest/gtest.h>

namespace {

enginetest::FixedTimeConfig fake(std::vector<std::string> faults)
{
    enginetest::FixedTimeConfig config;
    config.program = enginetest::programPath("stress_fake_engine");
    config.args = std::move(faults);
    config.moveBound = enginetest::scaled(enginetest::Milliseconds(2000)); // the fake answers at once
    return config;
}

TEST(FixedTime, AnEngineThatKeepsTheMoveTimeThroughForcePasses)
{
    auto result = enginetest::runFixedTime(fake({}));
    EXPECT_TRUE(result.passed) << result.report;
}

TEST(FixedTime, AnEngineThatLosesTheMoveTimeOnForceFailsAtTheSecondGo)
{
    auto result = enginetest::runFixedTime(fake({"--st-lost-on-force"}));
    EXPECT_FALSE(result.passed);
    EXPECT_EQ(result.report.rfind("no move within", 0), 0u) << result.report;
    EXPECT_NE(result.report.find("of \"go\" after \"force\" and the reply "), std::string::npos) << result.report;
}

} // namespace
