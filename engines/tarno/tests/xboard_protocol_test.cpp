// The tarno program over XBoard: features, commands, thinking and result
// lines, analysis, pondering, resigning and commands during a search; the
// XBoard output routines and clocks in-process; games between two engine
// processes and malformed input over both protocols.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/position_text.h"
#include "board_checker.h"
#include "frontend/winboard_adapter.h"
#include "search/search.h"
#include "search/search_settings.h"
#include "search/time_control.h"
#include "tarno_settings/protocol_config.h"
#include "testing/chess_rules.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace tarno {
namespace {

using enginetest::EngineProcess;
using namespace std::chrono_literals;

// Start-up is quick, but slow under a thread sanitizer on a loaded machine.
constexpr std::chrono::seconds kStartUp{90};
const char kStart[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// A thinking line: depth, score, centiseconds, nodes, variation.
const char kThinking[] = "[ 0-9]{3} [- 0-9]{7} [ 0-9]{7} [ 0-9]{13} .*";

// A game followed on a board of the test's own, to check the engines' moves.
class GameBoard {
public:
    explicit GameBoard(const char* fen = kStart) : board_(test::NewBoard()) { board_->SetPosition(fen); }
    // Plays the move when it is legal here.
    bool Play(const std::string& text)
    {
        GenerateMoves(*board_);
        const PlyState& st = board_->Current();
        for (int i = 0; i < st.legalCount; ++i)
            if (text == MoveToText(st.moves[i]).Text()) {
                DoMove(*board_, st.moves[i]);
                return true;
            }
        return false;
    }
    bool Over()
    {
        GenerateMoves(*board_);
        return board_->Current().legalCount == 0;
    }
    // The legal moves; with `quiet` only those that take nothing.
    std::vector<std::string> Moves(bool quiet = false)
    {
        GenerateMoves(*board_);
        const PlyState& st = board_->Current();
        std::vector<std::string> out;
        for (int i = 0; i < st.legalCount; ++i)
            if (!quiet || MoveCaptured(st.moves[i]) == 0)
                out.push_back(MoveToText(st.moves[i]).Text());
        return out;
    }

private:
    std::unique_ptr<Board> board_;
};

// A calm legal reply for White other than `avoid`: a developing move when one is legal.
std::string QuietReply(GameBoard& game, const std::string& avoid)
{
    std::vector<std::string> moves = game.Moves();
    for (const char* m : {"g1f3", "b1c3", "d2d3", "a2a3", "h2h3", "g2g3", "b2b3"})
        if (m != avoid && std::find(moves.begin(), moves.end(), m) != moves.end())
            return m;
    for (const std::string& m : moves)
        if (m != avoid)
            return m;
    return "";
}

int DepthOf(const std::string& thinking) { return std::stoi(thinking.substr(0, 3)); }

class XBoardTest : public ::testing::Test {
protected:
    // No book and the smallest hash table unless a test asks for more.
    void Start(EngineProcess& e, std::vector<std::string> args = {"/book", "off", "/hash", "2"})
    {
        ASSERT_TRUE(e.start(enginetest::programPath("tarno"), args, dir.path().string()));
    }
    void XBoard(EngineProcess& e)
    {
        e.send("xboard");
        ASSERT_TRUE(e.expect("feature done=1", kStartUp));
    }
    void Ready()
    {
        Start(engine);
        XBoard(engine);
    }
    // Pings and answers the lines before the pong.
    std::vector<std::string> Sync(EngineProcess& e, int n, std::chrono::milliseconds timeout = enginetest::defaultTimeout())
    {
        e.send("ping " + std::to_string(n));
        EXPECT_TRUE(e.expect("pong " + std::to_string(n), timeout)) << "ping " << n;
        return e.before();
    }
    std::vector<std::string> Sync(int n) { return Sync(engine, n); }
    // The engine's next move; the lines before it are kept in `lines`.
    std::string Move(EngineProcess& e, std::chrono::milliseconds timeout = enginetest::defaultTimeout())
    {
        auto line = e.expectPrefix("move ", timeout);
        EXPECT_TRUE(line) << "no move";
        lines = e.before();
        return line ? line->substr(5) : "";
    }
    std::vector<std::string> Thinking(const std::vector<std::string>& from) const
    {
        std::vector<std::string> out;
        for (const auto& l : from)
            if (std::regex_match(l, std::regex(kThinking)))
                out.push_back(l);
        return out;
    }
    // The last thinking line of `from` ("" when there is none).
    std::string LastThinking(const std::vector<std::string>& from) const
    {
        auto t = Thinking(from);
        return t.empty() ? "" : t.back();
    }
    int LastDepth(const std::vector<std::string>& from) const
    {
        std::string t = LastThinking(from);
        return t.empty() ? -1 : DepthOf(t);
    }
    static bool HasPrefix(const std::vector<std::string>& from, const std::string& prefix)
    {
        for (const auto& l : from)
            if (l.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    enginetest::ScratchDir dir;
    EngineProcess engine;
    std::vector<std::string> lines;
};

TEST_F(XBoardTest, FeaturesAndProtocolVersion)
{
    Start(engine, {});
    ASSERT_TRUE(engine.expectMatch("Tarno 1\\.4 \\(Build 84\\) by .*", kStartUp));
    engine.send("xboard");
    ASSERT_TRUE(engine.expect("feature done=1", kStartUp));
    // Lines that name a missing file are comments, announced once by "feature debug=1".
    const std::vector<std::string> summary = engine.before();
    const auto at = std::find(summary.begin(), summary.end(), "feature done=0");
    ASSERT_GE(summary.end() - at, 4);
    EXPECT_EQ(std::vector<std::string>(at, at + 4),
              (std::vector<std::string>{"feature done=0", "feature debug=1",
                                        "# Failed to open configuration file Tarno.cnfg", "CPUs used      : 1"}));
    EXPECT_EQ(std::count(summary.begin(), summary.end(), "feature debug=1"), 1);
    for (const char* line : {"Hash size      : 32", "Resign value   : 700 cp", "# Engame tables  : not found",
                             "Book learn file: TarnoBookLearn.tcbl"})
        EXPECT_NE(std::find(summary.begin(), summary.end(), line), summary.end()) << line;
    // Interfaces offer only the variants named here: the two that "variant" takes.
    EXPECT_EQ(summary.back(), "feature sigint=0 sigterm=0 usermove=1 reuse=1 setboard=1 analyze=1 ics=1 "
                              "variants=\"normal,fischerandom\" myname=\"Tarno 1.4\"");
    engine.send("protover 2");
    EXPECT_TRUE(Sync(1).empty()) << "protover 2 prints nothing";
    engine.send("protover x");
    ASSERT_TRUE(engine.expect("Error (unknown parameter):"));
    engine.send("quit");
    auto exit = engine.readUntilExit();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0);
}

TEST_F(XBoardTest, ThinksAndMovesWithThinkingLines)
{
    Ready();
    engine.send("new");
    engine.send("sd 4");
    engine.send("post");
    engine.send("usermove e2e4");
    std::string move = Move(engine);
    GameBoard game;
    ASSERT_TRUE(game.Play("e2e4"));
    EXPECT_TRUE(game.Play(move)) << move;
    auto thinking = Thinking(lines);
    ASSERT_FALSE(thinking.empty());
    EXPECT_EQ(DepthOf(thinking.back()), 4);
    EXPECT_TRUE(std::regex_match(thinking.back(), std::regex(" {2}4 .* 1\\. [a-h][1-8][a-h][1-8].*")))
        << thinking.back();

    // A mate in one: 9999 - 1 in the thinking line, the move and the result.
    engine.send("setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    engine.send("sd 3");
    engine.send("go");
    EXPECT_EQ(Move(engine), "d1d8");
    EXPECT_TRUE(std::regex_match(LastThinking(lines), std::regex(" {2}[1-3]    9998 .*"))) << LastThinking(lines);
    ASSERT_TRUE(engine.expect("1-0 {White mates}"));
    auto empty = engine.readLine();
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, "");

    // No legal move: the error text alone.
    engine.send("setboard 6k1/5ppp/8/8/8/8/5PPP/3r2K1 w - - 0 1");
    engine.send("go");
    auto before = Sync(2);
    EXPECT_FALSE(HasPrefix(before, "move ")) << "a mated side has no move";
    EXPECT_FALSE(HasPrefix(before, "0-1")) << "no result text either";
    EXPECT_TRUE(HasPrefix(before, "Error: Fatal no best move"));
}

TEST_F(XBoardTest, ThinkingOffStillSendsTheMoveAndTheResult)
{
    Ready();
    for (const char* line : {"protover 2", "new", "nopost", "st 1", "e2e4"})
        engine.send(line);
    std::string move = Move(engine);
    GameBoard game;
    ASSERT_TRUE(game.Play("e2e4"));
    EXPECT_TRUE(game.Play(move)) << move;
    EXPECT_TRUE(Thinking(lines).empty());

    engine.send("setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    engine.send("sd 3");
    engine.send("go");
    EXPECT_EQ(Move(engine), "d1d8");
    EXPECT_TRUE(Thinking(lines).empty());
    EXPECT_TRUE(engine.expect("1-0 {White mates}"));
}

TEST_F(XBoardTest, ForceModeResultsAndErrors)
{
    Ready();
    engine.send("new");
    engine.send("force");
    for (const char* m : {"f2f3", "e7e5", "g2g4", "d8h4"})
        engine.send(m);
    ASSERT_TRUE(engine.expect("0-1 {Black mates}"));
    auto empty = engine.readLine();
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, "");
    EXPECT_TRUE(Sync(1).empty()) << "force mode plays no move of its own";

    engine.send("setboard k7/8/3Q4/8/8/8/8/7K w - - 0 1");
    engine.send("force");
    engine.send("d6b6");
    ASSERT_TRUE(engine.expect("1/2-1/2 {Stalemate}"));
    EXPECT_TRUE(Sync(2).empty()) << "the stalemate text has no empty line after it";

    engine.send("new");
    engine.send("force");
    const struct { const char* line; const char* answer; } errors[] = {
        {"e2e9", "Error (unknown command):e2e9"},
        {"i2e4", "Error (unknown command):i2e4"},
        {"usermove e2e5", "Error (illegal move):e2e5"},
        {"setboard 8/8/8/8/8/8/8/8 w - - 0 1", "Error (illegal fen string):8/8/8/8/8/8/8/8 w - - 0 1"},
        {"variant fischerandom", "Enabling Chess960 variant"},
        {"variant atomic", "Unsupported variant"},
        {"variant shatranj", "Unknown variant"},
    };
    for (const auto& e : errors) {
        engine.send(e.line);
        ASSERT_TRUE(engine.expect(e.answer)) << e.line;
    }
    engine.send("new"); // the illegal move and FEN changed nothing: White is still to move
    engine.send("force");
    engine.send("usermove e2e5");
    engine.send("usermove e2e4");
    engine.send("e7e5");
    auto answers = Sync(3);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], "Error (illegal move):e2e5");
    engine.send("");
    for (const char* quiet : {"random", "computer", "draw", "accepted", "rejected", "white", "black", "hard", "easy",
                              "otim 100", "level 40 5 0", "debug 0"})
        engine.send(quiet);
    EXPECT_TRUE(Sync(4).empty());
}

// A line of 9,999 characters or more is dropped whole and refused like a
// board: nothing is played until "new", and the engine goes on.
TEST_F(XBoardTest, ALineTooLongIsARefusedBoard)
{
    Ready();
    engine.send("new");
    engine.send("sd 3");
    engine.send("force");
    engine.send("setboard " + std::string(10000, '8'));
    engine.send("go");
    engine.send("e2e4");
    EXPECT_EQ(Sync(1), (std::vector<std::string>{"Error: Illegal Input, no end-of-line or line too long",
                                                 "Error (no position set up):go",
                                                 "Error (no position set up):e2e4"}));
    engine.send("new");
    engine.send("go");
    std::string move = Move(engine);
    EXPECT_TRUE(GameBoard().Play(move)) << move;
}

// A refused setboard leaves no position: no move is searched or played on a
// board of the engine's own until "new" or a valid setboard.
TEST_F(XBoardTest, RefusedSetboardPlaysNothing)
{
    Ready();
    engine.send("new");
    engine.send("sd 3");
    engine.send("setboard 8/8/8/8/8/8/8/4K3 w - - 0 1");
    ASSERT_TRUE(engine.expect("Error (illegal fen string):8/8/8/8/8/8/8/4K3 w - - 0 1"));
    const std::vector<std::string> expected = {"Error (no position set up):go", "Error (no position set up):e1e2",
                                               "Error (no position set up):e1e2", "Error (no position set up):analyze"};
    engine.send("go");
    engine.send("usermove e1e2");
    engine.send("e1e2");
    engine.send("analyze");
    EXPECT_EQ(Sync(1), expected);
    engine.send("exit");
    engine.send("force");
    engine.send("setboard 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1");
    engine.send("usermove d5d6");
    engine.send("e5d3");
    engine.send("go");
    std::string move = Move(engine);
    GameBoard game("4k3/8/8/3Pn3/8/8/8/4K3 w - - 0 1");
    ASSERT_TRUE(game.Play("d5d6"));
    ASSERT_TRUE(game.Play("e5d3"));
    EXPECT_TRUE(game.Play(move)) << move;
}

TEST_F(XBoardTest, SearchLimitsStayInForce)
{
    Ready();
    engine.send("new");
    engine.send("post");
    engine.send("sd 3");
    engine.send("time 100000");
    engine.send("otim 100000");
    engine.send("ics"); // the ICS line comes before the move
    engine.send("usermove e2e4");
    Move(engine);
    auto thinking = Thinking(lines);
    ASSERT_FALSE(thinking.empty());
    EXPECT_EQ(DepthOf(thinking.back()), 3) << "time does not undo sd";
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex("tellall \\[s=[-+]?[0-9]+\\.[0-9]{2}\\] \\[d=[0-9]+\\] .*\\[pv=\\]")))
        << lines.back();
    engine.send("ics -");

    engine.send("new");
    engine.send("st 1");
    engine.send("time 100000");
    engine.send("otim 100000");
    engine.send("usermove e2e4");
    GameBoard game;
    game.Play("e2e4");
    EXPECT_TRUE(game.Play(Move(engine)));

    engine.send("new");
    engine.send("level 40 0:30 0");
    engine.send("time 500");
    engine.send("otim 500");
    engine.send("usermove d2d4");
    GameBoard other;
    other.Play("d2d4");
    EXPECT_TRUE(other.Play(Move(engine)));
}

// "force" and "setboard" clear the hash table, which sets the clock back to the
// level's base time: the seconds of "st" must hold through them (no endless
// search) until "level" replaces them. A middle-game position out of the book.
TEST_F(XBoardTest, MoveTimeHoldsThroughForceAndSetboardUntilLevel)
{
    const std::string fen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8";
    Ready();
    for (const std::string& line :
         std::vector<std::string>{"protover 2", "new", "force", "setboard " + fen, "st 1", "post", "go"})
        engine.send(line);
    GameBoard game(fen.c_str());
    std::string move = Move(engine);
    ASSERT_TRUE(game.Play(move)) << move;
    ASSERT_FALSE(Thinking(lines).empty()) << "a search, not a book move";

    engine.send("force");
    const std::string reply = game.Moves().front();
    ASSERT_TRUE(game.Play(reply));
    engine.send("usermove " + reply);
    engine.send("go");
    move = Move(engine);
    ASSERT_FALSE(move.empty()) << "st 1 holds through force";
    EXPECT_TRUE(game.Play(move)) << move;

    // The position again by "setboard" after the limit lines `first`.
    auto fromSetboard = [&](std::vector<std::string> first) {
        for (const std::string& line : first)
            engine.send(line);
        engine.send("force");
        engine.send("setboard " + fen);
        engine.send("go");
        std::string m = Move(engine);
        EXPECT_TRUE(GameBoard(fen.c_str()).Play(m)) << "\"" << m << "\"";
    };
    fromSetboard({}); // st 1 holds through setboard too
    // A level without time replaces a move time of 1000 s: the default depth.
    fromSetboard({"st 1000", "level 0 0 0"});
    EXPECT_EQ(LastDepth(lines), 5);
}

TEST_F(XBoardTest, AnalysisStreamsUntilExit)
{
    Ready();
    engine.send("new");
    engine.send("post");
    engine.send("analyze");
    ASSERT_TRUE(engine.expectMatch(" {2}[4-9] .*")) << "analysis reaches depth 4";
    engine.send(".");
    ASSERT_TRUE(engine.expectMatch("stat01: [0-9]+ [0-9]+ [0-9]+ -?[0-9]+ 20 .*"));
    engine.send("usermove e2e4"); // analysis goes on in the new position
    ASSERT_TRUE(engine.expectMatch(" {2}1 .* 1\\. [a-h][1-8][a-h][1-8] .*"));
    engine.send("undo"); // and after a take-back
    ASSERT_TRUE(engine.expectMatch(" {2}1 .* 1\\. [a-h]2[a-h][34] .*|  1 .* 1\\. [bg]1[a-h]3 .*"));
    engine.send("sd 2"); // waits for the next search
    engine.send("setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    ASSERT_TRUE(engine.expectMatch(" {2}[1-9]    9998 .*"));
    engine.send("exit");
    auto before = Sync(1);
    EXPECT_FALSE(HasPrefix(before, "move ")) << "analysis never moves";
    EXPECT_FALSE(HasPrefix(lines, "move "));
    engine.send("new");
    engine.send("sd 2");
    engine.send("go");
    Move(engine);
    EXPECT_LE(LastDepth(lines), 2) << "sd sent during the analysis holds";
}

// An analysis or a think ended before any root move has its score shows no
// mate score in its thinking lines: the start board has none within reach.
TEST_F(XBoardTest, SearchEndedAtOnceShowsNoMateScore)
{
    Ready();
    engine.send("post");
    const char* const searches[] = {"new\nanalyze\nexit\n", "new\nsd 1\ngo\n?\n", "new\ngo\n?\n"};
    int ping = 0;
    for (const char* search : searches)
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(search);
            ASSERT_TRUE(engine.sendRaw(search));
            for (const std::string& l : Thinking(Sync(++ping)))
                EXPECT_LT(std::abs(std::stoi(l.substr(4, 7))), 9000) << l;
        }
}

// A thinking line shows no mate against the side to move while other root
// moves are unsearched: Black's Qb2 is mated in 2, Black is not mated here.
TEST_F(XBoardTest, MatedRootMoveShowsNoMateOfTheBoard)
{
    Ready();
    for (const char* line : {"protover 2", "new", "force", "setboard 5Rrk/p5pp/8/1p4r1/8/4RQ2/PP4PP/2q1B1K1 b - - 4 33",
                             "post", "sd 3", "go"})
        engine.send(line);
    Move(engine);
    const auto thinking = Thinking(lines);
    EXPECT_FALSE(thinking.empty());
    for (const std::string& l : thinking)
        EXPECT_GT(std::stoi(l.substr(4, 7)), -9000) << l;
}

TEST_F(XBoardTest, NewInAnalysisAnalysesTheStartBoard)
{
    Ready();
    engine.send("post");
    engine.send("analyze");
    engine.send("setboard 6k1/5ppp/8/8/8/5PPP/8/3R2K1 w - - 0 1");
    ASSERT_TRUE(engine.expectMatch(" {2}[1-9]    9998 .*"));
    engine.send("new");
    // Pawns on the second rank and knights stand only on the start board.
    ASSERT_TRUE(engine.expectMatch(" {2}[1-9] .* 1\\. ([a-h]2[a-h][34]|[bg]1[a-h]3) .*"));
    // "." reports the running analysis: its node count grows.
    auto nodes = [this] {
        engine.send(".");
        auto stat = engine.expectMatch("stat01: [0-9]+ [0-9]+ .*");
        EXPECT_TRUE(stat);
        return stat ? std::stoll(stat->substr(stat->find(' ', 8) + 1)) : -1LL;
    };
    const long long first = nodes();
    long long later = first;
    for (const auto until = std::chrono::steady_clock::now() + enginetest::defaultTimeout();
         later == first && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(300ms);
        later = nodes();
    }
    EXPECT_GT(later, first);
    engine.send("exit");
    EXPECT_FALSE(HasPrefix(Sync(1), "move "));
}

TEST_F(XBoardTest, CommandsDuringTheEnginesThink)
{
    Ready();
    engine.send("new");
    engine.send("post");
    engine.send("st 30");
    engine.send("usermove e2e4");
    ASSERT_TRUE(engine.expectMatch(" {2}[3-9] .*"));
    engine.send("force"); // the think stops without a move
    auto before = Sync(1);
    EXPECT_FALSE(HasPrefix(before, "move "));
    engine.send("e7e5"); // the game is still after 1. e4
    engine.send("g1f3");
    EXPECT_TRUE(Sync(2).empty());

    engine.send("go"); // Black to move
    ASSERT_TRUE(engine.expectMatch(" {2}[2-9] .*"));
    engine.send("sd 1");
    engine.send("level 40 5 0");
    engine.send("st 30");
    engine.send("nopost");
    engine.send("?"); // move now
    std::string move = Move(engine);
    GameBoard game;
    for (const char* m : {"e2e4", "e7e5", "g1f3"})
        game.Play(m);
    EXPECT_TRUE(game.Play(move)) << move;

    engine.send("usermove f1c4"); // st 30 and nopost hold for this think
    engine.send("undo");          // stops it without a move and takes back f1c4
    engine.send("new");
    before = Sync(3);
    EXPECT_FALSE(HasPrefix(before, "move "));
    EXPECT_TRUE(Thinking(before).empty()) << "nopost holds";
    engine.send("post");
    engine.send("sd 2");
    engine.send("usermove e2e4");
    Move(engine);
    EXPECT_EQ(LastDepth(lines), 2);
}

// "remove" takes back the engine's move and the interface's, as two "undo"s
// do, from an idle engine, from a ponder search and from the engine's own
// think (stopped without a move); with fewer than two plies what is there.
TEST_F(XBoardTest, RemoveTakesBackTwoPlies)
{
    enum When { kIdle, kPondering, kThinking };
    for (When when : {kIdle, kPondering, kThinking}) {
        SCOPED_TRACE(when);
        if (!engine.running()) {
            Start(engine);
            XBoard(engine);
        }
        for (const char* line : {"protover 2", "new", "easy", "post", "level 0 1 0", "time 6000", "otim 6000"})
            engine.send(line);
        if (when == kPondering)
            engine.send("hard");
        engine.send("go");
        GameBoard game;
        const std::string first = Move(engine);
        ASSERT_TRUE(game.Play(first)) << first;
        std::vector<std::string> replies = game.Moves();
        ASSERT_GE(replies.size(), 2u);
        if (when == kPondering) {
            ASSERT_TRUE(engine.expectPrefix("Hint: "));
        }
        if (when == kThinking)
            engine.send("st 30"); // still thinking when "remove" comes
        engine.send("usermove " + replies[0]);
        if (when != kThinking)
            Move(engine);
        if (when != kIdle) {
            ASSERT_TRUE(engine.expectMatch(" {2}[1-9] .*")) << "the search or ponder search runs";
        }
        engine.send("remove");
        const auto before = Sync(1);
        EXPECT_FALSE(HasPrefix(before, "move ")) << "the stopped search sends no move";
        EXPECT_FALSE(HasPrefix(before, "Error")) << before.back();
        if (when == kThinking) {
            // Back to the start: the engine's first move and the reply are gone.
            engine.send("sd 2");
            engine.send("go");
            const std::string again = Move(engine);
            EXPECT_TRUE(GameBoard().Play(again)) << again;
        } else {
            // After the first move again: another reply is taken and answered.
            ASSERT_TRUE(game.Play(replies[1]));
            engine.send("usermove " + replies[1]);
            const std::string answer = Move(engine);
            EXPECT_TRUE(game.Play(answer)) << answer;
        }
    }

    // One ply: it goes; none: nothing changes. White is to move in both.
    for (const char* line : {"new", "easy", "sd 2", "force", "e2e4", "remove", "remove", "go"})
        engine.send(line);
    const std::string move = Move(engine);
    EXPECT_TRUE(GameBoard().Play(move)) << move;
    EXPECT_FALSE(HasPrefix(lines, "Error")) << lines.back();
}

// A search or ponder search ended by "new", "force", "setboard", "exit" or
// "quit" sends no move and plays none: the next "go" answers in the game the
// command left.
TEST_F(XBoardTest, CommandsEndingASearchSendNoMoveOfIt)
{
    const std::vector<std::string> opening = {"a2a3", "h7h6", "b1c3", "a7a5", "g2g3", "g8f6", "f1g2", "e7e6",
                                              "d2d3", "d7d5", "e2e4", "f8e7", "g1e2", "e8g8", "e1g1", "b8c6"};
    const std::string fen = "4k3/8/8/3Pn3/8/8/8/4K3 w - - 0 1";
    const struct { const char* command; bool sameGame; } cases[] = {
        {"new", false}, {"force", true}, {"setboard", false}, {"exit", true}, {"quit", false}};
    for (bool ponder : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.command) + (ponder ? " during a ponder search" : " during a search"));
            if (!engine.running()) {
                Start(engine);
                XBoard(engine);
            }
            for (const char* line : {"protover 2", "new", "easy", "post", "st 30", "force"})
                engine.send(line);
            GameBoard game;
            for (const std::string& m : opening) {
                ASSERT_TRUE(game.Play(m));
                engine.send(m);
            }
            if (ponder) {
                // A quick move, then the ponder search on the expected reply.
                engine.send("st 1");
                engine.send("hard");
                engine.send("go");
                ASSERT_TRUE(game.Play(Move(engine)));
                ASSERT_TRUE(engine.expectPrefix("Hint: "));
                engine.send("st 30");
            } else {
                engine.send("go");
            }
            ASSERT_TRUE(engine.expectMatch(" {2}[2-9] .*")) << "the search runs";
            const std::string command = c.command == std::string("setboard") ? "setboard " + fen : c.command;
            engine.send(command);
            if (command == "quit") {
                auto exit = engine.readUntilExit();
                EXPECT_TRUE(exit.exited);
                EXPECT_FALSE(HasPrefix(exit.lines, "move ")) << "a move after quit";
                continue;
            }
            EXPECT_FALSE(HasPrefix(Sync(1), "move "));
            engine.send("sd 2");
            engine.send("go");
            const std::string move = Move(engine);
            if (c.sameGame)
                EXPECT_TRUE(game.Play(move)) << move;
            else if (command == "new")
                EXPECT_TRUE(GameBoard().Play(move)) << move;
            else
                EXPECT_TRUE(GameBoard(fen.c_str()).Play(move)) << move;
        }
}

// The game record holds 999 plies. A game without repetition sent in force
// mode is answered while the engine's move fits; a move beyond the record is
// refused, and so is every search whose move would be one, each with an error
// line and no move, until "new". At the edge the engine ponders only where
// the expected reply and its own next move fit too.
TEST_F(XBoardTest, GamesLongerThanTheRecordAreRefused)
{
    namespace chess = enginetest::chess;
    const std::vector<std::string> game = chess::longGame(1001);
    ASSERT_EQ(game.size(), 1001u);
    Ready();
    engine.send("protover 2");
    engine.send("st 1");
    int ping = 0;
    // The game's first `plies` moves in force mode; their position.
    auto sendGame = [&](int plies) {
        engine.send("new");
        engine.send("force");
        chess::Position p = chess::startPosition();
        for (int i = 0; i < plies; ++i) {
            engine.send("usermove " + game[i]);
            chess::makeMove(p, game[i]);
        }
        return p;
    };
    auto clockAndGo = [&] {
        engine.send("time 30000");
        engine.send("otim 30000");
        engine.send("go");
    };
    // The engine's move, legal in `p` and played there.
    auto engineMove = [&](chess::Position& p) {
        const std::string move = Move(engine);
        EXPECT_TRUE(chess::makeMove(p, move)) << "\"" << move << "\"";
    };
    const std::string full = "Error (game record full):";

    for (int plies : {999, 1000, 1001}) {
        SCOPED_TRACE(plies);
        sendGame(plies);
        // Beyond 999 the next move is refused; the one after it is no move of
        // the position the engine kept.
        std::vector<std::string> expected;
        if (plies > 999)
            expected.push_back(full + game[999]);
        if (plies > 1000)
            expected.push_back("Error (illegal move):" + game[1000]);
        EXPECT_EQ(Sync(++ping), expected);
        clockAndGo();
        EXPECT_EQ(Sync(++ping), std::vector<std::string>{full + "go"});
    }

    {
        SCOPED_TRACE("998: the engine's move is the last the record holds");
        chess::Position p = sendGame(998);
        clockAndGo();
        engineMove(p);
        const std::string reply = chess::legalMoves(p).front();
        engine.send("usermove " + reply);
        engine.send("go");
        EXPECT_EQ(Sync(++ping), (std::vector<std::string>{full + reply, full + "go"}));
    }
    for (bool ponder : {false, true}) {
        SCOPED_TRACE(ponder ? "997, pondering" : "997: the interface's move is the last");
        chess::Position p = sendGame(997);
        engine.send(ponder ? "hard" : "easy");
        clockAndGo();
        engineMove(p);
        const std::string reply = chess::legalMoves(p).front();
        engine.send("usermove " + reply);
        EXPECT_EQ(Sync(++ping), std::vector<std::string>{full + reply}) << "no ponder search, no move";
        engine.send("easy");
    }
    {
        SCOPED_TRACE("996, pondering: the expected reply and the answer fit");
        chess::Position p = sendGame(996);
        engine.send("hard");
        clockAndGo();
        engineMove(p);
        auto hint = engine.expectPrefix("Hint: ");
        ASSERT_TRUE(hint);
        const std::string expected = hint->substr(6);
        ASSERT_TRUE(chess::makeMove(p, expected)) << expected;
        engine.send("usermove " + expected);
        engineMove(p);
        const std::string reply = chess::legalMoves(p).front();
        engine.send("usermove " + reply);
        EXPECT_EQ(Sync(++ping), std::vector<std::string>{full + reply}) << "no ponder search at 999 plies";
        engine.send("easy");
    }

    // "new" gives room again.
    engine.send("new");
    clockAndGo();
    chess::Position start = chess::startPosition();
    engineMove(start);
}

TEST_F(XBoardTest, PondersOnTheExpectedReply)
{
    Ready();
    engine.send("new");
    engine.send("hard");
    engine.send("post");
    engine.send("st 1");
    engine.send("usermove e2e4");
    GameBoard game;
    game.Play("e2e4");
    ASSERT_TRUE(game.Play(Move(engine)));
    auto hint = engine.expectPrefix("Hint: ");
    ASSERT_TRUE(hint);
    std::string expected = hint->substr(6);
    // Once the ponder search is under way, the expected reply continues it.
    ASSERT_TRUE(engine.expectMatch(" {2}[3-9] .*"));
    engine.send("time 6000");
    engine.send("otim 6000");
    engine.send("usermove " + expected);
    ASSERT_TRUE(game.Play(expected));
    std::string move = Move(engine);
    EXPECT_TRUE(game.Play(move)) << move;
    for (const auto& l : Thinking(lines))
        EXPECT_GE(DepthOf(l), 3) << "the search was restarted: " << l;

    // Another reply stops the ponder search; the engine thinks anew, to the
    // depth limit that arrived while it pondered.
    hint = engine.expectPrefix("Hint: ");
    ASSERT_TRUE(hint);
    engine.send("sd 4");
    std::string reply = QuietReply(game, hint->substr(6));
    engine.send("usermove " + reply);
    ASSERT_TRUE(game.Play(reply));
    ASSERT_TRUE(game.Play(Move(engine))); // a hint follows when the search left an expected reply
    EXPECT_EQ(LastDepth(lines), 4);

    // "easy" ends pondering: the next move comes without a hint.
    engine.send("easy");
    Sync(1);
    reply = QuietReply(game, "");
    engine.send("usermove " + reply);
    ASSERT_TRUE(game.Play(reply));
    EXPECT_TRUE(game.Play(Move(engine)));
    EXPECT_TRUE(Sync(2).empty()) << "no hint after easy";
}

TEST_F(XBoardTest, ResignsAfterThreeLostScores)
{
    Ready();
    engine.send("new");
    engine.send("setboard 7k/8/8/8/8/8/8/KQQ5 w - - 0 1");
    engine.send("sd 3");
    GameBoard game("7k/8/8/8/8/8/8/KQQ5 w - - 0 1");
    for (const char* mine : {"a1a2", "a2a3"}) {
        engine.send(std::string("usermove ") + mine);
        ASSERT_TRUE(game.Play(mine));
        ASSERT_TRUE(game.Play(Move(engine)));
    }
    engine.send("usermove a3a4");
    ASSERT_TRUE(engine.expect("resign"));
    EXPECT_FALSE(HasPrefix(engine.before(), "move ")) << "no move with the resignation";
}

// A draw for lack of material is claimed only where no mate can arise: minor
// pieces that could still mate (a knight against a knight or a bishop, bishops
// on both colours) play on, over the engine's move and the reply to it.
TEST_F(XBoardTest, DrawForLackOfMaterialOnlyInDeadPositions)
{
    Ready();
    engine.send("protover 2");
    int ping = 0;
    for (const char* fen : {"8/8/8/4n3/3k4/8/1N1K4/8 w - - 0 87", "8/8/3k4/8/2b5/8/3K1N2/8 w - - 0 60",
                            "8/8/3k4/8/2b5/8/3K1B2/8 w - - 0 60"}) {
        SCOPED_TRACE(fen);
        for (const char* line : {"new", "force", "level 0 1 0", "time 6000", "otim 6000"})
            engine.send(line);
        engine.send(std::string("setboard ") + fen);
        engine.send("go");
        GameBoard game(fen);
        std::string move = Move(engine);
        ASSERT_TRUE(game.Play(move)) << move;
        auto after = Sync(++ping);
        EXPECT_FALSE(HasPrefix(after, "1/2-1/2")) << "a false claim after " << move;
        // A reply that takes nothing and leaves the engine nothing to take.
        std::string reply;
        for (const std::string& r : game.Moves(true)) {
            GameBoard probe(fen);
            probe.Play(move);
            probe.Play(r);
            if (probe.Moves(true).size() == probe.Moves().size()) {
                reply = r;
                break;
            }
        }
        ASSERT_FALSE(reply.empty());
        engine.send("time 6000");
        engine.send("otim 6000");
        engine.send("usermove " + reply);
        ASSERT_TRUE(game.Play(reply));
        move = Move(engine);
        EXPECT_TRUE(game.Play(move)) << move;
        EXPECT_FALSE(HasPrefix(lines, "1/2-1/2")) << "a false claim after " << reply;
        EXPECT_FALSE(HasPrefix(Sync(++ping), "1/2-1/2")) << "a false claim after " << move;
    }

    // Dead positions: bishops on one colour after the engine's move, and king
    // and bishop against king after the interface's capture, which the engine
    // does not answer.
    for (const char* line : {"new", "force", "setboard 8/8/3k4/8/2b5/8/3K4/5B2 w - - 0 60", "go"})
        engine.send(line);
    Move(engine);
    ASSERT_TRUE(engine.expect("1/2-1/2 {Insufficient Material}"));
    engine.send("new");
    engine.send("setboard 4k3/8/8/8/8/8/3n4/2B1K3 w - - 0 1");
    engine.send("usermove e1d2");
    ASSERT_TRUE(engine.expect("1/2-1/2 {Insufficient Material}"));
    EXPECT_FALSE(HasPrefix(Sync(++ping), "move ")) << "the game is over";
}

// A clock at 0, a limit that "new" keeps, and no clock or limit at all: each answers without "?".
TEST_F(XBoardTest, RunOutClocksAndLimitsAfterNewAnswer)
{
    Ready();
    engine.send("new");
    engine.send("level 0 1 2");
    engine.send("time 0");
    engine.send("otim 6000");
    engine.send("e2e4");
    GameBoard opened;
    opened.Play("e2e4");
    EXPECT_TRUE(opened.Play(Move(engine)));

    engine.send("new");
    engine.send("sd 3");
    engine.send("go");
    EXPECT_TRUE(GameBoard().Play(Move(engine)));
    const char* rooks = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    engine.send("new");
    engine.send("force");
    engine.send(std::string("setboard ") + rooks);
    engine.send("e1g1");
    engine.send("go");
    GameBoard castled(rooks);
    castled.Play("e1g1");
    EXPECT_TRUE(castled.Play(Move(engine)));
    EXPECT_EQ(LastDepth(lines), 3) << "new keeps sd";

    engine.send("new");
    engine.send("level 0 0 0"); // no time: the default depth
    engine.send("go");
    EXPECT_TRUE(GameBoard().Play(Move(engine)));
    EXPECT_EQ(LastDepth(lines), 5);
}

// The ICS line shows the variation of the move played.
TEST_F(XBoardTest, IcsLineShowsThePlayedMovesVariation)
{
    Ready();
    engine.send("new");
    engine.send("ics");
    engine.send("showpv");
    engine.send("sd 6");
    engine.send("e2e4");
    std::string move = Move(engine);
    std::smatch m;
    std::regex tellall("tellall \\[s=.*\\] \\[pv=1\\. ([a-h][1-8][a-h][1-8][nbrq]?) .*\\]");
    auto told = std::find_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return std::regex_match(l, m, tellall); });
    ASSERT_NE(told, lines.end());
    EXPECT_EQ(m[1], move);
}

// Over UCI the ICS line keeps its words inside an info string: nothing of
// XBoard goes to a UCI interface.
TEST_F(XBoardTest, IcsLineOverUciIsAnInfoString)
{
    Start(engine);
    engine.send("uci");
    ASSERT_TRUE(engine.expect("uciok", kStartUp));
    engine.send("ics");
    engine.send("showpv");
    engine.send("position startpos");
    engine.send("go depth 3");
    ASSERT_TRUE(engine.expectMatch(
        "info string tellall \\[s=[-+]?[0-9]+\\.[0-9]{2}\\] \\[d=[0-9]+\\] .*\\[pv=[a-h][1-8][a-h][1-8] .*\\]"));
    ASSERT_TRUE(engine.expectMatch("info string tellall ponder on [a-h][1-8][a-h][1-8][nbrq]?"));
    ASSERT_TRUE(engine.expectPrefix("bestmove "));
}

// Output routines and clocks, in-process.
class XBoardAdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedPositionState();
        SearchPool(0).Initialize(1);
        SearchPool(0).ClearHash();
        SearchPool(0).pv.Reset();
        SearchPool(0).rootMoves.count = 0; // no search yet
        searchSettings.stopFlag = 0;
        searchSettings.icsMode = false;
        searchSettings.showPv = false;
        timeControl.protocolMode = 1; // XBoard
    }
    void TearDown() override
    {
        SearchPool(0).SetTimeControl(0, 0, 0);
        searchSettings.stopFlag = 0;
        searchSettings.icsMode = false;
        searchSettings.showPv = false;
        ResetSharedPositionState();
    }
    std::string Output(const std::function<void()>& run)
    {
        ::testing::internal::CaptureStdout();
        run();
        return ::testing::internal::GetCapturedStdout();
    }
    tarno_settings::ProtocolConfig config;
    WinboardAdapter adapter;
};

TEST_F(XBoardAdapterTest, ScoresInCentipawns)
{
    const struct { int score, shown; } cases[] = {
        {19999, 9998}, {-19999, -9998}, {19489, 9488}, {19488, 9744}, {201, 100}, {-201, -100}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ScoreToCentipawns(c.score), c.shown) << c.score;
}

TEST_F(XBoardAdapterTest, MoveResultAndThinkingLines)
{
    using tarno_support::String;
    EXPECT_EQ(Output([&] { adapter.SendBestMove(String("e2e4"), String("e7e5"), false, false); }), "move e2e4\n");
    EXPECT_EQ(Output([&] { adapter.SendBestMove(String("e2e4"), String(""), true, false); }),
              "offer draw\nmove e2e4\n");
    EXPECT_EQ(Output([&] { adapter.SendBestMove(String("e2e4"), String(""), true, true); }), "resign\n");
    EXPECT_EQ(Output([&] { adapter.SendResult(1); }), "1-0 {White mates}\n\n");
    EXPECT_EQ(Output([&] { adapter.SendResult(5); }), "1/2-1/2 {Stalemate}\n");
    EXPECT_EQ(Output([&] { adapter.SendResult(6); }), "1/2-1/2 {Draw by 50 moves rule}\n\n");
    EXPECT_EQ(Output([&] { adapter.SendResult(0); }), "");
    EXPECT_EQ(Output([&] { adapter.SendPv(201, 0, 0, 4567, 0, 1234, 7, 0, 0, String("1. e2e4 e7e5 ")); }),
              "  7     100     123          4567 1. e2e4 e7e5 \n");
    std::string longPv;
    for (int i = 0; i < 300; ++i)
        longPv += "g1f3 f3g1 ";
    std::string shown = Output([&] { adapter.SendPv(-19999, 0, 0, 1, 0, 0, 12, 0, 0, String(longPv.c_str())); });
    EXPECT_EQ(shown, " 12   -9998       0             1 " + longPv + "\n") << "a long variation is printed whole";
}

TEST_F(XBoardAdapterTest, TellAllLines)
{
    Search& s = SearchPool(0);
    EXPECT_EQ(Output([&] { TellAll(s, 12, 210, 5300, 2650000, 0); }), "") << "ICS mode off";
    searchSettings.icsMode = true;
    EXPECT_EQ(Output([&] { TellAll(s, 12, 210, 5300, 2650000, 0); }),
              "tellall [s=+1.05] [d=12] [nps=500k] [t=5s] [pv=]\n");
    EXPECT_EQ(Output([&] { TellAll(s, 3, -5, 0, 10, 0); }), "tellall [s=-0.02] [d=3] [t=0s] [pv=]\n");
    EXPECT_EQ(Output([&] { TellAll(s, 3, 0, 1000, 10, 0); }), "tellall [s=0.00] [d=3] [nps=0k] [t=1s] [pv=]\n");
    EXPECT_EQ(Output([&] { TellAll(s, 0, 0, 0, 0, 0); }), "tellall book move\n");
    searchSettings.showPv = true;
    BoardMove e2e4 = ParseMove(s.board, "e2e4");
    EXPECT_EQ(Output([&] { TellAll(s, 3, 0, 0, 0, e2e4); }),
              "tellall [s=0.00] [d=3] [t=0s] [pv=]\ntellall ponder on e2e4\n");
    timeControl.protocolMode = 2; // UCI: the same words in info strings
    EXPECT_EQ(Output([&] { TellAll(s, 3, 0, 0, 0, e2e4); }),
              "info string tellall [s=0.00] [d=3] [t=0s] [pv=]\ninfo string tellall ponder on e2e4\n");
    EXPECT_EQ(Output([&] { TellAll(s, 0, 0, 0, 0, 0); }), "info string tellall book move\n");
    timeControl.protocolMode = 1;
    // After a search the variation comes from it, numbered.
    s.SetOutputAdapter(nullptr);
    s.SetMaxDepth(2);
    searchSettings.maxBookPly = 0;
    s.Think();
    EXPECT_TRUE(std::regex_match(Output([&] { TellAll(s, 2, 0, 0, 0, 0); }),
                                 std::regex("tellall \\[s=0\\.00\\] \\[d=2\\] \\[t=0s\\] "
                                            "\\[pv=1\\. [a-h][1-8][a-h][1-8] [a-h][1-8][a-h][1-8] .*\\]\n")));
}

TEST_F(XBoardAdapterTest, ClocksFromLevelTimeSdAndSt)
{
    Search& s = SearchPool(0);
    Output([&] { adapter.HandleCommand(tarno_support::String("level 40 5 0"), config); });
    EXPECT_EQ(timeControl.baseTime, 300000);
    EXPECT_EQ(timeControl.movesToGo, 40);
    EXPECT_EQ(timeControl.clockMode, kClock);
    Output([&] { adapter.HandleCommand(tarno_support::String("level 0 2:30 12"), config); });
    EXPECT_EQ(timeControl.baseTime, 150000);
    EXPECT_EQ(timeControl.whiteIncrement, 12000);
    EXPECT_EQ(timeControl.blackIncrement, 12000);
    Output([&] { adapter.HandleCommand(tarno_support::String("time 1000"), config); });
    EXPECT_EQ(timeControl.ownTime.load(), 10000);
    Output([&] { adapter.HandleCommand(tarno_support::String("otim 700"), config); });
    EXPECT_EQ(timeControl.opponentTime, 7000);

    Output([&] { adapter.HandleCommand(tarno_support::String("sd 3"), config); });
    Output([&] { adapter.HandleCommand(tarno_support::String("time 500"), config); });
    EXPECT_EQ(s.depthLimit, 3);
    EXPECT_EQ(timeControl.clockMode, kNoClock);

    Output([&] { adapter.HandleCommand(tarno_support::String("st 2"), config); });
    Output([&] { adapter.HandleCommand(tarno_support::String("time 500"), config); });
    EXPECT_EQ(timeControl.clockMode, kFixedMoveTime);
    EXPECT_EQ(timeControl.ownTime.load(), 2000);
    EXPECT_EQ(s.depthLimit, 255);

    // "new" keeps the limit in force: sd, st, or the level on its reset clock.
    Output([&] { adapter.HandleCommand(tarno_support::String("sd 4"), config); });
    Output([&] { adapter.HandleCommand(tarno_support::String("new"), config); });
    Output([&] { adapter.HandleCommand(tarno_support::String("time 500"), config); });
    EXPECT_EQ(s.depthLimit, 4) << "new keeps sd";
    EXPECT_EQ(timeControl.clockMode, kNoClock);
    Output([&] { adapter.HandleCommand(tarno_support::String("st 3"), config); });
    Output([&] { adapter.HandleCommand(tarno_support::String("new"), config); });
    EXPECT_EQ(timeControl.clockMode, kFixedMoveTime);
    EXPECT_EQ(timeControl.ownTime.load(), 3000) << "new keeps st";
    Output([&] { adapter.HandleCommand(tarno_support::String("level 0 1 0"), config); });
    Output([&] { adapter.HandleCommand(tarno_support::String("time 500"), config); });
    Output([&] { adapter.HandleCommand(tarno_support::String("new"), config); });
    EXPECT_EQ(timeControl.clockMode, kClock);
    EXPECT_EQ(timeControl.ownTime.load(), 60000) << "the clock starts again at the base time";
    EXPECT_EQ(s.depthLimit, 255);

    // Increments with a fraction of a second; a clock at 0 or below has run out.
    const struct { const char* line; int increment; } increments[] = {
        {"level 0 0:10 0.1", 100}, {"level 0 1 2", 2000}, {"level 40 5 0.05", 50}, {"level 0 1 1.5", 1500},
        {"level 0 1 -2", 0},       {"level 0 1 x", 0},    {"level 0 1", 0}};
    for (const auto& c : increments) {
        Output([&] { adapter.HandleCommand(tarno_support::String(c.line), config); });
        EXPECT_EQ(timeControl.whiteIncrement, c.increment) << c.line;
        EXPECT_EQ(timeControl.blackIncrement, c.increment) << c.line;
    }
    Output([&] { adapter.HandleCommand(tarno_support::String("level 0 1 2"), config); });
    for (const char* line : {"time 0", "time -30"}) {
        Output([&] { adapter.HandleCommand(tarno_support::String(line), config); });
        EXPECT_EQ(timeControl.clockMode, kClock) << line;
        EXPECT_TRUE(timeControl.clockRunOut.load()) << line;
        EXPECT_EQ(TargetTime(), 500) << line << ": a quarter of the increment";
    }
    Output([&] { adapter.HandleCommand(tarno_support::String("time 100"), config); });
    EXPECT_FALSE(timeControl.clockRunOut.load());

    Output([&] { adapter.HandleCommand(tarno_support::String("level x y z"), config); });
    EXPECT_EQ(timeControl.baseTime, 0);
}

// Two engine processes play each other; the test referees: it relays the
// moves and keeps both clocks (base and increment in milliseconds). A clock
// that runs out is sent as it is (0 or below) and the game goes on.
class EngineGameTest : public XBoardTest {
protected:
    enum class Protocol { kXBoard, kUci };
    void PlayRefereedGame(Protocol protocol, std::int64_t base, std::int64_t increment, int maxPlies)
    {
        EngineProcess engines[2];
        std::int64_t clocks[2] = {base, base};
        for (EngineProcess& e : engines)
            Start(e);
        if (protocol == Protocol::kXBoard) {
            char level[64];
            std::snprintf(level, sizeof level, "level 0 %lld:%02lld %lld.%03lld", static_cast<long long>(base / 60000),
                          static_cast<long long>(base / 1000 % 60), static_cast<long long>(increment / 1000),
                          static_cast<long long>(increment % 1000));
            for (EngineProcess& e : engines) {
                XBoard(e);
                e.send("new");
                e.send(level);
            }
            engines[1].send("hard"); // one of them ponders
        } else {
            for (EngineProcess& e : engines) {
                e.send("uci");
                ASSERT_TRUE(e.expect("uciok", kStartUp));
                e.send("ucinewgame");
            }
        }
        GameBoard game;
        std::string moves;
        int plies = 0;
        bool ended = false;
        for (; plies < maxPlies && !ended; ++plies) {
            int side = plies % 2;
            EngineProcess& e = engines[side];
            auto began = std::chrono::steady_clock::now();
            std::optional<std::string> line;
            if (protocol == Protocol::kXBoard) {
                e.send("time " + std::to_string(clocks[side] / 10));
                e.send("otim " + std::to_string(clocks[1 - side] / 10));
                e.send(plies == 0 ? std::string("go") : "usermove " + moves.substr(moves.rfind(' ') + 1));
                line = e.expectMatch("move .*|resign|1-0 .*|0-1 .*|1/2-1/2 .*");
            } else {
                e.send("position startpos" + (moves.empty() ? std::string() : " moves" + moves));
                std::string go = "go wtime " + std::to_string(clocks[0]) + " btime " + std::to_string(clocks[1]);
                if (increment > 0)
                    go += " winc " + std::to_string(increment) + " binc " + std::to_string(increment);
                e.send(go);
                line = e.expectPrefix("bestmove ");
            }
            ASSERT_TRUE(line) << "no answer at ply " << plies << " with " << clocks[side] << " ms left";
            auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
            clocks[side] += increment - spent.count();
            std::istringstream words(*line);
            std::string word, move;
            words >> word >> move;
            if (word != "move" && word != "bestmove") {
                ended = true; // resigned, or a draw the engine announced
                break;
            }
            ASSERT_TRUE(game.Play(move)) << move << " at ply " << plies;
            moves += " " + move;
            ended = game.Over();
        }
        EXPECT_TRUE(plies >= maxPlies || ended) << plies;
        for (EngineProcess& e : engines) {
            e.send("quit");
            auto exit = e.readUntilExit();
            EXPECT_TRUE(exit.exited);
            EXPECT_EQ(exit.code, 0);
        }
    }
};

TEST_F(EngineGameTest, TwoEnginesOverXBoardAtTwoSecondsAndIncrement)
{
    PlayRefereedGame(Protocol::kXBoard, 2000, 50, 60);
}

TEST_F(EngineGameTest, TwoEnginesOverXBoardAtSuddenDeath)
{
    PlayRefereedGame(Protocol::kXBoard, 10000, 0, 100);
}

TEST_F(EngineGameTest, TwoEnginesOverUciAtTwoSecondsAndIncrement)
{
    PlayRefereedGame(Protocol::kUci, 2000, 50, 60);
}

TEST_F(EngineGameTest, TwoEnginesOverUciAtSuddenDeath)
{
    PlayRefereedGame(Protocol::kUci, 10000, 0, 100);
}

// Malformed lines leave the engine answering.
class MalformedInputTest : public XBoardTest {
protected:
    static std::vector<std::string> Garbage()
    {
        std::string high;
        for (int c = 128; c < 256; ++c)
            high += static_cast<char>(c);
        return {"", "\r", "   ", high, "e2e4" + high, std::string(5000, 'x'), "@#$%^&*()", "\t\t\t",
                "}{][", std::string(5000, ' ') + "ping"};
    }
};

TEST_F(MalformedInputTest, XBoardLines)
{
    Ready();
    std::vector<std::string> bad = {"level", "level x y z", "level 40", "level 40 5:xx 0", "sd", "sd x", "st",
                                    "st -3", "time", "time x", "otim", "ping", "usermove", "usermove zz99",
                                    "setboard", "setboard garbage here", "protover", "variant", "undo", "undo",
                                    "debug", "result", "whatif", "hash zz99", ".", "exit", "?", "go", "force"};
    for (const auto& g : Garbage())
        bad.push_back(g);
    int n = 0;
    for (const auto& line : bad) {
        engine.send(line);
        Sync(++n);
        ASSERT_FALSE(HasFailure()) << "after: " << line.substr(0, 40);
    }
    engine.send("new\r"); // a line ending in CR LF
    engine.send("sd 2\r");
    engine.send("usermove e2e4\r");
    GameBoard game;
    game.Play("e2e4");
    EXPECT_TRUE(game.Play(Move(engine)));
}

TEST_F(MalformedInputTest, UciLines)
{
    Start(engine);
    engine.send("uci");
    ASSERT_TRUE(engine.expect("uciok", kStartUp));
    std::vector<std::string> bad = {"go wtime -5", "position fen garbage", "position fen", "position startpos moves zz99",
                                    "position", "setoption name", "setoption", "setoption name Hash value",
                                    "setoption name Hash value x", "go depth", "go movetime", "e2e4", "usermove e2e4"};
    for (const auto& g : Garbage())
        bad.push_back(g);
    for (const auto& line : bad) {
        engine.send(line);
        engine.send("isready");
        ASSERT_TRUE(engine.expect("readyok")) << "after: " << line.substr(0, 40);
    }
    engine.send("stop");
    engine.send("position startpos moves e2e4\r");
    engine.send("go depth 2");
    auto line = engine.expectPrefix("bestmove ");
    ASSERT_TRUE(line);
}

} // namespace
} // namespace tarno
