#include "testing/xboard_flows.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using enginetest::Milliseconds;

// The fake with a game record of 40 plies; it answers at once.
enginetest::XboardFlowsConfig fake(std::vector<std::string> faults)
{
    enginetest::XboardFlowsConfig config;
    config.program = enginetest::programPath("stress_fake_engine");
    config.args = std::move(faults);
    config.args.insert(config.args.end(), {"--record", "40"});
    config.records = {40};
    config.farLength = 120;
    config.quietWindow = Milliseconds(100);
    config.searchPause = Milliseconds(100);
    config.answerBound = enginetest::scaled(Milliseconds(2000));
    config.moveNow = Milliseconds(200);
    return config;
}

// The flows that fail, with their reports.
std::map<std::string, std::string> failures(const enginetest::XboardFlowsConfig& config)
{
    std::map<std::string, std::string> failed;
    for (const auto& flow : enginetest::xboardFlowNames()) {
        auto result = enginetest::runXboardFlow(config, flow);
        EXPECT_FALSE(result.skipped) << flow << ": " << result.report;
        if (!result.passed)
            failed[flow] = result.report;
    }
    return failed;
}

struct FaultCase {
    const char* fault;
    std::set<std::string> flows; // the flows it fails
    const char* report;          // the start of each of their reports
};

TEST(XboardFlows, TheSoundFakePassesEveryFlowWithAndWithoutPingAndSetboard)
{
    for (auto faults :
         {std::vector<std::string>{}, {"--no-ping"}, {"--no-setboard"}, {"--record-full-illegal"}})
        for (const auto& [flow, report] : failures(fake(faults)))
            ADD_FAILURE() << (faults.empty() ? "" : faults.front()) << " " << flow << ": " << report;
}

TEST(XboardFlows, EachFaultFailsTheFlowsThatShowIt)
{
    const FaultCase cases[] = {
        {"--no-remove", {"remove"}, "\"Error (unknown command): remove\" in place of a move"},
        {"--stale-move-on-new", {"new-during-search", "new-during-ponder"}, "\"move "},
        {"--stale-move-on-force", {"force-during-search", "force-during-ponder"}, "\"move "},
        {"--analysis-stops-on-move", {"analysis-follows"}, "no thinking line after the move e2e4 in analysis"},
        {"--long-game-silent", {"long-game"}, "no move, error line or result claim after "},
        {"--long-game-unrecorded-move", {"long-game"}, "\"Illegal move: "},
        {"--long-game-move-after-error", {"long-game"}, "\"move "},
        {"--silent-after-result", {"analyze-after-result"}, "no thinking line or error line after \"result\""},
    };
    for (const auto& c : cases) {
        auto failed = failures(fake({c.fault}));
        std::set<std::string> names;
        for (const auto& [flow, report] : failed) {
            names.insert(flow);
            EXPECT_EQ(report.rfind(c.report, 0), 0u) << c.fault << " " << flow << ": " << report;
        }
        EXPECT_EQ(names, c.flows) << c.fault;
    }
}

TEST(XboardFlows, TheAnalysisFlowsAreSkippedForAnEngineWithoutAnalyze)
{
    for (const char* flow : {"analysis-follows", "analyze-after-result"}) {
        auto result = enginetest::runXboardFlow(fake({"--no-analyze"}), flow);
        EXPECT_TRUE(result.skipped) << flow << ": " << result.report;
        EXPECT_EQ(result.report, "the engine announces analyze=0") << flow;
    }
}

} // namespace
