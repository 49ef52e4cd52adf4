// Whole games between two engine processes over XBoard and over UCI, refereed by the
// engine's own move generator in this process; malformed input and commands that
// arrive while the engine thinks, in both protocols.
#include "game/game_record.h"
#include "test_util.h"

#include <gtest/gtest.h>
#include <testing/engine_process.h>
#include <testing/scratch_dir.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <thread>

namespace nessary::test {
namespace {

using enginetest::EngineProcess;
using enginetest::Milliseconds;
using enginetest::ScratchDir;

const std::string kMove = "[a-h][1-8][a-h][1-8][qrbnQRBN]?";
const Milliseconds kMoveTimeout = enginetest::defaultTimeout();

// Plays each move on this process's board; a move the game code refuses is illegal.
class Referee {
public:
    Referee() {
        engineState = EngineState{};
        InitBoardTables();
    }
    // False when the move is illegal; `ended` tells whether it ended the game.
    bool play(const std::string& move, bool& ended) {
        engineState.engineSide = 0;
        const bool legal = MakeMoveFromText(move) == 1;
        ended = engineState.engineSide == 2;
        return legal;
    }
};

void startEngine(EngineProcess& engine, const ScratchDir& folder) {
    ASSERT_TRUE(engine.start(enginetest::programPath("nessary"), {}, folder.path().string()));
    ASSERT_TRUE(engine.expect("feature done=1"));
}

void expectCleanExit(EngineProcess& engine, const std::string& name) {
    engine.send("quit");
    const auto result = engine.readUntilExit();
    EXPECT_TRUE(result.exited) << name;
    EXPECT_EQ(result.code, 0) << name;
}

void expectNoRefusal(const std::vector<std::string>& lines, int ply) {
    for (const std::string& l : lines) {
        EXPECT_FALSE(l.starts_with("Illegal move") || l.starts_with("Error")) << "ply " << ply << ": " << l;
    }
}

TEST(SessionTest, TwoEnginesPlayAGameOverXBoard) {
    Referee referee;
    std::array<ScratchDir, 2> folders;
    std::array<EngineProcess, 2> engines;
    for (int i = 0; i < 2; ++i) startEngine(engines[i], folders[i]);
    // White ponders on the opponent's time, so its predicted replies and queued words run.
    for (const char* l : {"xboard", "protover 2", "new", "hard", "level 0 1 0", "post", "time 300", "otim 300", "go"})
        engines[0].send(l);
    for (const char* l : {"xboard", "protover 2", "new", "easy", "level 0 1 0", "post"}) engines[1].send(l);

    int plies = 0, mover = 0, ponderings = 0;
    bool ended = false;
    while (plies < 80 && !ended) {
        const auto line = engines[mover].expectMatch("move " + kMove, kMoveTimeout);
        ASSERT_TRUE(line) << "no move at ply " << plies;
        expectNoRefusal(engines[mover].before(), plies);
        if (mover == 0)
            ponderings += std::count_if(engines[0].before().begin(), engines[0].before().end(),
                                        [](const std::string& l) { return l.starts_with("Pondering ... "); });
        const std::string move = line->substr(5);
        ASSERT_TRUE(referee.play(move, ended)) << "ply " << plies << ": " << move;
        ++plies;
        mover = 1 - mover;
        for (const std::string& l : {std::string("time 300"), std::string("otim 300"), move}) engines[mover].send(l);
    }
    EXPECT_TRUE(plies >= 80 || ended) << plies;
    EXPECT_GT(ponderings, 0);
    expectCleanExit(engines[0], "white");
    expectCleanExit(engines[1], "black");
}

TEST(SessionTest, TwoEnginesPlayAGameOverUci) {
    Referee referee;
    std::array<ScratchDir, 2> folders;
    std::array<EngineProcess, 2> engines;
    for (int i = 0; i < 2; ++i) {
        startEngine(engines[i], folders[i]);
        engines[i].send("uci");
        ASSERT_TRUE(engines[i].expect("uciok"));
        engines[i].send("ucinewgame");
        engines[i].send("isready");
        ASSERT_TRUE(engines[i].expect("readyok"));
    }
    std::string moves;
    int plies = 0;
    bool ended = false;
    while (plies < 80 && !ended) {
        EngineProcess& engine = engines[plies % 2];
        engine.send("position startpos moves" + moves);
        engine.send("go wtime 2000 btime 2000");
        const auto line = engine.expectMatch("bestmove (" + kMove + "|0000)( ponder " + kMove + ")?", kMoveTimeout);
        ASSERT_TRUE(line) << "no bestmove at ply " << plies;
        const std::string move = line->substr(9, line->find(' ', 9) - 9);
        ASSERT_NE(move, "0000") << "no move at ply " << plies << " of a running game";
        ASSERT_TRUE(referee.play(move, ended)) << "ply " << plies << ": " << move;
        moves += " " + move;
        ++plies;
    }
    EXPECT_TRUE(plies >= 80 || ended) << plies;
    expectCleanExit(engines[0], "white");
    expectCleanExit(engines[1], "black");
}

class RobustnessTest : public ::testing::Test {
protected:
    void start() { startEngine(engine, folder); }
    void send(const std::vector<std::string>& lines) {
        for (const auto& l : lines) ASSERT_TRUE(engine.send(l)) << l.substr(0, 80);
    }
    void expect(const std::string& line, Milliseconds timeout = enginetest::defaultTimeout()) {
        ASSERT_TRUE(engine.expect(line, timeout)) << "expected: " << line.substr(0, 80);
    }
    std::string expectMatch(const std::string& pattern, Milliseconds timeout = enginetest::defaultTimeout()) {
        const auto line = engine.expectMatch(pattern, timeout);
        EXPECT_TRUE(line) << "expected a line matching: " << pattern << "; last line read: "
                          << (engine.before().empty() ? "none" : engine.before().back().substr(0, 200));
        return line.value_or("");
    }
    // The start position's move list: the XBoard engine still answers.
    void expectStartList() {
        send({"list"});
        expect("  h2h3  h2h4  g2g3  g2g4  f2f3  f2f4  e2e3  e2e4  d2d3  d2d4");
        expect("  c2c3  c2c4  b2b3  b2b4  a2a3  a2a4  g1f3  g1h3  b1a3  b1c3");
    }
    ScratchDir folder;
    EngineProcess engine;
};

TEST_F(RobustnessTest, MalformedXBoardAndConsoleInput) {
    start();
    const std::string longWord(100000, 'x');
    send({longWord});
    expect("Error (unknown command): " + longWord);
    send({"list\r", "", "   \t ", "\r"});
    expect("  h2h3  h2h4  g2g3  g2g4  f2f3  f2f4  e2e3  e2e4  d2d3  d2d4");
    send({"\xff\xfe\x80 caf\xc3\xa9"});
    expect("Error (unknown command): \xff\xfe\x80");
    expect("Error (unknown command): caf\xc3\xa9");
    send({"level x y z", "otim", "perft -3", "perft abc", "protover"});
    send({"2"});  // the argument "protover" waits for
    expectStartList();
    EXPECT_TRUE(engine.before().empty()) << engine.before().front();

    send({"setup missing.txt 3"});
    expect("Error file reading");
    send({"time abc", "test missing.epd"});
    expectMatch("Error: .*");
    send({"time 100", "test missing.epd"});
    expect("Testing from missing.epd");
    send({"convert missing.txt"});
    // An edit session of junk: unknown letters and squares are ignored; "." ends it.
    // Without kings the board is refused and the old one kept.
    send({"edit", "junk", "Zz9", "#", "Pa9", "Kz1", "xe4", "c", "x", "c", "."});
    expect("tellusererror Illegal position");
    expectStartList();

    // Moves in the wrong place: the other side's move, a move after the result, a take-back at ply 0.
    send({"new", "force", "e7e5"});
    expect("Illegal move: e7e5");
    send({"e2e4", "result 1-0 {ends here}", "d7d5"});
    expect("Illegal move: d7d5");
    send({"new", "undo"});
    expect("Error undo: no moves");
    expectStartList();
    send({"score"});
    expect("0");
    expectCleanExit(engine, "xboard");
}

TEST_F(RobustnessTest, MalformedUciInput) {
    start();
    send({"uci"});
    expect("uciok");
    send({std::string(100000, 'q'), "isready\r"});
    expect("readyok");
    // A line of 100,000 characters of moves: more than the game record holds, so no
    // position is left to answer for; nor is there after a word that is no legal move.
    std::string shuffle = "position startpos moves";
    while (shuffle.size() < 100000) shuffle += " g1f3 g8f6 f3g1 f6g8";
    send({shuffle, "isready"});
    expect("info string Position refused: more moves than the game record holds");
    expect("readyok");
    send({"go depth 2"});
    EXPECT_EQ(expectMatch("bestmove .*"), "bestmove 0000");
    send({"position startpos moves e2e4 zz9 \xff e7e5", "go depth 2"});
    expect("info string Position refused: illegal move zz9");
    EXPECT_EQ(expectMatch("bestmove .*"), "bestmove 0000");
    for (const char* l : {"position fen garbage", "position fen 8/8/8/8/8/8/8/8 w - -", "position fen", "position",
                          "setoption name Hash value -5",
                          "setoption name Hash value abc", "setoption name NalimovCache value -1",
                          "setoption name Nothing value 3", "stop", "ponderhit", "\xfe\xff",
                          // Short option lines: the next command is not taken for their words.
                          "setoption name Hash", "setoption name NalimovPath value ", "setoption"})
        send({l});
    send({"isready"});
    expect("readyok");
    send({"go wtime abc btime abc"});
    expectMatch("bestmove " + kMove + ".*");
    send({"go depth abc movetime -5"});
    expectMatch("bestmove " + kMove + ".*");
    send({"position startpos moves e2e4\r", "go depth 2\r"});
    const std::string best = expectMatch("bestmove " + kMove + ".*");
    Referee referee;
    bool ended = false;
    ASSERT_TRUE(referee.play("e2e4", ended));
    EXPECT_TRUE(referee.play(best.substr(9, 4), ended)) << best;
    send({"isready"});
    expect("readyok");
    expectCleanExit(engine, "uci");
}

// End of input inside a command's arguments ends the program normally.
TEST(RobustnessEndOfInputTest, InsideArgumentsEndsCleanly) {
    const std::vector<std::vector<std::string>> cases = {
        {"level 40"}, {"level"}, {"setup"}, {"setup file"}, {"test"}, {"convert"}, {"result"},
        {"time"}, {"protover"}, {"edit", "Pa2"}, {"perft"},
        {"uci", "setoption name"}, {"uci", "setoption name Hash value"}, {"uci", "position fen"},
        {"uci", "go"}, {"go"},
    };
    for (const auto& lines : cases) {
        ScratchDir folder;
        EngineProcess engine;
        startEngine(engine, folder);
        for (const auto& l : lines) engine.send(l);
        const auto result = engine.readUntilExit();
        EXPECT_TRUE(result.exited) << lines.back();
        EXPECT_EQ(result.code, 0) << lines.back();
    }
}

TEST_F(RobustnessTest, XBoardCommandsWhileThinking) {
    start();
    // Analysis: moves, take-backs, colour changes and a new game reach the running search.
    send({"post", "analyze"});
    expect("Start analyzing");
    send({"e2e4"});
    expect("Start analyzing");
    send({"undo", "white", "black", "force", "level 0 1 0", "new"});
    send({"exit"});
    expectStartList();

    // "?" moves now; the move is legal.
    send({"new", "level 0 60 0", "time 100000", "otim 100000", "go"});
    expectMatch(" *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ .*");
    send({"?"});
    const std::string move = expectMatch("move " + kMove).substr(5);
    Referee referee;
    bool ended = false;
    EXPECT_TRUE(referee.play(move, ended)) << move;

    // Pondering after the move: a different reply and a new game arrive mid-search.
    send({"hard", "time 200", "otim 200", "e7e5"});
    expectMatch("move " + kMove);
    send({"new", "force"});
    expectStartList();

    // "force" during a think, pondering on: the move is not played and the engine plays neither side,
    // so the interface's moves that follow are legal and get no reply.
    send({"new", "hard", "level 0 60 0", "time 100000", "otim 100000", "go"});
    expectMatch(" *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ .*");
    send({"force", "e2e4"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // time to ponder, were it allowed to
    send({"e7e5", "display"});
    expect("\t\t. . . . p . . . ");
    for (const std::string& l : engine.before())
        EXPECT_FALSE(l.starts_with("move ") || l.starts_with("Illegal") || l.starts_with("Pondering")) << l;
    expect("\t\t. . . . P . . . ");

    // "force" queued behind the predicted move while pondering: the predicted move stays, the reply is not played.
    send({"new", "hard", "post", "level 0 60 0", "time 100000", "otim 100000", "go"});
    expectMatch(" *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ .*");
    send({"?"});
    expectMatch("move " + kMove);
    const std::string pondered = expectMatch(".*\\((" + kMove + ")\\) .*");
    const size_t open = pondered.find('(');
    ASSERT_NE(open, std::string::npos);
    send({pondered.substr(open + 1, pondered.find(')') - open - 1), "force"});
    expect("Continue pondering");
    send({"display"});
    expectMatch("\t\t.*");
    for (const std::string& l : engine.before()) EXPECT_FALSE(l.starts_with("move ")) << l;

    // "quit" in the middle of a long think ends the program, without the move.
    send({"easy", "time 100000", "go"});
    expectMatch(" *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ .*");
    send({"quit"});
    const auto result = engine.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    for (const std::string& l : result.lines) EXPECT_FALSE(l.starts_with("move ")) << l;
}

TEST_F(RobustnessTest, UciCommandsWhileThinking) {
    start();
    send({"uci"});
    expect("uciok");
    // A new position stops the search; the next search is from it.
    send({"go infinite"});
    expect("info depth 3");
    send({"position startpos moves e2e4"});
    expectMatch("bestmove " + kMove + ".*");
    send({"go depth 2"});
    std::string best = expectMatch("bestmove " + kMove + ".*");
    Referee referee;
    bool ended = false;
    ASSERT_TRUE(referee.play("e2e4", ended));
    EXPECT_TRUE(referee.play(best.substr(9, 4), ended)) << best;

    // Options and a new game during a search.
    send({"go infinite"});
    expect("info depth 3");
    send({"setoption name Hash value 8"});
    expectMatch("bestmove " + kMove + ".*");
    expect("Hash size 8 Mbytes");
    send({"go infinite"});
    expect("info depth 3");
    send({"ucinewgame", "isready"});
    expectMatch("bestmove " + kMove + ".*");
    expect("readyok");
    send({"go ponder wtime 100000 btime 100000"});
    expect("info depth 3");
    send({"stop"});
    expectMatch("bestmove " + kMove + ".*");

    // "quit" during a search.
    send({"go infinite"});
    expect("info depth 3");
    expectCleanExit(engine, "quit while searching");
}

} // namespace
} // namespace nessary::test
