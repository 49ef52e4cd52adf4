// The UCI command handler over the real program.
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "protocol.h"

namespace sabeline {
namespace {

using test::count_prefix;
using test::Lines;

class UciTest : public test::ProgramTest {};

const Lines UCI_BLOCK = {
    "id name Sabeline 1.4.3 x32",
    "id author The Sabeline Authors",
    "id country Canada",
    "option name Hash type spin min 4 max 1024 default 128",
    "option name Clear Hash type button",
    "option name Use Log File type check",
    "option name MultiPV type spin min 1 max 4 default 1",
    "option name Material type spin min 50 max 200 default 100",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin min 1300 max 2600 default 2600",
    "option name UCI_EngineAbout type string default https://sabeline.example.org/",
    "uciok",
};

TEST_F(UciTest, IdentificationOptionsAndReady)
{
    start();
    EXPECT_EQ(exchange({"uci"}), UCI_BLOCK);
    // Exact commands ignore case; prefix commands do not.
    engine.send("ISREADY");
    EXPECT_TRUE(engine.expect("readyok"));
    EXPECT_EQ(engine.before(), Lines{});
    EXPECT_EQ(exchange({"Go depth 1", "", "nonsense"}), Lines{});
    engine.send("QUIT");
    auto result = engine.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
}

TEST_F(UciTest, DepthOneSearch)
{
    start();
    send({"position startpos", "go depth 1"});
    std::string best = bestmove();
    Lines before = engine.before();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.front(), "info depth 1");
    EXPECT_GE(count_prefix(before, "info score cp "), 1);
    EXPECT_THAT(before.back(), ::testing::MatchesRegex("info nodes [0-9]+"));
    EXPECT_THAT(best, ::testing::MatchesRegex("bestmove [a-h][1-8][a-h][1-8]( ponder [a-h][1-8][a-h][1-8])?"));
    // Exactly one bestmove.
    EXPECT_EQ(exchange({}), Lines{});
}

TEST_F(UciTest, NoMoveToSearch)
{
    start();
    struct Case {
        const char* position;
        const char* go;
    } cases[] = {
        {"position startpos", "go depth 0"},
        {"position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go depth 3"}, // mated
        {"position fen 7k/8/6QK/8/8/8/8/8 b - - 0 1", "go depth 3"},   // stalemate
    };
    for (const Case& c : cases) {
        send({c.position, c.go});
        EXPECT_EQ(bestmove(), "bestmove 0000") << c.position;
    }
}

TEST_F(UciTest, FindsShortMates)
{
    start();
    send({"position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go depth 6"});
    EXPECT_EQ(bestmove(), "bestmove d1d8");
    EXPECT_GE(count_prefix(engine.before(), "info score mate 1 "), 1);
    const char* mates_in_two[] = {
        "k7/8/2K5/8/8/8/8/7R w - - 0 1",
        "7k/8/8/8/8/8/8/RR4K1 w - - 0 1",
        "1k6/8/1K6/8/8/8/8/2Q5 w - - 0 1",
    };
    for (const char* fen : mates_in_two) {
        send({"ucinewgame", std::string("position fen ") + fen, "go depth 8"});
        bestmove();
        EXPECT_GE(count_prefix(engine.before(), "info score mate 2 "), 1) << fen;
    }
}

TEST_F(UciTest, SearchesRepeatAfterNewGame)
{
    start();
    std::string first, second;
    Lines first_lines, second_lines;
    for (int i = 0; i < 2; ++i) {
        send({"ucinewgame", "position startpos moves e2e4 e7e5", "go depth 6"});
        std::string best = bestmove();
        Lines before = engine.before();
        (i == 0 ? first : second) = best;
        (i == 0 ? first_lines : second_lines) = {before.back()};
    }
    EXPECT_EQ(first, second);
    EXPECT_EQ(first_lines, second_lines); // the "info nodes" totals
}

TEST_F(UciTest, IllegalMovesInPositionAreReportedAndSkipped)
{
    start();
    Lines out = exchange({"position startpos moves e2e4 e2e4 e7e5", "debug"});
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "ILLEGAL MOVE e2e4");
    EXPECT_EQ(count_prefix(out, "Plynum: 1"), 1);
    EXPECT_EQ(count_prefix(out, "Plynum: 2"), 1); // after e7e5, by "debug"
    EXPECT_EQ(count_prefix(out, "Key: "), 2);

    struct Case {
        const char* line;
        const char* refused;
    } cases[] = {
        {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8", "a7a8"},
        {"position startpos moves e2e4q", "e2e4q"},
        {"position startpos moves e2", "e2"},
        {"position startpos moves e2e9", "e2e9"},
        {"position startpos moves z1z2", "z1z2"},
        {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8x", "a7a8x"},
    };
    for (const Case& c : cases) {
        Lines lines = exchange({c.line});
        ASSERT_FALSE(lines.empty()) << c.line;
        EXPECT_EQ(lines[0], std::string("ILLEGAL MOVE ") + c.refused);
    }
    // A promotion with its letter is played.
    EXPECT_EQ(count_prefix(exchange({"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8q e8d7"}), "ILLEGAL"), 0);
}

TEST_F(UciTest, LongGamesKeepRoomForTheSearch)
{
    start();
    std::string moves;
    for (int i = 0; i < 300; ++i)
        moves += " g1f3 g8f6 f3g1 f6g8";
    Lines lines = exchange({"position startpos moves e2e4 e7e5" + moves, "debug"});
    EXPECT_EQ(count_prefix(lines, "ILLEGAL"), 0);
    EXPECT_EQ(count_prefix(lines, "Turn: White"), 1);
    // The stack was restarted: far fewer records than moves played.
    std::smatch m;
    int plynum = -1;
    for (const std::string& l : lines)
        if (std::regex_match(l, m, std::regex("Plynum: ([0-9]+)")))
            plynum = std::stoi(m[1]);
    EXPECT_GT(plynum, 0);
    EXPECT_LE(plynum, 768);
    send({"go depth 5"});
    bestmove();
    send({"position startpos moves e2e4 e7e5" + moves + " g1f3", "go depth 3"});
    bestmove();
}

TEST_F(UciTest, InfiniteSearchAnswersAndStops)
{
    start();
    send({"position startpos", "go infinite"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    engine.send("isready");
    EXPECT_TRUE(engine.expect("readyok"));
    EXPECT_EQ(count_prefix(engine.before(), "bestmove"), 0);
    engine.send("stop");
    bestmove();
    EXPECT_EQ(exchange({}), Lines{});
}

TEST_F(UciTest, InfiniteMateWaitsForStop)
{
    start();
    send({"position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go infinite"});
    EXPECT_TRUE(engine.expectPrefix("info score mate 1"));
    // The deepening has ended; commands are still answered, no bestmove yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Lines lines = exchange({"uci"});
    EXPECT_EQ(count_prefix(lines, "bestmove"), 0);
    EXPECT_EQ(count_prefix(lines, "uciok"), 1);
    engine.send("stop");
    EXPECT_EQ(bestmove(), "bestmove d1d8");
}

TEST_F(UciTest, PonderhitEndsWithinTheSavedAllotment)
{
    start();
    send({"position startpos", "go ponder wtime 60000 winc 1000"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    engine.send("isready");
    EXPECT_TRUE(engine.expect("readyok"));
    EXPECT_EQ(count_prefix(engine.before(), "bestmove"), 0);
    engine.send("ponderhit");
    bestmove(std::chrono::seconds(10));
}

TEST_F(UciTest, QuitAndClosedInputEndTheSearch)
{
    start();
    send({"position startpos", "go infinite"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    engine.send("quit");
    auto result = engine.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(count_prefix(result.lines, "bestmove"), 0);

    enginetest::EngineProcess second;
    ASSERT_TRUE(second.start(enginetest::programPath("sabeline"), {}, folder.path().string()));
    second.send("go infinite");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    second.closeInput();
    auto closed = second.readUntilExit();
    EXPECT_TRUE(closed.exited);
    EXPECT_EQ(closed.code, 0);
}

TEST_F(UciTest, CommandsDuringASearchGetOneBestmovePerGo)
{
    start();
    const Lines interruptions[] = {
        {"setoption name Hash value 16"},
        {"position startpos moves d2d4"},
        {"ucinewgame"},
        {"go depth 2"},
        {"perft 2"},
    };
    for (const Lines& extra : interruptions) {
        send({"position startpos", "go infinite"});
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        send(extra);
        send({"position startpos", "go depth 2"});
        int gos = 2 + count_prefix(extra, "go");
        for (int i = 0; i < gos; ++i)
            bestmove();
        EXPECT_EQ(count_prefix(exchange({}), "bestmove"), 0) << extra.front();
    }
    // The table really changed size once the search was over.
    Lines options = exchange({"uci"});
    EXPECT_EQ(count_prefix(options, "option name Hash type spin min 4 max 1024 default 16"), 1);
}

TEST_F(UciTest, GoWordWithoutValueIsFatal)
{
    start();
    engine.send("go wtime");
    auto result = engine.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(log_text(), "missing wtime\n");
}

TEST_F(UciTest, Options)
{
    start();
    send({"setoption name Hash value 3"});
    EXPECT_EQ(count_prefix(exchange({"uci"}), "option name Hash type spin min 4 max 1024 default 128"), 1);
    // A small table, so that the clears below are quick in every build.
    send({"setoption name Hash value 4"});
    send({"setoption name Material value 150", "position startpos moves e2e4", "setoption name Material value 150"});
    Lines lines = exchange({"uci", "debug"});
    EXPECT_EQ(count_prefix(lines, "option name Material type spin min 50 max 200 default 150"), 1);
    EXPECT_EQ(count_prefix(lines, "Plynum: 0"), 1);
    send({"setoption name MultiPV value 9"});
    EXPECT_EQ(count_prefix(exchange({"uci"}), "option name MultiPV type spin min 1 max 4 default 4"), 1);
    send({"setoption name UCI_Elo value 1500", "setoption name UCI_LimitStrength value true"});
    Lines strength = exchange({"uci"});
    EXPECT_EQ(count_prefix(strength, "option name UCI_Elo type spin min 1300 max 2600 default 1500"), 1);
    EXPECT_EQ(count_prefix(strength, "option name UCI_LimitStrength type check default true"), 1);
    // Lines without a name or value are ignored.
    EXPECT_EQ(exchange({"setoption", "setoption name", "setoption name Hash", "setoption value 5"}), Lines{});
    EXPECT_EQ(log_text(), "");
}

TEST_F(UciTest, HashAboveTheMaximumCountsAsTheMaximum)
{
    start();
    send({"setoption name Hash value 5000"});
    // A 1.5 GB table: untouched pages cost nothing, but sanitizer builds are slow to map them.
    EXPECT_EQ(count_prefix(exchange({"uci"}, std::chrono::seconds(60)),
                           "option name Hash type spin min 4 max 1024 default 1024"),
              1);
}

TEST_F(UciTest, MultiPvLinesInScoreOrder)
{
    start();
    send({"setoption name MultiPV value 3", "position startpos", "go depth 4"});
    bestmove();
    Lines lines = engine.before();
    // The last full table of the deepest iteration.
    std::vector<int> scores;
    for (auto it = lines.rbegin(); it != lines.rend() && scores.size() < 3; ++it) {
        std::smatch m;
        if (std::regex_match(*it, m, std::regex("info multipv ([1-3]) score cp (-?[0-9]+) depth 4 pv .*"))) {
            if (std::stoi(m[1]) == 3 - static_cast<int>(scores.size()))
                scores.insert(scores.begin(), std::stoi(m[2]));
        }
    }
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_GE(scores[0], scores[1]);
    EXPECT_GE(scores[1], scores[2]);
}

TEST_F(UciTest, LogFileRecordsBothDirections)
{
    start();
    exchange({"setoption name Use Log File value true", "uci", "setoption name Use Log File value false", "uci"});
    std::string log = log_text();
    EXPECT_EQ(log.rfind("uci\n--> id name Sabeline 1.4.3 x32\n", 0), 0u) << log;
    EXPECT_NE(log.find("--> uciok\n"), std::string::npos);
    EXPECT_NE(log.find("setoption name Use Log File value false\n"), std::string::npos);
    EXPECT_EQ(log.find("readyok"), std::string::npos);
}

} // namespace
} // namespace sabeline
