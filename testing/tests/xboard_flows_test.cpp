#include "testing/xboard_flows.h"
#include "testing/xboard_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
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
    // Its "st 3" lasts 300 ms with --slow-st; a third of 10 s is the faulty
    // think of --board-drops-clock, a fifth the flow's bound (the sound fake
    // answers at once).
    config.stepPause = Milliseconds(50);
    config.searchWindow = Milliseconds(600);
    config.walkPauses = {Milliseconds(50), Milliseconds(100)};
    config.boardClock = 1000;
    // It plays Chess960 ("variant fischerandom") and says so.
    config.variants = {"fischerandom"};
    return config;
}

// The flows that fail, with their reports.
std::map<std::string, std::string> failures(const enginetest::XboardFlowsConfig& config)
{
    std::map<std::string, std::string> failed;
    for (const auto& flow : enginetest::xboardFlowNames()) {
        auto result = enginetest::runXboardFlow(config, flow);
        const bool noSetboard =
            std::find(config.args.begin(), config.args.end(), "--no-setboard") != config.args.end();
        EXPECT_EQ(result.skipped, noSetboard && flow == "fifty-move-claim") << flow << ": " << result.report;
        if (!result.passed && !result.skipped)
            failed[flow] = result.report;
    }
    return failed;
}

// failures() of each configuration, run side by side: the fakes mostly wait.
std::vector<std::map<std::string, std::string>> failuresOfEach(const std::vector<std::vector<std::string>>& faults)
{
    std::vector<std::future<std::map<std::string, std::string>>> runs;
    for (const auto& f : faults)
        runs.push_back(std::async(std::launch::async, [f] { return failures(fake(f)); }));
    std::vector<std::map<std::string, std::string>> results;
    for (auto& run : runs)
        results.push_back(run.get());
    return results;
}

struct FaultCase {
    const char* fault;
    std::map<std::string, std::string> flows; // the flows it fails, with the start of each report
};

TEST(XboardFlows, TheSoundFakePassesEveryFlowWithAndWithoutPingSetboardAndColors)
{
    // Without "hint" the ponder move comes from the pv.
    // With --slow-st a board or "go" comes while an "st" search still runs.
    const std::vector<std::vector<std::string>> configs = {{},           {"--no-ping"}, {"--no-setboard"},
                                                           {"--no-colors"}, {"--record-full-illegal"}, {"--no-hint"},
                                                           {"--slow-st"}, {"--no-setboard", "--slow-st"}};
    const auto results = failuresOfEach(configs);
    for (std::size_t i = 0; i < configs.size(); ++i)
        for (const auto& [flow, report] : results[i])
            ADD_FAILURE() << (configs[i].empty() ? "" : configs[i].front()) << " " << flow << ": " << report;
}

TEST(XboardFlows, EachFaultFailsTheFlowsThatShowIt)
{
    const std::string noMoveIn = "no move within " + std::to_string(fake({}).answerBound.count()) + " ms in ";
    const FaultCase cases[] = {
        {"--no-remove",
         {{"remove", "\"Error (unknown command): remove\" in place of a move"},
          {"remove-after-colors", "\"Illegal move: "}}},
        {"--stale-move-on-new",
         {{"new-during-search", "\"move "},
          {"new-during-ponder", "\"move "},
          {"go-during-ponder", "\"move "},
          {"ponder-hit", "\"move "}}},
        {"--stale-move-on-force",
         {{"force-during-search", "\"move "}, {"force-during-ponder", "\"move "}, {"ponder-hit", "\"move "}}},
        {"--analysis-stops-on-move", {{"analysis-follows", "no thinking line after the move e2e4 in analysis"}}},
        {"--long-game-silent", {{"long-game", "no move, error line or result claim after "}}},
        {"--long-game-unrecorded-move", {{"long-game", "\"Illegal move: "}}},
        {"--long-game-move-after-error", {{"long-game", "\"move "}}},
        {"--silent-after-result",
         {{"analyze-after-result", "no thinking line or error line after \"result\""},
          {"go-after-result", "no move or error line within "}}},
        {"--colors-clear-history", {{"remove-after-colors", "\"Illegal move: "}}},
        {"--silent-on-finished-board", {{"go-on-finished-board", "no result claim or error line within "}}},
        {"--mate-claimed-as-draw",
         {{"go-on-finished-board", "\"1/2-1/2 {Stalemate}\" after \"go\" on the mate board"}}},
        {"--silent-go-after-result", {{"go-after-result", "no move or error line within "}}},
        {"--move-now-lost-with-go", {{"move-now-with-go", "no move within "}}},
        {"--false-draw-claim",
         {{"no-false-draw-claim", "\"1/2-1/2 {Insufficient material}\" on the knight against knight board"}}},
        {"--go-ignored-while-pondering",
         {{"go-during-ponder", noMoveIn + "the game after \"white\", \"time\", \"otim\", "
                               "\"black\" and \"go\" during a ponder search"}}},
        {"--move-now-lost-after-ponder-go",
         {{"go-during-ponder", noMoveIn + "the game after \"white\", \"time\", \"otim\", "
                               "\"black\" and \"go\" during a ponder search on a three-hour clock, and \"?\""}}},
        {"--move-now-lost-after-ponder-hit",
         {{"ponder-hit", noMoveIn + "the game after the hint "},
          {"go-during-ponder", noMoveIn + "the game after \"white\", \"time\", \"otim\", \"black\" and \"go\" "
                               "during a ponder search on a three-hour clock, and \"?\", the reply "}}},
        {"--force-after-ponder-hit-undoes-reply", {{"ponder-hit", "\"move "}}},
        {"--easy-kills-hit-search", {{"ponder-hit", noMoveIn + "the game after the hint "}}},
        {"--fifty-claim-early",
         {{"fifty-move-claim", "\"1/2-1/2 {50 move rule}\" on the rook ending board 8/8/3k4/8/8/3K4/r7/7R w - - 98 "
                               "80 after 1 ply: a fifty-move draw claimed after 99 half-moves"}}},
    };
    std::vector<std::vector<std::string>> faults;
    for (const auto& c : cases)
        faults.push_back({c.fault});
    const auto results = failuresOfEach(faults);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const FaultCase& c = cases[i];
        std::set<std::string> names, wanted;
        for (const auto& [flow, report] : results[i]) {
            names.insert(flow);
            auto expected = c.flows.find(flow);
            if (expected != c.flows.end()) {
                EXPECT_EQ(report.rfind(expected->second, 0), 0u) << c.fault << " " << flow << ": " << report;
            }
        }
        for (const auto& [flow, report] : c.flows)
            wanted.insert(flow);
        EXPECT_EQ(names, wanted) << c.fault;
    }
}

TEST(XboardFlows, TheAnalysisFlowsAreSkippedForAnEngineWithoutAnalyze)
{
    for (const char* flow : {"analysis-follows", "analyze-after-result", "analysis-switches", "analyze-feature"}) {
        auto result = enginetest::runXboardFlow(fake({"--no-analyze"}), flow);
        EXPECT_TRUE(result.skipped) << flow << ": " << result.report;
        EXPECT_EQ(result.report, "the engine announces analyze=0") << flow;
    }
}

// The faults of board switches and time controls, each failing its own flow
// alone; the report holds the text given.
TEST(XboardFlows, EachBoardSwitchAndTimeControlFaultFailsItsFlow)
{
    const std::string noMoveIn = "no move within " + std::to_string(fake({}).boardClock * 10 / 5) + " ms";
    const struct {
        const char* fault;
        const char* flow;
        std::string text;
    } cases[] = {
        {"--analysis-lags-board", "analysis-switches",
         ": a thinking line of an earlier board after \"exit\", \"force\", the board "},
        // The old search's lines or its move after the new board was read.
        {"--search-runs-on", "board-during-search", " of an earlier board"},
        {"--analyze-unsaid", "analyze-feature",
         "\"1 0 0 1 b1c3\" after \"post\" and \"analyze\": the engine analyses, but its feature lines do not say "
         "analyze=1"},
        {"--search-lags-board", "board-during-search",
         ": a thinking line of an earlier board after \"pong "},
        {"--board-drops-clock", "board-keeps-time",
         noMoveIn + " of \"go\" after \"level 0 1 0\", the board r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/"
                    "1PP1QPPP/R4RK1 w - - 0 38, \"time 1000\" and \"otim 1000\" (a fifth of the clock)"},
    };
    std::vector<std::vector<std::string>> faults;
    for (const auto& c : cases)
        faults.push_back({c.fault});
    const auto results = failuresOfEach(faults);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_EQ(results[i].size(), 1u) << cases[i].fault;
        const auto& [flow, report] = *results[i].begin();
        EXPECT_EQ(flow, cases[i].flow) << cases[i].fault;
        EXPECT_NE(report.find(cases[i].text), std::string::npos) << cases[i].fault << ": " << report;
    }
}

// The variants feature names exactly the variants the engine plays, "normal"
// among them; one that plays normal chess only may leave it out.
TEST(XboardFlows, TheVariantsFeatureNamesExactlyTheVariantsTheEnginePlays)
{
    const struct {
        const char* announced; // "-": no variants feature
        std::vector<std::string> plays;
        const char* failure; // null: passes
    } cases[] = {
        {"normal,fischerandom", {"fischerandom"}, nullptr},
        {"fischerandom,normal", {"fischerandom"}, nullptr},
        {"normal", {}, nullptr},
        {"-", {}, nullptr},
        {"normal,fischerandom,nocastle", {"fischerandom", "nocastle"}, nullptr},
        {"-", {"fischerandom"},
         "no \"variants\" feature, though the engine plays fischerandom,normal (interfaces offer a variant only "
         "where the feature names it)"},
        {"normal", {"fischerandom"}, "variants=\"normal\" where the engine plays fischerandom,normal; it leaves out "
                                     "\"fischerandom\""},
        {"normal,fischerandom", {},
         "variants=\"normal,fischerandom\" where the engine plays normal; it names \"fischerandom\", which it does "
         "not play"},
        {"fischerandom", {"fischerandom"}, "variants=\"fischerandom\" where the engine plays fischerandom,normal; it "
                                           "leaves out \"normal\""},
        {"normal, fischerandom", {"fischerandom"},
         "variants=\"normal, fischerandom\" where the engine plays fischerandom,normal; it names \" fischerandom\", "
         "which it does not play; it leaves out \"fischerandom\""},
        {"normal,fischerandom,nocastle", {"fischerandom"},
         "variants=\"normal,fischerandom,nocastle\" where the engine plays fischerandom,normal; it names "
         "\"nocastle\", which it does not play"},
    };
    for (const auto& c : cases) {
        auto config = fake({"--variants", c.announced});
        config.variants = c.plays;
        auto result = enginetest::runXboardFlow(config, "variants-feature");
        EXPECT_FALSE(result.skipped) << c.announced;
        EXPECT_EQ(result.passed, c.failure == nullptr) << c.announced << ": " << result.report;
        if (c.failure) {
            EXPECT_EQ(result.report.rfind(c.failure, 0), 0u) << c.announced << ": " << result.report;
        }
    }
}

// Every session holds a move line to "move <move>": the flow the line comes
// in fails, whichever it is.
TEST(XboardFlows, AMoveLineWithAnythingAfterTheMoveFailsTheFlow)
{
    auto result = enginetest::runXboardFlow(fake({"--move-trailing-blank"}), "remove");
    EXPECT_FALSE(result.passed);
    EXPECT_EQ(result.report.rfind("a line the protocol does not allow: XBoard does not allow this engine line (a move "
                                  "line that is not exactly \"move <move>\"",
                                  0),
              0u)
        << result.report;
}

// Neither "hint" nor a pv names the move the engine ponders on: the first
// legal move goes as the reply and the flow plays on, not skipped.
TEST(XboardFlows, ThePonderHitFlowPlaysOnWithoutAPonderMove)
{
    auto sound = enginetest::runXboardFlow(fake({"--no-hint", "--short-pv"}), "ponder-hit");
    EXPECT_FALSE(sound.skipped) << sound.report;
    EXPECT_TRUE(sound.passed) << sound.report;
}

// "edit" cannot send the half-move clock the fifty-move flow sets.
TEST(XboardFlows, TheFiftyMoveFlowIsSkippedForAnEngineWithoutSetboard)
{
    auto result = enginetest::runXboardFlow(fake({"--no-setboard"}), "fifty-move-claim");
    EXPECT_TRUE(result.skipped) << result.report;
    EXPECT_EQ(result.report, "the engine announces no setboard, and \"edit\" sends no half-move clock");
}

TEST(XboardPvWord, SkipsMoveNumbersAndWordsThatNameNoSquare)
{
    const struct {
        const char* line;
        int index;
        const char* word;
    } cases[] = {
        {" 3     22       0        191   :-| 1. Nc3 Nf6 2. Nf3 [nps:19100|depth:3/5]", 0, "Nc3"},
        {" 3     22       0        191   :-| 1. Nc3 Nf6 2. Nf3 [nps:19100|depth:3/5]", 1, "Nf6"},
        {" 9   -600      12      20000  X-( 8. ... Kh8 9. Qh5", 0, "Kh8"},
        {"4 31 10 2000 O-O e5. Nf3 Nc6.", 0, "O-O"},
        {"4 31 10 2000 O-O e5. Nf3 Nc6.", 1, "e5"},
        {"4 31 10 2000 0-0-0+ d5", 0, "0-0-0+"},
        {"5 20 3 900 e2e4 e7e5", 1, "e7e5"},
        {"5 20 3 900 :-D", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(enginetest::xboardPvWord(c.line, c.index), c.word) << c.line << " #" << c.index;
}

} // namespace
