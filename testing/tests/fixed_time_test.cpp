#include "testing/fixed_time.h"

#include <gtest/gtest.h>

#include <future>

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

// The ponder-hit checks with a short pause, twice the bound of the "level"
// and UCI cases; the fake answers at once (with the fault, after the time
// pondered).
enginetest::FixedTimeConfig ponderHit(enginetest::FixedTimeCheck check, std::vector<std::string> faults)
{
    enginetest::FixedTimeConfig config;
    config.program = enginetest::programPath("stress_fake_engine");
    config.args = std::move(faults);
    config.check = check;
    config.hits = 2;
    const auto bound = enginetest::scaled(enginetest::Milliseconds(500));
    config.pause = 2 * bound;
    // On "st" a move after a hit must come within the pause, whatever the bound.
    if (check != enginetest::FixedTimeCheck::ponderHitSt)
        config.moveBound = bound;
    return config;
}

constexpr enginetest::FixedTimeCheck kPonderHitChecks[] = {
    enginetest::FixedTimeCheck::ponderHitSt, enginetest::FixedTimeCheck::ponderHitLevel,
    enginetest::FixedTimeCheck::ponderHitUci};

// The three checks side by side, each with its own fake: they mostly wait.
std::vector<enginetest::FixedTimeResult> ponderHits(const std::vector<std::string>& faults)
{
    std::vector<std::future<enginetest::FixedTimeResult>> runs;
    for (auto check : kPonderHitChecks)
        runs.push_back(std::async(std::launch::async, [check, faults] { return enginetest::runFixedTime(ponderHit(check, faults)); }));
    std::vector<enginetest::FixedTimeResult> results;
    for (auto& run : runs)
        results.push_back(run.get());
    return results;
}

TEST(FixedTime, PonderHitsKeepTheMoveTime)
{
    const auto results = ponderHits({});
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto check = kPonderHitChecks[i];
        const auto& result = results[i];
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
    const auto results = ponderHits({"--ponder-time-added"});
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto& c = cases[i];
        const auto& result = results[i];
        ASSERT_EQ(c.check, kPonderHitChecks[i]);
        EXPECT_FALSE(result.passed);
        EXPECT_EQ(result.report.rfind("no move within", 0), 0u) << result.report;
        EXPECT_NE(result.report.find(c.report), std::string::npos) << result.report;
        EXPECT_NE(result.report.find(" 1 after a pause of "), std::string::npos) << result.report;
    }
}

} // namespace
