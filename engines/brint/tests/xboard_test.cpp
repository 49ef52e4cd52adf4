// Game state, thinking texts and the XBoard commands through the real program.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <thread>

#include "app/engine_state.h"
#include "app/game.h"
#include "app/thinking.h"
#include "board/attacks.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/text.h"
#include "search/search_state.h"
#include "test_support.h"
#include "testing/chess_rules.h"

namespace brint {
namespace {

using test::sq;

TEST(GameState, ResultsAndTheirSimplification)
{
    test::ensure_tables();
    reset_engine_state();
    int used = 0;
    const struct {
        const char* fen;
        std::int32_t code;
    } cases[] = {
        // Lack of material only where no mate can arise.
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", DRAW_MATERIAL},
        {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", DRAW_MATERIAL},
        {"4k3/8/8/8/8/8/8/4K1n1 w - - 0 1", DRAW_MATERIAL},
        {"2b1k3/8/8/8/8/8/8/4KB2 w - - 0 1", DRAW_MATERIAL},
        {"4k3/8/8/8/8/8/8/B1B1K3 w - - 0 1", DRAW_MATERIAL},
        {"4k3/8/8/8/8/8/8/2B1K1n1 w - - 0 1", IN_PROGRESS},
        {"4k1b1/8/8/8/8/8/8/2B1K3 w - - 0 1", IN_PROGRESS},
        {"4k1n1/8/8/8/8/8/8/1N2K3 w - - 0 1", IN_PROGRESS},
        {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", IN_PROGRESS},
        {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", IN_PROGRESS},
        {"k7/8/1Q6/8/8/8/8/7K b - - 0 1", STALEMATE},
        {"R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", WHITE_MATES},
        {"4k3/8/8/8/8/8/8/4K3 w - - 100 1", DRAW_FIFTY},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(set_board_from_fen(g_state.board, c.fen, &used), PARSE_OK);
        EXPECT_EQ(game_result(), c.code) << c.fen;
    }
    EXPECT_EQ(simplify_result(12), 0);
    EXPECT_EQ(simplify_result(10), 1);
    EXPECT_EQ(simplify_result(7), 2);
    EXPECT_EQ(simplify_result(3), 3);
}

TEST(GameState, DrawAcceptanceAndResignation)
{
    test::ensure_tables();
    reset_engine_state();
    g_state.mode = XBOARD;
    IterationRecord r{};
    r.pv[0] = make_move_word(sq("e2"), sq("e4"), WPAWN);
    r.pv_length = 1;
    r.score = -2000;
    // A pending draw offer: no resignation in that move, and no acceptance before 20 low scores and 120 moves.
    g_state.draw_offered = true;
    testing::internal::CaptureStdout();
    end_of_search(r, STOP_TIME);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "move e2e4\n");
    EXPECT_EQ(g_state.game_state, IN_PROGRESS);
    g_state.game_state = IN_PROGRESS;
    set_start_position(g_state.board);
    g_state.draw_offered = true;
    g_state.low_score_moves = 20;
    for (int i = 0; i < 121; ++i)
        make_move(g_state.board, EMPTY_MOVE);
    testing::internal::CaptureStdout();
    end_of_search(r, STOP_TIME);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "offer draw\n");
    EXPECT_EQ(g_state.game_state, DRAW);
    // Without an offer a score under resign_score resigns.
    set_start_position(g_state.board);
    g_state.game_state = IN_PROGRESS;
    testing::internal::CaptureStdout();
    end_of_search(r, STOP_TIME);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "resign\n");
    EXPECT_EQ(g_state.game_state, WHITE_RESIGNS);
}

TEST(ThinkingTexts, ScoresLinesAndStatistics)
{
    test::ensure_tables();
    reset_engine_state();
    EXPECT_EQ(score_text(9999), "MAT1");
    EXPECT_EQ(score_text(9997), "MAT2");
    EXPECT_EQ(score_text(-9998), "-MAT1");
    EXPECT_EQ(score_text(35), "0.35");
    IterationRecord r{};
    r.depth = 5;
    r.score = 35;
    r.time_ms = 100;
    r.nodes = 1000;
    r.alpha = -10000;
    r.beta = 10000;
    r.pv[0] = make_move_word(sq("e2"), sq("e4"), WPAWN);
    r.pv_length = 1;
    EXPECT_EQ(uci_info_line(r), "info depth 5 score cp 35 time 100 nodes 1000 nps 10000 pv e2e4\n");
    r.score = -9996;
    EXPECT_NE(uci_info_line(r).find("score mate -2 time"), std::string::npos);
    // A long PV is cut after its last whole move within 400 characters.
    for (int i = 0; i < 80; ++i)
        r.pv[i] = i % 2 == 0 ? make_move_word(sq("g1"), sq("f3"), WKNIGHT) : make_move_word(sq("g8"), sq("f6"), BKNIGHT);
    r.pv_length = 80;
    const std::string thinking = xboard_thinking_line(r);
    const std::string cut = thinking.substr(thinking.find("1. "));
    EXPECT_EQ(cut.size(), 398u + 2); // "Ng8-f6 " of move 23 would pass 400
    EXPECT_EQ(cut.substr(cut.size() - 13), "23. Ng1-f3 \n\n") << thinking;
    r.pv_length = 1;
    // The console line: a fail low with a Black first move, and the time.
    r.score = -50;
    r.alpha = -40;
    r.pv[0] = make_move_word(sq("g8"), sq("f6"), BKNIGHT);
    r.time_ms = 3600000 + 2 * 60000 + 3000 + 450;
    const std::string line = think_sprint(r);
    EXPECT_EQ(line.rfind("1 ...Ng8-f6?\n - (-0.50)\tDepth: 5/0\t01:02:03.45\t", 0), 0u) << line;
    g_state.board.turn = BLACK;
    EXPECT_EQ(score_view(50), -50);
    g_state.options.scorepov = 1;
    EXPECT_EQ(score_view(50), 50);
    EXPECT_EQ(percent_sprint(1, 0), "[0.0%]");
    EXPECT_EQ(percent_sprint(1, 4), "[25.0%]");
    const std::string statistics = search_statistics_text(10);
    EXPECT_EQ(statistics.rfind("\nCount: Time: ", 0), 0u);
    EXPECT_NE(statistics.find("TB:    Probes:0 Hits: 0[0.0%]"), std::string::npos);
    EXPECT_NE(statistics.find("Idle: "), std::string::npos);
}

} // namespace

namespace test {
namespace {

namespace rules = ::enginetest::chess;

const std::string kThinking("^\\d+ -?\\d+ \\d+ \\d+ 1\\..*");

TEST(XBoard, HandshakeAndPing)
{
    Program brint;
    EXPECT_EQ(brint.answer("xboard"), (Lines{"", ""}));
    EXPECT_EQ(brint.answer("protover 2"),
              (Lines{"feature usermove=1 myname=\"Brint 1.1\" colors=0 name=1 playother=1 ping=1",
                     "feature setboard=1 sigint=0 sigterm=0 analyze=1 done=1"}));
    EXPECT_EQ(brint.answer("protover 1"),
              (Lines{"Sorry, Brint requires version 2 of the XBoard protocol.", "Nothing will work."}));
    EXPECT_EQ(brint.answer("ping 7"), (Lines{"pong 7", ""}));
}

// An interface of the first protocol version sends bare moves and no
// "protover": each is refused on one line that quotes it without its line end.
TEST(XBoard, UnknownLinesAreQuotedOnOneLine)
{
    Program brint;
    EXPECT_EQ(brint.answer("xboard"), (Lines{"", ""}));
    for (const char* line : {"e2e4", "e2e4\r", "", "hello world"}) {
        std::string shown = line;
        if (!shown.empty() && shown.back() == '\r')
            shown.pop_back();
        EXPECT_EQ(brint.answer(line), Lines{"No command \"" + shown + "\""}) << line;
    }
}

// Sends the lines and waits for the engine's "move" line.
std::optional<std::string> engine_move(Program& brint, std::initializer_list<const char*> lines)
{
    for (const char* line : lines)
        brint.send(line);
    return brint.engine.expectPrefix("move ");
}

TEST(XBoard, PlaysAMoveAndAnswersBadInput)
{
    Program brint;
    const auto move =
        engine_move(brint, {"xboard", "new", "level 40 5 0", "time 3000", "otim 3000", "post", "usermove e2e4"});
    ASSERT_TRUE(move);
    int thinking = 0;
    for (const std::string& line : brint.engine.before())
        thinking += std::regex_match(line, std::regex(kThinking));
    EXPECT_GT(thinking, 0);
    const struct {
        const char* line;
        Lines reply;
    } cases[] = {
        {"usermove e2", {"Illegal Move {Move to short/long. Enter moves as e1g1} e2"}},
        {"usermove e2e5", {"Illegal Move e2e5"}},
        {"usermove z9z9", {"Illegal Move z9z9"}},
        {"time 123456789", {"Thats a lot of time. Try a smaller number (10,000,000 or less)."}},
        {"st 12345678", {"That's a little too much time :) Do \"st inf\" for an infinite search."}},
        {"sd x", {"Couldn't set max depth. The highest possible value is 99."}},
    };
    brint.answer("force");
    for (const auto& c : cases)
        EXPECT_EQ(brint.answer(c.line), c.reply) << c.line;
    // A move that leaves the own king attacked.
    brint.answer("setboard 4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
    EXPECT_EQ(brint.answer("usermove e1f2"), (Lines{"Illegal Move e1f2"}));
    // A refused board: no move is played, not even one legal on the board kept.
    for (const char* fen : {"8/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4KK2 w - - 0 1",
                            "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"})
        EXPECT_EQ(brint.answer(std::string("setboard ") + fen),
                  (Lines{"telluser Couldn't parse fen: Board segment of fen notation has errors.", ""}))
            << fen;
    EXPECT_EQ(brint.answer("usermove e1f2"), (Lines{"Illegal Move e1f2"}));
    EXPECT_EQ(brint.answer("usermove e1d1"), (Lines{"Illegal Move e1d1"}));
    // A board taken again plays.
    brint.answer("setboard 4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
    EXPECT_EQ(brint.answer("usermove e1d1"), Lines{});
}

// Whether a line plays a move or shows thinking.
bool plays_or_thinks(const std::string& line)
{
    return line.rfind("move ", 0) == 0 || std::regex_match(line, std::regex(kThinking));
}

// The top rank of each board the log shows a search start on, and "|" for each refusal logged
// between them (a search start logs the board's eight ranks, a blank line and "WQC:").
std::string searches_and_refusals(const std::string& log)
{
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t refusal = log.find("Couldn't parse fen:", at);
        const std::size_t castle = log.find("\nWQC:", at);
        if (refusal == std::string::npos && castle == std::string::npos)
            return out;
        if (refusal < castle) {
            out += "|";
            at = refusal + 1;
            continue;
        }
        // Back over the blank line and the eight ranks above "WQC:".
        std::size_t line = castle;
        for (int rank = 0; rank < 9 && line != std::string::npos && line > 0; ++rank)
            line = log.rfind('\n', line - 1);
        line = line == std::string::npos ? 0 : line + 1;
        out += " " + log.substr(line, log.find('\n', line) - line);
        at = castle + 1;
    }
}

TEST(XBoard, RefusedBoardIsNeitherSearchedNorPlayed)
{
    const struct {
        const char* fen;
        const char* error;
    } cases[] = {
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", "telluser Couldn't parse fen: Board segment of fen notation has errors."},
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",
         "telluser Couldn't parse fen: Board segment of fen notation has errors."},
        {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "telluser Couldn't parse fen: Board segment of fen notation has errors."},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "telluser Couldn't parse fen: FEN string incomplete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        Program brint;
        // The board kept is not the start position, so a search of it shows in the log.
        for (const char* line : {"xboard", "protover 2", "new", "sd 2", "post", "force",
                                 "setboard 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "usermove e1e2"})
            brint.send(line);
        const Lines refusal = brint.answer(std::string("setboard ") + c.fen);
        EXPECT_NE(std::find(refusal.begin(), refusal.end(), c.error), refusal.end());
        const struct {
            std::vector<const char*> lines; // the last one is answered by "pong"
            Lines reply;
        } commands[] = {
            // "?" stops a search, whose move would come before the next line is taken.
            {{"go", "?", "force"}, {}},
            {{"usermove e2e3"}, {"Illegal Move e2e3"}},
            {{"usermove a1a8"}, {"Illegal Move a1a8"}},
            {{"hint"}, {"Not implemented yet.", ""}},
            {{"bk"}, {"Book not yet available."}},
            {{"playother", "usermove a1a8"}, {"Illegal Move a1a8"}},
            // Analysis of a refused board searches nothing and refuses its moves.
            {{"analyze", "undo", "usermove a1a2", "exit"}, {"Illegal Move a1a2"}},
        };
        for (const auto& command : commands) {
            for (std::size_t i = 0; i + 1 < command.lines.size(); ++i)
                brint.send(command.lines[i]);
            const Lines reply = brint.answer(command.lines.back());
            EXPECT_EQ(reply, command.reply) << command.lines.front();
            for (const std::string& line : reply)
                EXPECT_FALSE(plays_or_thinks(line)) << command.lines.front() << ": " << line;
        }
        // A board taken again is searched and played.
        brint.send("force");
        brint.send("setboard 3k4/8/8/8/8/8/8/4K2Q w - - 0 1");
        const auto move = engine_move(brint, {"go"});
        ASSERT_TRUE(move);
        for (const std::string& line : brint.engine.before())
            EXPECT_EQ(line.rfind("move ", 0), std::string::npos) << line;
        // After another refusal, "new" plays from the start position.
        brint.answer("force");
        brint.answer(std::string("setboard ") + c.fen);
        EXPECT_EQ(brint.answer("usermove e2e4"), (Lines{"Illegal Move e2e4"}));
        brint.answer("new");
        ASSERT_TRUE(engine_move(brint, {"sd 2", "usermove e2e4"}));
        brint.send("quit");
        EXPECT_EQ(brint.engine.readUntilExit(kExitTimeout).code, 0);
        const std::string log = brint.folder.read("brint_log.txt");
        // The searches: the board taken after the first refusal, the start position after the second.
        EXPECT_EQ(searches_and_refusals(log), "| - - - k - - - - | r n b q k b n r ") << log;
    }
}

TEST(XBoard, PvprintLogsTheLastIteration)
{
    Program brint;
    const auto move = engine_move(brint, {"xboard", "protover 2", "new", "post", "sd 4", "st 5", "usermove e2e4"});
    ASSERT_TRUE(move);
    // The depth-4 thinking lines, scores from White's side, as "score nodes/1000".
    std::vector<std::string> depth4;
    const std::regex thinking("^4 (-?\\d+) \\d+ (\\d+) .*");
    for (const std::string& line : brint.engine.before()) {
        std::smatch m;
        if (std::regex_match(line, m, thinking))
            depth4.push_back(m[1].str() + " " + std::to_string(std::stoull(m[2].str()) / 1000));
    }
    ASSERT_FALSE(depth4.empty());
    brint.answer("pvprint");
    brint.answer("pvprint  the line e4 e5");
    brint.send("quit");
    EXPECT_EQ(brint.engine.readUntilExit(kExitTimeout).code, 0);
    const std::string log = brint.folder.read("brint_log.txt");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, std::regex("PVP: (\\S+) \\((-?\\d+)\\) Depth: 4 Nodes: (\\d+)k\n"))) << log;
    const std::string played = move->substr(5, 4);
    EXPECT_NE(m[1].str().find(played.substr(0, 2)), std::string::npos) << m[1] << " for " << played;
    EXPECT_NE(m[1].str().find(played.substr(2, 2)), std::string::npos) << m[1] << " for " << played;
    EXPECT_NE(std::find(depth4.begin(), depth4.end(), m[2].str() + " " + m[3].str()), depth4.end()) << m[0];
    EXPECT_NE(log.find("PVP: the line e4 e5\n"), std::string::npos);
}

TEST(XBoard, MateStalemateAndGameOver)
{
    Program brint;
    brint.answer("xboard");
    brint.answer("setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
    brint.send("sd 3");
    brint.send("go");
    ASSERT_TRUE(brint.engine.expect("move a1a8"));
    ASSERT_TRUE(brint.engine.expect("1-0 {White mates}"));
    EXPECT_EQ(brint.answer("usermove g8h8"), (Lines{"Illegal Move {Game is already over. Sorry.} g8h8"}));
    brint.answer("setboard k7/8/1Q6/8/8/8/8/7K b - - 0 1");
    EXPECT_EQ(brint.answer("go"), (Lines{"1/2-1/2 {Stalemate}"}));
}

TEST(XBoard, LackOfMaterialIsClaimedOnlyInDeadPositions)
{
    // Minor-piece endings where a mate can still arise: the engine's move brings no claim.
    for (const char* fen : {"8/8/8/4n3/3k4/8/1N1K4/8 w - - 0 87", "8/8/3k4/8/2b5/8/3K1N2/8 w - - 0 60",
                            "8/8/3k4/8/2b5/8/3K1B2/8 w - - 0 60"}) {
        SCOPED_TRACE(fen);
        Program brint;
        for (const char* line :
             {"xboard", "protover 2", "new", "sd 4", "force", "level 0 1 0", "time 6000", "otim 6000"})
            brint.send(line);
        brint.send(std::string("setboard ") + fen);
        ASSERT_TRUE(engine_move(brint, {"go"}));
        for (const std::string& line : brint.answer("force"))
            EXPECT_NE(line.rfind("1/2-1/2", 0), 0u) << line;
    }
    // The user's moves: a claim exactly where the move leaves a dead position.
    const std::string claim = "1/2-1/2 {Draw by lack of material}";
    const struct {
        const char* fen;
        const char* move;
        Lines reply;
    } cases[] = {
        {"8/8/8/4n3/3k4/8/1N1K4/8 w - - 0 87", "d2e2", {}},
        {"8/8/3k4/8/2b5/8/3K1N2/8 w - - 0 60", "f2d3", {}},
        {"8/8/3k4/8/2b5/8/3K1B2/8 w - - 0 60", "f2e3", {}},
        {"8/8/3k4/8/2b5/8/1N1K4/8 w - - 0 60", "b2c4", {claim}},
        {"8/8/3k4/8/2b5/8/1N1K4/5B2 w - - 0 60", "d2c3", {}},
        {"8/8/3k4/8/2b5/8/3K4/5B2 w - - 0 60", "f1e2", {claim}},
        {"8/8/3k4/8/8/8/3Kp3/8 w - - 0 60", "d2e2", {claim}},
    };
    Program brint;
    brint.answer("xboard");
    for (const auto& c : cases) {
        brint.answer("new");
        brint.answer("force");
        brint.answer(std::string("setboard ") + c.fen);
        EXPECT_EQ(brint.answer(std::string("usermove ") + c.move), c.reply) << c.fen << " " << c.move;
    }
}

TEST(XBoard, GoAfterTheEndOfAGamePlaysOn)
{
    Program brint;
    for (const char* line : {"xboard", "protover 2", "new", "sd 4", "level 0 1 0", "time 6000", "otim 6000"})
        brint.send(line);
    rules::Position game = rules::startPosition();
    rules::makeMove(game, "e2e4");
    const auto reply = engine_move(brint, {"usermove e2e4"});
    ASSERT_TRUE(reply);
    ASSERT_TRUE(rules::makeMove(game, reply->substr(5))) << *reply;
    EXPECT_EQ(brint.answer("result 1-0 {White resigns}"), Lines{});
    // Machine White after the finished game: the engine plays the side to move, and the game goes on.
    for (const char* line : {"force", "time 6000", "otim 6000", "go"})
        brint.send(line);
    const auto move = brint.engine.expectMatch(std::string("move .*|Error.*|Illegal.*|(1-0|0-1|1/2-1/2) .*"));
    ASSERT_TRUE(move);
    ASSERT_EQ(move->rfind("move ", 0), 0u) << *move;
    ASSERT_TRUE(rules::makeMove(game, move->substr(5))) << *move;
    const std::string answer = rules::legalMoves(game).front();
    rules::makeMove(game, answer);
    const auto next = engine_move(brint, {("usermove " + answer).c_str()});
    ASSERT_TRUE(next);
    EXPECT_TRUE(rules::isLegal(game, next->substr(5))) << *next;
    // On a board without legal moves "go" answers with the result.
    const struct {
        const char* fen;
        Lines reply;
    } finished[] = {
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", {"1/2-1/2 {Stalemate}"}},
        {"k1Q5/8/1K6/8/8/8/8/8 b - - 0 1", {"1-0 {White mates}"}},
    };
    for (const auto& c : finished) {
        for (const char* line : {"new", "force", "time 6000", "otim 6000"})
            brint.answer(line);
        brint.answer(std::string("setboard ") + c.fen);
        EXPECT_EQ(brint.answer("go"), c.reply) << c.fen;
        EXPECT_EQ(brint.answer("go"), c.reply) << c.fen;
    }
}

TEST(XBoard, AnalysisStatusUndoAndExit)
{
    Program brint;
    for (const char* line : {"xboard", "post", "usermove e2e4", "force"})
        brint.send(line);
    brint.answer("new");
    brint.send("usermove e2e4");
    brint.answer("force");
    brint.send("analyze");
    ASSERT_TRUE(brint.engine.expectMatch(kThinking));
    brint.send(".");
    ASSERT_TRUE(brint.engine.expectMatch(std::string("^stat01: \\d+ \\d+ \\d+ \\d+ \\d+ \\S+")));
    brint.send("undo");
    ASSERT_TRUE(brint.engine.expectMatch(kThinking));
    brint.send("exit");
    brint.answer("nopost"); // whatever thinking was under way before the exit
    const Lines after = brint.answer("usermove e2e4");
    for (const std::string& line : after)
        EXPECT_EQ(line.rfind("move ", 0), std::string::npos) << line; // force is on: no reply move
}

// "ping" during analysis and during a search of the engine's move is answered
// at once, and the search goes on: analysis thinks on, the game search still
// moves (here on "?").
TEST(XBoard, PingDuringASearchIsAnsweredAtOnce)
{
    const struct {
        const char* name;
        std::vector<const char*> start;
        const char* end; // ends the search
        std::string last; // what the end brings
    } cases[] = {
        {"analysis", {"analyze"}, "exit", ""},
        {"game", {"level 0 10 0", "time 60000", "otim 60000", "go"}, "?", "move "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Program brint;
        for (const char* line : {"xboard", "protover 2", "new", "post"})
            brint.send(line);
        for (const char* line : c.start)
            brint.send(line);
        ASSERT_TRUE(brint.engine.expectMatch(kThinking));
        brint.send("ping 1");
        const auto pong = brint.engine.expectPrefix("pong", driver::defaultTimeout());
        EXPECT_EQ(pong.value_or("no answer"), "pong 1");
        for (const std::string& line : brint.engine.before())
            EXPECT_EQ(line.rfind("move ", 0), std::string::npos) << line;
        // The search goes on after the answer.
        EXPECT_TRUE(brint.engine.expectMatch(kThinking));
        brint.send(c.end);
        if (!c.last.empty()) {
            EXPECT_TRUE(brint.engine.expectPrefix(c.last, driver::defaultTimeout()));
        }
    }
}

TEST(XBoard, AnalysisFollowsEveryBoard)
{
    Program brint;
    for (const char* line : {"xboard", "protover 2", "new", "post", "analyze"})
        brint.send(line);
    ASSERT_TRUE(brint.engine.expectMatch(kThinking));
    // Each line changes the board; the thinking that follows is of the new board only.
    const struct {
        const char* line;
        const char* thinking;
    } cases[] = {
        {"setboard 4k3/8/8/8/8/8/8/R3K3 b Q - 0 1", "1\\.\\.\\. Ke8-"},
        {"usermove e8d8", "1\\. (Ra1|Ke1)-"},
        {"undo", "1\\.\\.\\. Ke8-"},
        {"new", "1\\. ([a-h]2|N[bg]1)-"},
    };
    for (const auto& c : cases) {
        brint.send(c.line);
        EXPECT_TRUE(brint.engine.expectMatch(std::string("^\\d+ -?\\d+ \\d+ \\d+ ") + c.thinking + ".*")) << c.line;
    }
    // "." reports the running analysis of the start position and its twenty moves.
    brint.send(".");
    EXPECT_TRUE(brint.engine.expectMatch(std::string("^stat01: \\d+ \\d+ \\d+ \\d+ 20 \\S+")));
    brint.send("exit");
    brint.answer("nopost"); // whatever thinking was under way before the exit
    brint.answer("post");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    for (const std::string& line : brint.answer("nopost"))
        EXPECT_FALSE(plays_or_thinks(line)) << "after \"exit\": " << line;
}

// A game of `plies` legal plies from the start position, sent in force mode.
rules::Position send_long_game(Program& brint, int plies, Lines& last_reply)
{
    const std::vector<std::string> moves = rules::longGame(plies);
    EXPECT_EQ(static_cast<int>(moves.size()), plies);
    rules::Position game = rules::startPosition();
    for (const char* line : {"xboard", "protover 2", "new", "force", "sd 2"})
        brint.answer(line);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (i + 1 < moves.size())
            brint.send("usermove " + moves[i]);
        else
            last_reply = brint.answer("usermove " + moves[i]);
        rules::makeMove(game, moves[i]);
    }
    return game;
}

TEST(XBoard, GameRecordFullRefusesMovesAndSearches)
{
    const int record = kMaxGamePlies;
    const std::string full = "Error (game record is full): ";
    const struct {
        int plies;
        bool ponder;
    } cases[] = {{record - 3, true}, {record - 2, false}, {record - 1, false}, {record, false}, {record + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plies);
        Program brint;
        Lines last;
        rules::Position game = send_long_game(brint, c.plies, last);
        const std::vector<std::string> sent = rules::longGame(c.plies);
        // A move beyond the record is refused as not fitting, not as illegal.
        EXPECT_EQ(last, c.plies > record ? Lines{full + sent.back()} : Lines{});
        if (c.ponder)
            brint.answer("hard");
        // Each move of the engine fits and is recorded; a reply fits while the record has room.
        if (c.plies < record) {
            int plies = c.plies;
            auto move = engine_move(brint, {"go"});
            for (;;) {
                ASSERT_TRUE(move);
                ASSERT_TRUE(rules::makeMove(game, move->substr(5))) << *move;
                const std::vector<std::string> replies = rules::legalMoves(game);
                if (replies.empty()) {
                    // The engine's move ended the game, and it says so.
                    EXPECT_TRUE(brint.engine.expectMatch(std::string("^(1-0|0-1|1/2-1/2) \\{.*"))) << *move;
                    break;
                }
                const std::string reply = replies.front();
                if (++plies == record) {
                    EXPECT_EQ(brint.answer("usermove " + reply), Lines{full + reply});
                    break;
                }
                rules::makeMove(game, reply);
                if (++plies == record) {
                    EXPECT_EQ(brint.answer("usermove " + reply), Lines{full + "go"});
                    break;
                }
                move = engine_move(brint, {("usermove " + reply).c_str()});
            }
        }
        // Until a new game, "go" brings an error line and no move.
        for (int i = 0; i < 2; ++i) {
            const Lines refusal = brint.answer("go");
            ASSERT_EQ(refusal.size(), 1u);
            EXPECT_TRUE(refusal[0] == full + "go" || std::regex_match(refusal[0], std::regex("^(1-0|0-1|1/2-1/2) \\{.*")))
                << refusal[0];
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (const std::string& line : brint.answer("force"))
            EXPECT_NE(line.rfind("move ", 0), 0u) << line;
        brint.answer("new");
        const auto move = engine_move(brint, {"go"});
        ASSERT_TRUE(move);
        rules::Position start = rules::startPosition();
        EXPECT_TRUE(rules::makeMove(start, move->substr(5))) << *move;
    }
}

TEST(XBoard, PonderingKibitzAndLostOnTime)
{
    {
        Program brint("kibitz 3\n");
        for (const char* line : {"xboard", "new", "hard", "sd 5", "st 1", "usermove e2e4"})
            brint.send(line);
        const auto kibitz = brint.engine.expectPrefix("tellicsnoalias kibitz Score: ");
        ASSERT_TRUE(kibitz);
        const auto move = brint.engine.expectPrefix("move ");
        ASSERT_TRUE(move);
        // The engine ponders; another reply stops the ponder search and gets exactly one move.
        brint.send("usermove a2a3");
        const auto reply = brint.engine.expectMatch(std::string("move .*|Illegal Move .*"));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->rfind("move ", 0), 0u) << *reply;
        for (const std::string& line : brint.answer("nopost"))
            EXPECT_EQ(line.rfind("move ", 0), std::string::npos) << "a second move: " << line;
    }
    {
        Program brint;
        for (const char* line : {"xboard", "new", "sd 2", "usermove e2e4"})
            brint.send(line);
        ASSERT_TRUE(brint.engine.expectPrefix("move "));
        brint.send("result 1-0 {White wins on time}");
        const driver::ExitResult result = brint.engine.readUntilExit();
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.code, 1);
        ASSERT_FALSE(result.lines.empty());
        EXPECT_NE(result.lines.front().find("lost on time"), std::string::npos);
    }
}

// The game of a reported fault, sent in force mode: a quiet opening with both sides castled, White to move.
rules::Position send_switch_game(Program& brint)
{
    rules::Position game = rules::startPosition();
    for (const char* line : {"xboard", "protover 2", "new", "force", "post"})
        brint.send(line);
    for (const char* move : {"a2a3", "h7h6", "b1c3", "a7a5", "g2g3", "g8f6", "f1g2", "e7e6", "d2d3", "d7d5", "e2e4",
                             "f8e7", "g1e2", "e8g8", "e1g1", "b8c6"}) {
        brint.send(std::string("usermove ") + move);
        EXPECT_TRUE(rules::makeMove(game, move)) << move;
    }
    return game;
}

// The engine's next line that plays, resigns or ends the game.
std::optional<std::string> engine_action(Program& brint)
{
    return brint.engine.expectMatch(std::string("move .*|resign|offer draw|Illegal Move.*|(1-0|0-1|1/2-1/2) .*"));
}

// The move `written` in long form ("Nb1-c3", "e7xd8=Q", "O-O") as coordinate text on `position`.
std::string long_to_coordinate(const rules::Position& position, const std::string& written)
{
    std::smatch m;
    if (std::regex_match(written, m, std::regex("[NBRQK]?([a-h][1-8])[-x]([a-h][1-8])(=([QRBN]))?")))
        return m[1].str() + m[2].str() + (m[4].matched ? std::string(1, static_cast<char>(std::tolower(m[4].str()[0]))) : "");
    return rules::readMove(position, written);
}

// The reply the engine ponders on: the second move of its last thinking line before the move `played`.
std::string ponder_reply(const Lines& before, const rules::Position& after, const std::string& played)
{
    static const std::regex thinking("^\\d+ -?\\d+ \\d+ \\d+ 1\\. (\\S+) (\\S+).*");
    std::string reply;
    for (const std::string& line : before) {
        std::smatch m;
        if (std::regex_match(line, m, thinking))
            reply = m[1].str().find(played.substr(2, 2)) != std::string::npos ? m[2].str() : "";
    }
    return reply.empty() ? "" : long_to_coordinate(after, reply);
}

// Machine White, then Machine Black while the engine ponders: "go" ends the ponder search as a miss
// (its move taken back, nothing printed) and the engine moves for Black on its clock.
TEST(XBoard, GoWhilePonderingPlaysTheSideToMove)
{
    Program brint;
    rules::Position game = send_switch_game(brint);
    for (const char* line : {"level 0 5 0", "hard", "time 2000", "otim 2000", "go"})
        brint.send(line);
    const auto white = engine_action(brint);
    ASSERT_TRUE(white);
    ASSERT_EQ(white->rfind("move ", 0), 0u) << *white;
    ASSERT_TRUE(rules::makeMove(game, white->substr(5))) << *white;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (const char* line : {"time 1900", "otim 1900", "go"})
        brint.send(line);
    const auto black = engine_action(brint);
    ASSERT_TRUE(black) << "no move after the side-switch \"go\"";
    ASSERT_EQ(black->rfind("move ", 0), 0u) << *black;
    ASSERT_TRUE(rules::makeMove(game, black->substr(5))) << *black << " is no Black move";
    // The game goes on: a White reply gets a legal answer.
    const std::string reply = rules::legalMoves(game).front();
    rules::makeMove(game, reply);
    brint.send("usermove " + reply);
    const auto answer = engine_action(brint);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->rfind("move ", 0), 0u) << *answer;
    EXPECT_TRUE(rules::isLegal(game, answer->substr(5))) << *answer;
}

// On a long clock: "?" after the side-switch "go" plays the Black move at once; clocks sent while the
// engine ponders keep the ponder search, which a matching reply turns into the real one.
TEST(XBoard, PonderSearchOnALongClock)
{
    enum Step { SwitchSides, ClocksThenPonderMove };
    for (const Step step : {SwitchSides, ClocksThenPonderMove}) {
        SCOPED_TRACE(step == SwitchSides ? "switch sides" : "clocks, then the ponder move");
        Program brint;
        rules::Position game = send_switch_game(brint);
        for (const char* line : {"level 0 180 0", "hard", "time 1080000", "otim 1080000", "go"})
            brint.send(line);
        const auto deep = brint.engine.expectMatch(std::string("^[5-9] .*|^\\d\\d+ .*"));
        ASSERT_TRUE(deep);
        Lines thinking = brint.engine.before();
        thinking.push_back(*deep);
        brint.send("?");
        const auto white = engine_action(brint);
        ASSERT_TRUE(white);
        ASSERT_EQ(white->rfind("move ", 0), 0u) << *white;
        thinking.insert(thinking.end(), brint.engine.before().begin(), brint.engine.before().end());
        ASSERT_TRUE(rules::makeMove(game, white->substr(5))) << *white;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        brint.send("time 1079000");
        brint.send("otim 1079000");
        if (step == SwitchSides) {
            brint.send("go");
            std::this_thread::sleep_for(std::chrono::seconds(1));
            brint.send("?");
        } else {
            const std::string expected = ponder_reply(thinking, game, white->substr(5));
            ASSERT_TRUE(rules::makeMove(game, expected)) << "pondering on \"" << expected << "\"";
            std::this_thread::sleep_for(std::chrono::seconds(1));
            brint.send("usermove " + expected);
            // The search goes on from the ponder start, two seconds and more before.
            brint.send(".");
            const auto status = brint.engine.expectMatch(std::string("^stat01: \\d+ .*"));
            ASSERT_TRUE(status);
            EXPECT_GE(std::stoll(status->substr(8)), 200) << *status;
            brint.send("?");
        }
        const auto move = engine_action(brint);
        ASSERT_TRUE(move) << "no move after \"?\"";
        ASSERT_EQ(move->rfind("move ", 0), 0u) << *move;
        EXPECT_TRUE(rules::isLegal(game, move->substr(5))) << *move;
        for (const std::string& line : brint.answer("nopost"))
            EXPECT_NE(line.rfind("move ", 0), 0u) << "a second move: " << line;
    }
}

int knight_count(const rules::Position& p)
{
    return static_cast<int>(std::count_if(p.board.begin(), p.board.end(), [](char x) { return x == 'N' || x == 'n'; }));
}

// The user's move in king and two knights against king: one after which the knights cannot be taken,
// with the bare king (`bare`: 'K' or 'k') nearest the centre, so that no mate can follow at once.
std::string reply_keeping_the_ending(const rules::Position& game, char bare)
{
    std::string best;
    int best_distance = 99;
    for (const std::string& reply : rules::legalMoves(game)) {
        rules::Position next = game;
        rules::makeMove(next, reply);
        const std::vector<std::string> answers = rules::legalMoves(next);
        bool safe = knight_count(next) == 2 && !answers.empty();
        for (const std::string& answer : answers) {
            rules::Position later = next;
            rules::makeMove(later, answer);
            safe = safe && knight_count(later) == 2;
        }
        const int square = static_cast<int>(std::find(next.board.begin(), next.board.end(), bare) - next.board.begin());
        // Twice the distance from the centre, by file or rank, whichever is larger: 1 on the centre squares.
        const int distance = std::max(std::abs(2 * (square % 8) - 7), std::abs(2 * (square / 8) - 7));
        if (safe && distance < best_distance) {
            best = reply;
            best_distance = distance;
        }
    }
    return best;
}

// King and two knights against a bare king: the engine on either side plays on, with no resignation
// and no claim (a mate can still arise), over a few moves.
TEST(XBoard, TwoKnightsAgainstABareKingPlayOn)
{
    const struct {
        const char* fen;
        const char* user; // the user's move before "go"
        char bare;        // the bare king
    } cases[] = {
        {"k7/8/8/8/2N5/4p3/4K3/5N2 w - - 0 61", "e2e3", 'k'}, // the user's Kxe3 leaves the engine a bare king
        {"K7/8/8/8/2n5/4P3/4k3/5n2 b - - 0 61", "e2e3", 'K'}, // the same with the colours reversed
        {"k7/8/8/8/2N5/8/4K3/5N2 b - - 0 61", "a8b8", 'k'},   // the engine has the knights
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        Program brint;
        for (const char* line : {"xboard", "protover 2", "new", "force", "sd 6", "level 0 1 0", "time 6000", "otim 6000"})
            brint.send(line);
        brint.send(std::string("setboard ") + c.fen);
        rules::Position game = *rules::readFen(c.fen);
        ASSERT_TRUE(rules::makeMove(game, c.user));
        brint.send(std::string("usermove ") + c.user);
        brint.send("go");
        for (int moves = 0; moves < 4; ++moves) {
            const auto move = engine_action(brint);
            ASSERT_TRUE(move) << "engine move " << moves;
            ASSERT_EQ(move->rfind("move ", 0), 0u) << *move;
            ASSERT_TRUE(rules::makeMove(game, move->substr(5))) << *move;
            ASSERT_EQ(knight_count(game), 2) << *move;
            const std::string reply = reply_keeping_the_ending(game, c.bare);
            ASSERT_FALSE(reply.empty());
            rules::makeMove(game, reply);
            brint.send("usermove " + reply);
        }
        const auto move = engine_action(brint);
        ASSERT_TRUE(move);
        EXPECT_EQ(move->rfind("move ", 0), 0u) << *move;
        for (const std::string& line : brint.answer("force"))
            EXPECT_FALSE(std::regex_match(line, std::regex("resign|offer draw|(1-0|0-1|1/2-1/2) .*"))) << line;
    }
}

TEST(XBoard, GameBetweenTwoProcesses)
{
    Program white, black;
    EXPECT_GT(play_xboard_game(white, black, 80), 10);
}

} // namespace
} // namespace test
} // namespace brint
