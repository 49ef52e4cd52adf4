// The test tools over the real program: perft, the evaluation symmetry test,
// the EPD suite runner and the tablebase report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "app/test_tools.h"
#include "testing/engine_process.h"
#include "tests/board_fixture.h"
#include "tests/scratch.h"

namespace torvek {
namespace {

using Lines = std::vector<std::string>;
const enginetest::Milliseconds Wait = enginetest::defaultTimeout();

class ToolsProgram : public ::testing::Test {
protected:
    void Start()
    {
        ASSERT_TRUE(engine.start(enginetest::programPath("torvek"), {}, scratch.path().string()));
    }
    std::string Read(const std::string& name)
    {
        std::ifstream in(scratch.path() / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    test::ScratchFolder scratch;
    enginetest::EngineProcess engine;
};

TEST_F(ToolsProgram, PerftTables)
{
    Start();
    engine.send("xboard");
    engine.send("perft 5");
    engine.send("perft 99");
    engine.send("perft 0");
    engine.send("setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    engine.send("perft 4");
    engine.send("variant fischerandom");
    engine.send("setboard bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9");
    engine.send("perft 3");
    engine.send("quit");
    enginetest::ExitResult r = engine.readUntilExit(Wait);
    ASSERT_EQ(r.code, 0);
    const Lines expected = {"feature done=0", "", "Results for perft 5", "Depth Nodes          Total nodes",
                            "   1  20             20", "   2  400            420", "   3  8902           9322",
                            "   4  197281         206603", "   5  4865609        5072212"};
    ASSERT_GE(r.lines.size(), expected.size() + 1);
    EXPECT_EQ(Lines(r.lines.begin(), r.lines.begin() + expected.size()), expected);
    EXPECT_TRUE(std::regex_match(r.lines[expected.size()], std::regex("telluser Nodes: 4865609 - Time: \\d+\\.\\d+")));
    EXPECT_EQ(r.lines[expected.size() + 1], "") << "perft 99 and perft 0 print nothing";
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "   4  4085603        4185552"), r.lines.end());
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "   3  12189          12738"), r.lines.end());
}

TEST_F(ToolsProgram, EvaluationSymmetry)
{
    std::ofstream(scratch.path() / "pairs.epd") << "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\r\n"
                                                   "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\r\n"
                                                   "4k3/8/8/8/8/8/8/3QK3 w - - 0 1\n"
                                                   "4k3/8/8/8/8/8/8/3RK3 w - - 0 1\n";
    Start();
    engine.send("evaltest");
    engine.send("pairs.epd");
    engine.send("evaltest");
    engine.send("missing.epd");
    engine.send("quit");
    enginetest::ExitResult r = engine.readUntilExit(Wait);
    ASSERT_EQ(r.code, 0);
    std::string all;
    for (const std::string& l : r.lines) all += l + "\n";
    EXPECT_TRUE(std::regex_search(all, std::regex("Eval1: (-?\\d+) - Eval2: \\1 - GOOD\n"))) << all;
    EXPECT_TRUE(std::regex_search(all, std::regex("Eval1: -?\\d+ - Eval2: -?\\d+ - WRONG\n"))) << all;
    EXPECT_NE(all.find("EPD Filename: I couldn't open the file missing.epd!\n"), std::string::npos) << all;
}

TEST_F(ToolsProgram, EpdSuite)
{
    std::filesystem::create_directory(scratch.path() / "suites.d");
    std::ofstream(scratch.path() / "suites.d" / "mates.epd")
        << "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; id \"back rank\";\n"
           "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K2R w KQkq - bm Qxf7#; id \"scholar\";\n"
           "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - am Rd8#; id \"avoid the mate\";\n";
    Start();
    engine.send("epdtest");
    engine.send("suites.d/mates.epd");
    engine.send("1");
    ASSERT_TRUE(engine.expect("---------------", Wait));
    engine.send("epdtest");
    engine.send("suites.d/mates.epd");
    engine.send("0");
    engine.send("epdtest");
    engine.send("nothing.epd");
    engine.send("quit");
    enginetest::ExitResult r = engine.readUntilExit(Wait);
    ASSERT_EQ(r.code, 0);
    std::string all;
    for (const std::string& l : engine.before()) all += l + "\n";
    all += "---------------\n";
    for (const std::string& l : r.lines) all += l + "\n";
    EXPECT_NE(all.find("EPD Filename: Seconds per position: \nPosition N\xA7 1:\n6k1/5ppp"), std::string::npos) << all;
    EXPECT_NE(all.find("Solution FOUND\nPartial results: 1/1\n"), std::string::npos) << all;
    EXPECT_NE(all.find("Solution FOUND\nPartial results: 2/2\n"), std::string::npos) << all;
    EXPECT_NE(all.find("Solution NOT FOUND\nPartial results: 2/3\n"), std::string::npos) << all;
    EXPECT_NE(all.find("\nFINAL RESULTS:\n---------------\n\nFound positions            -> 2 (66.666667%)\n"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("The time must be >= 1 sec\n"), std::string::npos);
    EXPECT_NE(all.find("I can't open the file nothing.epd!\n"), std::string::npos);
    const std::string results = Read("suites.d/mates-results.txt");
    EXPECT_EQ(results.rfind("Torvek 4.0.3\nEPD Test-Suite: suites.d/mates.epd\nSeconds per position: 1\n", 0), 0u);
    EXPECT_NE(results.find("Torvek's move: Rd8# Eval: 327.65 Depth: "), std::string::npos) << results;
    EXPECT_NE(results.find("Result: NOT FOUND\n"), std::string::npos);
    EXPECT_NE(results.find("POSITIONS:      3\nFOUND:          2 (66.67%)\nNOT FOUND:      1 (33.33%)\n"),
              std::string::npos)
        << results;
    EXPECT_EQ(Read("suites.d/mates-notfound.epd"), "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - am Rd8#; id \"avoid the mate\";\n");
}

TEST(EpdParts, ResultBaseAndSolutions)
{
    struct Case {
        const char* suite;
        const char* base;
    } cases[] = {{"wac.epd", "wac"}, {"suites/wac.epd", "suites/wac"}, {"./wac.epd", "./wac"},
                 {"../x.d/wac.epd", "../x.d/wac"}, {"x.d/wac", "x.d/wac"}, {"wac", "wac"}};
    for (const Case& c : cases) EXPECT_EQ(EpdResultBase(c.suite), c.base) << c.suite;

    test::InitOnce();
    auto p = std::make_unique<Position>();
    ASSERT_TRUE(p->SetFen("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"));
    const Move mate = p->ParseMove("d1d8");
    EXPECT_TRUE(EpdMoveSolves(*p, "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#;", mate));
    EXPECT_FALSE(EpdMoveSolves(*p, "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8;", mate)) << "SAN carries the #";
    EXPECT_FALSE(EpdMoveSolves(*p, "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - am Rd8#;", mate));
    EXPECT_FALSE(EpdMoveSolves(*p, "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - id x;", mate));
}

} // namespace
} // namespace torvek

namespace torvek {
namespace {

TEST_F(ToolsProgram, TablebaseReport)
{
#ifdef TORVEK_TEST_TABLES
    const std::filesystem::path tables = std::filesystem::path(TORVEK_TEST_TABLES) / "compressed";
    if (!std::filesystem::exists(tables)) GTEST_SKIP() << "the generated tablebase test tables are missing";
    std::ofstream(scratch.path() / "torvek.ini") << "EGTBDir: " << tables.string() << "\n";
    Start();
    engine.send("xboard");
    engine.send("setboard 8/8/8/4k3/8/8/8/R3K3 w - - 0 1");
    engine.send("tbrep");
    engine.send("setboard 8/8/8/4k3/8/8/8/RNB1K3 w - - 0 1");
    engine.send("tbrep");
    engine.send("quit");
    enginetest::ExitResult r = engine.readUntilExit(Wait);
    ASSERT_EQ(r.code, 0);
    int scored = 0, none = 0;
    for (const std::string& l : r.lines) {
        std::smatch m;
        if (std::regex_match(l, m, std::regex("[a-h][1-8][a-h][1-8] -> (-?\\d+)"))) {
            ++scored;
            const int score = std::stoi(m[1]);
            EXPECT_TRUE(score < -32267 || score == 0) << l << ": the side to move after the move loses or draws";
        } else if (std::regex_match(l, std::regex("[a-h][1-8][a-h][1-8] -> none"))) {
            ++none;
        }
    }
    EXPECT_EQ(scored, 10 + 5) << "rook a1 and king e1 moves of K+R v K";
    EXPECT_GT(none, 0) << "five men: no generated table";
#else
    GTEST_SKIP() << "built without the generated tablebase test tables";
#endif
}

} // namespace
} // namespace torvek
