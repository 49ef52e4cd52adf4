// XBoard over the real program: features, moves, thinking, analysis, pondering
// and what arrives while a search runs.
#include <gtest/gtest.h>

#include <thread>

#include "brd_list.h"
#include "protocol_fixture.h"
#include "testing/start_checks.h"

namespace oskal::testing {
namespace {

const std::regex kThinking(R"(\d+ -?\d+ \d+ \d+( \S+)+)");

// XBoard session with the game at the start position and a clock of `centiseconds`.
struct XEngine : Engine {
  explicit XEngine(int centiseconds = 3000, const std::string& program = enginetest::programPath("oskal"))
      : Engine(program) {
    Send({"xboard", "protover 2"});
    Until("feature ");
    Send({"new", "level 0 5 0", "time " + std::to_string(centiseconds)});
  }
};

// The move of a "move <m>" line.
std::string MoveOf(const std::vector<std::string>& lines) {
  if (lines.empty() || lines.back().rfind("move ", 0) != 0) return "";
  return lines.back().substr(5);
}

TEST(OskalXBoard, FeaturesPingAndSilentXboard) {
  Engine e;
  e.Send({"xboard"});
  EXPECT_TRUE(e.SyncXBoard(1).empty());
  e.Send({"protover 2"});
  auto feature = e.process.readLine();
  ASSERT_TRUE(feature);
  EXPECT_EQ(*feature, "feature myname=\"Oskal 5.4\" variants=\"normal\" usermove=1 setboard=1 ping=1 analyze=1 done=1");
  e.Send({"ping 7"});
  EXPECT_EQ(e.process.readLine().value_or(""), "pong 7");
}

TEST(OskalXBoard, UserMoveIsAnsweredWithALegalMove) {
  XEngine e;
  e.Send({"usermove e2e4"});
  auto lines = e.Until("move ");
  Referee r;
  ASSERT_TRUE(r.Play("e2e4"));
  EXPECT_TRUE(r.Play(MoveOf(lines))) << (lines.empty() ? "" : lines.back());
  e.Send({"usermove e2e5"});
  EXPECT_EQ(e.process.readLine().value_or(""), "Illegal move: e2e5");
  e.Send({"usermove zz"});
  EXPECT_EQ(e.process.readLine().value_or(""), "Illegal move: zz");
}

TEST(OskalXBoard, Perft) {
  XEngine e;
  e.Send({"perft 4"});
  auto line = e.process.readLine();
  ASSERT_TRUE(line);
  EXPECT_TRUE(std::regex_match(*line, std::regex(R"(Nodes at depth 4 = 197281   \[\S+ s\])"))) << *line;
}

TEST(OskalXBoard, MatingUserMoveGetsTheResultAndNoSearch) {
  XEngine e;
  e.Send({"setboard r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "usermove h5f7"});
  EXPECT_EQ(e.process.readLine().value_or(""), "1-0 {White mates}");
  EXPECT_TRUE(e.SyncXBoard().empty());
  // In force mode nothing is sent.
  e.Send({"force", "setboard r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "usermove h5f7"});
  EXPECT_TRUE(e.SyncXBoard().empty());
}

TEST(OskalXBoard, ThinkingLines) {
  XEngine e;
  e.Send({"post", "usermove e2e4"});
  auto lines = e.Until("move ");
  ASSERT_FALSE(lines.empty());
  int thinking = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i], kThinking)) << lines[i];
    ++thinking;
  }
  EXPECT_GT(thinking, 0);
  e.Send({"nopost", "usermove d2d4"});
  lines = e.Until("move ");
  EXPECT_EQ(lines.size(), 1u);
}

// XBoard lines carry no bound words: a mated best-so-far waits until the root
// list is done. White is mated in 3 at best (b3a3); b3a4 and b3c4, searched
// first, are mated in 2, which scores -9996 or below.
TEST(OskalXBoard, MatedBestSoFarWaitsForTheWholeList) {
  XEngine e(300);
  e.Send({"post", "force", "setboard 8/7p/p6P/P7/4k3/1K2p3/3p4/1q6 w - - 2 55", "go"});
  auto lines = e.Until("move ");
  ASSERT_FALSE(lines.empty());
  for (const auto& l : lines) {
    std::smatch m;
    if (std::regex_match(l, m, std::regex(R"(\d+ (-?\d+) .*)"))) {
      EXPECT_GE(std::stoi(m[1]), -9995) << l;
    }
  }
}

// Before any clock command the default clock counts from the program's start,
// whatever the machine's uptime: on a machine up for 30 s as on one up for two
// hours, "go" on a board out of the book brings a searched move.
TEST(OskalXBoard, DefaultClockCountsFromTheStartNotFromTheMachinesStartUp) {
  if (auto missing = enginetest::timeNamespacesMissing(); !missing.empty()) GTEST_SKIP() << missing;
  for (long uptime : {30L, 7200L}) {
    SCOPED_TRACE("machine up for " + std::to_string(uptime) + " s");
    enginetest::ScratchDir folder;
    enginetest::EngineProcess p;
    ASSERT_TRUE(p.start(enginetest::unshareProgram(),
                        enginetest::inTimeNamespace(uptime, enginetest::programPath("oskal")), folder.path().string()));
    for (const std::string line : {"xboard", "protover 2"}) p.send(line);
    ASSERT_TRUE(p.expectPrefix("feature "));
    for (const std::string& line : std::vector<std::string>{"new", "force", std::string("setboard ") + enginetest::kStartCheckFen,
                                                           "post", "go"})
      p.send(line);
    auto move = p.expectPrefix("move ");
    ASSERT_TRUE(move);
    int thinking = 0;
    for (const std::string& line : p.before()) thinking += std::regex_match(line, kThinking);
    EXPECT_GT(thinking, 0) << *move << " came without a thinking line";
  }
}

TEST(OskalXBoard, AnalysisRestartsOnUserMoveUndoSetboardAndNew) {
  XEngine e;
  e.Send({"post", "analyze"});
  auto first = e.process.expectMatch(R"(\d+ -?\d+ \d+ \d+ [^. ]+( \S+)*)");  // White's move first
  ASSERT_TRUE(first);
  e.Send({"usermove e2e4"});
  // Black to move now: the first move of the line ends with ".".
  EXPECT_TRUE(e.process.expectMatch(R"(\d+ -?\d+ \d+ \d+ \S+\.( \S+)*)"));
  e.Send({"undo"});
  EXPECT_TRUE(e.process.expectMatch(R"(\d+ -?\d+ \d+ \d+ [^. ]+( \S+)*)"));
  e.Send({"setboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"});
  EXPECT_TRUE(e.process.expectMatch(R"(\d+ -?\d+ \d+ \d+ K\S+\.( \S+)*)"));
  // An illegal move is refused and the analysis goes on.
  e.Send({"usermove e2e4"});
  EXPECT_TRUE(e.process.expect("Illegal move: e2e4"));
  EXPECT_TRUE(e.process.expectMatch(R"(\d+ -?\d+ \d+ \d+ K\S+\.( \S+)*)"));
  // "new" analyses the start board at once, and "." reports that analysis.
  e.Send({"new"});
  EXPECT_TRUE(e.process.expectMatch(R"(\d+ -?\d+ \d+ \d+ [^. ]+( \S+)*)"));
  e.Send({"."});
  EXPECT_TRUE(e.process.expectMatch(R"(stat01: +\d+ \d+ \d+ \d+ 20)"));
  e.Send({"exit"});
  e.SyncXBoard(1);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(e.SyncXBoard(2).empty());  // no thinking after "exit"
  EXPECT_EQ(CountPrefix(e.SyncXBoard(3), "move"), 0);
}

TEST(OskalXBoard, PredictedUserMoveKeepsThePonderSearch) {
  XEngine e(6000);
  e.Send({"hard", "post", "usermove e2e4"});
  auto lines = e.Until("move ");
  Referee r;
  ASSERT_TRUE(r.Play("e2e4"));
  ASSERT_TRUE(r.Play(MoveOf(lines)));
  // Thinking lines of the ponder search carry the predicted move in brackets.
  auto pondering = e.process.expectMatch(R"(\d+ -?\d+ \d+ \d+ \[\S+\]( \S+)+)");
  ASSERT_TRUE(pondering);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(*pondering, m, std::regex(R"(\[(\S+)\])")));
  std::string predicted = r.FromSan(m[1]);
  ASSERT_FALSE(predicted.empty()) << *pondering;
  ASSERT_TRUE(r.Play(predicted));
  e.Send({"time 6000", "otim 6000", "usermove " + predicted});
  lines = e.Until("move ");
  ASSERT_FALSE(lines.empty());
  // No new search: every thinking line after the hit still shows the predicted move, marked.
  bool hit = false;
  for (const auto& l : lines) {
    if (l.find("*]") != std::string::npos) {
      hit = true;
    } else if (hit) {
      EXPECT_EQ(l.rfind("move ", 0), 0u) << l;
    }
  }
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    EXPECT_NE(lines[i].find('['), std::string::npos) << lines[i];
  EXPECT_TRUE(r.Play(MoveOf(lines))) << lines.back();
  e.Send({"easy"});
  e.SyncXBoard();
}

// Three hours on the clock: the search and the ponder search after it would
// each run for minutes, longer than any wait for an answer.
constexpr int kThreeHours = 1080000;

TEST(OskalXBoard, OtherLinesEndThePonderSearchAtOnce) {
  XEngine e(kThreeHours);
  // The check has one answer, Kg7, found in four iterations; the ponder search
  // after it has the clock's time.
  e.Send({"setboard 7k/7p/8/8/8/8/PPP5/K2R4 w - - 0 1", "hard", "usermove d1d8"});
  ASSERT_EQ(MoveOf(e.Until("move ")), "h8g7");
  std::this_thread::sleep_for(200ms);
  // The ping after them is answered once the ponder search they end is over.
  e.Send({"undo", "undo"});
  e.SyncXBoard();
  e.Send({"setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "force", "usermove e2e4"});
  EXPECT_TRUE(e.SyncXBoard().empty());
}

TEST(OskalXBoard, LinesDuringTheEnginesOwnSearch) {
  XEngine e(30000);  // five minutes: a search of about three seconds
  e.Send({"usermove e2e4"});
  std::this_thread::sleep_for(300ms);
  e.Send({"ping 5", "."});
  auto lines = e.Until("pong 5");
  ASSERT_FALSE(lines.empty());
  // "." is served at once, "ping" only after the move.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2].rfind("move ", 0), 0u);
  EXPECT_EQ(CountPrefix(lines, "stat01:  "), 1);

  // "?" moves now, long before the search's own time.
  e.Send({"time " + std::to_string(kThreeHours), "usermove d2d4"});
  std::this_thread::sleep_for(300ms);
  e.Send({"?"});
  ASSERT_FALSE(e.Until("move ").empty());

  // "force", "result" and "new" end the search without a move.
  for (const char* line : {"force", "result 1-0 {White resigns}", "new"}) {
    e.Send({"new", "time 30000", "usermove e2e4"});
    std::this_thread::sleep_for(300ms);
    e.Send({line});
    auto rest = e.SyncXBoard();
    EXPECT_EQ(CountPrefix(rest, "move"), 0) << line;
  }

  // So does "quit", which ends the program.
  e.Send({"new", "time 30000", "usermove e2e4"});
  std::this_thread::sleep_for(300ms);
  e.Send({"quit"});
  auto exit = e.process.readUntilExit();
  EXPECT_TRUE(exit.exited);
  EXPECT_EQ(CountPrefix(exit.lines, "move"), 0);
}

// A "go" that waits behind the running search is cancelled with it by a later "force": the
// engine stays in force mode and thinks no more (with a long clock it would not answer "ping").
TEST(OskalXBoard, ForceCancelsAGoThatArrivedDuringTheSearch) {
  XEngine e(30000);  // five minutes: a search of about three seconds
  e.Send({"nopost", "usermove e2e4"});
  std::this_thread::sleep_for(300ms);
  e.Send({"go", "go", "force"});
  EXPECT_EQ(e.SyncXBoard(1), std::vector<std::string>{});
  e.Send({"usermove e7e5"});
  EXPECT_EQ(e.SyncXBoard(2), std::vector<std::string>{});
  // The game holds only the two user moves.
  e.Send({"go"});
  auto lines = e.Until("move ");
  Referee r;
  ASSERT_TRUE(r.Play("e2e4") && r.Play("e7e5"));
  EXPECT_TRUE(r.Play(MoveOf(lines))) << (lines.empty() ? "" : lines.back());
}

// A board or "go" read while the engine thinks on its move ends that search: no
// move of it. Only the board set last is searched, and it gets one move, of its
// side to move; none follows for the other side, and "ping" is answered after it.
TEST(OskalXBoard, SetboardOrGoDuringTheEnginesOwnSearchLeavesOneMoveOfTheBoardSetLast) {
  const std::string first = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8";
  const std::string second = "6k1/5p2/4PKp1/3R4/8/8/8/r7 w - - 0 45";
  struct Case {
    const char* name;
    std::vector<std::string> interrupt;
    std::string boardSetLast;
  };
  const std::vector<Case> cases = {{"go", {"go"}, first},
                                   {"setboard and go", {"setboard " + second, "go"}, second}};
  for (const char* threads : {"CPU_THREADS=1\n", "CPU_THREADS=2\n"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + threads);
      ProgramCopy copy(threads);
      XEngine e(30000, copy.path);  // five minutes: a search of about three seconds
      e.Send({"nopost", "force", "setboard " + first, "go"});
      std::this_thread::sleep_for(300ms);
      for (const std::string& line : c.interrupt) e.Send({line});
      // "." is served by the search that runs after the interruption; "?" ends it.
      e.Send({"."});
      ASSERT_FALSE(e.Until("stat01:  ").empty());
      e.Send({"?"});
      const auto lines = e.SyncXBoard(1);
      ASSERT_EQ(CountPrefix(lines, "move "), 1) << ::testing::PrintToString(lines);
      Referee r(c.boardSetLast);
      EXPECT_TRUE(r.Play(MoveOf(lines))) << lines.back();
      EXPECT_EQ(e.SyncXBoard(2), std::vector<std::string>{});
    }
  }
}

TEST(OskalXBoard, AnOutOfRangeResignMarginIsHeldAndNeverResignsAWinningGame) {
  ProgramCopy copy("RESIGN=2147483647\nCPU_THREADS=1\n");
  Engine e(copy.path, copy.dir.path().string());
  EXPECT_EQ(e.process.readLine().value_or(""), "; Oskal.ini: RESIGN=2147483647 is outside 0..100, 100 is used");
  e.Send({"xboard", "protover 2"});
  e.Until("feature ");
  e.Send({"new", "level 0 5 0", "time 500"});
  // Searches scoring about even: the margin of 100 pawns is never met.
  Referee r;
  for (const char* planned : {"e2e4", "g1f3", "b1c3", "d2d3"}) {
    std::string mine = planned;
    if (!r.Play(mine)) {
      ASSERT_FALSE(r.Legal().empty());
      mine = MoveText(r.Legal().front());
      ASSERT_TRUE(r.Play(mine));
    }
    e.Send({"usermove " + mine});
    auto lines = e.Until("move ");
    for (const std::string& l : lines) EXPECT_EQ(l.find("resigns"), std::string::npos) << l;
    ASSERT_TRUE(r.Play(MoveOf(lines))) << (lines.empty() ? "" : lines.back());
  }
  for (const std::string& l : e.SyncXBoard()) EXPECT_EQ(l.find("resigns"), std::string::npos) << l;
}

// A board that fails to set up keeps the previous game, but nothing is played from it: the
// interface shows the refusal, and no search, thinking or move comes until a valid board or "new".
TEST(OskalXBoard, ARefusedBoardIsShownAndNothingIsPlayedUntilAValidOne) {
  struct Case {
    const char* what;
    const char* fen;
  } cases[] = {
      {"no black king", "8/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"two white kings", "4k3/8/8/8/8/8/8/4KK2 w - - 0 1"},
      {"side not to move in check", "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"},
      {"pawn on the last rank", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"malformed side to move", "4k3/8/8/8/8/8/8/4K3 x - - 0 1"},
      {"malformed board", "4k3/8/8/8/8/8/4K3 w - - 0 1"},
  };
  const std::string valid = "4k3/8/8/8/8/8/4P3/4K3 ";
  XEngine e;
  e.Send({"post"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The kept game has a legal e7e5 for Black.
    e.Send({"new", "time 500", "force", "usermove e2e4", std::string("setboard ") + c.fen});
    EXPECT_EQ(e.SyncXBoard(1), std::vector<std::string>{"tellusererror Illegal position"});
    e.Send({"go"});
    std::this_thread::sleep_for(200ms);  // thinking would come at once
    EXPECT_EQ(e.SyncXBoard(2), std::vector<std::string>{});
    e.Send({"usermove e7e5", "ponder", "hint", "bk"});
    EXPECT_EQ(e.SyncXBoard(3), std::vector<std::string>{"Illegal move: e7e5"});
    // Analysis waits for a valid board, then analyses it.
    e.Send({"analyze"});
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(e.SyncXBoard(4), std::vector<std::string>{});
    e.Send({"setboard " + valid + "b - - 0 1"});
    EXPECT_TRUE(e.process.expectMatch(R"(\d+ -?\d+ \d+ \d+ K\S+\.( \S+)*)"));
    // A refused board ends that analysis.
    e.Send({std::string("setboard ") + c.fen});
    e.Until("tellusererror Illegal position");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(e.SyncXBoard(5), std::vector<std::string>{});
    e.Send({"exit"});
    e.SyncXBoard(6);
    // A valid board is played.
    e.Send({"setboard " + valid + "w - - 0 1", "go"});
    auto lines = e.Until("move ");
    Referee r(valid + "w - - 0 1");
    EXPECT_TRUE(r.Play(MoveOf(lines))) << (lines.empty() ? "" : lines.back());
    // So is the start position after another refusal and "new".
    e.Send({"force", std::string("setboard ") + c.fen, "new", "usermove e2e4"});
    lines = e.Until("move ");
    EXPECT_EQ(CountPrefix(lines, "tellusererror Illegal position"), 1);
    Referee start;
    ASSERT_TRUE(start.Play("e2e4"));
    EXPECT_TRUE(start.Play(MoveOf(lines))) << (lines.empty() ? "" : lines.back());
  }
}

// The record holds 1000 plies. A move it has no room for is refused, and a
// turn of the engine whose move it has no room for is answered by an error
// line: no search, no move.
TEST(OskalXBoard, GamesAtTheEdgeOfTheGameRecord) {
  constexpr int kRecord = TChessBoardList::kGamePlies;
  const std::vector<std::string> game = enginetest::chess::longGame(kRecord + 1);
  ASSERT_EQ(game.size(), static_cast<std::size_t>(kRecord + 1));
  XEngine e;
  e.Send({"post"});
  int ping = 10;
  // The game's first `plies` moves in force mode; the referee holds them.
  auto sendGame = [&](int plies, Referee& r) {
    e.Send({"new", "easy", "time 300", "otim 300", "force"});
    for (int i = 0; i < plies; ++i) {
      e.Send({"usermove " + game[i]});
      if (i < kRecord) {
        ASSERT_TRUE(r.Play(game[i]));
      }
    }
  };
  auto refusesGo = [&](const char* what) {
    e.Send({"go"});
    EXPECT_EQ(e.SyncXBoard(++ping), std::vector<std::string>{"Error (game record full): go"}) << what;
  };

  // One ply short: the engine's move fills the record; the interface's next move
  // is refused, and so is every "go".
  Referee r;
  sendGame(kRecord - 1, r);
  EXPECT_EQ(e.SyncXBoard(++ping), std::vector<std::string>{});
  e.Send({"go"});
  ASSERT_TRUE(r.Play(MoveOf(e.Until("move ")))) << "the engine's move at ply " << kRecord;
  const std::string reply = MoveText(r.Legal().front());
  e.Send({"usermove " + reply});
  EXPECT_EQ(e.SyncXBoard(++ping), std::vector<std::string>{"Illegal move (game record full): " + reply});
  refusesGo("after the engine filled the record");

  // A full record, and one ply more than it holds.
  Referee full;
  sendGame(kRecord, full);
  EXPECT_EQ(e.SyncXBoard(++ping), std::vector<std::string>{});
  refusesGo("at a full record");
  refusesGo("a second time");
  Referee over;
  sendGame(kRecord + 1, over);
  EXPECT_EQ(e.SyncXBoard(++ping), std::vector<std::string>{"Illegal move (game record full): " + game.back()});
  refusesGo("after the refused move");

  // Two plies short, pondering on: the predicted move and its answer would not
  // both fit, so no ponder search runs; the interface's move fills the record and
  // the engine's turn gets the error line.
  Referee two;
  sendGame(kRecord - 2, two);
  e.Send({"hard", "go"});
  ASSERT_TRUE(two.Play(MoveOf(e.Until("move "))));
  std::this_thread::sleep_for(300ms);  // a ponder search would show its thinking at once
  for (const std::string& l : e.SyncXBoard(++ping)) EXPECT_EQ(l.find('['), std::string::npos) << l;
  const std::string last = MoveText(two.Legal().front());
  e.Send({"usermove " + last});
  EXPECT_EQ(e.SyncXBoard(++ping), std::vector<std::string>{"Error (game record full): " + last});

  // A new game is played.
  e.Send({"new", "easy", "time 300", "go"});
  Referee start;
  EXPECT_TRUE(start.Play(MoveOf(e.Until("move "))));
}

// "go" on a board without a legal move is answered by the game's result, whether the board came
// by "setboard" or by moves in force mode; "new" and "go" then play again.
TEST(OskalXBoard, GoOnAFinishedBoardSendsTheResult) {
  struct Case {
    const char* what;
    std::vector<std::string> board;
    const char* result;
  } cases[] = {
      {"stalemate by setboard", {"setboard k7/2Q5/1K6/8/8/8/8/8 b - - 0 1"}, "1/2-1/2 {Stalemate}"},
      {"mate by setboard", {"setboard k1Q5/8/1K6/8/8/8/8/8 b - - 0 1"}, "1-0 {White mates}"},
      {"White mated by moves", {"usermove f2f3", "usermove e7e5", "usermove g2g4", "usermove d8h4"},
       "0-1 {Black mates}"},
      {"stalemate by moves",
       {"usermove e2e3", "usermove a7a5", "usermove d1h5", "usermove a8a6", "usermove h5a5", "usermove h7h5",
        "usermove h2h4", "usermove a6h6", "usermove a5c7", "usermove f7f6", "usermove c7d7", "usermove e8f7",
        "usermove d7b7", "usermove d8d3", "usermove b7b8", "usermove d3h7", "usermove b8c8", "usermove f7g6",
        "usermove c8e6"},
       "1/2-1/2 {Stalemate}"},
  };
  XEngine e;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e.Send({"new", "force", "level 0 1 0", "time 6000", "otim 6000"});
    for (const std::string& line : c.board) e.Send({line});
    EXPECT_EQ(e.SyncXBoard(1), std::vector<std::string>{});
    e.Send({"go"});
    EXPECT_EQ(e.SyncXBoard(2), std::vector<std::string>{c.result});
    e.Send({"new", "time 300", "go"});
    Referee r;
    EXPECT_TRUE(r.Play(MoveOf(e.Until("move "))));
  }
}

// With pondering on, the predicted reply that mates the engine is answered, on the hit, by the
// result that the same user move gets without pondering.
TEST(OskalXBoard, APonderHitThatMatesTheEngineSendsTheResult) {
  XEngine e(6000);
  e.Send({"hard", "setboard k7/8/1K6/8/8/8/8/7Q b - - 0 1", "go"});
  EXPECT_EQ(e.Until("move ").back(), "move a8b8");
  std::this_thread::sleep_for(200ms);  // the ponder search on the predicted Qb7# runs
  e.Send({"usermove h1b7"});
  EXPECT_EQ(e.SyncXBoard(), std::vector<std::string>{"1-0 {White mates}"});
  e.Send({"easy", "new", "time 300", "go"});
  Referee r;
  EXPECT_TRUE(r.Play(MoveOf(e.Until("move "))));
}

// After "result" without "new", "go" plays the side to move of the game kept.
TEST(OskalXBoard, GoAfterAResultPlaysTheSideToMove) {
  XEngine e;
  e.Send({"new", "level 0 1 0", "time 600", "otim 600", "usermove e2e4"});
  Referee r;
  ASSERT_TRUE(r.Play("e2e4"));
  ASSERT_TRUE(r.Play(MoveOf(e.Until("move "))));
  e.Send({"result 1-0 {White resigns}", "force", "time 600", "otim 600", "go"});
  EXPECT_TRUE(r.Play(MoveOf(e.Until("move "))));
}

TEST(OskalXBoard, ResultTextsAfterTheEnginesMove) {
  // The engine mates with its move: the result follows it.
  XEngine e;
  e.Send({"setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go"});
  auto lines = e.Until("move ");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "move d1d8");
  EXPECT_EQ(e.process.readLine().value_or(""), "1-0 {White mates}");
}

}  // namespace
}  // namespace oskal::testing
