// Move decision, the UCI handler's options and "go" values, the book's
// repetition rule, and the search benchmark's node count.
#include <unistd.h>

#include <fstream>

#include "app/console_io.h"
#include "app/controller.h"
#include "app/settings.h"
#include "app/uci_handler.h"
#include "book/opening_book.h"
#include "eval/evaluate.h"
#include "eval/piece_values.h"
#include "platform/input.h"
#include "search/bench.h"
#include "search/statistics.h"
#include "search/transposition.h"
#include "tests/board_fixture.h"
#include "tests/scratch.h"

namespace torvek {
namespace {

class ThinkTest : public test::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        Settings = EngineSettings{};
        Settings.OpeningsBook = false;
        ApplyPieceValues();
        HashTable.Allocate();
        AllocateEvalCache();
        AllocatePawnCache();
        Timing.Clear();
        ASSERT_EQ(::pipe(fds_), 0);
        reader_ = std::make_unique<platform::InputReader>(fds_[0]);
        SetInputReader(reader_.get());
        SetOutputSink([this](const std::string& text) { output += text; });
    }
    void TearDown() override
    {
        SetOutputSink(nullptr);
        SetInputReader(nullptr);
        ::close(fds_[1]);
        reader_.reset();
        ::close(fds_[0]);
        Settings = EngineSettings{};
        ApplyPieceValues();
        BoardTest::TearDown();
    }
    Move Think(int depth)
    {
        search.mode = ModeNormal;
        search.maxDepth = depth;
        search.rootMoveCount = 0;
        search.gameResult = 0;
        search.stopwatch.Restart();
        Move move = 0;
        search.Think(move, p);
        return move;
    }
    int fds_[2] = {-1, -1};
    std::unique_ptr<platform::InputReader> reader_;
    std::string output;
    SearchState search{p};
};

TEST_F(ThinkTest, Decisions)
{
    struct Case {
        const char* fen;
        const char* move; // nullptr: no move
        int result;
        int score;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8", 3, 32765},
        {"3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "d8d1", 2, 32765},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", nullptr, 1, 0},
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", nullptr, 3, 0},
        {"7k/8/8/8/8/8/r7/K7 w - - 0 1", "a1a2", 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(p.SetFen(c.fen));
        search.lastScore = 0;
        const Move move = Think(6);
        EXPECT_EQ(move ? p.MoveToText(move) : "none", c.move ? c.move : "none") << c.fen;
        EXPECT_EQ(search.gameResult, c.result) << c.fen;
        EXPECT_EQ(search.ponderMove, 0) << c.fen;
        if (c.move) {
            EXPECT_EQ(search.lastScore, c.score) << c.fen;
        }
    }
}

TEST_F(ThinkTest, ResignRule)
{
    ASSERT_TRUE(p.SetFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
    struct Case {
        int score, iteration;
        std::uint32_t opponentClock;
        bool resign;
    } cases[] = {{-850, 6, 20000, true}, {-849, 6, 20000, false}, {-900, 5, 20000, false},
                 {-900, 6, 19999, false}, {-32300, 6, 20000, false}, {-32267, 6, 20000, true}};
    for (const Case& c : cases) {
        search.lastScore = c.score;
        search.iteration = c.iteration;
        Timing.opponentClock = c.opponentClock;
        EXPECT_EQ(search.ShouldResign(), c.resign) << c.score << " " << c.iteration << " " << c.opponentClock;
    }
    ASSERT_TRUE(p.SetFen("4k3/8/8/8/8/8/8/r3K3 w - - 0 1"));
    search.lastScore = -900;
    search.iteration = 6;
    Timing.opponentClock = 30000;
    EXPECT_FALSE(search.ShouldResign()) << "in check";
}

TEST_F(ThinkTest, BookMoveToAThirdRepetitionSwitchesTheBookOff)
{
    test::ScratchFolder scratch;
    // Play the knights out and back twice: the start position then stands twice.
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"}) p.MakeMove(p.ParseMove(m));
    // A book with another move of this position (...Nc6), so the choice runs.
    p.MakeMove(p.ParseMove("b8c6"));
    const std::uint64_t key = p.key;
    p.UnmakeMove();
    unsigned char bytes[24] = {};
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(key >> (8 * i));
    bytes[8] = 5;
    std::ofstream("book.bin", std::ios::binary).write(reinterpret_cast<const char*>(bytes), 24);
    OpeningBook book("book.bin");
    EXPECT_EQ(book.ChooseMove(p), 0);
    EXPECT_EQ(p.bookOff, 70);
}

TEST_F(ThinkTest, UciOptionsAndGoValues)
{
    test::ScratchFolder scratch;
    {
        ProtocolController controller;
        UciHandler uci(controller);
        auto send = [&](const std::string& line) { uci.HandleCommand(line + "\n"); };
        send("setoption name MateThreatExtension value 100");
        EXPECT_EQ(Settings.MateThreatExtension, 16);
        send("setoption name CheckExtension value 501");
        EXPECT_EQ(Settings.CheckExtension, 80) << "out of range: the nearest bound";
        send("setoption name QueenValue value 950");
        EXPECT_EQ(PieceValue[WhiteQueen], 950);
        EXPECT_EQ(GamePosition().material[WhiteSide], 8 * 100 + 4 * 300 + 2 * 500 + 950);
        send("setoption name OwnBook value True");
        EXPECT_FALSE(Settings.OpeningsBook);
        send("setoption name NalimovPath value Some Folder");
        EXPECT_EQ(Settings.EGTBDir, "Some Folder");
        send("setoption name Hash value 2000");
        EXPECT_EQ(Settings.HashMB, 1024u) << "out of range: the nearest bound";
        send("position startpos moves e2e4 e7e5");
        EXPECT_EQ(GamePosition().undoCount, 2);
        send("position fen 4k3/8/8/8/8/8/8/4K3 b - - 0 1");
        const std::string lines = "stop\n";
        ASSERT_EQ(::write(fds_[1], lines.data(), lines.size()), 5);
        send("go wtime 60000 btime 30000 depth 999 nodes -5");
        EXPECT_EQ(Timing.ownClock, 3000u);
        EXPECT_EQ(Timing.opponentClock, 6000u);
        EXPECT_EQ(GameSearch().maxDepth, 40);
        EXPECT_EQ(GameSearch().nodeLimit, 0u);
        EXPECT_NE(output.find("\nbestmove "), std::string::npos);
    }
    EXPECT_EQ(GoValue("-100"), 0u);
    EXPECT_EQ(GoValue("99999999999"), 0xffffffffu);
    EXPECT_EQ(GoValue("500"), 500u);
    NewGame();
}

TEST_F(ThinkTest, BenchSignature)
{
    const BenchResult r = RunSearchBench();
    EXPECT_EQ(r.nodes, 1382130u) << "A change meant to alter the search must update this number and say so in "
                                    "its commit message.";
}

} // namespace
} // namespace torvek
