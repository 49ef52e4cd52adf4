#include "testing/uci_flows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>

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

// A flow run by a fake with faults.
struct FlowJob {
    std::vector<std::string> faults;
    std::string flow;
};

// Each job in a fresh fake, up to 24 at a time: the fakes mostly wait.
std::vector<enginetest::UciFlowResult> runAll(const std::vector<FlowJob>& jobs)
{
    std::vector<enginetest::UciFlowResult> results(jobs.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 24; ++i)
        workers.emplace_back([&] {
            for (std::size_t job; (job = next++) < jobs.size();)
                results[job] = enginetest::runUciFlow(fake(jobs[job].faults), jobs[job].flow);
        });
    for (auto& worker : workers)
        worker.join();
    return results;
}

// The flows that fail with each fake's faults, with their reports.
std::vector<std::map<std::string, std::string>> failuresOfEach(const std::vector<std::vector<std::string>>& faults)
{
    const auto& flows = enginetest::uciFlowNames();
    std::vector<FlowJob> jobs;
    for (const auto& f : faults)
        for (const auto& flow : flows)
            jobs.push_back({f, flow});
    const auto results = runAll(jobs);
    std::vector<std::map<std::string, std::string>> failed(faults.size());
    for (std::size_t job = 0; job < results.size(); ++job)
        if (!results[job].passed)
            failed[job / flows.size()][flows[job % flows.size()]] = results[job].report;
    return failed;
}

std::map<std::string, std::string> failures(const std::vector<std::string>& faults)
{
    return failuresOfEach({faults}).front();
}

// failuresOfEach() of the faults of each case of a table.
template <typename Cases>
std::vector<std::map<std::string, std::string>> failuresOfCases(const Cases& cases)
{
    std::vector<std::vector<std::string>> faults;
    for (const auto& c : cases)
        faults.push_back(c.faults);
    return failuresOfEach(faults);
}

TEST(UciFlows, TheSoundFakePassesEveryFlow)
{
    for (const auto& [flow, report] : failures({}))
        ADD_FAILURE() << flow << ": " << report;
}

TEST(UciFlows, EachFaultFailsTheFlowsThatShowItOnBothBoards)
{
    const std::set<std::string> held = {"ponder-stop", "ponder-ponderhit", "infinite-stop"};
    const std::set<std::string> noMoves = {"ponder-stop", "ponder-ponderhit", "infinite-stop", "plain-go"};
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
    const auto failedOfEach = failuresOfCases(cases);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.faults.back());
        const auto& failed = failedOfEach[i];
        std::set<std::string> names;
        for (const auto& [flow, report] : failed) {
            if (!noMoves.count(flow))
                continue; // the flows on other boards: EachFaultOfAUciRuleFailsItsFlowsOnEveryBoard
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

// Every session holds a "bestmove" line to single blanks and nothing after:
// the first flow's answer fails it.
TEST(UciFlows, ABestmoveLineWithATrailingBlankFailsTheFlow)
{
    auto result = enginetest::runUciFlow(fake({"--bestmove-trailing-blank"}), "plain-go");
    EXPECT_FALSE(result.passed);
    EXPECT_NE(result.report.find("UCI does not allow this engine line (a bestmove line with blanks other than one "
                                 "between its words): \"bestmove "),
              std::string::npos)
        << result.report;
}

// The sections of a report, one per board that failed ("on the <board>: ...").
std::vector<std::string> sections(const std::string& report)
{
    std::vector<std::string> out;
    for (std::size_t at = 0; at < report.size();) {
        std::size_t next = report.find("\non the ", at);
        next = next == std::string::npos ? report.size() : next + 1;
        out.push_back(report.substr(at, next - at));
        at = next;
    }
    return out;
}

TEST(UciFlows, EachFaultOfAUciRuleFailsItsFlowsOnEveryBoard)
{
    // How many boards each flow runs on.
    const std::map<std::string, std::size_t> boards = {
        {"ponder-stop", 2},        {"ponder-ponderhit", 2}, {"infinite-stop", 2},      {"plain-go", 2},
        {"go-again", 2},           {"go-again-isready", 2}, {"go-again-stop", 2},      {"go-again-setoption", 2},
        {"option-case", 1},        {"multipv-change", 2},   {"check-value-case", 1},   {"mate-score", 2},
        {"refused-position", 3},   {"mate-proof", 11},
        {"infinite-stop-at-once", 2}, {"pipelined-go", 1},    {"pipelined-go-running", 1},
    };
    std::map<std::string, std::string> everyFlow;
    for (const auto& flow : enginetest::uciFlowNames())
        everyFlow[flow] = "UCI does not allow this engine line (a word after the pv (the pv ends the line)): "
                          "\"info depth 1 time 0 nodes 1 score cp 0 pv ";
    const std::string searchedElsewhere = "searched another board than the position set last";
    const struct {
        std::vector<std::string> faults;
        std::map<std::string, std::string> flows; // the flows it fails, with a text of each board's report
        std::map<std::string, std::size_t> shown{}; // flows it fails on fewer boards than all: how many
    } cases[] = {
        {{"--go-again-moves-on"},
         {{"go-again", searchedElsewhere},
          {"go-again-isready", searchedElsewhere},
          {"go-again-stop", searchedElsewhere},
          {"go-again-setoption", searchedElsewhere}}},
        {{"--case-sensitive-options"},
         {{"option-case", "no info line with \"multipv 2\" after \"setoption name multipv value 3\" (the engine "
                          "prints \"MultiPV\"): option names match in any case"},
          {"check-value-case", "\"bestmove 0000\" after \"setoption name UCI_Chess960 value TRUE\" and \"position fen "
                               "rk2r1n1/ppp2ppp/8/8/8/8/PPP2PPP/RK2R1N1 w KQkq - 0 1 moves b1a1 b8a8\": the value of a "
                               "check option matches in any case"}}},
        {{"--field-after-pv"}, everyFlow},
        // The fake shows a mate on boards of five pieces or fewer that mate within two moves.
        {{"--mate-as-cp"},
         {{"mate-score", ": a forced mate as \"score cp "},
          {"mate-proof", ": a mate written as centipawns (no evaluation reaches 20000); a mate is \"score mate N\""}},
         {{"mate-proof", 3}}},
        {{"--mate-in-plies"}, {{"mate-score", "(a mate in moves, not plies, negative for the side that is mated)"}}},
        {{"--exit-when-refused"}, {{"refused-position", "the engine's output ended after \"go movetime 200\" on the "
                                                        "refused position (exited with code 255)"}}},
        {{"--isready-ends-refused"}, {{"refused-position", "the engine's output ended after \"isready\" after the "
                                                           "refused position (exited with code 1)"}}},
        {{"--start-when-refused"}, {{"refused-position", " answers a refused position (its answer is \"bestmove 0000\")"}}},
        {{"--reprints-bounds"}, {{"multipv-change", " multipv 2 score cp 0 pv "}}},
        // Interfaces show no scored line without "time" and "nodes", with one line or several.
        {{"--scores-without-nodes"},
         {{"mate-score", "(a score without \"nodes\" (interfaces show no such line)): \"info depth 3 time 0 score mate "},
          {"option-case", "(a score without \"nodes\" (interfaces show no such line)): \"info depth 1 time 0 multipv 1 "},
          {"mate-proof", "(a score without \"nodes\" (interfaces show no such line)): \"info depth "}},
         {{"mate-proof", 7}}}, // the boards the fake shows a mate on, and those of three lines
        {{"--multipv-without-time"},
         {{"option-case", "(a score without \"time\" and \"nodes\" (interfaces show no such line)): \"info depth 1 "
                          "multipv 1 score cp 0 pv "},
          {"mate-proof", "(a score without \"time\" and \"nodes\" (interfaces show no such line)): \"info depth 1 "
                         "multipv 1 score cp 0 pv "}},
         {{"mate-proof", 6}}}, // the boards searched with three lines
        {{"--reprints-other-board"},
         {{"multipv-change", "\" and \"setoption name MultiPV value 1\": no search of this board ran (the lines of "
                             "the board before are no lines of it)"}}},
    };
    const auto failedOfEach = failuresOfCases(cases);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.faults.back());
        const auto& failed = failedOfEach[i];
        std::set<std::string> names, expected;
        for (const auto& [flow, text] : c.flows)
            expected.insert(flow);
        for (const auto& [flow, report] : failed) {
            names.insert(flow);
            if (!c.flows.count(flow))
                continue;
            const auto parts = sections(report);
            EXPECT_EQ(parts.size(), c.shown.count(flow) ? c.shown.at(flow) : boards.at(flow)) << flow << ": " << report;
            for (const auto& part : parts) {
                EXPECT_EQ(part.rfind("on the ", 0), 0u) << flow << ": " << part;
                EXPECT_NE(part.substr(0, part.find("\n  sent:")).find(c.flows.at(flow)), std::string::npos)
                    << flow << ": " << part;
            }
        }
        EXPECT_EQ(names, expected);
    }
}

TEST(UciFlows, SearchesStoppedAtOnceOrWrittenAheadOweOneLegalBestmoveEach)
{
    const std::string everyGo = "every \"go\" gets one \"bestmove\"";
    const std::string falseMate = "\"score mate 0\" (the side to move is mated) where the side to move has legal moves";
    const struct {
        std::vector<std::string> faults;
        // The flows it fails, with the boards that fail (in order) and a text of each board's report.
        std::map<std::string, std::pair<std::vector<std::string>, std::string>> flows;
    } cases[] = {
        {{"--pipelined-go-lost"},
         {{"pipelined-go", {{"start position, then after e2e4"}, everyGo}},
          {"pipelined-go-running", {{"middle game, then after a2a3"}, everyGo}}}},
        {{"--go-dropped-during-search"},
         {{"pipelined-go-running", {{"middle game, then after a2a3"}, "1 \"bestmove\" and 1 \"readyok\" within "}}}},
        {{"--stop-lost-with-go"},
         {{"infinite-stop-at-once",
           {{"start position", "middle game"}, "no \"bestmove\" within "}},
          {"pipelined-go", {{"start position, then after e2e4"}, "1 \"bestmove\" and 2 \"readyok\" within "}}}},
        {{"--mate-zero-on-quick-stop"},
         {{"infinite-stop-at-once", {{"start position", "middle game"}, falseMate}},
          {"pipelined-go", {{"start position, then after e2e4"}, falseMate}}}},
        // "readyok" before the "bestmove" of a search still running passes ...
        {{"--late-answer"}, {}},
        // ... but a stopped search does not wait for "isready" to answer.
        {{"--readyok-first"},
         {{"infinite-stop-at-once",
           {{"start position", "middle game"}, "no \"bestmove\" within "}}}},
    };
    const char* const flows[] = {"infinite-stop-at-once", "pipelined-go", "pipelined-go-running"};
    std::vector<FlowJob> jobs;
    for (const auto& c : cases)
        for (const char* flow : flows)
            jobs.push_back({c.faults, flow});
    const auto results = runAll(jobs);
    auto run = results.begin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults.back());
        for (const char* flow : flows) {
            const auto& result = *run++;
            const auto expected = c.flows.find(flow);
            if (expected == c.flows.end()) {
                EXPECT_TRUE(result.passed) << flow << ": " << result.report;
                continue;
            }
            EXPECT_FALSE(result.passed) << flow;
            const auto parts = sections(result.report);
            const auto& [boards, text] = expected->second;
            ASSERT_EQ(parts.size(), boards.size()) << flow << ": " << result.report;
            for (std::size_t i = 0; i < parts.size(); ++i) {
                EXPECT_EQ(parts[i].rfind("on the " + boards[i] + ": ", 0), 0u) << flow << ": " << parts[i];
                EXPECT_NE(parts[i].substr(0, parts[i].find("\n  sent:")).find(text), std::string::npos)
                    << flow << ": " << parts[i];
            }
        }
    }
}

// After a MultiPV change with no search running, a line shown again is a line
// the search printed: its exact line passes, its bound shown as a score fails.
TEST(UciFlows, ALineShownAgainAfterAMultiPvChangeIsALineTheSearchPrinted)
{
    auto result = enginetest::runUciFlow(fake({"--reprints-lines"}), "multipv-change");
    EXPECT_TRUE(result.passed) << result.report;
    EXPECT_FALSE(result.skipped);
    result = enginetest::runUciFlow(fake({"--reprints-bounds"}), "multipv-change");
    EXPECT_FALSE(result.passed);
    const auto parts = sections(result.report);
    ASSERT_EQ(parts.size(), 2u) << result.report;
    const char* const boards[] = {"on the mate in five: ", "on the middle game: "};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].rfind(boards[i], 0), 0u) << parts[i];
        EXPECT_NE(parts[i].find("\"info depth 1 time 0 nodes 1 multipv 2 score cp 0 pv "), std::string::npos) << parts[i];
        EXPECT_NE(parts[i].find("\" after \"setoption name MultiPV value 3\", with no search running, following \"go "
                                "depth 7\" with MultiPV 1 on \"position fen "),
                  std::string::npos)
            << parts[i];
        EXPECT_NE(parts[i].find(": the search printed no line with \"score cp 0\" and this pv (a line shown again "
                                "carries the score the search found for it; a bound is no score)"),
                  std::string::npos)
            << parts[i];
    }
}

TEST(UciFlows, AnEffectTheEngineShowsInNoWayIsSkipped)
{
    auto result = enginetest::runUciFlow(fake({"--silent-multipv"}), "option-case");
    EXPECT_TRUE(result.passed);
    EXPECT_TRUE(result.skipped);
    EXPECT_EQ(result.report.rfind("on the middle game: not seen with the names and values as the engine prints them "
                                  "either: on the middle game: no info line with \"multipv 2\" after \"setoption name "
                                  "MultiPV value 3\"",
                                  0),
              0u)
        << result.report;
    // Where it is seen with the printed name, the other case fails.
    result = enginetest::runUciFlow(fake({"--case-sensitive-options"}), "option-case");
    EXPECT_FALSE(result.passed);
    EXPECT_FALSE(result.skipped);
}

// A mate score is a proof: the true distance of its line's first move, never
// a sooner mate against the side to move on the best line, a bound only where
// the true value can lie, and no bound on a mate in 1 either way.
TEST(UciFlows, AMateScoreIsJudgedByTheExactSolver)
{
    const std::string matedIn2 = "1k6/8/1K6/8/8/8/8/7R b - - 0 1";   // Kc8 mated in 2, Ka8 in 1
    const std::string twoMates = "6k1/5ppp/8/8/8/8/1Q3PPP/R5K1 w - - 0 1"; // Ra8 and Qb8 mate
    const std::string mateIn3 = "k7/8/8/2K5/8/8/8/1R6 w - - 0 1";
    const std::string dvinEnding = "8/7p/p6P/P7/4k3/1K2p3/3p4/1q6 w - - 2 55";   // Ka3 mated in 3, the rest in 2
    const std::string dvinMiddle = "3k4/2Rn1pr1/p2Bp2p/1p1pP3/3q4/2R3P1/r4P2/4Q1K1 b - - 3 34";
    const std::string torvekEnding = "3Q4/7k/8/8/P6K/5BP1/8/8 b - - 0 69";      // Kg7 mated in 3, the rest in 2
    const std::string tarnoMiddle = "5Rrk/p5pp/8/1p4r1/8/4RQ2/PP4PP/2q1B1K1 b - - 4 33";
    const std::string mateIn3Scid = "k7/8/8/3K4/8/8/8/7R w - - 0 1"; // d5c6; h1h8 mates within 6 moves not at all
    const struct {
        const std::string& fen;
        const char* line;
        const char* fault; // empty: sound
    } cases[] = {
        {matedIn2, "info depth 4 time 1 nodes 9 score mate -2 pv b8c8 h1h7 c8d8 h7h8", ""},
        {matedIn2, "info depth 4 time 1 nodes 9 multipv 2 score mate -1 pv b8a8 h1h8", ""},
        {matedIn2, "info depth 1 time 1 nodes 9 score mate -1 pv b8a8 h1h8",
         "\"score mate -1\" as the best line, where the side to move is mated in 2 at best"},
        {matedIn2, "info depth 1 time 1 nodes 9 multipv 1 score mate -1",
         "\"score mate -1\" as the best line, where the side to move is mated in 2 at best"},
        // Lines 2 and on may show worse moves: a mate against the side to
        // move is held there to the distance rule only.
        {matedIn2, "info multipv 2 score mate -2 depth 1 time 1 nodes 9 pv b8a8", ""},
        {matedIn2, "info multipv 2 score mate -2 depth 3 seldepth 3 time 1 nodes 9 pv b8a8", ""},
        {matedIn2, "info depth 5 time 1 nodes 9 score mate -3 pv b8c8", ""}, // no seldepth: it may reach further
        {matedIn2, "info depth 5 seldepth 5 time 1 nodes 9 score mate -3 pv b8c8",
         "\"score mate -3\" at seldepth 5, 6 plies long, where the line of b8c8 is mated in 2 (4 plies, within depth "
         "5): a distance no search of the line finds"},
        {matedIn2, "info depth 3 seldepth 6 time 1 nodes 9 score mate -3 pv b8c8", ""},
        // Mate distances from the hash, as if stored at another distance from the root.
        {matedIn2, "info depth 7 seldepth 14 time 0 score mate -20 nodes 9 pv b8c8",
         "\"score mate -20\" at seldepth 14, 40 plies long, where the line of b8c8 is mated in 2 (4 plies, within "
         "depth 7): a distance no search of the line finds"},
        {matedIn2, "info depth 3 seldepth 14 time 0 score mate -20 nodes 9 pv b8c8", ""}, // not within depth 3
        {mateIn3Scid, "info depth 7 seldepth 12 time 0 nodes 9 score mate 20 pv h1h8",
         "\"score mate 20\" at seldepth 12, 39 plies long, where the side to move mates in 3 (5 plies, within depth 7): "
         "a distance no search of the line finds"},
        {mateIn3Scid, "info depth 7 seldepth 12 time 0 nodes 9 score mate 21",
         "\"score mate 21\" at seldepth 12, 41 plies long, where the side to move mates in 3 (5 plies, within depth 7): "
         "a distance no search of the line finds"},
        {mateIn3Scid, "info depth 7 seldepth 12 time 0 nodes 9 multipv 2 score mate 20 pv h1h8", ""},
        {mateIn3Scid, "info depth 3 seldepth 4 time 0 nodes 9 score mate 20 pv h1h8", ""}, // from a deep hash
        {mateIn3Scid, "info depth 9 time 0 nodes 9 score mate 4 pv d5c6", ""}, // a longer mate than the shortest
        {mateIn3Scid, "info depth 9 time 0 nodes 9 score mate 5 lowerbound pv d5c6", ""},
        {matedIn2, "info depth 5 time 1 nodes 9 score mate -2 lowerbound pv b8c8", ""},
        {matedIn2, "info depth 5 time 1 nodes 9 score mate -3 upperbound pv b8c8", ""},
        {matedIn2, "info depth 5 time 1 nodes 9 score mate -1 upperbound pv b8a8",
         "\"score mate -1 upperbound\": nothing is worse than being mated in 1, so the score is exact and goes out "
         "without its bound"},
        {matedIn2, "info depth 5 time 1 nodes 9 score mate -1 lowerbound pv b8c8",
         ""}, // at least mated in 1: true of any move
        // A mated line of a root list still open, as a bound: it claims no mate.
        {matedIn2, "info depth 5 time 1 nodes 9 score mate -3 lowerbound pv b8c8", ""},
        {matedIn2, "info depth 10 time 1 nodes 9 score mate -5 pv b8c8", ""}, // a longer mate than the shortest
        {matedIn2, "info depth 12 time 1 nodes 9 score mate -6 pv b8c8", ""}, // beyond the solver's moves
        {matedIn2, "info depth 7 seldepth 9 time 1 nodes 9 score mate -6 pv b8c8",
         "\"score mate -6\" at seldepth 9, 12 plies long, where the line of b8c8 is mated in 2 (4 plies, within depth "
         "7): a distance no search of the line finds"},
        {matedIn2, "info depth 1 time 1 nodes 9 score cp -999936 pv b8a8",
         "\"score cp -999936\": a mate written as centipawns (no evaluation reaches 20000); a mate is \"score mate N\""},
        {matedIn2, "info depth 1 time 1 nodes 9 score cp -19999 pv b8a8", ""},
        {matedIn2, "info depth 1 time 1 nodes 9 score cp 20000 pv b8a8",
         "\"score cp 20000\": a mate written as centipawns (no evaluation reaches 20000); a mate is \"score mate N\""},
        {matedIn2, "info depth 1 time 1 nodes 9 score cp -900 pv b8a8", ""},
        {twoMates, "info depth 1 time 1 nodes 9 score mate 1 pv a1a8", ""},
        {twoMates, "info depth 1 time 1 nodes 9 multipv 2 score mate 1 pv b2b8", ""},
        {twoMates, "info depth 1 time 1 nodes 9 score mate 1 lowerbound pv a1a8",
         "\"score mate 1 lowerbound\": nothing beats a mate in 1, so the score is exact and goes out without its "
         "bound"},
        {twoMates, "info depth 1 time 1 nodes 9 multipv 3 score mate 1 pv a1c1",
         "\"score mate 1\" for the line of a1c1, which neither mates nor is mated within 3 moves"},
        {twoMates, "info depth 1 time 1 nodes 9 multipv 3 score mate -1 pv a1c1", ""},
        {twoMates, "info depth 1 time 1 nodes 9 multipv 3 score mate 2 lowerbound pv a1c1",
         "\"score mate 2 lowerbound\" for the line of a1c1, which neither mates nor is mated within 4 moves"},
        {twoMates, "info depth 1 time 1 nodes 9 multipv 3 score mate 2 upperbound pv a1c1", ""},
        {twoMates, "info depth 1 time 1 nodes 9 score mate 2 upperbound pv a1c1", ""},
        {mateIn3, "info depth 5 time 1 nodes 9 score mate 3 pv c5b6 a8b8 b1b2 b8a8 b2h2", ""},
        {mateIn3, "info depth 5 time 1 nodes 9 score mate 2 pv c5b6",
         "\"score mate 2\" for the line of c5b6, which mates in 3"},
        {mateIn3, "info depth 5 time 1 nodes 9 score mate -2 pv c5b6",
         "\"score mate -2\" as the best line, where the side to move mates in 3 at best"},
        {mateIn3, "info depth 5 time 1 nodes 9 score mate 2", "\"score mate 2\" as the best line, where the side to move "
                                                            "mates in 3 at best"},
        {mateIn3, "info depth 5 time 1 nodes 9 multipv 2 score mate 2", ""}, // no move to judge
        // Root lines printed before the iteration is done: the first move's
        // mate as the position's.
        {dvinEnding, "info depth 3 seldepth 7 time 5 nodes 9 score mate -2 pv b3c3 d2d1n c3c4 b1b5",
         "\"score mate -2\" as the best line, where the side to move is mated in 3 at best"},
        {dvinEnding, "info depth 3 seldepth 7 time 5 nodes 9 score mate -2 upperbound pv b3c3",
         "\"score mate -2 upperbound\" as the best line, where the side to move is mated in 3 at best"},
        {dvinEnding, "info depth 3 seldepth 7 time 5 nodes 9 score mate -2 lowerbound pv b3c3", ""},
        {dvinEnding, "info depth 7 seldepth 9 time 5 nodes 9 score mate -3 pv b3a3 d2d1q", ""},
        {dvinMiddle, "info depth 2 seldepth 4 time 5 nodes 9 score mate -1 pv b5b4 c7c8",
         "\"score mate -1\" as the best line, where the side to move neither mates nor is mated within 3 moves"},
        {torvekEnding, "info depth 6 seldepth 18 time 5 nodes 9 score mate -2 pv h7g6 d8f8 g6h7 f3e4",
         "\"score mate -2\" as the best line, where the side to move is mated in 3 at best"},
        {torvekEnding, "info depth 6 seldepth 18 time 5 nodes 9 score mate -3 pv h7g7", ""},
        {tarnoMiddle, "info depth 2 time 5 nodes 9 score mate -2 pv c1b2 f8g8 h8g8 e3e8",
         "\"score mate -2\" as the best line, where the side to move neither mates nor is mated within 4 moves"},
        {tarnoMiddle, "info depth 2 time 5 nodes 9 multipv 2 score mate -2 pv c1b2 f8g8 h8g8 e3e8", ""},
        {mateIn3, "info depth 5 time 1 nodes 9 score mate 0 pv c5b6", ""}, // the driver's: uciFalseMateScore
        {mateIn3, "info string score mate 1 pv b1b8", ""},
    };
    for (const auto& c : cases) {
        const auto position = enginetest::chess::readFen(c.fen);
        ASSERT_TRUE(position) << c.fen;
        EXPECT_EQ(enginetest::mateProofFault(*position, c.line), c.fault) << c.fen << ": " << c.line;
    }
}

// Each fault of a mate score or of the order of MultiPV lines fails the
// boards that show it; the first board also gets the MultiPV switch as
// PyChess sends it.
TEST(UciFlows, EachFaultOfAMateProofFailsTheBoardsThatShowIt)
{
    const struct {
        const char* fault;
        std::vector<std::string> boards; // in order
        const char* report;              // in each board's report
    } cases[] = {
        // A mate against the side to move is the position's (b8a8 is mated
        // sooner than "mate -2", but the position is not).
        {"--mate-of-another-move", {"two promotions that mate", "rook endings in turn"}, "\" for the line of "},
        {"--shorter-mate-on-best-line",
         {"mated in 2", "rook endings in turn"},
         "score mate -1 pv b8a8\": \"score mate -1\" as the best line, where the side to move is mated in 2 at best ("},
        {"--mate-one-as-bound",
         {"two promotions that mate"},
         "score mate 1 lowerbound pv c7c8q\": \"score mate 1 lowerbound\": nothing beats a mate in 1"},
        {"--mates-after-other-rows",
         {"two mates in 1", "two promotions that mate"},
         " of the last full set of 3 lines is "},
        // Lines 2 and on are held to a mate for the side to move only.
        {"--stale-mate-after-multipv-change", {"two promotions that mate"}, "\" for the line of "},
        // Boards in turn on one process; the first search of each board of
        // the others is its process's first.
        {"--hash-mate-distance",
         {"mated in 2", "two promotions that mate", "rook endings in turn"},
         "\" at seldepth 14, "},
    };
    std::vector<FlowJob> jobs;
    for (const auto& c : cases)
        jobs.push_back({{c.fault}, "mate-proof"});
    const auto results = runAll(jobs);
    for (std::size_t k = 0; k < results.size(); ++k) {
        const auto& c = cases[k];
        const auto& result = results[k];
        SCOPED_TRACE(c.fault);
        EXPECT_FALSE(result.passed);
        const auto parts = sections(result.report);
        ASSERT_EQ(parts.size(), c.boards.size()) << result.report;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].rfind("on the " + c.boards[i] + ": ", 0), 0u) << parts[i];
            EXPECT_NE(parts[i].substr(0, parts[i].find("\n  sent:")).find(c.report), std::string::npos) << parts[i];
        }
    }
}

TEST(UciFlows, AnUnknownFlowFails)
{
    auto result = enginetest::runUciFlow(fake({}), "ponder");
    EXPECT_FALSE(result.passed);
    EXPECT_EQ(result.report, "no flow named \"ponder\"");
}

} // namespace
