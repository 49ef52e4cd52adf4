// The UCI commands through the real program, and the go parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <sstream>

#include "app/engine_state.h"
#include "app/uci.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/text.h"
#include "test_support.h"
#include "testing/chess_rules.h"

namespace brint {
namespace test {
namespace {

// Single blanks between the words and none at the end.
const std::string kInfo = R"(^info depth \d+ score (cp|mate) -?\d+ time \d+ nodes \d+ nps \d+( pv \S+( \S+)*)?$)";

// The engine in UCI mode; "isready" serves as the synchronisation point.
class Uci : public Program {
public:
    explicit Uci(const std::string& ini = "") : Program(ini) { reply("uci"); }
    // The lines before the "readyok" that answers an "isready" sent after `line`.
    Lines reply(const std::string& line, std::chrono::milliseconds timeout = driver::defaultTimeout())
    {
        send(line);
        return sync(timeout);
    }
    // The lines before the answer to one "isready".
    Lines sync(std::chrono::milliseconds timeout = driver::defaultTimeout())
    {
        send("isready");
        Lines lines = until("readyok", timeout);
        EXPECT_FALSE(lines.empty()) << "no readyok";
        if (!lines.empty())
            lines.pop_back();
        return lines;
    }
    // Waits for the bestmove of a search and returns it with the lines before it.
    Lines bestmove(std::chrono::milliseconds timeout = driver::defaultTimeout())
    {
        const auto found = engine.expectPrefix("bestmove ", timeout);
        if (!found)
            return {};
        Lines lines = engine.before();
        lines.push_back(*found);
        return lines;
    }
};

int count_bestmoves(const Lines& lines)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [](const std::string& l) { return l.rfind("bestmove", 0) == 0; }));
}

// The moves of a "bestmove x ponder y" line, each checked legal in turn from `board`.
void expect_legal_bestmove(const std::string& line, Board board)
{
    std::istringstream words(line);
    std::string word;
    words >> word;
    int moves = 0;
    while (words >> word) {
        if (word == "ponder")
            continue;
        ASSERT_TRUE(play_legal(board, word)) << line;
        ++moves;
    }
    EXPECT_GE(moves, 1) << line;
}

std::unique_ptr<Board> board_after(std::initializer_list<const char*> moves)
{
    ensure_tables();
    auto board = std::make_unique<Board>();
    set_start_position(*board);
    for (const char* text : moves) {
        int used = 0;
        Move m = 0;
        EXPECT_EQ(parse_move_text(*board, text, &used, &m), PARSE_OK);
        make_move(*board, m);
    }
    return board;
}

TEST(UciGoParser, WordsOfTheSideToMove)
{
    ensure_tables();
    reset_engine_state();
    int used = 0;
    ASSERT_EQ(set_board_from_fen(g_state.board, "4k3/8/8/8/8/8/8/4K3 b - - 0 1", &used), PARSE_OK);
    TimeControl& tc = g_state.time_control;
    uci_parse_go("wtime 60000 btime 1000 winc 500 binc 20 movestogo 7\n");
    EXPECT_EQ(tc.own_time, 1000);
    EXPECT_EQ(tc.increment, 20);
    EXPECT_EQ(tc.moves_to_go, 7);
    EXPECT_EQ(tc.fixed_time, -1);
    EXPECT_EQ(g_state.max_depth, 63);
    uci_parse_go("ponder btime -50 binc -3 movestogo 0 mate 3 nodes 1234\n");
    EXPECT_TRUE(g_state.pondering);
    EXPECT_EQ(tc.own_time, 0);
    EXPECT_EQ(tc.increment, 0);
    EXPECT_EQ(tc.moves_to_go, 0);
    EXPECT_EQ(g_state.node_limit, 1234u);
    // A depth limit alone has no clock; the next go has no depth limit.
    uci_parse_go("depth 5\n");
    EXPECT_FALSE(g_state.pondering);
    EXPECT_EQ(g_state.max_depth, 5);
    EXPECT_EQ(tc.fixed_time, kInfiniteTime);
    EXPECT_EQ(g_state.node_limit, 0u);
    uci_parse_go("movetime 300\n");
    EXPECT_EQ(g_state.max_depth, 63);
    EXPECT_EQ(tc.fixed_time, 300);
    uci_parse_go("infinite\n");
    EXPECT_TRUE(g_state.infinite);
    EXPECT_EQ(tc.fixed_time, kInfiniteTime);
}

TEST(UciProtocol, IdentificationAndOptionLines)
{
    Program brint;
    brint.send("uci");
    const Lines lines = brint.until("uciok");
    ASSERT_EQ(lines.size(), 43u);
    EXPECT_EQ(lines[0], "id name Brint 1.1");
    EXPECT_EQ(lines[1].rfind("id author ", 0), 0u);
    EXPECT_EQ(lines[2], "option name Threads type spin default 1 min 1 max 16");
    EXPECT_EQ(lines[3], "option name NalimovPath type string default C:\\");
    EXPECT_EQ(lines[15], "option name Null Move R4 Min Depth type spin default 13 min 0 max 100");
    EXPECT_EQ(lines[41], "option name Eval Dynamic Kingsafety Scoring type spin default 100 min 0 max 500");
    for (int i = 2; i < 42; ++i)
        EXPECT_EQ(lines[i].rfind("option name ", 0), 0u) << lines[i];
}

// An interface that sends options, "stop" and "isready" before "uci", and
// waits for "readyok" before it sends "uci"; then a game.
TEST(UciProtocol, OptionsAndIsreadyBeforeUci)
{
    Program brint;
    for (const char* line : {"setoption name Hash value 32", "stop", "isready"})
        brint.send(line);
    EXPECT_EQ(brint.until("readyok"), (Lines{"readyok"}));
    brint.send("uci");
    const Lines identity = brint.until("uciok");
    ASSERT_EQ(identity.size(), 43u);
    EXPECT_EQ(identity[0], "id name Brint 1.1");
    brint.send("isready");
    EXPECT_EQ(brint.until("readyok"), (Lines{"readyok"}));
    brint.send("position startpos moves e2e4");
    brint.send("go depth 4");
    const auto move = brint.engine.expectPrefix("bestmove ");
    ASSERT_TRUE(move);
    expect_legal_bestmove(*move, *board_after({"e2e4"}));
    brint.send("quit");
    EXPECT_EQ(brint.engine.readUntilExit().code, 0);
    EXPECT_NE(brint.folder.read("brint_log.txt").find("set_option(): hash = 33554432 (32M)\n"), std::string::npos);
}

TEST(UciProtocol, SetoptionRepliesAndLog)
{
    Uci brint;
    EXPECT_EQ(brint.reply("setoption name Hash"), (Lines{"Invalid UCI option: no value tag"}));
    EXPECT_EQ(brint.reply("setoption value 3"), (Lines{"Invalid UCI option: no name tag"}));
    for (const char* line : {"setoption name Hash value 128", "setoption name Threads value 2",
                             "setoption name NalimovCache value 16", "setoption name Force Qsearch Evasions value false",
                             "setoption name Enable Null Move value false"})
        EXPECT_EQ(brint.reply(line), Lines{}) << line;
    brint.send("quit");
    EXPECT_EQ(brint.engine.readUntilExit().code, 0);
    const std::string log = brint.folder.read("brint_log.txt");
    for (const char* text : {"set_option(): hash = 134217728 (128M)\n", "game_start_thread(1): spawning worker thread!\n",
                             "worker_cpu(): CPU1 starting.\n", "set_option(): tbcache = 16777216 (16M)\n",
                             "set_option: unknown option Force_Qsearch_Evasions\n",
                             "set_option(): enable_null_move = 0 \n"})
        EXPECT_NE(log.find(text), std::string::npos) << text;
}

TEST(UciProtocol, OutOfRangeSpinValuesTakeTheNearestBound)
{
    Uci brint;
    for (const char* line : {"setoption name PHash value 99", "setoption name KHash value -5",
                             "setoption name Threads value 99999999999"})
        EXPECT_EQ(brint.reply(line), Lines{}) << line;
    brint.send("quit");
    EXPECT_EQ(brint.engine.readUntilExit().code, 0);
    const std::string log = brint.folder.read("brint_log.txt");
    for (const char* text : {"set_option(): phash = 8388608 (8M)\n", "set_option(): khash = 1048576 (1024K)\n",
                             "game_start_thread(15): spawning worker thread!\n"})
        EXPECT_NE(log.find(text), std::string::npos) << text << log;
    EXPECT_EQ(log.find("out of range"), std::string::npos) << log;
}

// Every bound a spin option advertises is taken; one the option table refuses takes
// the nearest value the table accepts.
TEST(UciProtocol, EveryAdvertisedSpinBoundIsTaken)
{
    Uci brint;
    const std::regex spin("option name (.+) type spin default -?\\d+ min (-?\\d+) max (-?\\d+)");
    int spins = 0;
    for (const std::string& line : brint.reply("uci")) {
        std::smatch m;
        if (!std::regex_match(line, m, spin))
            continue;
        ++spins;
        // Each option ends at its minimum (16 workers and their tables would slow the
        // rest); the 1 GB hash table is left out: its size is far inside the table's range.
        for (const std::string& bound : {m[3].str(), m[2].str()})
            if (m[1] != "Hash" || bound != m[3].str()) {
                EXPECT_EQ(brint.reply("setoption name " + m[1].str() + " value " + bound), Lines{}) << line;
            }
    }
    EXPECT_EQ(spins, 28);
    brint.send("quit");
    EXPECT_EQ(brint.engine.readUntilExit().code, 0);
    const std::string log = brint.folder.read("brint_log.txt");
    EXPECT_EQ(log.find("out of range"), std::string::npos) << log;
    EXPECT_EQ(log.find("couldn't scan"), std::string::npos) << log;
    for (const char* text : {"set_option(): hash = 16777216 (16M)\n", "set_option(): tbcache = 1048576 (1024K)\n",
                             "set_option(): resign_score = -10000 \n", "set_option(): resign_score = -500 \n"})
        EXPECT_NE(log.find(text), std::string::npos) << text << log;
}

TEST(UciProtocol, PositionAndGoDepth)
{
    Uci brint;
    EXPECT_EQ(brint.reply("position startpos moves e2e4 e7e5"), Lines{});
    brint.send("go depth 6");
    const Lines lines = brint.bestmove();
    ASSERT_FALSE(lines.empty());
    int info = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(kInfo))) << lines[i];
        info += lines[i].rfind("info depth 6 ", 0) == 0;
    }
    EXPECT_GT(info, 0);
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex("bestmove \\S+ ponder \\S+"))) << lines.back();
    expect_legal_bestmove(lines.back(), *board_after({"e2e4", "e7e5"}));
    EXPECT_EQ(count_bestmoves(brint.reply("stop")), 0);

    // No legal move: answered at once.
    brint.reply("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(brint.reply("go depth 3"), (Lines{"bestmove 0000"}));
}

TEST(UciProtocol, RefusedPositionsAnswerNoMoveUntilOneIsTaken)
{
    const struct {
        const char* position;
        const char* reply;
    } refused[] = {
        {"position fen xyz", "info string Couldn't parse position fen xyz"},
        {"position fen 8/8/8/8/8/8/8/4K3 w - - 0 1",
         "info string Couldn't parse position fen 8/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"position fen 4k3/8/8/8/8/8/8/8 w - - 0 1",
         "info string Couldn't parse position fen 4k3/8/8/8/8/8/8/8 w - - 0 1"},
        {"position fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1",
         "info string Couldn't parse position fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1"},
        {"position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",
         "info string Couldn't parse position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"},
        {"position startpos moves e2e4 e2e5", "info string Couldn't parse move e2e5"},
        {"position startpos moves e2e4 e7e5 e1e3", "info string Couldn't parse move e1e3"},
        // A knight, not a pawn, in front of the en-passant square: no capture onto it.
        {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6", "info string Couldn't parse move d5e6"},
        {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6 e5d3", "info string Couldn't parse move d5e6"},
    };
    Uci brint;
    for (const auto& c : refused) {
        EXPECT_EQ(brint.reply(c.position), Lines{c.reply});
        EXPECT_EQ(brint.reply("go depth 4"), Lines{"bestmove 0000"}) << c.position;
        EXPECT_EQ(brint.reply("go wtime 1000 btime 1000"), Lines{"bestmove 0000"}) << c.position;
        // Infinite and ponder searches hold the answer until "stop".
        EXPECT_EQ(brint.reply("go infinite"), Lines{}) << c.position;
        EXPECT_EQ(brint.reply("stop"), Lines{"bestmove 0000"}) << c.position;
        EXPECT_EQ(brint.reply("go ponder wtime 1000 btime 1000"), Lines{}) << c.position;
        EXPECT_EQ(brint.reply("stop"), Lines{"bestmove 0000"}) << c.position;
    }
    // A position taken again is searched.
    brint.reply("position startpos moves e2e4");
    brint.send("go depth 2");
    const Lines after_e4 = brint.bestmove();
    ASSERT_FALSE(after_e4.empty());
    expect_legal_bestmove(after_e4.back(), *board_after({"e2e4"}));
}

TEST(UciProtocol, MoveListsUpToTheGameRecordAreSearched)
{
    namespace rules = ::enginetest::chess;
    Uci brint;
    for (const int plies : {kMaxGamePlies - 1, kMaxGamePlies, kMaxGamePlies + 1}) {
        SCOPED_TRACE(plies);
        const std::vector<std::string> moves = rules::longGame(plies);
        ASSERT_EQ(static_cast<int>(moves.size()), plies);
        std::string position = "position startpos moves";
        rules::Position game = rules::startPosition();
        for (const std::string& move : moves) {
            position += " " + move;
            rules::makeMove(game, move);
        }
        const bool fits = plies <= kMaxGamePlies;
        EXPECT_EQ(brint.reply(position), fits ? Lines{} : Lines{"info string Couldn't parse move " + moves.back()});
        brint.send("go depth 2");
        const Lines lines = brint.bestmove();
        ASSERT_FALSE(lines.empty());
        if (!fits) {
            EXPECT_EQ(lines, Lines{"bestmove 0000"});
            continue;
        }
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines.back(), m, std::regex("bestmove (\\S+)( ponder \\S+)?"))) << lines.back();
        EXPECT_TRUE(rules::isLegal(game, m[1].str())) << lines.back();
    }
}

TEST(UciProtocol, BogusCastlingAndEnPassantFieldsAreDropped)
{
    const struct {
        const char* fen;
        const char* moves;
        std::vector<std::string> answers; // empty: any legal move
    } cases[] = {
        {"4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", "", {}},
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", "", {}},
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", "d5d6", {}},
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", "d5d6 e5d3", {"e1d1", "e1d2", "e1e2", "e1f1"}},
    };
    Uci brint;
    for (const auto& c : cases) {
        const std::string moves = *c.moves != '\0' ? std::string(" moves ") + c.moves : "";
        EXPECT_EQ(brint.reply(std::string("position fen ") + c.fen + moves), Lines{}) << c.fen;
        brint.send("go depth 4");
        const Lines lines = brint.bestmove();
        ASSERT_FALSE(lines.empty()) << c.fen;
        ensure_tables();
        auto board = std::make_unique<Board>();
        int used = 0;
        ASSERT_EQ(set_board_from_fen(*board, c.fen, &used), PARSE_OK);
        std::istringstream played(c.moves);
        for (std::string word; played >> word;)
            ASSERT_TRUE(play_legal(*board, word)) << word;
        expect_legal_bestmove(lines.back(), *board);
        if (!c.answers.empty()) {
            const std::string move = lines.back().substr(9, 4);
            EXPECT_NE(std::find(c.answers.begin(), c.answers.end(), move), c.answers.end()) << lines.back();
        }
    }
}

TEST(UciProtocol, EveryGoGetsOneBestmove)
{
    Uci brint;
    brint.reply("position startpos");
    // Infinite: nothing until "stop", then one; a second stop has nothing to say.
    Lines lines = brint.reply("go infinite");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(count_bestmoves(brint.sync()) + count_bestmoves(lines), 0);
    lines = brint.reply("stop");
    EXPECT_EQ(count_bestmoves(lines) + count_bestmoves(brint.sync()), 1);
    EXPECT_EQ(count_bestmoves(brint.reply("stop")), 0);
    // An infinite search that ends by depth holds its answer until "stop".
    lines = brint.reply("go infinite depth 2");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(count_bestmoves(lines) + count_bestmoves(brint.sync()), 0);
    EXPECT_EQ(count_bestmoves(brint.reply("stop")), 1);
    // Pondering ends with "ponderhit" or "stop", one answer each.
    brint.reply("position startpos moves e2e4");
    lines = brint.reply("go ponder wtime 2000 btime 2000");
    EXPECT_EQ(count_bestmoves(lines), 0);
    brint.send("ponderhit");
    lines = brint.bestmove();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(count_bestmoves(brint.sync()), 0);
    lines = brint.reply("go ponder wtime 2000 btime 2000");
    lines = brint.reply("stop");
    EXPECT_EQ(count_bestmoves(lines) + count_bestmoves(brint.sync()), 1);
    EXPECT_EQ(count_bestmoves(brint.reply("ponderhit")), 0);
    // A go during a search answers the first one before the second starts.
    brint.reply("go infinite");
    lines = brint.reply("go depth 1");
    // The depth-1 answer may come before or after the "readyok".
    if (count_bestmoves(lines) < 2) {
        const Lines more = brint.bestmove();
        ASSERT_FALSE(more.empty()) << "no bestmove for the second go";
        lines.push_back(more.back());
    }
    EXPECT_EQ(count_bestmoves(lines), 2);
    // A depth limit does not carry over to the next go.
    brint.send("go depth 3");
    ASSERT_FALSE(brint.bestmove().empty());
    brint.send("go movetime 300");
    lines = brint.bestmove();
    bool deeper = false;
    for (const std::string& line : lines)
        deeper = deeper || std::regex_search(line, std::regex("^info depth ([4-9]|\\d\\d) "));
    EXPECT_TRUE(deeper);
}

TEST(UciProtocol, NoLegalMoveHoldsPonderAndInfiniteAnswers)
{
    Uci brint;
    const struct {
        const char* go;
        const char* end; // what ends the search; empty: the search ends by itself
    } searches[] = {
        {"go ponder wtime 5000 btime 5000", "stop"},
        {"go ponder wtime 5000 btime 5000", "ponderhit"},
        {"go infinite", "stop"},
        {"go wtime 5000 btime 5000", ""},
        {"go depth 3", ""},
    };
    for (const char* position : {"position fen k7/8/1K6/2Q5/8/8/8/8 w - - 0 1 moves c5c7",
                                 "position fen k7/8/1K6/8/8/8/8/2Q5 w - - 0 1 moves c1c8"}) {
        EXPECT_EQ(brint.reply(position), Lines{});
        for (const auto& c : searches) {
            SCOPED_TRACE(std::string(position) + " / " + c.go);
            if (*c.end == '\0') {
                EXPECT_EQ(brint.reply(c.go), Lines{"bestmove 0000"});
                continue;
            }
            EXPECT_EQ(brint.reply(c.go), Lines{});
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_EQ(brint.sync(), Lines{});
            EXPECT_EQ(brint.reply(c.end), Lines{"bestmove 0000"});
            EXPECT_EQ(brint.reply("stop"), Lines{});
        }
    }
}

TEST(UciProtocol, SetoptionDuringASearchAnswersFirst)
{
    Uci brint;
    brint.reply("position startpos");
    brint.reply("go infinite");
    const Lines lines = brint.reply("setoption name Hash value 32");
    EXPECT_EQ(count_bestmoves(lines), 1);
    brint.send("quit");
    brint.engine.readUntilExit();
    const std::string log = brint.folder.read("brint_log.txt");
    const std::size_t resized = log.find("set_option(): hash = 33554432 (32M)\n");
    ASSERT_NE(resized, std::string::npos);
    // The search's statistics are logged when it stops, before the resize.
    const std::size_t stopped = log.find("\nCount: Time: ");
    ASSERT_NE(stopped, std::string::npos);
    EXPECT_LT(stopped, resized);
}

TEST(UciProtocol, PositionDuringASearchWaitsForIt)
{
    Uci brint;
    brint.reply("position startpos");
    brint.reply("go infinite");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    brint.send("position startpos moves e2e4");
    brint.send("stop");
    const Lines lines = brint.sync();
    ASSERT_EQ(count_bestmoves(lines), 1);
    const auto answer = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.rfind("bestmove", 0) == 0; });
    expect_legal_bestmove(*answer, *board_after({}));
    // The new position is the next search's.
    brint.send("go depth 3");
    const Lines next = brint.bestmove();
    ASSERT_FALSE(next.empty());
    expect_legal_bestmove(next.back(), *board_after({"e2e4"}));
}

TEST(UciProtocol, NodeLimitRepeatsWithOneWorker)
{
    Lines runs[2];
    for (Lines& run : runs) {
        Uci brint;
        brint.reply("position startpos moves e2e4 e7e5");
        brint.send("go nodes 20000");
        run = brint.bestmove();
        ASSERT_FALSE(run.empty());
        for (std::string& line : run)
            line = std::regex_replace(line, std::regex("time \\d+ (nodes \\d+) nps \\d+ "), "$1 ");
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_GE(runs[0].size(), 2u);
}

// A mated root move is no score of the position while later moves may escape.
// King and queen against king: Black is mated in 8 at best (every other move
// of the king in 9), but Ke3, searched first at depth 10, is mated in 6; the
// node limit ends the search before Kf3 gets its depth-10 score.
TEST(UciProtocol, AMatedRootMoveWaitsForTheOthers)
{
    Uci brint;
    brint.reply("position fen 8/3Q4/8/8/8/8/K4k2/8 b - - 0 1");
    brint.send("go nodes 2400000");
    const Lines lines = brint.bestmove();
    ASSERT_FALSE(lines.empty());
    const std::regex mate(R"(.* score mate (-?\d+) .*)");
    for (const std::string& line : lines) {
        std::smatch m;
        if (std::regex_match(line, m, mate)) {
            EXPECT_LE(std::stoi(m[1]), -8) << line;
        }
    }
}

TEST(UciProtocol, GameBetweenTwoProcesses)
{
    Uci white, black;
    EXPECT_GT(play_uci_game(white, black, 80), 10);
}

} // namespace
} // namespace test
} // namespace brint
