// The XBoard front end: its commands driven directly, and the real program over pipes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "app/xboard.h"
#include "board/move_text.h"
#include "search/search_statistics.h"
#include "test_util.h"
#include "book_test_util.h"
#include "testing/chess_rules.h"
#include "testing/engine_process.h"

namespace miret {
namespace {

using enginetest::EngineProcess;
using Lines = std::vector<std::string>;

const Lines FeatureBlock = {
    "",
    "feature option=\"Hash -spin 128 1  4096\"",
    "feature option=\"Pawn Hash -spin 16 1  64\"",
    "feature option=\"Post ply -spin 6 1  64\"",
    "feature option=\"OwnBook -check 0\"",
    "",
};

const std::string MyNameLine =
    "feature myname=\"Miret_4.4.5\" san=0 usermove=1 playother=0 ping=1 analyze=1 setboard=1 sigterm=0 "
    "sigint=0 colors=0 debug=0 smp=1 memory=0 done=1";

// White king h1 in check from an unprotected queen on g2: Kxg2 is the only legal move,
// and h1h2 is a king move into check.
const std::string OneReplyFen = "7k/8/8/8/8/8/6q1/7K w - - 0 1";

// --- The reader's commands with the control loop taken as asleep -----------------

class XBoardCommands : public ::testing::Test {
 protected:
  XBoardCommands() : xboard(static_cast<XBoardProtocol&>(*engine.protocol)), worker(*engine.mainWorker) {
    engine.idle = true;
  }
  std::string output(const Lines& lines) {
    ::testing::internal::CaptureStdout();
    for (const std::string& line : lines) EXPECT_TRUE(xboard.handleLine(line));
    return ::testing::internal::GetCapturedStdout();
  }
  Side& toMove() { return *engine.position->sideToMove; }
  XBoardEngine engine;
  XBoardProtocol& xboard;
  SearchWorker& worker;
};

TEST_F(XBoardCommands, LevelSetsTheClockOfTheSideToMove) {
  struct Case {
    std::string line;
    uint64_t clock, increment, reserveUnit;
    int32_t movesToGo, movesPerTimeControl;
  };
  const Case cases[] = {
      {"level 40 5 0", 300000, 0, 7500, 40, 40},
      {"level 0 2:30 5", 150000, 5000, 5000, 0, 0},
      {"level 0 1 0.5", 60000, 500, 500, 0, 0},
      {"level 0 0:30 -2", 30000, 0, 0, 0, 0},  // a negative increment counts as none
      {"level -3 -1 0", 0, 0, 0, 0, 0},        // negative counts and times never wrap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    worker.moveTime = 1234;
    output({c.line});
    EXPECT_EQ(toMove().remainingClock, c.clock);
    EXPECT_EQ(worker.increment, c.increment);
    EXPECT_EQ(worker.reserveUnit, c.reserveUnit);
    EXPECT_EQ(worker.movesToGo, c.movesToGo);
    EXPECT_EQ(worker.movesPerTimeControl, c.movesPerTimeControl);
    EXPECT_EQ(worker.moveTime, 0u);
  }
}

TEST_F(XBoardCommands, ClockTimeAndDepthCommands) {
  output({"time 6000", "otim 5000"});
  EXPECT_EQ(toMove().opponent->remainingClock, 60000u);
  EXPECT_EQ(toMove().remainingClock, 50000u);
  output({"time -40", "otim nonsense"});
  EXPECT_EQ(toMove().opponent->remainingClock, 0u);
  EXPECT_EQ(toMove().remainingClock, 0u);

  struct Case {
    std::string line;
    uint64_t moveTime;
  };
  for (const Case& c : {Case{"st 10", 9500}, Case{"st 1", 500}, Case{"st 0", 0}, Case{"st -5", 0}}) {
    worker.movesToGo = 7;
    output({c.line});
    EXPECT_EQ(worker.moveTime, c.moveTime) << c.line;
    EXPECT_EQ(worker.movesToGo, 0) << c.line;
  }
  struct DepthCase {
    std::string line;
    int depth;
  };
  for (const DepthCase& c : {DepthCase{"sd 5", 5}, DepthCase{"sd 300", 62}, DepthCase{"sd -1", 1}}) {
    output({c.line});
    EXPECT_EQ(worker.depthLimit, c.depth) << c.line;
  }
  output({"new"});
  EXPECT_EQ(worker.depthLimit, 62);
  EXPECT_EQ(xboard.state, StateWaiting);
}

TEST_F(XBoardCommands, GoCountsTheMovesLeftInThePeriod) {
  output({"force", "level 40 5 0"});
  for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"}) output({"usermove " + std::string(move)});
  EXPECT_EQ(engine.position->history.rootIndex(), 6);
  output({"go"});
  EXPECT_EQ(xboard.state, StateSearch);
  EXPECT_EQ(worker.movesToGo, 37);
  EXPECT_FALSE(worker.infinite);
  // Three moves each into a period of four: one move is left.
  output({"force", "level 4 5 0", "go"});
  EXPECT_EQ(worker.movesToGo, 1);
}

TEST_F(XBoardCommands, OptionFeatures) {
  output({"option Hash=32", "option Pawn Hash=2", "option Post ply=3", "option OwnBook=1"});
  EXPECT_EQ(engine.hashMegabytes, 32);
  EXPECT_EQ(engine.pawnHashMegabytes, 2);
  EXPECT_EQ(worker.postPly, 3);
  EXPECT_TRUE(engine.ownBook);
  // A blank before '=' is part of the name, which then matches nothing.
  output({"option Hash =64", "option OwnBook=0", "option Unknown=5"});
  EXPECT_EQ(engine.hashMegabytes, 32);
  EXPECT_FALSE(engine.ownBook);
}

TEST_F(XBoardCommands, MovesUndoRemoveAndIllegalMoves) {
  output({"force"});
  uint64_t startKey = engine.position->history.root->key;
  EXPECT_EQ(output({"undo", "remove"}), "");  // nothing to take back at the first record
  EXPECT_EQ(engine.position->history.rootIndex(), 0);

  EXPECT_EQ(output({"usermove e2e4", "e7e5", "g1f3"}), "");
  EXPECT_EQ(engine.position->history.rootIndex(), 3);
  EXPECT_EQ(toMove().colour, Black);

  // Unreadable, impossible and king-exposing texts leave the game as it is.
  uint64_t key = engine.position->history.root->key;
  EXPECT_EQ(output({"usermove e2e5", "usermove", "d8d4", "hello", "e9e7"}),
            "Illegal move: e2e5\nIllegal move: d8d4\n");
  EXPECT_EQ(engine.position->history.root->key, key);
  EXPECT_EQ(engine.position->history.rootIndex(), 3);

  output({"undo"});
  EXPECT_EQ(engine.position->history.rootIndex(), 2);
  EXPECT_EQ(toMove().colour, White);
  output({"remove"});
  EXPECT_EQ(engine.position->history.rootIndex(), 0);
  EXPECT_EQ(toMove().colour, White);
  EXPECT_EQ(engine.position->history.root->key, startKey);
}

TEST_F(XBoardCommands, SetboardTakesTheTextFromTheTenthCharacter) {
  output({"force", "setboard " + OneReplyFen});
  EXPECT_EQ(toMove().colour, White);
  EXPECT_EQ(output({"usermove h1h2"}), "Illegal move: h1h2\n");
  EXPECT_EQ(output({"h1g2"}), "");
  EXPECT_EQ(engine.position->occupancy & squareBit(test::sq("h1")), 0u);
  EXPECT_EQ(toMove().colour, Black);
}

TEST_F(XBoardCommands, OutputLines) {
  EXPECT_EQ(output({"ping 7", "ping", "protover 1", "hint", "bk", "random", "draw", "computer"}),
            "pong 7\npong 0\n No book information available.\n\n\n");
  EXPECT_TRUE(xboard.computer);
  EXPECT_EQ(output({"protover 2"}), MyNameLine + "\n");
  worker.ponderMove = composeMove(test::sq("e7"), test::sq("e8"), Pawn, 0, Queen);
  EXPECT_EQ(output({"hint"}), "Hint: e7e8\n");

  MoveList pv;
  pv.append(composeMove(test::sq("e2"), test::sq("e4"), Pawn));
  pv.append(composeMove(test::sq("e7"), test::sq("e5"), Pawn));
  ::testing::internal::CaptureStdout();
  xboard.sendThinking(5, 12345, 1234, 50000, pv);
  xboard.sendThinking(9, -999998, 9, 7, pv);
  xboard.sendMove(composeMove(test::sq("g1"), test::sq("f3"), Knight), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "5 1234 123 50000 e2e4 e7e5\n9 -999998 0 7 e2e4 e7e5\nmove g1f3\n");

  searchStatistics.currentRootMove = composeMove(test::sq("g1"), test::sq("f3"), Knight);
  searchStatistics.iterationDepth = 4;
  searchStatistics.rootMoveCount = 20;
  searchStatistics.rootMovesLeft = 17;
  std::string status = output({"."});
  EXPECT_TRUE(std::regex_match(status, std::regex("stat01: \\d+ \\d+ 4 17 20 Ng1f3\n"))) << status;
}

TEST(LevelBase, MinutesOrMinutesAndSeconds) {
  EXPECT_EQ(levelBaseMs("5"), 300000u);
  EXPECT_EQ(levelBaseMs("2:30"), 150000u);
  EXPECT_EQ(levelBaseMs("0:05"), 5000u);
  EXPECT_EQ(levelBaseMs(""), 0u);
  EXPECT_EQ(levelBaseMs("x"), 0u);
  EXPECT_EQ(levelBaseMs("-4"), 0u);
}

// --- The real program ---------------------------------------------------------------

// The game as the test sees it, to check every move the engine plays.
class Game {
 public:
  Game() { test::setUp(StartFen); }
  explicit Game(const std::string& fen) { test::setUp(fen); }
  Position& position() { return test::position(); }
  // Plays the coordinate text; false when it is not a legal move here.
  bool play(const std::string& text) {
    Position& pos = position();
    Move m = readCoordinateMove(pos, text);
    if (!m || !isLegalMove(*pos.sideToMove, m)) return false;
    MoveList legal;
    pos.sideToMove->generateLegal(legal);
    for (int i = 0; i < legal.count; ++i)
      if ((legal.entries[i].move & WithoutCheckFlags) == (m & WithoutCheckFlags)) m = legal.entries[i].move;
    pos.sideToMove->makeMove(m);
    pos.history.root = pos.history.top;
    pos.switchSide();
    return true;
  }
  MoveList legalMoves() {
    MoveList legal;
    position().sideToMove->generateLegal(legal);
    return legal;
  }
};

class XBoardProgram : public ::testing::Test {
 protected:
  bool start(EngineProcess& process) {
    if (!process.start(enginetest::programPath("miret"), {}, folder.path().string())) return false;
    process.send("xboard");
    process.send("protover 2");
    return process.expect(MyNameLine).has_value();
  }
  // Reads lines up to the next "move ..." line; thinking lines may come before it.
  std::optional<std::string> nextMove(EngineProcess& process, enginetest::Milliseconds timeout = enginetest::defaultTimeout()) {
    auto line = process.expectPrefix("move ", timeout);
    if (!line) return std::nullopt;
    for (const std::string& l : process.before()) EXPECT_NE(l.rfind("Illegal", 0), 0u) << l;
    return line->substr(5);
  }
  // Sends "ping N" and returns the lines printed before its "pong N".
  Lines syncLines(EngineProcess& process, int n) {
    process.send("ping " + std::to_string(n));
    EXPECT_TRUE(process.expect("pong " + std::to_string(n)));
    return process.before();
  }
  static bool isMoveLine(const std::string& line) { return line.rfind("move ", 0) == 0; }
  // The start-up messages of the book file ("# ...") are not part of the protocol.
  static Lines withoutDiagnostics(Lines lines) {
    std::erase_if(lines, [](const std::string& line) { return line.rfind("# ", 0) == 0; });
    return lines;
  }
  test::ScratchFolder folder;
  EngineProcess engine;
};

TEST_F(XBoardProgram, FeatureLines) {
  ASSERT_TRUE(engine.start(enginetest::programPath("miret"), {}, folder.path().string()));
  for (const char* line : {"xboard", "protover 2", "protover 1", "ping 1", "quit"}) engine.send(line);
  auto result = engine.readUntilExit();
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.code, 0);
  Lines expected = FeatureBlock;
  expected.push_back(MyNameLine);
  expected.push_back("pong 1");
  EXPECT_EQ(withoutDiagnostics(result.lines), expected);

  EngineProcess flag;
  ASSERT_TRUE(flag.start(enginetest::programPath("miret"), {"-xboard"}, folder.path().string()));
  flag.send("quit");
  EXPECT_EQ(withoutDiagnostics(flag.readUntilExit().lines), FeatureBlock);
}

TEST_F(XBoardProgram, NewGoPlaysALegalMoveWithinItsTime) {
  ASSERT_TRUE(start(engine));
  Game game;
  engine.send("new");
  engine.send("st 1");
  engine.send("usermove e2e4");
  ASSERT_TRUE(game.play("e2e4"));
  auto reply = nextMove(engine);  // one second to think
  ASSERT_TRUE(reply);
  EXPECT_TRUE(game.play(*reply)) << *reply;
  EXPECT_EQ(game.position().sideToMove->colour, White);

  // In force mode moves are recorded without an answer.
  Lines played = {"e2e4", *reply};
  engine.send("force");
  for (int i = 0; i < 2; ++i) {
    std::string move = coordinateText(game.legalMoves().entries[0].move);
    ASSERT_TRUE(game.play(move));
    played.push_back(move);
    engine.send(i == 0 ? "usermove " + move : move);
  }
  for (const std::string& line : syncLines(engine, 2)) EXPECT_FALSE(isMoveLine(line)) << line;

  // "undo" takes back Black's last move; "go" then plays for Black.
  engine.send("undo");
  engine.send("sd 1");
  engine.send("go");
  Game check;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(check.play(played[size_t(i)]));
  auto black = nextMove(engine);
  ASSERT_TRUE(black);
  EXPECT_TRUE(check.play(*black)) << *black;
  engine.send("quit");
  EXPECT_EQ(engine.readUntilExit().code, 0);
}

TEST_F(XBoardProgram, SetboardRemoveAndIllegalMoves) {
  ASSERT_TRUE(start(engine));
  for (const char* line : {"new", "force", "e2e4", "e7e5", "g1f3", "b8c6", "remove", "sd 1", "go"}) engine.send(line);
  Game game;
  ASSERT_TRUE(game.play("e2e4"));
  ASSERT_TRUE(game.play("e7e5"));
  auto white = nextMove(engine);
  ASSERT_TRUE(white);
  EXPECT_TRUE(game.play(*white)) << *white;

  // An illegal move is answered and changes nothing; the only legal reply follows.
  for (const char* line : {"force", "setboard 7k/8/8/8/8/8/6q1/7K w - - 0 1", "usermove h1h2", "sd 2", "go"})
    engine.send(line);
  EXPECT_TRUE(engine.expect("Illegal move: h1h2"));
  auto forced = nextMove(engine);
  ASSERT_TRUE(forced);
  EXPECT_EQ(*forced, "h1g2");
  engine.send("quit");
  EXPECT_EQ(engine.readUntilExit().code, 0);
}

TEST_F(XBoardProgram, DepthLimitBoundsTheThinkingLines) {
  ASSERT_TRUE(start(engine));
  for (const char* line : {"new", "post", "option Post ply=1", "sd 3", "st 5", "go"}) engine.send(line);
  auto move = nextMove(engine);
  ASSERT_TRUE(move);
  Game game;
  EXPECT_TRUE(game.play(*move)) << *move;
  const std::regex thinking("(\\d+) -?\\d+ \\d+ \\d+ .+");
  int deepest = 0;
  for (const std::string& line : engine.before()) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, thinking)) << line;
    deepest = std::max(deepest, std::stoi(m[1]));
  }
  EXPECT_EQ(deepest, 3);
  engine.send("quit");
  EXPECT_EQ(engine.readUntilExit().code, 0);
}

TEST_F(XBoardProgram, AnalyzeReportsUntilExit) {
  ASSERT_TRUE(start(engine));
  for (const char* line : {"new", "post", "analyze"}) engine.send(line);
  // Every iteration is reported, the first of depth 1.
  auto first = engine.expectMatch("(\\d+) -?\\d+ \\d+ \\d+ .+");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->substr(0, 2), "1 ");
  engine.send(".");
  EXPECT_TRUE(engine.expectMatch("stat01: \\d+ \\d+ \\d+ -?\\d+ \\d+ .+"));
  Lines during = syncLines(engine, 7);  // answered while the analysis runs
  for (const std::string& line : during) EXPECT_FALSE(isMoveLine(line)) << line;
  // A new position during the analysis is analysed in its turn (its one move is Kxg2).
  engine.send("setboard " + OneReplyFen);
  EXPECT_TRUE(engine.expectMatch("\\d+ -?\\d+ \\d+ \\d+ Kh1.?g2.*"));
  engine.send("exit");
  syncLines(engine, 8);
  // Once "exit" is handled the analysis prints nothing more.
  engine.send("quit");
  auto rest = engine.readUntilExit();
  EXPECT_EQ(rest.code, 0);
  EXPECT_TRUE(rest.lines.empty()) << rest.lines.front();
}

namespace chess = enginetest::chess;

// The coordinate text of a move as the thinking and status lines write it
// ("Ng1f3", "e3xd4", "e7e8Q+", "O-O"), for the rules module.
std::string rulesText(const chess::Position& board, std::string text) {
  std::erase_if(text, [](char c) { return c == '+' || c == '#' || c == 'x'; });
  if (text == "O-O" || text == "O-O-O") return chess::castlingMove(board, text == "O-O");
  if (!text.empty() && std::string("KQRBN").find(text[0]) != std::string::npos) text.erase(0, 1);
  if (text.size() == 5) text[4] = char(std::tolower(text[4]));
  return text;
}

// The index of the first move of `moves` that is not legal where it stands, or -1.
int firstIllegal(chess::Position board, const std::string& moves) {
  std::istringstream words(moves);
  std::string word;
  for (int i = 0; words >> word; ++i)
    if (!chess::makeMove(board, rulesText(board, word))) return i;
  return -1;
}

// In an analysis every move, take-back and new game changes the board analysed:
// the analysis goes on at once on the new board, and "." reports it.
TEST_F(XBoardProgram, AnalysisFollowsTheGame) {
  ASSERT_TRUE(start(engine));
  struct Case {
    Lines before;     // the game when the analysis starts
    const char* command;
    Lines after;      // the game the command leaves
  } cases[] = {
      {{}, "usermove e2e4", {"e2e4"}},
      {{"e2e4"}, "e7e5", {"e2e4", "e7e5"}},
      {{"e2e4", "e7e5"}, "undo", {"e2e4"}},
      {{"e2e4", "c7c5", "g1f3"}, "remove", {"e2e4"}},
      {{"e2e4"}, "new", {}},
  };
  const std::string thinkingText = "\\d+ -?\\d+ \\d+ \\d+ (.+)", statusText = "stat01: \\d+ \\d+ \\d+ -?\\d+ \\d+ (.+)";
  const std::regex thinking(thinkingText), status(statusText);
  int ping = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    for (const char* line : {"new", "force", "post"}) engine.send(line);
    for (const std::string& move : c.before) engine.send("usermove " + move);
    engine.send("analyze");
    ASSERT_TRUE(engine.expectMatch(thinkingText));
    engine.send(c.command);
    // Lines after the "pong" belong to the analysis of the new board.
    syncLines(engine, ++ping);
    chess::Position board = chess::startPosition();
    for (const std::string& move : c.after) ASSERT_TRUE(chess::makeMove(board, move)) << move;
    std::smatch m;
    auto report = engine.expectMatch(thinkingText);
    if (report && std::regex_match(*report, m, thinking)) EXPECT_EQ(firstIllegal(board, m[1]), -1) << *report;
    else ADD_FAILURE() << "no thinking line";
    engine.send(".");
    auto stat = engine.expectMatch(statusText);
    if (stat && std::regex_match(*stat, m, status)) EXPECT_TRUE(chess::isLegal(board, rulesText(board, m[1]))) << *stat;
    else ADD_FAILURE() << "no status line";
    engine.send("exit");
    syncLines(engine, ++ping);
  }
  // "exit" ends the analysis and leaves force mode: nothing more is printed.
  engine.send("usermove e2e4");
  EXPECT_EQ(syncLines(engine, ++ping), Lines{});
  engine.send("quit");
  auto rest = engine.readUntilExit();
  EXPECT_EQ(rest.code, 0);
  EXPECT_TRUE(rest.lines.empty()) << rest.lines.front();
}

TEST_F(XBoardProgram, PonderHitAndMiss) {
  ASSERT_TRUE(start(engine));
  for (const char* line : {"new", "hard", "sd 4", "st 1", "usermove d2d4"}) engine.send(line);
  Game game;
  ASSERT_TRUE(game.play("d2d4"));
  auto reply = nextMove(engine);
  ASSERT_TRUE(reply);
  ASSERT_TRUE(game.play(*reply)) << *reply;
  for (int turn = 0; turn < 4; ++turn) {
    engine.send("hint");
    Lines lines = syncLines(engine, 10 + turn);
    std::string hint;
    for (const std::string& line : lines) {
      EXPECT_FALSE(isMoveLine(line)) << line;
      if (line.rfind("Hint: ", 0) == 0) hint = line.substr(6);
    }
    // Even turns play the expected reply (a ponder hit), odd ones another move.
    MoveList legal = game.legalMoves();
    ASSERT_GT(legal.count, 0);
    std::string ours = coordinateText(legal.entries[0].move);
    if (turn % 2 == 0 && !hint.empty()) {
      for (int i = 0; i < legal.count; ++i)
        if (coordinateText(legal.entries[i].move).substr(0, 4) == hint) ours = coordinateText(legal.entries[i].move);
    } else {
      for (int i = 0; i < legal.count; ++i)
        if (coordinateText(legal.entries[i].move).substr(0, 4) != hint) ours = coordinateText(legal.entries[i].move);
    }
    ASSERT_TRUE(game.play(ours)) << ours;
    engine.send("usermove " + ours);
    auto answer = nextMove(engine);
    ASSERT_TRUE(answer) << "after " << ours;
    ASSERT_TRUE(game.play(*answer)) << *answer;
  }
  // Exactly one answer per move: nothing more is printed while it ponders.
  for (const std::string& line : syncLines(engine, 20)) EXPECT_FALSE(isMoveLine(line)) << line;
  engine.send("force");
  engine.send("quit");
  auto rest = engine.readUntilExit();
  EXPECT_EQ(rest.code, 0);
  for (const std::string& line : rest.lines) EXPECT_FALSE(isMoveLine(line)) << line;
}

// After a ponder hit the move comes within the move's own time, however long the
// engine pondered: the reply is held back longer than a move takes, hit after hit.
TEST_F(XBoardProgram, PonderHitsKeepTheMoveTime) {
  struct Case {
    const char* name;
    Lines clock;          // sent after "new"
    Lines beforeEachMove; // sent before each move, as interfaces send the clocks
    int moveSeconds;      // the move's time, rounded up
    int hits;
    std::chrono::seconds pause;
    bool withinPause;     // after a hit the move must come within the pause
  };
  // A pause longer than the move's time, with the move bound by it, fails an
  // engine that adds the time pondered to the move's, whatever the scale.
  const Case cases[] = {
      {"st 1", {"st 1"}, {}, 1, 2, std::chrono::seconds(3), true},
      {"level 40 1 0", {"level 40 1 0"}, {"time 6000", "otim 6000"}, 2, 2, std::chrono::seconds(2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineProcess miret;
    ASSERT_TRUE(start(miret));
    for (const char* line : {"new", "hard", "post"}) miret.send(line);
    for (const std::string& line : c.clock) miret.send(line);
    for (const std::string& line : c.beforeEachMove) miret.send(line);
    Game game;
    ASSERT_TRUE(game.play("d2d4"));
    miret.send("usermove d2d4");
    const auto bound = enginetest::scaled(std::chrono::milliseconds(10000 * c.moveSeconds));
    auto reply = nextMove(miret, bound);
    ASSERT_TRUE(reply);
    ASSERT_TRUE(game.play(*reply)) << *reply;
    for (int hit = 0; hit < c.hits; ++hit) {
      // The expected reply it ponders on is on its board: "hint" names it.
      miret.send("hint");
      auto hint = miret.expectPrefix("Hint: ");
      ASSERT_TRUE(hint) << "no hint before hit " << hit;
      std::string ours;
      MoveList legal = game.legalMoves();
      for (int i = 0; i < legal.count; ++i)
        if (coordinateText(legal.entries[i].move).substr(0, 4) == hint->substr(6))
          ours = coordinateText(legal.entries[i].move);
      ASSERT_TRUE(game.play(ours)) << *hint;
      const auto pause = enginetest::scaled(std::chrono::milliseconds(c.pause));
      std::this_thread::sleep_for(pause);
      for (const std::string& line : c.beforeEachMove) miret.send(line);
      miret.send("usermove " + ours);
      const auto hitBound = c.withinPause ? pause : bound;
      auto answer = nextMove(miret, hitBound);
      ASSERT_TRUE(answer) << "no move within " << hitBound.count() << " ms after ponder hit " << hit << " (" << ours << ")";
      ASSERT_TRUE(game.play(*answer)) << *answer;
    }
    miret.send("quit");
    EXPECT_EQ(miret.readUntilExit().code, 0);
  }
}

TEST_F(XBoardProgram, BookMoveAndListing) {
  std::string output;
  ASSERT_EQ(test::runBuildTool(folder, test::ThreeGames, output), 0) << output;
  ASSERT_TRUE(start(engine));
  for (const char* line : {"new", "bk", "option OwnBook=1", "post", "go"}) engine.send(line);
  // The listing of the start position: 1. e4 in two games (won and lost), 1. d4 in one draw.
  const Lines listing = {"    bm   %    games     wins    loses    draws",
                         "    e4  50%       2        1        1        0",
                         "    d4  50%       1        0        0        1", ""};
  ASSERT_TRUE(engine.expect(listing[0]));
  for (size_t i = 1; i < listing.size(); ++i) EXPECT_EQ(engine.readLine(), listing[i]);
  // With the book on, "go" answers a book move without thinking.
  auto move = nextMove(engine);
  ASSERT_TRUE(move);
  EXPECT_TRUE(*move == "e2e4" || *move == "d2d4") << *move;
  EXPECT_TRUE(engine.before().empty()) << engine.before().front();
  // Out of the book: nothing listed for the position after 1. a3.
  engine.send("force");
  engine.send("setboard rnbqkbnr/pppppppp/8/8/8/P7/1PPPPPPP/RNBQKBNR b KQkq - 0 1");
  engine.send("bk");
  EXPECT_TRUE(engine.expect(" No book information available."));
  engine.send("quit");
  EXPECT_EQ(engine.readUntilExit().code, 0);
}

// A board the search cannot take is refused; until "new" or a board that is taken nothing
// is searched, hinted, listed or played, and every move sent is illegal.
TEST_F(XBoardProgram, RefusedBoardsPlayNothingUntilNewOrATakenBoard) {
  ASSERT_TRUE(start(engine));
  struct Case {
    const char* fen;
    const char* move;  // a move of the board as it stands
    const char* comment = nullptr;  // the FEN reader's text for a malformed placement
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "g1g2"},  // the side not to move in check
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1d1"},
      {"4k3/8/8/8/8/8/8/p3K3 b - - 0 1", "e8d8"},
      {"PPPPPPPP/PPPPPPPP/8/8/8/8/8/k6K w - - 0 1", "h1g2"},
      {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "e1d1"},  // no side to move
      // A malformed placement leaves the start position of "new" on the board.
      {"8/8/8/8/8/8/8/8 w - - 0 1", "e2e4", "# Error, unknown piecek"},
      {"8/8/8/8/8/8/8/4K3 w - - 0 1", "e2e4", "# Error, unknown piecek"},
      {"4k2k/8/8/8/8/8/8/4K3 b - - 0 1", "e2e4", "# Error, unknown piecek"},
      {"4k3/8/8/8/8/8/4K3 w - - 0 1", "e2e4", "# Error, too few ranks"},
      {"4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", "e2e4", "# Error, too much ranks"},
      {"4k3/pppppppppp/8/8/8/8/8/4K3 w - - 0 1", "e2e4", "# Error, too much rows"},
      {"4k3/8/8/0/8/8/8/4K3 w - - 0 1", "e2e4", "# Error, bad file number."},
      {"4k3/8/8/8/8/8/8/4Kx2 w - - 0 1", "e2e4", "# Error, unknown piecex"},
  };
  const std::string thinking = "\\d+ -?\\d+ \\d+ \\d+ .*";
  const std::regex oneReplyThinking("\\d+ -?\\d+ \\d+ \\d+ Kh1.?g2.*");
  int ping = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    for (const char* line : {"new", "force", "post", "sd 3"}) engine.send(line);
    engine.send(std::string("setboard ") + c.fen);
    Lines refusal{"tellusererror Illegal position"};
    if (c.comment) refusal.insert(refusal.begin(), c.comment);
    EXPECT_EQ(syncLines(engine, ++ping), refusal);
    // Each in its own round, so that a search one of them started would report before
    // the next round ends.
    for (const Lines& round : {Lines{"go"}, Lines{"hint", "bk"}, Lines{"playother", "analyze", "exit", "force"}}) {
      for (const std::string& line : round) engine.send(line);
      EXPECT_EQ(syncLines(engine, ++ping), Lines{}) << round.front();
    }
    engine.send(std::string("usermove ") + c.move);
    EXPECT_EQ(syncLines(engine, ++ping), Lines{std::string("Illegal move: ") + c.move});
    // An analysis held on the refused board goes on with the next board taken.
    engine.send("analyze");
    engine.send("setboard " + OneReplyFen);
    auto report = engine.expectMatch(thinking);
    ASSERT_TRUE(report);
    EXPECT_TRUE(std::regex_match(*report, oneReplyThinking)) << *report;
    EXPECT_EQ(engine.before(), Lines{});
    engine.send("exit");
    for (const std::string& line : syncLines(engine, ++ping))
      EXPECT_TRUE(std::regex_match(line, oneReplyThinking)) << line;
  }
  // An interface stops an analyser with "exit" and an empty board: the engine refuses the
  // board, goes on, and after "new" plays the start position again.
  for (const char* line : {"new", "post", "analyze"}) engine.send(line);
  ASSERT_TRUE(engine.expectMatch(thinking));
  engine.send("exit");
  engine.send("setboard 8/8/8/8/8/8/8/8 w - - 0 1");
  Lines lines = syncLines(engine, ++ping);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), Lines({"# Error, unknown piecek", "tellusererror Illegal position"}));
  for (const char* line : {"new", "sd 2", "go"}) engine.send(line);
  auto first = nextMove(engine);
  ASSERT_TRUE(first);
  Game game;
  EXPECT_TRUE(game.play(*first)) << *first;
  engine.send("quit");
  EXPECT_EQ(engine.readUntilExit().code, 0);
}

// Two engines play each other, one pondering, the test relaying the moves.
TEST_F(XBoardProgram, SelfPlayGameOfEightyPlies) {
  EngineProcess white, black;
  ASSERT_TRUE(start(white));
  ASSERT_TRUE(start(black));
  for (const char* line : {"new", "sd 2", "st 2"}) {
    white.send(line);
    black.send(line);
  }
  black.send("hard");
  Game game;
  white.send("go");
  EngineProcess* mover = &white;
  EngineProcess* other = &black;
  int plies = 0;
  for (; plies < 80 && game.legalMoves().count > 0; ++plies) {
    auto move = nextMove(*mover);
    ASSERT_TRUE(move) << "no move at ply " << plies;
    ASSERT_TRUE(game.play(*move)) << *move << " at ply " << plies;
    other->send("usermove " + *move);
    std::swap(mover, other);
  }
  // Eighty plies, unless a mate or stalemate ended the game before.
  EXPECT_TRUE(plies == 80 || game.legalMoves().count == 0) << plies;
  for (EngineProcess* p : {&white, &black}) {
    p->send("quit");
    auto rest = p->readUntilExit();
    EXPECT_TRUE(rest.exited);
    EXPECT_EQ(rest.code, 0);
  }
}

}  // namespace
}  // namespace miret
