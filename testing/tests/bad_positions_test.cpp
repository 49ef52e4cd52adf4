#include "testing/bad_positions.h"

#include <gtest/gtest.h>

namespace {

using enginetest::BadPositionsConfig;

std::map<std::string, std::string> failures(const BadPositionsConfig& config)
{
    std::map<std::string, std::string> failed;
    for (const auto& c : enginetest::badPositionCases()) {
        auto result = enginetest::runBadPosition(config, c);
        if (!result.passed)
            failed[c.name] = result.report;
    }
    return failed;
}

BadPositionsConfig fake(std::vector<std::string> faults, int refusalExit = -1)
{
    BadPositionsConfig config;
    config.program = enginetest::programPath("stress_fake_engine");
    config.args = std::move(faults);
    config.refusalExit = refusalExit;
    return config;
}

TEST(BadPositions, EachCaseIsRefusedByTheRulesOrAPositionTheyTake)
{
    for (const auto& c : enginetest::badPositionCases()) {
        std::string why;
        auto position = enginetest::chess::fromUciPosition(c.position, &why);
        EXPECT_EQ(!position, c.refused) << c.name << ": " << why;
        if (position) {
            EXPECT_FALSE(enginetest::chess::legalMoves(*position).empty()) << c.name;
        }
    }
}

TEST(BadPositions, AnEngineThatRefusesWithBestmove0000OrPlaysThePositionPasses)
{
    auto failed = failures(fake({}));
    for (const auto& [name, report] : failed)
        ADD_FAILURE() << name << ": " << report;
}

TEST(BadPositions, AMoveOfAnotherPositionFailsEachRefusedCase)
{
    auto failed = failures(fake({"--start-when-refused"}));
    for (const auto& c : enginetest::badPositionCases()) {
        ASSERT_EQ(failed.count(c.name), c.refused ? 1u : 0u) << c.name;
        if (c.refused) {
            EXPECT_NE(failed[c.name].find("a refused position answered with a move: \"bestmove "), std::string::npos)
                << failed[c.name];
        }
    }
}

TEST(BadPositions, AnEngineSpecifiedToExitMustExitWithItsCodeOnABoardItCannotSetUp)
{
    // Exit code 255: right for every refused case.
    EXPECT_TRUE(failures(fake({"--exit-when-refused"}, 255)).empty());
    // Another code is wrong.
    auto wrongCode = failures(fake({"--exit-when-refused"}, 1));
    for (const auto& c : enginetest::badPositionCases()) {
        if (c.refused) {
            EXPECT_NE(wrongCode[c.name].find("the engine exited with code 255 (its refusal is to exit with code 1)"),
                      std::string::npos)
                << c.name << ": " << wrongCode[c.name];
        }
    }
    // An engine that exits only on a malformed field: there its exit refuses, elsewhere it is wrong.
    auto malformedOnly = fake({"--exit-when-refused"});
    malformedOnly.malformedExit = 255;
    auto exited = failures(malformedOnly);
    for (const auto& c : enginetest::badPositionCases())
        EXPECT_EQ(exited.count(c.name), c.refused && !c.malformed ? 1u : 0u) << c.name;
    // "bestmove 0000" stands in for the exit only where the exit is not required.
    auto answered = failures(fake({}, 255));
    for (const auto& c : enginetest::badPositionCases())
        EXPECT_EQ(answered.count(c.name), c.exitRequired ? 1u : 0u) << c.name;
}

} // namespace
