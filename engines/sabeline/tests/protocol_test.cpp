// The real program over pipes: UCI, debug commands, a game and malformed input.

// --- The UCI command handler over the real program.
#include <gmock/gmock.h>

#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "protocol.h"
#include "testing/chess_rules.h"
#include "testing/uci_score_checks.h"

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

// A move list with a move that cannot be played refuses the position: no go
// is answered with a move of another position until a position is taken.
TEST_F(UciTest, AnIllegalMoveRefusesThePositionUntilAnotherIsTaken)
{
    start();
    const struct {
        const char* line;
        const char* refused;
    } cases[] = {
        {"position startpos moves e2e4 e2e4 e7e5", "e2e4"},
        // The en-passant field is dropped (a knight stands on e5): d5e6 takes nothing.
        {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6", "d5e6"},
        {"position fen 4k3/8/8/8/8/8/3r4/4K3 w - - 0 1 moves e1f1 e8e7 f1e2", "f1e2"},
    };
    for (const auto& c : cases) {
        send({c.line, "go depth 4"});
        EXPECT_EQ(bestmove(), "bestmove 0000") << c.line;
        EXPECT_EQ(count_prefix(engine.before(), std::string("info string position refused: illegal move ") + c.refused), 1)
            << c.line;
        send({"go wtime 1000 btime 1000"});
        EXPECT_EQ(bestmove(), "bestmove 0000") << c.line;
    }
    // An infinite go holds its answer until "stop".
    send({"go infinite", "isready"});
    ASSERT_TRUE(engine.expect("readyok"));
    EXPECT_EQ(count_prefix(engine.before(), "bestmove"), 0);
    send({"stop"});
    EXPECT_EQ(bestmove(), "bestmove 0000");
    // A position that is taken is searched again.
    send({"position startpos moves e2e4", "go depth 2"});
    std::string answer = bestmove();
    auto after = enginetest::chess::fromUciPosition("position startpos moves e2e4");
    ASSERT_TRUE(after);
    EXPECT_TRUE(enginetest::chess::isLegal(*after, answer.substr(9, 4))) << answer;
}

// A FEN the engine cannot take refuses the position as an illegal move does:
// the engine goes on, and every go answers "bestmove 0000" until a position
// is taken. The moves after such a FEN are not played.
TEST_F(UciTest, ABadFenRefusesThePositionUntilAnotherIsTaken)
{
    start();
    const struct {
        const char* fen;
        int pos;
    } cases[] = {
        {"8/8/8/8/8/8/8/8 w - - 0 1", 15},
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", 17},            // no black king
        {"4k3/8/8/8/8/8/8/4KK2 w - - 0 1", 20},         // two white kings
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", 21},        // the side not to move in check
        {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},          // a pawn on the last rank
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", 20},          // side to move
        {"4k3/8/8/8/8/8/4K3 w - - 0 1", 17},            // seven ranks
        {"4k3/8/8/8/8/8/8/4K3 w moves e1e2", 22},       // no castling field
    };
    for (const auto& c : cases) {
        const std::string refused = "info string position refused: parse_fen(): bad FEN (pos=" + std::to_string(c.pos) + ")";
        send({std::string("position fen ") + c.fen, "go depth 4"});
        EXPECT_EQ(bestmove(), "bestmove 0000") << c.fen;
        EXPECT_EQ(engine.before(), Lines{refused}) << c.fen;
        EXPECT_EQ(exchange({"go wtime 1000 btime 1000"}), Lines{"bestmove 0000"}) << c.fen;
        // An infinite go holds its answer until "stop", a ponder go until "ponderhit".
        EXPECT_EQ(exchange({"go infinite"}), Lines{}) << c.fen;
        EXPECT_EQ(exchange({"stop"}), Lines{"bestmove 0000"}) << c.fen;
        EXPECT_EQ(exchange({"go ponder wtime 1000 btime 1000"}), Lines{}) << c.fen;
        EXPECT_EQ(exchange({"ponderhit"}), Lines{"bestmove 0000"}) << c.fen;
        send({"position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1g1", "go depth 2"});
        std::string answer = bestmove();
        auto after = enginetest::chess::fromUciPosition("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1g1");
        ASSERT_TRUE(after);
        EXPECT_TRUE(enginetest::chess::isLegal(*after, answer.substr(9, 4))) << c.fen << ": " << answer;
    }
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
    bestmove();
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
    // Below the minimum counts as the minimum: a small table, so that the clears below are
    // quick in every build.
    send({"setoption name Hash value 3"});
    EXPECT_EQ(count_prefix(exchange({"uci"}), "option name Hash type spin min 4 max 1024 default 4"), 1);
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
    send({"setoption name UCI_Elo value 99999"});
    EXPECT_EQ(count_prefix(exchange({"uci"}), "option name UCI_Elo type spin min 1300 max 2600 default 2600"), 1);
    send({"setoption name UCI_Elo value -5"});
    EXPECT_EQ(count_prefix(exchange({"uci"}), "option name UCI_Elo type spin min 1300 max 2600 default 1300"), 1);
    // Lines without a name or value are ignored.
    EXPECT_EQ(exchange({"setoption", "setoption name", "setoption name Hash", "setoption value 5"}), Lines{});
    EXPECT_EQ(log_text(), "");
}

TEST_F(UciTest, HashAboveTheMaximumCountsAsTheMaximum)
{
    start();
    send({"setoption name Hash value 5000"});
    // A 1.5 GB table: untouched pages cost nothing, but sanitizer builds are slow to map them.
    EXPECT_EQ(count_prefix(exchange({"uci"}, enginetest::scaled(std::chrono::seconds(60))),
                           "option name Hash type spin min 4 max 1024 default 1024"),
              1);
}

// A root move that fails high against the window is shown with its bound; the
// lines shown as exact then give each move of one depth a single score.
TEST_F(UciTest, FailHighsShowTheirBound)
{
    start();
    const std::regex scored("info score (\\S+ -?[0-9]+)( lowerbound)? depth ([0-9]+) .* pv ([a-h1-8qrbn]+).*");
    for (const char* position : {"position startpos", "position startpos moves e2e4 e7e5 g1f3"}) {
        send({"ucinewgame", position, "go depth 7"});
        bestmove();
        std::map<std::string, std::string> exact; // "<depth> <first move>" -> score
        int bounds = 0;
        for (const std::string& line : engine.before()) {
            std::smatch m;
            if (!std::regex_match(line, m, scored))
                continue;
            if (m[2].matched) {
                ++bounds;
                continue;
            }
            auto [at, added] = exact.emplace(m[3].str() + " " + m[4].str(), m[1].str());
            EXPECT_TRUE(added || at->second == m[1].str())
                << position << ": two exact scores for one move: " << at->second << ", " << line;
        }
        EXPECT_GT(bounds, 0) << position;
    }
}

TEST_F(UciTest, MultiPvLinesInScoreOrder)
{
    start();
    send({"setoption name MultiPV value 3", "position startpos", "go depth 5"});
    bestmove();
    Lines lines = engine.before();
    // The last full table of the deepest iteration (the fourth leaves only
    // bounds to all moves but one, which the table does not show).
    std::vector<int> scores;
    for (auto it = lines.rbegin(); it != lines.rend() && scores.size() < 3; ++it) {
        std::smatch m;
        if (std::regex_match(*it, m, std::regex("info multipv ([1-3]) score cp (-?[0-9]+) depth 5 nodes [0-9]+ time [0-9]+ pv .*"))) {
            if (std::stoi(m[1]) == 3 - static_cast<int>(scores.size()))
                scores.insert(scores.begin(), std::stoi(m[2]));
        }
    }
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_GE(scores[0], scores[1]);
    EXPECT_GE(scores[1], scores[2]);
}

// Every scored line, single or MultiPV, carries time and nodes, and every mate
// it gives is the true distance of its first move. The first search is
// PyChess's MultiPV switch: a search stopped at 0.5 s, MultiPV 3, the same
// position again.
TEST_F(UciTest, ScoredLinesCarryTimeNodesAndTrueMates)
{
    const std::string kings = "position fen 1k6/8/1K6/8/8/8/8/7R b - - 0 1";       // Kc8 mated in 2, Ka8 in 1
    const std::string back_rank = "position fen 6k1/5ppp/8/8/8/8/1Q3PPP/R5K1 w - - 0 1"; // Ra8# and Qb8#
    start();
    send({kings, "go movetime 3000"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    send({"stop"});
    bestmove();
    const struct {
        int multipv;
        std::string position, go;
    } cases[] = {
        {3, kings, "go movetime 2000"}, {1, kings, "go depth 6"},     {3, kings, "go depth 6"},
        {1, back_rank, "go depth 6"},   {3, back_rank, "go depth 6"}, {1, "position startpos", "go depth 6"},
        {3, "position startpos", "go depth 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position + ", MultiPV " + std::to_string(c.multipv) + ", " + c.go);
        send({"setoption name MultiPV value " + std::to_string(c.multipv), c.position, c.go});
        bestmove();
        const Lines lines = engine.before();
        EXPECT_GT(count_prefix(lines, c.multipv > 1 ? "info multipv 2 " : "info score "), 0);
        for (const std::string& fault : enginetest::mateProofFaults(*enginetest::chess::fromUciPosition(c.position), lines))
            ADD_FAILURE() << fault;
    }
}

// A mated first root move is no score of the position while a later move may
// escape: here Kc3 is mated in 2, Ka3 only in 3, and Ka3 is searched second.
TEST_F(UciTest, AMatedFirstRootMoveWaitsForTheOthers)
{
    const std::string position = "position fen 8/7p/p6P/P7/4k3/1K2p3/3p4/1q6 w - - 2 55";
    start();
    for (const char* go : {"go depth 3", "go depth 4"}) {
        SCOPED_TRACE(go);
        send({position, go});
        const std::string best = bestmove();
        const Lines lines = engine.before();
        for (const std::string& fault : enginetest::mateProofFaults(*enginetest::chess::fromUciPosition(position), lines))
            ADD_FAILURE() << fault;
        std::string last;
        for (const std::string& line : lines)
            if (line.rfind("info score ", 0) == 0)
                last = line;
        ASSERT_NE(last.find(" pv "), std::string::npos);
        EXPECT_EQ(best.substr(9, 4), last.substr(last.find(" pv ") + 4, 4)) << last;
    }
}

// With several lines the move played is the first of the last best line: a
// search again with a wider window takes no score of the last window's table
// for a bound (from a fresh start, Ka8, mated in 1, was played over Kc8 at
// depth 3, after no line for that depth).
TEST_F(UciTest, MultiPvPlaysTheMoveOfItsLastBestLine)
{
    const std::string position = "position fen 1k6/8/1K6/8/8/8/8/7R b - - 0 1";
    start();
    send({"setoption name MultiPV value 3"});
    for (int depth : {3, 4}) {
        SCOPED_TRACE(depth);
        send({position, "go depth " + std::to_string(depth)});
        const std::string best = bestmove();
        std::string last;
        for (const std::string& line : engine.before())
            if (line.rfind("info multipv 1 ", 0) == 0)
                last = line;
        ASSERT_NE(last.find(" pv "), std::string::npos);
        EXPECT_EQ(best.substr(9, 4), last.substr(last.find(" pv ") + 4, 4)) << last;
        EXPECT_EQ(best.substr(9, 4), "b8c8");
    }
}

// Option names and the values "true" and "false" are read in any case; the
// names printed stay as they are.
TEST_F(UciTest, OptionNamesAndCheckValuesInAnyCase)
{
    start();
    for (const char* multipv : {"setoption name MultiPv value 3", "setoption name multipv value 2"}) {
        const int lines = multipv[std::strlen(multipv) - 1] - '0';
        send({multipv, "position startpos", "go depth 2"});
        bestmove();
        Lines out = engine.before();
        EXPECT_GT(count_prefix(out, "info multipv " + std::to_string(lines) + " "), 0) << multipv;
        EXPECT_EQ(count_prefix(out, "info multipv " + std::to_string(lines + 1) + " "), 0) << multipv;
    }
    send({"setoption name uci_limitstrength value TRUE", "setoption name UCI_ELO value 1500"});
    Lines options = exchange({"uci"});
    EXPECT_EQ(count_prefix(options, "option name UCI_LimitStrength type check default true"), 1);
    EXPECT_EQ(count_prefix(options, "option name UCI_Elo type spin min 1300 max 2600 default 1500"), 1);
    EXPECT_EQ(count_prefix(options, "option name MultiPV type spin min 1 max 4 default 2"), 1);
    send({"setoption name UCI_LimitStrength value False"});
    EXPECT_EQ(count_prefix(exchange({"uci"}), "option name UCI_LimitStrength type check default false"), 1);
    send({"setoption name use log file value True", "isready", "setoption name USE LOG FILE value FALSE"});
    ASSERT_TRUE(engine.expect("readyok"));
    exchange({}); // the last setoption has been read
    EXPECT_EQ(log_text(), "isready\n--> readyok\nsetoption name USE LOG FILE value FALSE\n");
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

// --- Debug commands and the tuner's "error" over the real program.
#include <gmock/gmock.h>

#include <fstream>
#include <numeric>

#include "protocol.h"
#include "testing/chess_rules.h"

namespace sabeline {
namespace {

using test::count_prefix;
using test::Lines;

class DebugTest : public test::ProgramTest {};

std::uint64_t breakdown_sum(const Lines& lines, int& count)
{
    std::uint64_t sum = 0;
    count = 0;
    std::regex row("[a-h][1-8][a-h][1-8][qrbn]? ([0-9]+)");
    for (const std::string& l : lines) {
        std::smatch m;
        if (std::regex_match(l, m, row)) {
            sum += std::stoull(m[1]);
            ++count;
        }
    }
    return sum;
}

TEST_F(DebugTest, Perft)
{
    start();
    send({"perft 3"});
    auto total = engine.expectMatch("PERFT \\(3 mov\\): 8902 pos [0-9]+ msec \\([0-9]+ KNPS\\)");
    ASSERT_TRUE(total);
    int rows = 0;
    EXPECT_EQ(breakdown_sum(engine.before(), rows), 8902u);
    EXPECT_EQ(rows, 20);
    EXPECT_EQ(engine.readLine(), ""); // the format's own line break

    Lines one = exchange({"perft 1"});
    ASSERT_EQ(one.size(), 2u);
    EXPECT_THAT(one[0], ::testing::MatchesRegex("PERFT \\(1 mov\\): 20 pos [0-9]+ msec \\([0-9]+ KNPS\\)"));

    send({"position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "perft 3"});
    EXPECT_TRUE(engine.expectMatch("PERFT \\(3 mov\\): 97862 pos .*"));
    send({"position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "perft 4"});
    EXPECT_TRUE(engine.expectMatch("PERFT \\(4 mov\\): 43238 pos .*"));
    EXPECT_EQ(engine.readLine(), "");

    for (const char* line : {"perft", "perft 0", "perft -2", "perft x"}) {
        Lines out = exchange({line});
        ASSERT_EQ(out.size(), 2u) << line;
        EXPECT_THAT(out[0], ::testing::MatchesRegex("PERFT \\(0 mov\\): 1 pos [0-9]+ msec \\([0-9]+ KNPS\\)")) << line;
    }
}

TEST_F(DebugTest, MoveLists)
{
    start();
    send({"gen", "isready"});
    EXPECT_TRUE(engine.expect("20 moves"));
    auto list = engine.readLine();
    ASSERT_TRUE(list);
    // The moves and no line break, so "readyok" follows on the same line.
    EXPECT_THAT(*list, ::testing::MatchesRegex("([a-h][1-8][a-h][1-8] ){20}readyok"));

    Lines captures = exchange({"position fen 4k3/8/2p5/3n4/4P3/8/8/3QK3 w - - 0 1", "gencap"});
    ASSERT_EQ(captures.size(), 5u);
    EXPECT_EQ(captures[0], "2 moves");
    EXPECT_EQ(captures[1], "e4d5 d1d5 ");   // best first
    EXPECT_EQ(captures[2], "1 moves");      // quiet checks
    EXPECT_EQ(captures[3], "d1h5 ");
    EXPECT_EQ(captures[4], "");

    Lines quiets = exchange({"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "genquiet"});
    ASSERT_EQ(quiets.size(), 2u);
    EXPECT_EQ(quiets[0], "9 moves");
    // Best first: the queen promotion leads.
    EXPECT_EQ(quiets[1].substr(0, 6), "a7a8q ");
}

TEST_F(DebugTest, BoardDisplayAndMoves)
{
    start();
    Lines board = exchange({"debug"});
    const Lines want = {
        "",
        "r n b q k b n r  8",
        "p p p p p p p p  7",
        ". . . . . . . .  6",
        ". . . . . . . .  5",
        ". . . . . . . .  4",
        ". . . . . . . .  3",
        "P P P P P P P P  2",
        "R N B Q K B N R  1",
        "",
        "a b c d e f g h",
        "",
        "Turn: White",
        "ep.square: 0",
        "Plynum: 0",
        "Key: 2C1717C8B76668CF",
        "PawnKey: 5C7BA93D147F5705",
        "",
        "Phase: 480",
        "OP: Material: 0\t PST: 0 ",
        "EG: Material: 0\t PST: 0 ",
    };
    EXPECT_EQ(board, want);

    Lines after = exchange({"move e2e4", "debug"});
    EXPECT_EQ(count_prefix(after, "ep.square: 20"), 1);
    EXPECT_EQ(count_prefix(after, "Plynum: 1"), 1);
    EXPECT_EQ(count_prefix(after, "Key: 7A7A85A558D88A07"), 1);
    EXPECT_EQ(count_prefix(after, "Turn: Black"), 1);

    EXPECT_EQ(exchange({"move e7e4"}), Lines{"ILLEGAL MOVE e7e4"});
    EXPECT_EQ(exchange({"move e7"}), Lines{"ILLEGAL MOVE e7"});
    EXPECT_EQ(exchange({"move 0000"}), Lines{});
    EXPECT_EQ(count_prefix(exchange({"debug"}), "Turn: White"), 1);
    EXPECT_EQ(count_prefix(exchange({"back", "debug"}), "Turn: Black"), 1);
    EXPECT_EQ(count_prefix(exchange({"back", "back", "back", "debug"}), "Plynum: 0"), 1);
    EXPECT_EQ(exchange({"move e2e5"}), Lines{"ILLEGAL MOVE e2e5"});
}

TEST_F(DebugTest, EvalPrettyAndWeights)
{
    start();
    EXPECT_EQ(exchange({"eval"}), Lines{"eval 0"});
    EXPECT_EQ(exchange({"pretty e1g1"}), Lines{"pretty 0-0"});
    EXPECT_EQ(exchange({"pretty g1f3"}), Lines{"pretty Nf3"});
    EXPECT_EQ(exchange({"pretty e2"}), Lines{"pretty "});
    // The weights change and the board goes back to the start.
    Lines lines = exchange({"move e2e4", "adn FH_MARGIN 200,250", "debug"});
    EXPECT_EQ(count_prefix(lines, "Plynum: 0"), 1);
    lines = exchange({"move e2e4", "adn material 300 300 500 900", "debug"});
    EXPECT_EQ(count_prefix(lines, "Plynum: 0"), 1);
    EXPECT_EQ(count_prefix(lines, "OP: Material: 0\t PST: 0 "), 1);
    EXPECT_EQ(exchange({"adn", "adn mobility", "adn nothing 1 2"}), Lines{});
}

TEST_F(DebugTest, StandAloneSearches)
{
    start();
    Lines ab = exchange({"alphabeta 3"});
    ASSERT_EQ(ab.size(), 1u);
    EXPECT_THAT(ab[0], ::testing::MatchesRegex("alphabeta \\(3 mov\\): -?[0-9]+ cp [0-9]+ pos [0-9]+ msec \\([0-9]+ KNPS\\)"));

    Lines pvs = exchange({"pvs 4"});
    EXPECT_EQ(count_prefix(pvs, "pv: "), 4);
    for (int d = 1; d <= 4; ++d)
        EXPECT_EQ(count_prefix(pvs, "Search (" + std::to_string(d) + " mov): "), 1);
    ASSERT_FALSE(pvs.empty());
    EXPECT_THAT(pvs.back(), ::testing::MatchesRegex("PV Search \\(4 mov\\): -?[0-9]+ cp [0-9]+ pos [0-9]+ msec \\([0-9]+ KNPS\\)"));
    // Each "pv:" line comes before its "Search" line.
    for (std::size_t i = 0; i + 1 < pvs.size(); ++i) {
        if (pvs[i].rfind("pv: ", 0) == 0) {
            EXPECT_EQ(pvs[i + 1].rfind("Search (", 0), 0u);
        }
    }

    Lines forced = exchange({"position fen 4k3/8/2p5/3n4/4P3/8/8/3QK3 w - - 0 1", "forced"});
    ASSERT_EQ(forced.size(), 3u);
    EXPECT_THAT(forced[0], ::testing::MatchesRegex("quiescence: -?[0-9]+ cp [0-9]+ pos "));
    EXPECT_EQ(forced[1], "");
    EXPECT_EQ(forced[2].rfind("pv: ", 0), 0u);

    Lines odd = exchange({"alphabeta -1", "pvs 0", "alphabeta"});
    ASSERT_EQ(odd.size(), 3u);
    EXPECT_THAT(odd[0], ::testing::MatchesRegex("alphabeta \\(-1 mov\\): -?[0-9]+ cp [0-9]+ pos .*"));
    EXPECT_THAT(odd[1], ::testing::MatchesRegex("PV Search \\(0 mov\\): 0 cp 0 pos .*"));
}

TEST_F(DebugTest, TunerError)
{
    {
        std::ofstream epd(folder.path() / "tunning.epd");
        epd << "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1; 0\n"
               "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 ;1\r\n"
               "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1;1\n";
    }
    start();
    Lines out = exchange({"error"});
    ASSERT_FALSE(out.empty());
    EXPECT_THAT(out.back(), ::testing::MatchesRegex("Error: [0-9]+,[0-9]{6}"));
    EXPECT_EQ(count_prefix(out, "Error = "), 1);
    EXPECT_EQ(count_prefix(out, "Positions = "), 1);
    for (const std::string& l : out) {
        if (l.rfind("Error = ", 0) == 0) {
            EXPECT_THAT(l, ::testing::MatchesRegex("Error = [0-9]+,[0-9]{7}"));
        }
        EXPECT_THAT(l, ::testing::Not(::testing::MatchesRegex("[0-9]+ E=.*")));
    }
    // The board holds the file's last position.
    EXPECT_EQ(count_prefix(exchange({"debug"}), "Key: 2C1717C8B76668CF"), 0);
}

TEST_F(DebugTest, TunerWithoutPositions)
{
    start();
    EXPECT_EQ(exchange({"error"}), Lines{"cannot open tunning.epd"});
    EXPECT_EQ(exchange({"tunning"}), Lines({"Initial guess:", "", "Best found:", "1, 3, 1, 0, 0, 1, 3, 1, ",
                                            "cannot open tunning.epd"}));
    std::ofstream(folder.path() / "tunning.epd").close();
    EXPECT_EQ(exchange({"error"}), Lines{"no positions in tunning.epd"});
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "tunning.log"));
}

} // namespace
} // namespace sabeline

// --- Two engines play a game over UCI; malformed input never breaks the engine.
#include <gmock/gmock.h>

#include "fixture.h"
#include "moves/move_text.h"
#include "protocol.h"
#include "testing/chess_rules.h"

namespace sabeline {
namespace {

using test::Lines;

// The legal moves of the in-process board, as text.
std::vector<std::string> legal_moves()
{
    Move list[MOVE_LIST_SIZE];
    int n = gen_all(list);
    std::vector<std::string> moves;
    for (int i = 0; i < n; ++i) {
        make_move(list[i]);
        if (!left_in_check())
            moves.push_back(move_text(list[i]));
        unmake_move();
    }
    return moves;
}

class GameTest : public test::ProgramTest {
protected:
    void SetUp() override { test::reset_engine_state(); }
};

TEST_F(GameTest, TwoEnginesPlayLegalMoves)
{
    start();
    enginetest::EngineProcess black;
    ASSERT_TRUE(black.start(enginetest::programPath("sabeline"), {}, folder.path().string()));
    enginetest::EngineProcess* players[2] = {&engine, &black};
    for (auto* p : players) {
        p->send("uci");
        ASSERT_TRUE(p->expect("uciok"));
        p->send("ucinewgame");
    }
    std::string moves;
    int plies = 0;
    for (; plies < 90; ++plies) {
        std::vector<std::string> legal = legal_moves();
        if (insufficient_material())
            break;
        enginetest::EngineProcess& mover = *players[plies % 2];
        mover.send("position startpos" + (moves.empty() ? std::string() : " moves" + moves));
        mover.send("go wtime 1000 btime 1000 winc 20 binc 20");
        auto line = mover.expectPrefix("bestmove ");
        ASSERT_TRUE(line) << "no answer at ply " << plies;
        std::string move = line->substr(9, line->find(' ', 9) == std::string::npos ? std::string::npos : line->find(' ', 9) - 9);
        if (legal.empty()) {
            EXPECT_EQ(move, "0000");
            break;
        }
        ASSERT_THAT(legal, ::testing::Contains(move)) << "illegal move at ply " << plies << ":" << moves;
        Move m = text_to_move(move.c_str());
        make_move(m);
        moves += " " + move;
    }
    EXPECT_TRUE(plies >= 80 || legal_moves().empty() || insufficient_material()) << moves;
    for (auto* p : players) {
        p->send("quit");
        EXPECT_EQ(p->readUntilExit().code, 0);
    }
}

// A table filled by earlier searches still gives only legal lines: every pv
// move is legal where it is played and the ponder move after the best move.
TEST_F(GameTest, LinesAfterAFilledTableHoldOnlyLegalMoves)
{
    start();
    const std::string fen = "6k1/p4pp1/b3p3/4P3/8/KPB5/P1q5/R7 w - - 4 42";
    auto position = enginetest::chess::readFen(fen);
    ASSERT_TRUE(position);
    // Searches of the position and of the positions one and two moves on
    // leave their entries in the table, as a game does.
    std::vector<std::string> searches;
    for (const std::string& first : enginetest::chess::legalMoves(*position)) {
        enginetest::chess::Position next = *position;
        enginetest::chess::makeMove(next, first);
        searches.push_back("position fen " + fen + " moves " + first);
        for (const std::string& second : enginetest::chess::legalMoves(next))
            if (second.substr(0, 2) == "c2")
                searches.push_back("position fen " + fen + " moves " + first + " " + second);
    }
    int lines = 0;
    auto check = [&](const std::string& command, const std::string& go) {
        auto searched = enginetest::chess::fromUciPosition(command);
        ASSERT_TRUE(searched) << command;
        send({command, go});
        std::string best = bestmove();
        Lines read = engine.before();
        read.push_back(best);
        for (const std::string& line : read) {
            EXPECT_EQ(enginetest::uciIllegalMove(*searched, line), "") << command << ", " << go << ": " << line;
            lines += line.find(" pv ") != std::string::npos;
        }
    };
    for (int round = 0; round < 2; ++round) {
        for (const std::string& command : searches)
            check(command, "go depth " + std::to_string(4 + round * 2));
        check("position fen " + fen, "go wtime 1863 btime 885 winc 50 binc 50");
    }
    EXPECT_GT(lines, 0);
}

TEST_F(GameTest, MalformedInputNeverBreaksTheEngine)
{
    start();
    const Lines junk = {
        std::string(5000, 'x'),
        "",
        "   ",
        "isready\r",
        "setoption",
        "setoption name",
        "setoption value 7",
        "setoption name Hash",
        "setoption name MultiPV value",
        "setoption name Nothing value 3",
        "position startpos moves " + std::string(5000, 'a'),
        "position startpos moves e2e4 zz e7e5 e2 h9h9 e1e1 0000",
        "position",
        "go foo bar depth 2 baz",
        "perft x",
        "pretty ",
        "pretty zzzzzzzz",
        "move ",
        "adn material , , ,",
        "alphabeta x",
        std::string(70000, 'y'),
    };
    send(junk);
    engine.send("isready");
    EXPECT_TRUE(engine.expect("readyok"));
    EXPECT_TRUE(engine.expect("readyok"));
    EXPECT_EQ(test::count_prefix(engine.before(), "bestmove"), 1);
    engine.send("isready");
    EXPECT_TRUE(engine.expect("readyok"));

    EXPECT_EQ(exchange({"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"}),
              Lines{"info string position refused: parse_fen(): bad FEN (pos=45)"});
    engine.send("quit");
    auto result = engine.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
}

} // namespace
} // namespace sabeline
