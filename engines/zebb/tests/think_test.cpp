#include <regex>
#include <sstream>

#include "engine_fixture.h"
#include "hash.h"

namespace zebb::test {
namespace {

class ThinkTest : public Engine {
protected:
    std::vector<std::string> Lines() {
        std::istringstream in(Output());
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    int Count(const std::string& prefix) {
        int n = 0;
        for (const auto& l : Lines()) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST_F(ThinkTest, AllotTime) {
    struct Case { int mode; std::int64_t left; int toGo; std::int64_t inc, base; std::int64_t hard, soft, absolute; const char* what; };
    const Case cases[] = {
        {0, 300000, 40, 0, 0, 17190, 4775, 5 * 9550, "conventional, 40 to go"},
        {1, 60000, 0, 1000, 0, 4000, 1250, 12500, "incremental"},
        {2, 0, 0, 0, 10000, 9880, 9880, 9880, "fixed time per move"},
        {0, 300000, 0, 0, 0, 545724, 151590, 298800, "no moves to go: n is 1, latest limit"},
        {0, 300000, -3, 0, 0, 545724, 151590, 298800, "negative moves to go"},
        {0, 900, 0, 0, 0, 1638, 455, 400, "reserve 500 below a second"},
        {0, 1500, 0, 0, 0, 2729, 758, 700, "reserve 800 below two seconds"},
        {0, 5000, 0, 0, 0, 9095, 2527, 3800, "reserve 1200"},
    };
    for (const Case& c : cases) {
        TimeMode = c.mode;
        EngineSide = kWhite;
        TimeLeft[kWhite] = c.left;
        MovesToGo[kWhite] = c.toGo;
        Increment = c.inc;
        BaseTime = c.base;
        AllotTime();
        EXPECT_EQ(HardLimit - SearchStartTick, c.hard) << c.what;
        EXPECT_EQ(SoftLimit - SearchStartTick, c.soft) << c.what;
        EXPECT_EQ(AbsoluteLimit - SearchStartTick, c.absolute) << c.what;
    }
}

TEST_F(ThinkTest, LevelTimeAndClocks) {
    EXPECT_EQ(ParseLevelTime("2:30"), 150000);
    EXPECT_EQ(ParseLevelTime("5"), 300000);
    EXPECT_EQ(ParseLevelTime("0:05"), 5000);
    // level 40 5 0: the 40th move in playing state adds the period.
    MovesPerControl = 40;
    BaseTime = 300000;
    TimeMode = 0;
    TimeLeft[0] = TimeLeft[1] = 300000;
    MovesToGo[0] = MovesToGo[1] = 40;
    EngineState = 1;
    EngineSide = kWhite;
    SideToMove = kBlack;
    XSide = kWhite;
    LastMoveTick = Now();
    for (int i = 0; i < 39; ++i) UpdateClocks();
    EXPECT_EQ(MovesToGo[kWhite], 1);
    UpdateClocks();
    EXPECT_EQ(MovesToGo[kWhite], 40);
    EXPECT_GE(TimeLeft[kWhite], 600000 - 1000);
    // st 10: every move resets the mover's clock.
    TimeMode = 2;
    BaseTime = 10000;
    TimeLeft[kWhite] = 123;
    UpdateClocks();
    EXPECT_EQ(TimeLeft[kWhite], 10000);
}

TEST_F(ThinkTest, Texts) {
    EXPECT_EQ(UciScoreText(32765), "mate 1");
    EXPECT_EQ(UciScoreText(-32766), "mate -1");
    EXPECT_EQ(UciScoreText(250), "cp 250");
    EXPECT_EQ(UciScoreText(32763), "mate 2");
    NodesHigh = 1;
    NodesLow = 234567890;
    EXPECT_EQ(NodesText(), "1234567890");
    NodesHigh = 2;
    NodesLow = 5;
    EXPECT_EQ(NodesText(), "2000000005");
    NodesHigh = 0;
    ASSERT_TRUE(Load(InitialFen));
    const MoveRec m = FindLegalMove("e2e4");
    SearchStartTick = Now();
    SendCurrMove(8, 1, m);
    SearchStartTick = Now() - 1500;
    SendCurrMove(5, 1, m);
    SendCurrMove(6, 3, m);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(
        R"(info depth 6 nodes \d+ time \d+ nps \d+ currmove e2e4 currmovenumber 3 hashfull \d+)"))) << lines[0];
}

TEST_F(ThinkTest, MateInOneStopsAfterTheFirstPass) {
    UciMode = true;
    ASSERT_TRUE(Load("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"));
    ThinkToDepth(10);
    EXPECT_EQ(MoveToText(RootBestMove), "d1d8");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("info depth 1 score mate 1 time ", 0), 0u) << lines[0];
}

TEST_F(ThinkTest, NoLegalMoveLeavesTheBestMoveEmpty) {
    ASSERT_TRUE(Load("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"));
    ThinkToDepth(4);
    EXPECT_EQ(RootBestMove.from, 0);
    EXPECT_EQ(RootScore, 0);
}

TEST_F(ThinkTest, WeakLevelNodeLimits) {
    DelayOnWeak = false;
    ASSERT_TRUE(Load(InitialFen));
    struct Case { int level; std::int64_t limit; };
    for (const Case c : {Case{1, 17562}, Case{10, 5451}, Case{20, 1485}}) {
        WeakLevel = c.level;
        RandomSeed = 12345;
        ThinkToDepth(3);
        EXPECT_TRUE(NodeLimit == c.limit || NodeLimit == c.limit / 6) << c.level << ": " << NodeLimit;
    }
    WeakLevel = 75;
    ThinkToDepth(20);
    EXPECT_EQ(NodeLimit, 1);
    EXPECT_NE(FindLegalMove(MoveToText(RootBestMove)).from, 0);
    EXPECT_LE(NodeTotal(), 2u);
    WeakLevel = 0;
}

TEST_F(ThinkTest, WeakLevelWaitsForTheSoftLimitOfItsClock) {
    ASSERT_TRUE(Load(InitialFen));
    WeakLevel = 5;
    DelayOnWeak = true;
    // XBoard "level 0 1 0", a minute left: the soft limit is 750 ms away.
    TimeMode = 1;
    Increment = 0;
    TimeLeft[0] = TimeLeft[1] = 60000;
    MaxDepth[0] = MaxDepth[1] = 35;
    EngineSide = SideToMove;
    AllotTime();
    EXPECT_EQ(SoftLimit - SearchStartTick, 750);
    EXPECT_EQ(WeakDelayEnd(), SoftLimit);
    // The node limit ends the search long before; the answer still waits.
    Think();
    EXPECT_TRUE(NodeLimitReached);
    EXPECT_GT(Now(), SoftLimit);
    // UCI "go depth" without a clock: the wait is a second at most.
    ClockGiven = false;
    TimeLeft[0] = TimeLeft[1] = 100000000;
    AllotTime();
    EXPECT_EQ(WeakDelayEnd(), SearchStartTick + 1000);
    WeakLevel = 0;
}

TEST_F(ThinkTest, PollInput) {
    ASSERT_TRUE(Load(InitialFen));
    // A pipe read is cut into lines on the following call.
    auto poll = [] {
        for (int i = 0; i < 2; ++i) {
            LastPoll = 0;
            PollInput();
        }
    };
    EngineState = 1;
    AbsoluteLimit = Now() + 100000;
    // "?" waits for the first root score, then stops and is swallowed.
    Input("?\n");
    NodeLimitOn = false;
    poll();
    EXPECT_FALSE(Stop);
    EXPECT_EQ(InputLine, "?");
    NodeLimitOn = true;
    poll();
    EXPECT_TRUE(Stop);
    EXPECT_EQ(InputLine, "");
    // Another line stops and stays for the command loop.
    Stop = false;
    Input("quit\n");
    poll();
    EXPECT_TRUE(Stop);
    EXPECT_EQ(InputLine, "quit");
    InputLine.clear();
    // isready is answered at once.
    Stop = false;
    Input("isready\n");
    poll();
    EXPECT_FALSE(Stop);
    EXPECT_EQ(InputLine, "");
    EXPECT_EQ(Count("readyok"), 1);
    // ponderhit re-allots from the ponder search's start and ends pondering.
    UciPondering = true;
    const std::int64_t ponderStart = Now();
    SearchStartTick = ponderStart;
    HardLimit = 0;
    Input("ponderhit\n");
    poll();
    EXPECT_FALSE(UciPondering);
    EXPECT_EQ(SearchStartTick, ponderStart);
    EXPECT_GT(HardLimit, ponderStart);
    EXPECT_FALSE(Stop);
    // "." while analysing.
    EngineState = 7;
    RootProgress = " 5 12 20 e2e4";
    Input(".\n");
    poll();
    const auto lines = Lines();
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex(R"(stat01: \d+ \d+ 5 12 20 e2e4)"))) << lines.back();
    // The absolute limit stops the tree.
    EngineState = 1;
    AbsoluteLimit = Now() - 1;
    poll();
    EXPECT_TRUE(Stop);
}

TEST_F(ThinkTest, ResignsOncePerGame) {
    XboardMode = true;
    ASSERT_TRUE(Load("4k3/8/8/8/8/8/8/QQ2K3 w - - 0 1"));
    ASSERT_TRUE(PlayGameMove(FindLegalMove("a1a2")));
    ThinkToDepth(3);
    EXPECT_LT(RootScore, -800);
    ThinkToDepth(3);
    EXPECT_EQ(Count("resign"), 1);
    EXPECT_TRUE(Resigned);
}

} // namespace
} // namespace zebb::test
