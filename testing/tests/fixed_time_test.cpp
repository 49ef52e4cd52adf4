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

// The ponder-hit checks with a short pause; the fake answers at once (with
// the fault, after the time pondered).
enginetest::FixedTimeConfig ponderHit(enginetest::FixedTimeCheck check, std::vector<std::string> faults)
{
    enginetest::FixedTimeConfig config;
    config.program = enginetest::programPath("stress_fake_engine");
    config.args = std::move(faults);
    config.check = check;
    config.hits = 2;
    config.pause = enginetest::Milliseconds(1000);
    // On "st" a move after a hit must come within the pause, whatever the bound.
    if (check != enginetest::FixedTimeCheck::ponderHitSt)
        config.moveBound = enginetest::scaled(enginetest::Milliseconds(500));
    return config;
}

TEST(FixedTime, PonderHitsKeepTheMoveTime)
{
    for (auto check : {enginetest::FixedTimeCheck::ponderHitSt, enginetest::FixedTimeCheck::ponderHitLevel,
                       enginetest::FixedTimeCheck::ponderHitUci}) {
        auto result = enginetest::runFixedTime(ponderHit(check, {}));
        EXPECT_TRUE(result.passed) << result.report;
        // Over XBoard its "Hint: " names the reply it ponders on (its UCI "bestmove" names none).
        if (check != enginetest::FixedTimeCheck::ponderHitUci) {
            EXPECT_NE(result.note.find("2 of 2"), std::string::npos) << result.note;
        }
    }
}

TEST(FixedTime, AnEngineThatAddsThePonderTimeToTheMoveFailsAtTheFirstHit)
{
    const struct {
        enginetest::FixedTimeCheck check;
        const char* report;
    } cases[] = {
        {enginetest::FixedTimeCheck::ponderHitSt, "of the reply "},
        {enginetest::FixedTimeCheck::ponderHitLevel, "of the reply "},
        {enginetest::FixedTimeCheck::ponderHitUci, "of \"ponderhit\" after \"go ponder "},
    };
    for (const auto& c : cases) {
        auto result = enginetest::runFixedTime(ponderHit(c.check, {"--ponder-time-added"}));
        EXPECT_FALSE(result.passed);
        EXPECT_EQ(result.report.rfind("no move within", 0), 0u) << result.report;
        EXPECT_NE(result.report.find(c.report), std::string::npos) << result.report;
        EXPECT_NE(result.report.find(" 1 after a pause of "), std::string::npos) << result.report;
    }
}

} // namespace
