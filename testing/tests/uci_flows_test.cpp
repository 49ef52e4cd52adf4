#include "testing/uci_flows.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The fake answers at once.
enginetest::UciFlowsConfig fake(std::vector<std::string> faults)
{
    enginetest::UciFlowsConfig config;
    config.program = enginetest::programPath("stress_fake_engine");
    config.args = std::move(faults);
    config.quietWindow = enginetest::Milliseconds(100);
    config.answerBound = enginetest::scaled(enginetest::Milliseconds(1000));
    return config;
}

// The flows that fail, with their reports.
std::map<std::string, std::string> failures(const enginetest::UciFlowsConfig& config)
{
    std::map<std::string, std::string> failed;
    for (const auto& flow : enginetest::uciFlowNames()) {
        auto result = enginetest::runUciFlow(config, flow);
        if (!result.passed)
            failed[flow] = result.report;
    }
    return failed;
}

TEST(UciFlows, TheSoundFakePassesEveryFlow)
{
    for (const auto& [flow, report] : failures(fake({})))
        ADD_FAILURE() << flow << ": " << report;
}

TEST(UciFlows, EachFaultFailsTheFlowsThatShowItOnBothBoards)
{
    const std::set<std::string> held = {"ponder-stop", "ponder-ponderhit", "infinite-stop"};
    const struct {
        std::vector<std::string> faults;
        std::set<std::string> flows; // the flows it fails
        const char* report;          // in each of their reports, once per board
    } cases[] = {
        {{"--ends-without-moves"}, held, "\"bestmove 0000\" before the \"readyok\" of an \"isready\" during \"go "},
        {{"--ends-without-moves", "--readyok-first"}, held, "\"bestmove 0000\" within 100 ms after \"readyok\", unasked"},
        {{"--holds-without-moves"}, {"plain-go"}, "no \"bestmove\" within "},
        {{"--stop-answers-twice"}, {"ponder-stop", "infinite-stop"}, "\": a second answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults.back());
        auto failed = failures(fake(c.faults));
        std::set<std::string> names;
        for (const auto& [flow, report] : failed) {
            names.insert(flow);
            // The stalemate's report, then the mate's.
            const auto mate = report.find("on the mate: ");
            ASSERT_EQ(report.rfind("on the stalemate: ", 0), 0u) << flow << ": " << report;
            ASSERT_NE(mate, std::string::npos) << flow << ": " << report;
            EXPECT_NE(report.substr(0, mate).find(c.report), std::string::npos) << flow << ": " << report;
            EXPECT_NE(report.find(c.report, mate), std::string::npos) << flow << ": " << report;
        }
        EXPECT_EQ(names, c.flows);
    }
}

TEST(UciFlows, AnUnknownFlowFails)
{
    auto result = enginetest::runUciFlow(fake({}), "ponder");
    EXPECT_FALSE(result.passed);
    EXPECT_EQ(result.report, "no flow named \"ponder\"");
}

} // namespace
