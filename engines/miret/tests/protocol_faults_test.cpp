// Commands that arrive while a search runs, take-backs after colour changes, the result
// held for "stop", a finished game and "?" read with "go", hash tables of every size, and
// the EPD test mode's bad lines and check signs.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "app/xboard.h"
#include "board/display.h"
#include "board/fen_reader.h"
#include "move_check.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace miret {
namespace {

using enginetest::EngineProcess;
using Lines = std::vector<std::string>;
using Milliseconds = std::chrono::milliseconds;
namespace chess = enginetest::chess;

const std::string AfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";

void send(EngineProcess& engine, const Lines& lines) {
  for (const std::string& line : lines) engine.send(line);
}

// Ends the session with "quit": a clean exit, not a signal.
void quit(EngineProcess& engine) {
  engine.send("quit");
  enginetest::ExitResult end = engine.readUntilExit();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.code, 0);
}

class Session : public ::testing::Test {
 protected:
  bool start(EngineProcess& process, const std::vector<std::string>& args) {
    return process.start(enginetest::programPath("miret"), args, folder.path().string());
  }
  bool start(const std::vector<std::string>& args) { return start(engine, args); }
  void send(const Lines& lines) { miret::send(engine, lines); }
  void quit() { miret::quit(engine); }
  static const std::string* find(const Lines& lines, const std::string& prefix) {
    for (const std::string& line : lines)
      if (line.rfind(prefix, 0) == 0) return &line;
    return nullptr;
  }
  enginetest::ScratchDir folder;
  EngineProcess engine;
};

// --- UCI: a running search is stopped and answered before a change -------------------

TEST_F(Session, UciOptionsAndPositionsDuringASearchStopItFirst) {
  ASSERT_TRUE(start({"-uci"}));
  ASSERT_TRUE(engine.expect("uciok"));
  struct Case {
    std::string line;
    std::string fenAfter;  // the position the next search starts from
  };
  const Case cases[] = {
      {"setoption name Hash value 1", StartFen},  // used to free the table under the search
      {"setoption name Clear Hash", StartFen},
      {"setoption name Pawn Hash value 2", StartFen},
      {"setoption name MultiPV value 3", StartFen},
      {"setoption name Post ply value 2", StartFen},
      {"setoption name OwnBook value true", StartFen},
      {"position startpos moves e2e4", AfterE4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    send({"position startpos", "go infinite"});
    ASSERT_TRUE(engine.expectPrefix("info "));  // the search runs
    send({c.line, "isready"});
    ASSERT_TRUE(engine.expect("readyok"));
    const std::string* answer = find(engine.before(), "bestmove ");
    ASSERT_TRUE(answer) << "no answer before readyok";
    EXPECT_TRUE(test::isLegalIn(StartFen, answer->substr(9, answer->find(' ', 9) - 9))) << *answer;
    send({"go depth 3"});
    auto next = engine.expectPrefix("bestmove ");
    ASSERT_TRUE(next);
    EXPECT_TRUE(test::isLegalIn(c.fenAfter, next->substr(9, next->find(' ', 9) - 9))) << *next;
    send({"setoption name Hash value 16", "setoption name MultiPV value 1", "setoption name OwnBook value false"});
  }
  quit();
}

// --- XBoard: take-backs as the side that made the move ------------------------------

TEST_F(Session, XBoardTakeBacksUndoAsTheMoverWhateverSideIsToMove) {
  struct Case {
    Lines commands;
    std::string fenAfter;
  };
  const std::string BlackToMove = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
  const Case cases[] = {
      {{"force", "e2e4", "e7e5", "black", "remove"}, StartFen},
      {{"force", "setboard " + BlackToMove, "b8c6", "playother", "undo"}, BlackToMove},
      {{"force", "e2e4", "white", "undo"}, StartFen},
      {{"force", "e2e4", "e7e5", "g1f3", "playother", "remove"}, AfterE4},
      // Nothing to take back: nothing happens.
      {{"force", "undo", "remove", "e2e4", "remove"}, AfterE4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands.back() + " after " + c.commands[1]);
    EngineProcess xboard;
    ASSERT_TRUE(start(xboard, {"-xboard"}));
    miret::send(xboard, {"new"});
    miret::send(xboard, c.commands);
    // An analysis of the position, then a short search of it as the engine's move.
    miret::send(xboard, {"post", "analyze"});
    ASSERT_TRUE(xboard.expectMatch("\\d+ -?\\d+ \\d+ \\d+ .*"));
    miret::send(xboard, {"exit", "sd 2", "go"});
    auto move = xboard.expectPrefix("move ");
    ASSERT_TRUE(move);
    EXPECT_TRUE(test::isLegalIn(c.fenAfter, move->substr(5))) << *move;
    miret::quit(xboard);
  }
}

TEST_F(Session, ConsoleTakeBackAfterAColourChange) {
  ASSERT_TRUE(start({"-console"}));
  send({"makemove e2e4", "makemove e7e5", "black", "unmakemove", "time 5", "analyze", "quit"});
  enginetest::ExitResult end = engine.readUntilExit();
  ASSERT_TRUE(end.exited);
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.code, 0);
  std::string out;
  for (const std::string& line : end.lines) out += line + "\n";
  // The pawn goes back to e7 as Black's, and Black is to move again.
  std::ostringstream board;
  board << test::setUp(AfterE4);
  EXPECT_NE(out.find("Black>" + board.str() + "\nBlack>"), std::string::npos) << out;
}

// --- XBoard: limits, clocks and post changed while a search and a ponder search run --

TEST_F(Session, XBoardLimitsAndClocksDuringASearch) {
  // A clean exit here is what a thread-sanitizer build checks: it fails the exit on a race.
  ASSERT_TRUE(start({"-xboard"}));
  const Lines changes = {"st 2", "sd 40", "time 6000", "otim 5000", "nopost", "post",
                         "level 40 5 0", "option Post ply=3", "option OwnBook=0", "hard", ".", "hint"};
  send({"new", "post", "hard", "level 0 1 0", "time 6000", "otim 6000", "e2e4"});
  ASSERT_TRUE(engine.expectMatch("\\d+ -?\\d+ \\d+ \\d+ .*"));
  send(changes);
  send({"?"});
  auto move = engine.expectPrefix("move ");
  ASSERT_TRUE(move);
  EXPECT_TRUE(test::isLegalIn(AfterE4, move->substr(5))) << *move;
  // Now it ponders on its expected reply.
  send(changes);
  send({"easy", "force", "ping 1"});
  EXPECT_TRUE(engine.expect("pong 1"));
  quit();
}

// --- XBoard: a finished game, and "?" read together with "go" -----------------------

// "go" where the side to move has no legal move answers with the game's result.
TEST_F(Session, XBoardGoOnAFinishedBoardClaimsTheResult) {
  struct Case {
    const char* fen;
    const char* claim;
  };
  const Case cases[] = {
      {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}"},
      {"k1Q5/8/1K6/8/8/8/8/8 b - - 0 1", "1-0 {White mates}"},
      {"K1q5/8/1k6/8/8/8/8/8 w - - 0 1", "0-1 {Black mates}"},
  };
  ASSERT_TRUE(start({"-xboard"}));
  int ping = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    send({"new", "force", "level 0 1 0", "time 6000", "otim 6000", std::string("setboard ") + c.fen, "go"});
    EXPECT_TRUE(engine.expect(c.claim));
    send({"ping " + std::to_string(++ping)});
    ASSERT_TRUE(engine.expect("pong " + std::to_string(ping)));
    EXPECT_EQ(engine.before(), Lines{});
  }
  quit();
}

// After "result" a "go" without "new" plays the side to move, as after a new game.
TEST_F(Session, XBoardGoAfterAResultPlaysOn) {
  ASSERT_TRUE(start({"-xboard"}));
  send({"new", "level 0 1 0", "time 6000", "otim 6000", "e2e4"});
  auto reply = engine.expectPrefix("move ");
  ASSERT_TRUE(reply);
  ASSERT_TRUE(test::isLegalIn(AfterE4, reply->substr(5))) << *reply;
  chess::Position game = chess::startPosition();
  ASSERT_TRUE(chess::makeMove(game, "e2e4"));
  ASSERT_TRUE(chess::makeMove(game, reply->substr(5))) << *reply;
  send({"result 1-0 {White resigns}", "force", "time 6000", "otim 6000", "go"});
  auto move = engine.expectPrefix("move ");
  ASSERT_TRUE(move);
  EXPECT_TRUE(chess::isLegal(game, move->substr(5))) << *move;
  quit();
}

// "?" in the same read as "go" makes the engine move at once: on this clock its own time
// would be some twenty minutes.
TEST_F(Session, XBoardMoveNowReadWithGo) {
  const Lines opening = {"a2a3", "h7h6", "b1c3", "a7a5", "g2g3", "g8f6", "f1g2", "e7e6",
                         "d2d3", "d7d5", "e2e4", "f8e7", "g1e2", "e8g8", "e1g1", "b8c6"};
  chess::Position game = chess::startPosition();
  for (const std::string& m : opening) ASSERT_TRUE(chess::makeMove(game, m)) << m;
  ASSERT_TRUE(start({"-xboard"}));
  // A race in the engine: each round gives it another chance to lose the "?".
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    send({"new", "force"});
    send(opening);
    send({"level 0 600 0", "time 3600000", "otim 3600000"});
    ASSERT_TRUE(engine.sendRaw("go\n?\n"));
    auto move = engine.expectPrefix("move ");
    ASSERT_TRUE(move);
    EXPECT_TRUE(chess::isLegal(game, move->substr(5))) << *move;
  }
  quit();
}

// --- Hash tables of every size the commands offer ----------------------------------

// The engine with its standard error in the file "errors.txt" of the folder, under
// `limit` (a shell command run first, or none).
bool startWithErrorsFile(EngineProcess& engine, const enginetest::ScratchDir& folder, const std::string& protocol,
                         const std::string& limit = "") {
  const std::string script = (limit.empty() ? "" : limit + " && ") + "exec \"$0\" \"$1\" 2>errors.txt";
  return engine.start("/bin/sh", {"-c", script, enginetest::programPath("miret"), protocol}, folder.path().string());
}

// The transposition table of 2048 MB and the pawn table of 4096 MB are allocated as
// asked: nothing is refused and the engine searches. One engine at a time holds them.
TEST_F(Session, LargeHashTablesAreAllocatedAsAsked) {
  // Making and clearing gigabytes of tables takes about 16 s on an idle machine here
  // and more beside other tests; the bound only marks a failure.
  const Milliseconds tables = enginetest::scaled(Milliseconds(180000));
  {
    ASSERT_TRUE(startWithErrorsFile(engine, folder, "-uci"));
    engine.setXboardSession(false);
    ASSERT_TRUE(engine.expect("uciok"));
    send({"setoption name Hash value 2048", "isready"});
    ASSERT_TRUE(engine.expect("readyok", tables));
    send({"position startpos moves e2e4", "go depth 5"});
    auto best = engine.expectPrefix("bestmove ");
    ASSERT_TRUE(best);
    EXPECT_TRUE(test::isLegalIn(AfterE4, best->substr(9, best->find(' ', 9) - 9))) << *best;
    quit();
    EXPECT_EQ(enginetest::ScratchDir::read(folder.path() / "errors.txt"), "");
  }
  EngineProcess xboard;
  ASSERT_TRUE(startWithErrorsFile(xboard, folder, "-xboard"));
  // "memory" sizes the pawn hash table, up to the same 4096 MB.
  miret::send(xboard, {"memory 4096", "new", "sd 5", "e2e4"});
  auto move = xboard.expectPrefix("move ", tables);
  ASSERT_TRUE(move);
  EXPECT_TRUE(test::isLegalIn(AfterE4, move->substr(5))) << *move;
  miret::quit(xboard);
  EXPECT_EQ(enginetest::ScratchDir::read(folder.path() / "errors.txt"), "");
}

// A table the system refuses falls back to 16 MB (the pawn table to 4 MB), and the
// engine says so on standard error and plays on.
TEST_F(Session, RefusedHashTablesFallBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer build cannot run under an address-space limit";
#endif
  ASSERT_TRUE(startWithErrorsFile(engine, folder, "-xboard", "ulimit -v 1500000"));
  send({"option Hash=2048", "memory 4096", "new", "sd 5", "e2e4"});
  auto move = engine.expectPrefix("move ");
  ASSERT_TRUE(move);
  EXPECT_TRUE(test::isLegalIn(AfterE4, move->substr(5))) << *move;
  quit();
  EXPECT_EQ(enginetest::ScratchDir::read(folder.path() / "errors.txt"),
            "Insuficient memory allocating 134217728 positions\n"
            "Insuficient memory allocating 44739242 positions\n");
}

// --- The result held for "stop" sleeps until it is released -------------------------

long voluntarySwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

TEST(HeldResult, WaitsOnTheStateChangeUntilReleased) {
  XBoardEngine engine;
  SearchWorker& worker = *engine.mainWorker;
  struct Case {
    const char* name;
    int32_t state;
    bool infinite;
    void (*release)(Engine&);
  };
  const Case cases[] = {
      {"stop", StateSearch, true, [](Engine& e) { e.stopSearch(); }},
      {"ponder hit", StateSearch, true,
       [](Engine& e) {
         e.mainWorker->infinite = false;
         e.stateChanged.notify_all();
       }},
      {"analysis left", StateAnalyse, false,
       [](Engine& e) {
         e.protocol->state = StateWaiting;
         e.stateChanged.notify_all();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    worker.stopRequested = false;
    worker.infinite = c.infinite;
    engine.protocol->state = c.state;
    std::atomic<bool> returned{false};
    long switches = 0;
    std::thread held([&] {
      long before = voluntarySwitches();
      worker.holdResultUntilReleased();
      switches = voluntarySwitches() - before;
      returned = true;
    });
    // A poll of every millisecond would wake it some two hundred times meanwhile.
    std::this_thread::sleep_for(Milliseconds(250));
    EXPECT_FALSE(returned);
    {
      std::lock_guard<std::mutex> guard(engine.stateLock);
      c.release(engine);
    }
    held.join();
    EXPECT_TRUE(returned);
    EXPECT_LT(switches, 25);
  }
  engine.protocol->state = StateIdle;
  worker.infinite = false;
}

// --- The EPD test mode ------------------------------------------------------------

class EpdTestMode : public Session {
 protected:
  enginetest::ExitResult run(const std::string& contents, const std::string& seconds) {
    std::ofstream(folder.file("suite.epd"), std::ios::binary) << contents;
    EXPECT_TRUE(start({"-time", seconds, "-test", "suite.epd"}));
    return engine.readUntilExit();
  }
};

TEST_F(EpdTestMode, ABestMoveThatGivesCheckIsAHit) {
  // Nc7+ forks king and rook; a hit on three iterations ends the search early with its time.
  auto end = run("r1b1k3/8/8/3N4/8/8/8/4K3 w - - bm Nc7+;\n", "5");
  ASSERT_TRUE(end.exited);
  EXPECT_EQ(end.code, 0);
  EXPECT_TRUE(find(end.lines, "Best move string  Nc7+")) << "the bm text as written";
  const std::string* result = find(end.lines, "Time ");
  ASSERT_TRUE(result);
  EXPECT_TRUE(std::regex_match(*result, std::regex("Time \\d+\\.\\d{6}  solved Result 1/1 failed 0"))) << *result;
}

TEST_F(EpdTestMode, BlankAndRefusedLinesDoNotEndTheRun) {
  auto end = run("6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#;\n"
                 "\n"
                 "  \r\n"
                 "8/8/8/8/8/8/8/8 w - - bm e4;\n"
                 "kk6/8/8/8/8/8/8/K7 w - - bm Ka2;\n"
                 "7k/8/8/8/8/8/6q1/7K w - - bm Kxg2;\n",
                 "1");
  ASSERT_TRUE(end.exited);
  EXPECT_EQ(end.code, 0);
  Lines reports;
  int positions = 0;
  for (const std::string& line : end.lines) {
    if (line.rfind("Position ", 0) == 0) ++positions;
    if (line.find(" Result ") != std::string::npos) reports.push_back(line);
  }
  EXPECT_EQ(positions, 4);  // blank lines are skipped
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[1], "Test 2 not set up: Error, unknown piecek; failed Result 1/2 failed 1");
  EXPECT_EQ(reports[2], "Test 3 not set up: Error, unknown piecek; failed Result 1/3 failed 2");
  EXPECT_NE(reports[3].find(" solved Result 2/4 failed 2"), std::string::npos) << reports[3];
  EXPECT_TRUE(find(end.lines, "Test 4 best move/s  Kxg2 "));
}

TEST(FenPlacement, FaultsAreReportedWithoutEndingTheProcess) {
  struct Case {
    const char* placement;
    const char* fault;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", ""},
      {"4k3/8/8/8/8/8/8/4K3", ""},
      {"8/8/8/8/8/8/8/8", "Error, unknown piecek"},
      {"4k3/8/8/8/8/8/8/8", "Error, unknown piecek"},
      {"kk6/8/8/8/8/8/8/K7", "Error, unknown piecek"},
      {"4k3/8/8/8/8/8/8/3KK3", "Error, unknown piecek"},
      {"4k3/8/8/8/8/8/8/4K2X", "Error, unknown piecex"},
      {"4k3/9/8/8/8/8/8/4K3", "Error, bad file number."},
      {"4k3/8/8/8/8/8/8/4K3/8", "Error, too much ranks"},
      {"4k3/8/8/8/8/8/4K3", "Error, too few ranks"},
      {"4k3/8/8/6/8/8/8/4K3", "Error, too few rows"},
      {"4k3/8/8/8/8/8/8/4K2", "Error, too few rows"},
      {"4k3/8/8/8/8/8/8/", "Error, too few rows"},
      {"4k3/8/8/8/8/8/8/4K4", "Error, too much rows"},
      {"4k3/8/8/8/8/8/8/4K3R", "Error, too much rows"},
  };
  for (const Case& c : cases) EXPECT_EQ(FenReader::placementFault(c.placement), c.fault) << c.placement;
}

}  // namespace
}  // namespace miret
