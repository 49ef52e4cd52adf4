// The real program over pipes: mode selection, UCI commands and their answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "board/move_text.h"
#include "move_check.h"
#include "test_util.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace miret {
namespace {

using enginetest::EngineProcess;
using Lines = std::vector<std::string>;

const Lines IdBlock = {
    "id name Miret_4.4.5",
    "id author the Miret developers",
    "option name OwnBook type check default false",
    "option name Ponder type check default false",
    "option name Threads type spin min 1 max 1 default 1",
    "option name MultiPV type spin min 1 max 32 default 1",
    "option name Info ply type spin default 13 min 1 max 64",
    "option name Post ply type spin default 6 min 1 max 64",
    "option name Hash type spin default 128 min 1 max 4096",
    "option name Pawn Hash type spin default 16 min 1 max 64",
    "option name Clear Hash type button",
    "uciok",
    "",
};

// Runs the program in a scratch folder (it may create files there).
class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty book in place, so that start-up prints nothing about creating one.
    std::string emptyBook(4096, '\0');
    emptyBook.replace(3516, 4, "\xff\xff\xff\xff");  // root: none
    folder.write("book.dat", emptyBook);
  }
  bool start(const std::vector<std::string>& args = {}) {
    return engine.start(enginetest::programPath("miret"), args, folder.path().string());
  }
  // Sends "uci" and returns the lines read up to its "uciok".
  Lines optionBlock() {
    engine.send("uci");
    EXPECT_TRUE(engine.expect("uciok"));
    return engine.before();
  }
  // Sends the lines, then reads everything up to the exit.
  enginetest::ExitResult session(const Lines& input, const std::vector<std::string>& args = {}) {
    EXPECT_TRUE(start(args));
    for (const std::string& line : input) engine.send(line);
    return engine.readUntilExit();
  }
  enginetest::ScratchDir folder;
  EngineProcess engine;
};

TEST_F(Program, UciIdentificationAndOptions) {
  auto result = session({"uci", "quit"});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.lines, IdBlock);
}

TEST_F(Program, FirstLineSelectsTheMode) {
  auto ready = session({"isready", "quit"});
  ASSERT_GE(ready.lines.size(), 2u);
  EXPECT_EQ(ready.lines[0], "readyok");
  EXPECT_EQ(ready.lines[1], "id name Miret_4.4.5");
  EXPECT_EQ(ready.code, 0);

  EngineProcess newGame;
  ASSERT_TRUE(newGame.start(enginetest::programPath("miret"), {}, folder.path().string()));
  newGame.send("ucinewgame");
  EXPECT_TRUE(newGame.expect("uciok"));
  newGame.send("quit");
  EXPECT_EQ(newGame.readUntilExit().code, 0);
}

// Scid sets options, stops and asks "isready" before it sends "uci": a first line
// that only UCI sends selects UCI and is carried out, and the game goes on.
TEST_F(Program, UciCommandAsFirstLineSelectsUci) {
  const Lines scidStart = {"setoption name Ponder value true", "stop", "isready"};
  const Lines firstLines[] = {scidStart, {"stop", "isready"}, {"position startpos moves e2e4", "isready"}};
  for (const Lines& first : firstLines) {
    SCOPED_TRACE(first.front());
    EngineProcess miret;
    ASSERT_TRUE(miret.start(enginetest::programPath("miret"), {}, folder.path().string()));
    for (const std::string& line : first) miret.send(line);
    ASSERT_TRUE(miret.expect("readyok"));
    miret.send("uci");
    ASSERT_TRUE(miret.expect("uciok"));
    Lines block = miret.before();
    if (first == scidStart) {
      EXPECT_NE(std::find(block.begin(), block.end(), "option name Ponder type check default true"), block.end());
    }
    miret.send("isready");
    ASSERT_TRUE(miret.expect("readyok"));
    miret.send("ucinewgame");
    miret.send("position startpos moves e2e4");
    miret.send("go movetime 300");
    auto best = miret.expectPrefix("bestmove ");
    ASSERT_TRUE(best);
    EXPECT_TRUE(test::isLegalIn("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
                                best->substr(9, best->find(' ', 9) - 9)))
        << *best;
    miret.send("quit");
    auto end = miret.readUntilExit();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 0);
  }
}

TEST_F(Program, UnknownFirstLineEndsQuietly) {
  auto hello = session({"hello"});
  EXPECT_TRUE(hello.exited);
  EXPECT_EQ(hello.code, 0);
  EXPECT_TRUE(hello.lines.empty());
}

// An interface's command line with a trailing blank passes an empty argument.
TEST_F(Program, EmptyArgumentsCountAsNone) {
  struct Case {
    std::vector<std::string> args;
    std::string first, answer;  // the first line sent and a pattern of the line it brings
  };
  const Case cases[] = {
      {{""}, "uci", "uciok"},
      {{"", ""}, "xboard", "feature .* done=1"},
      {{"", "-xboard"}, "protover 2", "feature .* done=1"},
      {{"-uci", ""}, "isready", "readyok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size() == 1 ? "one empty argument" : "\"" + c.args[0] + "\" \"" + c.args[1] + "\"");
    EngineProcess engine;
    ASSERT_TRUE(engine.start(enginetest::programPath("miret"), c.args, folder.path().string()));
    engine.send(c.first);
    if (c.first == "xboard") engine.send("protover 2");
    EXPECT_TRUE(engine.expectMatch(c.answer));
    engine.send("quit");
    auto end = engine.readUntilExit();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 0);
  }
}

// A word Miret does not take is named, with what it takes, and fails.
TEST_F(Program, UnknownArgumentIsNamedAndFails) {
  for (const std::string word : {"-foo", "xboard", "-XBOARD", " -uci"}) {
    SCOPED_TRACE(word);
    EngineProcess engine;
    // Standard error joins the output that the driver reads.
    ASSERT_TRUE(engine.start("/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>&1", enginetest::programPath("miret"), word},
                             folder.path().string()));
    auto result = engine.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.lines,
              Lines({"miret: unknown argument \"" + word + "\"", "usage: miret [-xboard | -uci | -console]",
                     "       miret -test FILE [-time SECONDS | -ftime SECONDS] [-stat LEVEL] [-post PLY]"}));
  }
}

TEST_F(Program, ConsoleWithFurtherArgumentIsTestMode) {
  auto result = session({}, {"-console", "suite.epd"});
  EXPECT_EQ(result.code, 255);
  EXPECT_EQ(result.lines, Lines({"Error opening file !"}));
  EngineProcess named;
  ASSERT_TRUE(named.start(enginetest::programPath("miret"), {"-time", "5", "-x", "-test", "missing.epd"},
                          folder.path().string()));
  auto missing = named.readUntilExit();
  EXPECT_EQ(missing.code, 255);
  EXPECT_EQ(missing.lines, Lines({"Error opening file missing.epd!"}));
}

// End of input, before the first line or in a session, ends it as "quit":
// a user at a terminal ends it with Ctrl-D.
TEST_F(Program, EndOfInputExitsWithZero) {
  for (const Lines& input : {Lines{}, Lines{"uci"}, Lines{"xboard"}}) {
    SCOPED_TRACE(input.empty() ? "no line" : input[0]);
    EngineProcess engine;
    ASSERT_TRUE(engine.start(enginetest::programPath("miret"), {}, folder.path().string()));
    for (const std::string& line : input) engine.send(line);
    auto result = engine.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
  }
}

TEST_F(Program, SetOptionShowsInSecondBlock) {
  ASSERT_TRUE(start());
  engine.send("uci");
  ASSERT_TRUE(engine.expect("uciok"));
  engine.send("setoption name Hash value 256");
  engine.send("setoption name OwnBook value true");
  engine.send("setoption name Pawn Hash value 32");
  engine.send("setoption name Info ply value 20");
  engine.send("setoption name Threads value 4");
  engine.send("setoption name Clear Hash");
  engine.send("setoption name NoSuchOption value 3");
  Lines block = optionBlock();
  ASSERT_EQ(block.size(), 12u);  // the empty line of the first block, then eleven lines
  EXPECT_EQ(block[3], "option name OwnBook type check default true");
  EXPECT_EQ(block[5], "option name Threads type spin min 1 max 1 default 1");
  EXPECT_EQ(block[7], "option name Info ply type spin default 20 min 1 max 64");
  EXPECT_EQ(block[9], "option name Hash type spin default 256 min 1 max 4096");
  EXPECT_EQ(block[10], "option name Pawn Hash type spin default 32 min 1 max 64");
  engine.send("quit");
  EXPECT_EQ(engine.readUntilExit().code, 0);
}

// Option names and the values of check options are matched in any case; the names
// printed stay as they are.
TEST_F(Program, OptionNamesAndCheckValuesInAnyCase) {
  ASSERT_TRUE(start({"-uci"}));
  ASSERT_TRUE(engine.expect("uciok"));
  engine.send("setoption name OWNBOOK value True");
  engine.send("setoption name ponder value TRUE");
  engine.send("setoption name pawn hash value 32");
  Lines block = optionBlock();
  ASSERT_EQ(block.size(), 12u);
  EXPECT_EQ(Lines(block.begin() + 1, block.end()),
            Lines({"id name Miret_4.4.5", "id author the Miret developers",
                   "option name OwnBook type check default true", "option name Ponder type check default true",
                   "option name Threads type spin min 1 max 1 default 1",
                   "option name MultiPV type spin min 1 max 32 default 1",
                   "option name Info ply type spin default 13 min 1 max 64",
                   "option name Post ply type spin default 6 min 1 max 64",
                   "option name Hash type spin default 128 min 1 max 4096",
                   "option name Pawn Hash type spin default 32 min 1 max 64", "option name Clear Hash type button"}));
  engine.send("setoption name ownbook value FALSE");
  engine.send("setoption name Ponder value False");
  block = optionBlock();
  ASSERT_EQ(block.size(), 12u);
  EXPECT_EQ(block[3], "option name OwnBook type check default false");
  EXPECT_EQ(block[4], "option name Ponder type check default false");
  // As an interface writes it: three lines, each reported at every depth.
  engine.send("setoption name MultiPv value 3");
  engine.send("setoption name post PLY value 1");
  engine.send("position startpos");
  engine.send("go depth 3");
  ASSERT_TRUE(engine.expectPrefix("bestmove "));
  Lines lineNumbers;
  for (const std::string& line : engine.before())
    if (line.rfind("info multipv ", 0) == 0) lineNumbers.push_back(line.substr(0, line.find(" depth ")));
  const std::string one = "info multipv 1", two = "info multipv 2", three = "info multipv 3";
  ASSERT_FALSE(lineNumbers.empty());
  EXPECT_EQ(lineNumbers.back(), three);
  EXPECT_NE(std::find(lineNumbers.begin(), lineNumbers.end(), two), lineNumbers.end());
  EXPECT_EQ(lineNumbers.front(), one);
  engine.send("quit");
  EXPECT_EQ(engine.readUntilExit().code, 0);
}

// Every "go" searches the position set last, however many searches ran on it and
// whatever came between them.
TEST_F(Program, EveryGoSearchesThePositionSetLast) {
  ASSERT_TRUE(start({"-uci"}));
  ASSERT_TRUE(engine.expect("uciok"));
  const std::string fen = "5n1k/8/1r4pp/3q4/6p1/6P1/4K3/8 w - - 22 55";
  engine.send("position fen " + fen);
  const Lines rounds[] = {
      {"go depth 3"}, {"go depth 3"}, {"go infinite", "isready", "stop"}, {"go depth 3"},
      {"setoption name MultiPV value 2", "go depth 3"}, {"isready", "go movetime 100"},
  };
  for (const Lines& round : rounds) {
    for (const std::string& line : round) engine.send(line);
    auto answer = engine.expectPrefix("bestmove ");
    ASSERT_TRUE(answer) << round.front();
    EXPECT_TRUE(test::isLegalIn(fen, answer->substr(9, 4))) << round.front() << ": " << *answer;
  }
  engine.send("quit");
  EXPECT_EQ(engine.readUntilExit().code, 0);
}

// An out-of-range spin value takes the nearest bound; the second "uci" shows it.
TEST_F(Program, OutOfRangeSpinValuesTakeTheNearestBound) {
  ASSERT_TRUE(start());
  engine.send("uci");
  ASSERT_TRUE(engine.expect("uciok"));
  engine.send("setoption name Hash value -5");
  engine.send("setoption name Pawn Hash value 99999999999");
  engine.send("setoption name Info ply value 0");
  engine.send("setoption name Post ply value 999");
  Lines block = optionBlock();
  ASSERT_EQ(block.size(), 12u);
  EXPECT_EQ(block[7], "option name Info ply type spin default 1 min 1 max 64");
  EXPECT_EQ(block[8], "option name Post ply type spin default 64 min 1 max 64");
  EXPECT_EQ(block[9], "option name Hash type spin default 1 min 1 max 4096");
  EXPECT_EQ(block[10], "option name Pawn Hash type spin default 64 min 1 max 64");
  // MultiPV 256 is 32 lines (twenty at the start position), not the low byte's 0.
  engine.send("setoption name Post ply value 1");
  engine.send("setoption name MultiPV value 256");
  engine.send("position startpos");
  engine.send("go depth 3");
  ASSERT_TRUE(engine.expectPrefix("bestmove"));
  bool twentieth = false;
  for (const std::string& line : engine.before()) twentieth |= line.find("info multipv 20 ") == 0;
  EXPECT_TRUE(twentieth);
  engine.send("quit");
  EXPECT_EQ(engine.readUntilExit().code, 0);
}

TEST_F(Program, LineHandling) {
  ASSERT_TRUE(start());
  engine.send("uci\r");
  ASSERT_TRUE(engine.expect("uciok"));
  ASSERT_TRUE(engine.expect(""));
  // Blank and unknown lines print nothing; a long line is assembled from chunks.
  engine.send("");
  engine.send("    ");
  engine.send("bogus command here");
  engine.send("setoption name " + std::string(3000, 'x'));
  engine.send("isready\r");
  ASSERT_TRUE(engine.expect("readyok"));
  EXPECT_TRUE(engine.before().empty());
  // Two commands in one write.
  engine.send("isready\nisready");
  EXPECT_TRUE(engine.expect("readyok"));
  EXPECT_TRUE(engine.expect("readyok"));
  engine.send("quit");
  auto end = engine.readUntilExit();
  EXPECT_EQ(end.code, 0);
  EXPECT_TRUE(end.lines.empty());
}

TEST_F(Program, EveryGoGetsOneBestMove) {
  ASSERT_TRUE(start({"-uci"}));
  ASSERT_TRUE(engine.expect("uciok"));
  engine.send("go infinite");
  engine.send("isready");
  ASSERT_TRUE(engine.expect("readyok"));
  engine.send("stop");
  EXPECT_TRUE(engine.expectPrefix("bestmove "));
  engine.send("go\nstop");
  EXPECT_TRUE(engine.expectPrefix("bestmove "));
  engine.send("go ponder");
  engine.send("ponderhit");
  EXPECT_TRUE(engine.expectPrefix("bestmove "));
  engine.send("go wtime 6000 btime 6000 movestogo 20");
  EXPECT_TRUE(engine.expectPrefix("bestmove "));
  engine.send("isready");
  ASSERT_TRUE(engine.expect("readyok"));
  for (const std::string& line : engine.before()) EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
  // A search ended by "quit" is not answered.
  engine.send("go infinite");
  engine.send("quit");
  auto end = engine.readUntilExit();
  EXPECT_EQ(end.code, 0);
  // Its info lines may come out before "quit" is read, its bestmove never.
  for (const std::string& line : end.lines) EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
}

// After "ponderhit" the move comes within the move's own time, however long the
// engine pondered before it.
TEST_F(Program, PonderhitKeepsTheMoveTime) {
  struct Case {
    const char* go;
    int moveSeconds;  // the move's time, rounded up
    std::chrono::seconds pause;
    bool withinPause;  // the move must come within the pause after "ponderhit"
  };
  // A pause longer than the move's time, with the move bound by it, fails an
  // engine that adds the time pondered to the move's, whatever the scale.
  const Case cases[] = {
      {"go ponder movetime 1000", 1, std::chrono::seconds(3), true},
      {"go ponder wtime 60000 btime 60000 movestogo 40", 2, std::chrono::seconds(2), false},
  };
  ASSERT_TRUE(start({"-uci"}));
  engine.send("setoption name Ponder value true");
  ASSERT_TRUE(engine.expect("uciok"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go);
    engine.send("position startpos moves d2d4 d7d5");
    engine.send(c.go);
    const auto pause = enginetest::scaled(std::chrono::milliseconds(c.pause));
    std::this_thread::sleep_for(pause);
    engine.send("ponderhit");
    const auto bound = c.withinPause ? pause : enginetest::scaled(std::chrono::milliseconds(10000 * c.moveSeconds));
    auto best = engine.expectPrefix("bestmove ", bound);
    ASSERT_TRUE(best) << "no bestmove within " << bound.count() << " ms after ponderhit";
    EXPECT_TRUE(test::isLegalIn("rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 0 2",
                                best->substr(9, best->find(' ', 9) - 9)))
        << *best;
  }
}

TEST_F(Program, PositionCommand) {
  ASSERT_TRUE(start({"-uci"}));
  ASSERT_TRUE(engine.expect("uciok"));
  // Each answer is a legal move of the position the command sets up (given as a FEN).
  struct Case {
    const char* position;
    const char* result;
  } cases[] = {
      {"position startpos moves e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
      {"position startpos moves e2e4 e7e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2"},
      {"position startpos moves e2e4 e7e5 e1e2 e8e7 e2e1 e7e8",
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w - - 4 4"},
      // Rights without their king and rook are dropped, the one with them stays.
      {"position fen 4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", "4k2r/8/8/8/8/8/8/4K3 b k - 0 1"},
      // A knight, not a pawn, in front of the en-passant square: the square is dropped.
      {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", "4k3/8/8/3Pn3/8/8/8/4K3 w - - 0 1"},
      {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5d6", "4k3/8/3P4/4n3/8/8/8/4K3 b - - 0 1"},
      {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5d6 e5d3", "4k3/8/3P4/8/8/3n4/8/4K3 w - - 1 2"},
      {"position fen 4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1"},
      {"position fen 4k3/8/8/8/3pP3/8/8/4K3 b - e3 moves", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"},
      {"position fen 4k3/8/8/8/3pP3/8/8/4K3 b - e3", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"},
      {"position fen 7k/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4 h8g8", "6k1/8/8/8/4P3/8/8/4K3 w - - 1 2"},
      {"position fen 7k/8/8/8/8/8/8/4K1Q1 b - - 0 1 moves h8h7", "8/7k/8/8/8/8/8/4K1Q1 w - - 1 2"},
      {"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"},
  };
  for (const Case& c : cases) {
    engine.send(c.position);
    engine.send("go depth 2");
    auto answer = engine.expectPrefix("bestmove ");
    ASSERT_TRUE(answer) << c.position;
    std::string text = answer->substr(9, answer->find(' ', 9) - 9);
    Position& board = test::setUp(c.result);
    MoveList legal;
    board.sideToMove->generateLegal(legal);
    if (legal.count == 0) {
      EXPECT_EQ(text, "0000") << c.position;
      continue;
    }
    Move m = readCoordinateMove(board, text);
    EXPECT_TRUE(m && legal.containsMove(m)) << c.position << ": " << text;
  }
  engine.send("quit");
  EXPECT_EQ(engine.readUntilExit().code, 0);
}

// A position the search cannot take is named and answered "bestmove 0000" until one is taken.
TEST_F(Program, RefusedPositionsAnswerNoMoveUntilOneIsTaken) {
  ASSERT_TRUE(start({"-uci"}));
  ASSERT_TRUE(engine.expect("uciok"));
  struct Case {
    const char* position;
    const char* info;
  } cases[] = {
      {"position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "info string position refused: the side not to move is in check"},
      {"position fen P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "info string position refused: a pawn on the first or last rank"},
      {"position fen 4k3/8/8/8/8/8/8/4K2p b - - 0 1", "info string position refused: a pawn on the first or last rank"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1", "info string position refused: no side to move"},
      {"position startpos moves e2e4 e2e4 d7d5", "info string position refused: illegal move e2e4"},
      {"position startpos moves e2e4 e7e5 e1e2 e8e7 e2e1 e7e8 e1g1", "info string position refused: illegal move e1g1"},
      {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6", "info string position refused: illegal move d5e6"},
      {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6 e5d3",
       "info string position refused: illegal move d5e6"},
      // A malformed placement is named by the FEN reader's own text.
      {"position fen 4k3/pppppppppp/8/8/8/8/8/4K3 w - - 0 1", "info string position refused: Error, too much rows"},
      {"position fen 4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", "info string position refused: Error, too much ranks"},
      {"position fen 4k3/8/8/8/8/8/4K3 w - - 0 1", "info string position refused: Error, too few ranks"},
      {"position fen 4k3/8/8/7/8/8/8/4K3 w - - 0 1", "info string position refused: Error, too few rows"},
      {"position fen 4k3/8/8/8/8/8/8/4K2 w - - 0 1", "info string position refused: Error, too few rows"},
      {"position fen 4k3/8/8/0/8/8/8/4K3 w - - 0 1", "info string position refused: Error, bad file number."},
      {"position fen 4k3/8/8/8/8/8/8/4Kx2 w - - 0 1", "info string position refused: Error, unknown piecex"},
      {"position fen 8/8/8/8/8/8/8/4K3 w - - 0 1", "info string position refused: Error, unknown piecek"},
      {"position fen 4k3/8/8/8/8/8/8/8 w - - 0 1", "info string position refused: Error, unknown piecek"},
      {"position fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1", "info string position refused: Error, unknown piecek"},
      {"position fen 8/8/8/8/8/8/8/8 w - - 0 1 moves e2e4", "info string position refused: Error, unknown piecek"},
  };
  auto sync = [&] {
    engine.send("isready");
    EXPECT_TRUE(engine.expect("readyok"));
    Lines lines;
    for (const std::string& line : engine.before())
      if (!line.empty()) lines.push_back(line);
    return lines;
  };
  for (const Case& c : cases) {
    // Each refusal follows a position that is taken, which a refused one must not leave searchable.
    engine.send("position startpos");
    engine.send(c.position);
    EXPECT_EQ(sync(), Lines{c.info}) << c.position;
    for (const char* go : {"go depth 4", "go wtime 1000 btime 1000"}) {
      engine.send(go);
      EXPECT_EQ(sync(), Lines{"bestmove 0000"}) << c.position << ", " << go;
    }
    // Infinite and ponder searches hold the answer until "stop" or "ponderhit".
    for (const char* go : {"go infinite", "go ponder wtime 1000 btime 1000"}) {
      engine.send(go);
      EXPECT_EQ(sync(), Lines{}) << c.position << ", " << go;
      engine.send(std::string(go).find("ponder") != std::string::npos ? "ponderhit" : "stop");
      EXPECT_EQ(sync(), Lines{"bestmove 0000"}) << c.position << ", " << go;
    }
  }
  engine.send("position startpos moves e2e4");
  engine.send("go depth 3");
  auto answer = engine.expectPrefix("bestmove ");
  ASSERT_TRUE(answer);
  EXPECT_TRUE(test::isLegalIn("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", answer->substr(9, 4)))
      << *answer;
  engine.send("quit");
  EXPECT_EQ(engine.readUntilExit().code, 0);
}

}  // namespace
}  // namespace miret

namespace miret {
namespace {

// A game of sixty plies over the protocol: every answer is a legal move of the position.
TEST_F(Program, GameOfLegalMoves) {
  ASSERT_TRUE(start({"-uci"}));
  ASSERT_TRUE(engine.expect("uciok"));
  engine.send("ucinewgame");
  Position& board = test::setUp(StartFen);
  std::string moves;
  for (int ply = 0; ply < 60; ++ply) {
    engine.send("position startpos" + (moves.empty() ? "" : " moves" + moves));
    engine.send("go wtime 1000 btime 1000");
    auto answer = engine.expectPrefix("bestmove ");
    ASSERT_TRUE(answer) << "ply " << ply;
    std::string text = answer->substr(9, answer->find(' ', 9) - 9);
    MoveList legal;
    board.sideToMove->generateLegal(legal);
    if (legal.count == 0) {
      EXPECT_EQ(text, "0000");
      break;
    }
    Move m = readCoordinateMove(board, text);
    ASSERT_TRUE(m && legal.containsMove(m)) << text << " at ply " << ply;
    board.sideToMove->makeMove(m);
    board.history.root = board.history.top;
    board.switchSide();
    moves += " " + text;
  }
  engine.send("quit");
  EXPECT_EQ(engine.readUntilExit().code, 0);
}

}  // namespace
}  // namespace miret
