// Alpha-beta and quiescence search on small positions, move ordering parts
// and the stop by input read inside the search.
#include <unistd.h>

#include <memory>
#include <regex>

#include "app/console_io.h"
#include "app/settings.h"
#include "eval/evaluate.h"
#include "platform/input.h"
#include "search/search_state.h"
#include "search/statistics.h"
#include "search/tablebase_access.h"
#include "search/transposition.h"
#include "tests/board_fixture.h"

namespace torvek {
namespace {

class SearchTest : public test::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        Settings = EngineSettings{};
        ApplyPieceValues();
        HashTable.Allocate();
        HashTable.AdvanceAge();
        AllocateEvalCache();
        AllocatePawnCache();
        Stats = SearchStatistics{};
        Timing.Clear();
        LargestPositionalDifference = 0;
        ASSERT_EQ(::pipe(fds_), 0);
        reader_ = std::make_unique<platform::InputReader>(fds_[0]);
        SetInputReader(reader_.get());
        search.iteration = 5;
        search.stopwatch.Restart();
    }
    void TearDown() override
    {
        SetLineHandler(nullptr);
        SetInputReader(nullptr);
        ::close(fds_[1]);
        reader_.reset();
        ::close(fds_[0]);
        Settings = EngineSettings{};
        BoardTest::TearDown();
    }
    // The search at `ply` of the position now set, its check flag filled in.
    int Searched(int depth, int ply, int alpha = -MateScore, int beta = MateScore)
    {
        p.inCheck[ply] = p.InCheck() ? 1 : 0;
        return search.AlphaBeta(alpha, beta, depth, ply, true, false);
    }
    int fds_[2] = {-1, -1};
    std::unique_ptr<platform::InputReader> reader_;
    SearchState search{p};
};

TEST_F(SearchTest, MatesStalematesAndAMateInOne)
{
    ASSERT_TRUE(p.SetFen("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"));
    EXPECT_EQ(Searched(32, 3), 3 - MateScore);
    ASSERT_TRUE(p.SetFen("7k/8/6QK/8/8/8/8/8 b - - 0 1"));
    EXPECT_EQ(Searched(32, 3), 0);
    ASSERT_TRUE(p.SetFen("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"));
    EXPECT_EQ(Searched(40, 1), 32765);
    EXPECT_EQ(p.MoveToText(p.pv[1][1]), "d1d8");
    EXPECT_EQ(p.key, p.ComputeKey());
}

TEST_F(SearchTest, DepthLimitsOfThePlies)
{
    const std::uint32_t probes = Stats.hashProbes;
    EXPECT_EQ(Searched(64, 40, -17, 30), -17);
    EXPECT_EQ(Stats.hashProbes, probes) << "no table probe at ply 40";
    EXPECT_EQ(search.Quiescence(-17, 30, 64, false), 30);
}

TEST_F(SearchTest, Repetitions)
{
    const char* knights[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (const char* m : knights) p.MakeMove(p.ParseMove(m));
    // One earlier occurrence: a draw from ply 3 on, not nearer the root.
    EXPECT_EQ(Searched(32, 3, -50, 50), 0);
    const std::uint32_t probes = Stats.hashProbes;
    Searched(16, 2, -50, 50);
    EXPECT_GT(Stats.hashProbes, probes) << "ply 2 searches on";
    for (const char* m : knights) p.MakeMove(p.ParseMove(m));
    const std::uint32_t before = Stats.hashProbes;
    EXPECT_EQ(Searched(16, 2, -50, 50), 0);
    EXPECT_EQ(Stats.hashProbes, before) << "two earlier occurrences near the root";
}

TEST_F(SearchTest, NullMoveFindsAMateThreat)
{
    // White is a queen for a rook up, but black threatens Re1 mate, which
    // white's null move lets happen.
    ASSERT_TRUE(p.SetFen("4r1k1/5ppp/8/7Q/8/8/5PPP/6K1 w - - 0 1"));
    search.iteration = 3;
    Searched(80, 2, -100, 100);
    EXPECT_GT(Stats.nullTriesSmall, 0u);
    EXPECT_GT(Stats.mateThreatExtensions, 0u);
    const TableBucket& b = HashTable.bucket(p.key);
    const std::uint32_t info = b.keyA == p.key ? b.infoA : b.infoB;
    EXPECT_TRUE(InfoThreat(info)) << "the node's entry carries the threat";
}

TEST_F(SearchTest, SingleReplyExtension)
{
    ASSERT_TRUE(p.SetFen("6k1/8/8/8/8/8/7P/r6K w - - 0 1")); // only Kg2
    Searched(32, 2);
    EXPECT_EQ(Stats.singleReplyExtensions, 1u);
    Stats = SearchStatistics{};
    HashTable.Clear();
    ASSERT_TRUE(p.SetFen("6k1/8/8/8/8/8/4B2P/r6K w - - 0 1")); // Kg2, Bf1, Bd1
    Searched(32, 2);
    EXPECT_EQ(Stats.singleReplyExtensions, 0u);
}

TEST_F(SearchTest, ExtensionScaling)
{
    search.iteration = 3;
    struct Case {
        int extension, ply, expected;
    } cases[] = {{24, 2, 16}, {12, 6, 12}, {16, 7, (12 - 7) * 16 / 6}, {12, 12, 0}, {16, 13, 0}, {-16, 9, -8}};
    for (const Case& c : cases) {
        int e = c.extension;
        search.ScaleExtension(e, c.ply);
        EXPECT_EQ(e, c.expected) << c.extension << " at ply " << c.ply;
    }
}

TEST_F(SearchTest, StopReadInsideTheSearch)
{
    struct Case {
        int mode;
        std::uint64_t interval;
    } cases[] = {{ModeNormal, 20000}, {ModePonder, 5000}};
    for (const Case& c : cases) {
        p.NewGameBoard();
        Stats = SearchStatistics{};
        HashTable.Clear();
        search.stop = false;
        search.mode = c.mode;
        std::uint64_t stoppedAt = 0;
        SetLineHandler([&](const std::string& line) {
            if (line == "stop\n") {
                search.stop = true;
                stoppedAt = Stats.nodes;
            }
        });
        const std::string lines = "isready\nstop\n";
        ASSERT_EQ(::write(fds_[1], lines.data(), lines.size()), ssize_t(lines.size()));
        for (int i = 0; i < 1000 && !reader_->lineWaiting(); ++i) ::usleep(1000);
        // The first poll reads "isready"; the next, one interval later, "stop".
        EXPECT_EQ(Searched(16 * 9, 1), 0);
        EXPECT_TRUE(search.stop);
        EXPECT_EQ(stoppedAt, c.interval + 1) << "mode " << c.mode;
        EXPECT_EQ(Stats.nodes, stoppedAt) << "no node after the stop";
        EXPECT_EQ(p.key, p.ComputeKey());
        EXPECT_EQ(p.undoCount, 0);
    }
}

TEST_F(SearchTest, MoveOrderingScores)
{
    ASSERT_TRUE(p.SetFen("4k3/8/2p5/3n4/4P3/8/8/R3K3 w - - 0 1"));
    Move moves[MoveListSize];
    p.GenerateAllMoves(moves);
    int order[MoveListSize], see[MoveListSize];
    const Move quiet = p.ParseMove("a1a7");
    p.killer1[3] = quiet;
    p.history[WhiteRook][test::Sq("a2")] = 40;
    search.followPv = false;
    search.ScoreMoves(moves, order, see, p.moveCount, p.ParseMove("a1a2"), 3);
    for (int i = 0; i < p.moveCount; ++i) {
        const std::string text = p.MoveToText(moves[i]);
        if (text == "e4d5") {
            EXPECT_EQ(see[i], 200);
            EXPECT_EQ(order[i], 10000200);
        } else if (text == "a1a7") {
            EXPECT_EQ(order[i], 7000000);
        } else if (text == "a1a2") {
            EXPECT_EQ(order[i], 128000040);
        }
    }
}

} // namespace
} // namespace torvek

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/log_file.h"
#include "tests/scratch_log.h"

namespace torvek {
namespace {

TEST_F(SearchTest, TimeCheckExtendsOnceAfterARootFailLow)
{
    test::ScratchLog log;
    auto poll = [&] {
        Stats.nodes = Stats.nextPoll + 1;
        return search.PollTimeAndInput();
    };
    struct Case {
        const char* name;
        std::uint32_t ownClock;
        bool extended;
    } cases[] = {{"enough clock", 30000, true}, {"too little clock", 5000, false}};
    for (const Case& c : cases) {
        Timing.SetSuddenDeath(5);
        Timing.ownClock = c.ownClock;
        Timing.allotted = 100;
        search.iteration = 3;
        search.mode = ModeNormal;
        search.stop = false;
        search.timeExtensionAllowed = true;
        search.rootFailLow = true;
        search.stopwatch.SetStart(CentisecondTicks() - 150); // 1.5 s used of 1 s
        EXPECT_EQ(poll(), !c.extended) << c.name;
        EXPECT_EQ(search.stop, !c.extended) << c.name;
        if (c.extended) {
            EXPECT_EQ(Timing.allotted, 200u);
            search.stopwatch.SetStart(CentisecondTicks() - 250);
            EXPECT_TRUE(poll()) << "a second overrun stops";
        }
    }
    // Before the allotment runs out, and at depths below 3, nothing stops.
    search.stop = false;
    Timing.allotted = 100000;
    EXPECT_FALSE(poll());
    search.iteration = 2;
    Timing.allotted = 1;
    EXPECT_FALSE(poll());
    const std::string logged = log.Text();
    const std::regex lines("## Intento extender el tiempo de búsqueda\n## Tiempo usado: 1[5-9]\\d\n"
                           "## Tiempo disponible: 29[0-9]{3}\n## Nuevo tiempo de búsqueda: 200\n"
                           "## Intento extender el tiempo de búsqueda\n## Tiempo usado: 1[5-9]\\d\n"
                           "## Tiempo disponible: 4[0-9]{3}\n"
                           "## Tiempo de búsqueda no extendido. Búsqueda terminada\n");
    EXPECT_TRUE(std::regex_match(logged, lines)) << logged;
}

TEST(TablebaseCacheDeath, CacheThatCannotBeHadEndsTheEngine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Tablebases.largestMen = 4;
            SetUpTablebaseCache(16);
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace
} // namespace torvek
