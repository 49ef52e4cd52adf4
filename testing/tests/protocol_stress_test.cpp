#include "testing/protocol_stress.h"

#include <gtest/gtest.h>

namespace {

using enginetest::StressLines;
using enginetest::StressProtocol;

std::vector<std::string> lines(StressLines& g, int bursts)
{
    std::vector<std::string> all;
    for (int i = 0; i < bursts; ++i) {
        for (auto& l : g.burst())
            all.push_back(l);
        g.settled();
    }
    return all;
}

bool has(const std::vector<std::string>& all, const std::string& text)
{
    return std::find(all.begin(), all.end(), text) != all.end();
}

std::vector<enginetest::UciOption> fakeOptions()
{
    return {{"Hash", "spin", 1, 4096, {}, "16"}, {"Style", "combo", 0, 0, {"Solid", "Risky"}, "Solid"},
            {"Clear Hash", "button", 0, 0, {}, ""}};
}

TEST(StressLines, ASeedGivesOneStreamAndAnotherSeedAnother)
{
    StressLines a(7, StressProtocol::uci, false), b(7, StressProtocol::uci, false), c(8, StressProtocol::uci, false);
    auto first = lines(a, 50);
    EXPECT_EQ(first, lines(b, 50));
    EXPECT_NE(first, lines(c, 50));
}

TEST(StressLines, UciStreamCoversTheLineClasses)
{
    StressLines g(1, StressProtocol::uci, false);
    g.setUciOptions(fakeOptions());
    auto all = lines(g, 2000);
    for (const char* expected : {"position", "go infinite", "go depth 0", "stop", "ponderhit", "ucinewgame", "isready",
                                 "", "go depth", "setoption name Clear Hash", "setoption name Style value Risky",
                                 "setoption name Hash value 0", "isready\r"})
        EXPECT_TRUE(has(all, expected)) << expected;
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](auto& l) { return l.size() >= 4900; }));
    // Memory options stay at 64 MB or less.
    for (auto& l : all) {
        if (l.rfind("setoption name Hash value ", 0) == 0) {
            EXPECT_LE(std::atoll(l.c_str() + 26), 64) << l;
        }
    }
}

TEST(StressLines, StrictInputGetsLegalBoardsAndValuedWords)
{
    StressLines g(2, StressProtocol::uci, true);
    for (auto& l : lines(g, 2000)) {
        EXPECT_NE(l, "go depth");
        EXPECT_NE(l, "go wtime");
        EXPECT_NE(l.rfind("position fen 8/8/8/8/8/8/8/8", 0), 0u) << l;
        EXPECT_NE(l.rfind("position fen junk", 0), 0u) << l;
        EXPECT_NE(l.rfind("position moves", 0), 0u) << l;
    }
    StressLines x(2, StressProtocol::xboard, true);
    for (auto& l : lines(x, 2000)) {
        EXPECT_NE(l, "level");
        EXPECT_NE(l, "time ");
    }
}

TEST(StressLines, XboardSendsExitOnlyInAnalysisAndPingOnlyWhenDeclared)
{
    for (bool ping : {false, true}) {
        StressLines g(3, StressProtocol::xboard, false);
        enginetest::XboardFeatures features;
        features.ping = features.usermove = features.setboard = ping;
        g.setXboardFeatures(features);
        bool analysing = false, sawExit = false, sawPing = false;
        for (int i = 0; i < 2000; ++i) {
            for (auto l : g.burst()) {
                if (!l.empty() && l.back() == '\r')
                    l.pop_back();
                if (l == "analyze")
                    analysing = true;
                if (l == "exit") {
                    EXPECT_TRUE(analysing);
                    analysing = false;
                    sawExit = true;
                }
                sawPing |= l.rfind("ping ", 0) == 0;
                EXPECT_EQ(l.rfind("setboard", 0) == 0, ping && l.rfind("setboard", 0) == 0);
            }
            EXPECT_EQ(g.analysing(), analysing);
            g.settled();
            analysing = false;
        }
        EXPECT_TRUE(sawExit);
        EXPECT_EQ(sawPing, ping);
    }
}

TEST(ParseUciOption, ReadsNamesWithBlanksBoundsAndValues)
{
    enginetest::UciOption o;
    ASSERT_TRUE(enginetest::parseUciOption("option name Pawn Hash type spin default 16 min 1 max 64", o));
    EXPECT_EQ(o.name, "Pawn Hash");
    EXPECT_EQ(o.type, "spin");
    EXPECT_EQ(o.min, 1);
    EXPECT_EQ(o.max, 64);
    EXPECT_EQ(o.defaultValue, "16");
    ASSERT_TRUE(enginetest::parseUciOption("option name Threads type spin min 1 max 8 default 1", o));
    EXPECT_EQ(o.max, 8);
    EXPECT_EQ(o.defaultValue, "1");
    ASSERT_TRUE(enginetest::parseUciOption("option name Time Usage type spin default 0 min -9 max 9", o));
    EXPECT_EQ(o.min, -9);
    ASSERT_TRUE(enginetest::parseUciOption("option name EGTB depth type combo default desktop var never var usb stick", o));
    EXPECT_EQ(o.vars, (std::vector<std::string>{"never", "usb stick"}));
    EXPECT_EQ(o.defaultValue, "desktop");
    ASSERT_TRUE(enginetest::parseUciOption("option name Clear Hash type button", o));
    EXPECT_EQ(o.name, "Clear Hash");
    EXPECT_FALSE(enginetest::parseUciOption("id name Some Engine", o));
    EXPECT_FALSE(enginetest::parseUciOption("option name Broken", o));
}

TEST(ParseXboardFeatures, ReadsFlagsPastQuotedValues)
{
    enginetest::XboardFeatures f;
    EXPECT_FALSE(enginetest::parseXboardFeatures("feature myname=\"A ping=1 B\" usermove=1", f));
    EXPECT_FALSE(f.ping);
    EXPECT_TRUE(f.usermove);
    EXPECT_TRUE(enginetest::parseXboardFeatures("feature ping=1 setboard=1 analyze=0 done=1", f));
    EXPECT_TRUE(f.ping && f.setboard && !f.analyze);
    EXPECT_FALSE(enginetest::parseXboardFeatures("feature done=0", f));
    EXPECT_FALSE(enginetest::parseXboardFeatures("tellics say hello", f));
}

enginetest::StressResult stress(StressProtocol protocol, std::vector<std::string> faults, int bursts = 40)
{
    enginetest::StressConfig config;
    config.program = enginetest::programPath("stress_fake_engine");
    config.args = std::move(faults);
    config.protocol = protocol;
    config.settings = {11, bursts};
    config.answerTimeout = enginetest::scaled(std::chrono::milliseconds(500)); // the fake answers at once
    return enginetest::runProtocolStress(config);
}

TEST(ProtocolStress, ASoundEngineSurvivesEveryProtocolAndProbe)
{
    for (auto [protocol, faults] : {std::pair{StressProtocol::uci, std::vector<std::string>{}},
                                    std::pair{StressProtocol::xboard, std::vector<std::string>{}},
                                    std::pair{StressProtocol::xboard, std::vector<std::string>{"--no-ping"}}}) {
        auto result = stress(protocol, faults);
        EXPECT_TRUE(result.passed) << result.report;
        EXPECT_EQ(result.burstsRun, 40);
    }
}

TEST(ProtocolStress, ReportsEachFaultWithSeedBurstAndBothSides)
{
    struct Case {
        std::string fault;
        std::string what;
    };
    for (const Case& c : {Case{"--readyok-first", "\"readyok\" came before the \"bestmove\" of the last \"go\""},
                          Case{"--exit-on-position", "the engine exited with code 1"},
                          Case{"--deaf-after-go", "no \"readyok\" after \"stop\", \"isready\""},
                          Case{"--two-scores", "UCI does not allow this engine line (more than one score in an info "
                                               "line): \"info depth 1 time 0 nodes 1 score cp 5 mate 2 pv e2e4\""}}) {
        auto result = stress(StressProtocol::uci, {c.fault}, 200);
        ASSERT_FALSE(result.passed) << c.fault;
        EXPECT_NE(result.report.find(c.what), std::string::npos) << result.report;
        std::string burst = ", burst " + std::to_string(result.burstsRun) + " of 200";
        EXPECT_NE(result.report.find("seed 11" + burst), std::string::npos) << result.report;
        EXPECT_NE(result.report.find("STRESS_SEED=11 STRESS_BURSTS=" + std::to_string(result.burstsRun)),
                  std::string::npos);
        EXPECT_NE(result.report.find(" lines sent:\n  > "), std::string::npos) << result.report;
        EXPECT_NE(result.report.find(" lines received:\n  < "), std::string::npos) << result.report;
    }
}

TEST(StressSettings, EnvironmentPicksSeedAndBursts)
{
    enginetest::StressSettings s;
    std::string error;
    ::unsetenv("STRESS_SEED");
    ::unsetenv("STRESS_BURSTS");
    ASSERT_TRUE(enginetest::stressSettingsFromEnvironment(s, error));
    EXPECT_EQ(s.seed, enginetest::kStressDefaultSeed);
    EXPECT_EQ(s.bursts, 200);
    ::setenv("STRESS_SEED", "42", 1);
    ::setenv("STRESS_BURSTS", "8", 1);
    ASSERT_TRUE(enginetest::stressSettingsFromEnvironment(s, error));
    EXPECT_EQ(s.seed, 42u);
    EXPECT_EQ(s.bursts, 8);
    ::setenv("STRESS_SEED", "x1", 1);
    EXPECT_FALSE(enginetest::stressSettingsFromEnvironment(s, error));
    EXPECT_NE(error.find("STRESS_SEED"), std::string::npos);
    ::unsetenv("STRESS_SEED");
    ::unsetenv("STRESS_BURSTS");
}

} // namespace
