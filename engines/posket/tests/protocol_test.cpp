#include <algorithm>

#include "fixture.h"
#include "protocol.h"
#include "testing/engine_process.h"

namespace posket::test {
namespace {

using enginetest::EngineProcess;
using ms = std::chrono::milliseconds;

class Uci : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(p.start(enginetest::programPath("posket")));
        ASSERT_TRUE(p.expect("info string Posket 1800 32bit Build 4"));
    }
    // Sends lines, then "isready"; returns the lines printed before "readyok".
    std::vector<std::string> run(std::initializer_list<std::string> lines)
    {
        for (const auto& l : lines) p.send(l);
        p.send("isready");
        EXPECT_TRUE(p.expect("readyok"));
        return p.before();
    }
    EngineProcess p;
};

TEST_F(Uci, FirstLineAndUciBlock)
{
    p.send("uci");
    ASSERT_TRUE(p.expect("uciok"));
    const std::vector<std::string> expected = {
        "id name Posket 1800",
        "id author the Posket developers",
        "option name Ponder type check default false",
        "option name OwnBook type check default false",
        "option name MultiPV type spin default 1 min 1 max 300",
        "option name MaterialWeight type spin default 100 min 0 max 1000",
        "option name PawnStructureWeight type spin default 100 min 0 max 1000",
        "option name PassedPawnWeight type spin default 100 min 0 max 1000",
        "option name MobilityWeight type spin default 100 min 0 max 1000",
        "option name ThreatWeight type spin default 100 min 0 max 1000",
        "option name KingAttackWeight type spin default 100 min 0 max 1000",
        "option name KingShelterWeight type spin default 100 min 0 max 1000",
        "option name RepeatScore type spin default -15 min -32000 max 32000",
    };
    EXPECT_EQ(p.before(), expected);
    p.send("quit");
    const auto r = p.readUntilExit();
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
}

TEST_F(Uci, ClosedInputExitsZero)
{
    const auto r = p.readUntilExit();
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
}

TEST_F(Uci, SetOptionAnswers)
{
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"setoption name Hash value 2", {}},
        {"setoption name hash value 9", {"info string Hash is set to 4mb"}},
        {"setoption name MultiPV value 0", {"info string MultiPV is set to 1"}},
        {"setoption name Ponder value yes", {"info string Ponder is set to true"}},
        {"setoption name OwnBook value 1", {"info string OwnBook is set to true"}},
        {"setoption name RepeatScore value 99999", {"info string RepeatScore is set to 32000"}},
        {"setoption name ThreatWeight value x", {"info string ThreatWeight is set to 0"}},
        {"setoption name UCI_AnalyseMode value true", {"info string UCI_AnalyseMode is set to true"}},
        {"setoption name Foo value 1", {}},
        {"setoption name MultiPV", {}},
        {"debug on", {}},
        {"go", {"info string unknown command \"go\"??", "bestmove 0000"}},
    };
    for (const auto& [line, answer] : cases) EXPECT_EQ(run({line}), answer) << line;
    p.send("uci");
    ASSERT_TRUE(p.expect("uciok"));
    EXPECT_NE(std::find(p.before().begin(), p.before().end(), "option name MultiPV type spin default 0 min 1 max 300"),
              p.before().end());
}

TEST_F(Uci, PositionErrorsAndPromotionText)
{
    EXPECT_EQ(run({"position fen 8/8/8/8/8/8/8/8 w - - 0 1"}),
              (std::vector<std::string>{"info string fen error there's no white king",
                                        "info string reset to orig board position"}));
    EXPECT_EQ(run({"position fen 8/4P3/8/8/8/8/k7/4K3 w - - 0 1 moves e7e8n"}),
              (std::vector<std::string>{"index i has value equal to 0"}));
}

TEST_F(Uci, OddLinesStillAnswered)
{
    p.send("isready\r");
    ASSERT_TRUE(p.expect("readyok"));
    EXPECT_TRUE(run({"", "", std::string(70000, 'x')}).empty());
    const std::string big(5000, '7');
    run({"setoption name MultiPV value " + big});
    p.send("uci");
    ASSERT_TRUE(p.expect("uciok"));
    EXPECT_NE(std::find(p.before().begin(), p.before().end(),
                        "option name MultiPV type spin default " + big + " min 1 max 300"),
              p.before().end());
}

class PositionCommand : public PosketTest {};

TEST_F(PositionCommand, MovesArePlayedUpToTheFirstBadOne)
{
    GenInit();
    ::testing::internal::CaptureStdout();
    HandleLine("position fen 8/4P3/8/8/8/8/k7/4K3 w - - 0 1 moves e7e8n");
    EXPECT_EQ(piece[sq("e8")], KNIGHT);
    HandleLine("position fen 8/4P3/8/8/8/8/k7/4K3 w - - 0 1 moves e7e8");
    EXPECT_EQ(piece[sq("e8")], QUEEN);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "index i has value equal to 0\nindex i has value equal to 0\n");
    HandleLine("position startpos moves e2e4 e7e5 zzzz g1f3");
    EXPECT_EQ(piece[sq("e4")], PAWN);
    EXPECT_EQ(piece[sq("e5")], PAWN);
    EXPECT_EQ(piece[sq("g1")], KNIGHT);
    EXPECT_EQ(side, WHITE);
    EXPECT_EQ(hply, 2);
    std::string many = "position startpos moves";
    for (int i = 0; i < 500; ++i) many += " g1f3 g8f6 f3g1 f6g8";
    HandleLine(many);
    EXPECT_EQ(hply, 2000);
    EXPECT_STREQ(move_str(make_move(sq("e7"), sq("e8"), KNIGHT, 48)), "e7e8n");
    EXPECT_EQ(GetPeriod(10, 3), 4);
    EXPECT_EQ(GetPeriod(1000, 1), 1);
    EXPECT_TRUE(StartString("setoption name", "setoption"));
}

} // namespace
} // namespace posket::test
