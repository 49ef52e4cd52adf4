// The XBoard protocol: features, clocks, playing, pondering, analysis, and a
// game between two processes.
#include <testing/chess_rules.h>
#include <testing/engine_process.h>
#include <testing/scratch_dir.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture.h"
#include "session.h"

namespace wendimor::test {
namespace {

class XBoard : public Session {
 public:
  explicit XBoard(const std::string& dir) {
    EXPECT_TRUE(e.start(enginetest::programPath("wendimor"), {"xboard", "egbboff"}, dir));
    e.send("xboard");
    e.send("protover 2");
    auto done = e.expect("feature done=1");
    EXPECT_TRUE(done);
    features = e.before();
  }
  // Lines up to the answer of "jaque", which every state answers at once.
  Lines Sync() {
    Send("jaque");
    return Until("Enjaque: ");
  }
  Lines features;
};

// In-process board for checking the program's moves.
class XBoardTest : public WendimorTest {
 protected:
  // The text of the first legal move after the FEN and the moves.
  static std::string FirstLegal(const std::string& fen, const std::vector<std::string>& moves) {
    SetFen(fen);
    for (const std::string& m : moves)
      if (!PlayText(m)) return "";
    for (const Move& g : Generated()) {
      bool illegal = MakeMove(g);
      UnmakeMove();
      if (!illegal) return Text(g);
    }
    return "";
  }
};

std::string MoveWord(const std::string& line) {
  std::istringstream in(line);
  std::string w, m;
  in >> w >> m;
  return m;
}

namespace chess = enginetest::chess;

// A middle game with White to move, which the engine thinks on for long.
const char* const kMiddleGame[] = {"a2a3", "h7h6", "b1c3", "a7a5", "g2g3", "g8f6", "f1g2", "e7e6",
                                   "d2d3", "d7d5", "e2e4", "f8e7", "g1e2", "e8g8", "e1g1", "b8c6"};

chess::Position MiddleGame() {
  chess::Position p = chess::startPosition();
  for (const char* m : kMiddleGame) EXPECT_TRUE(chess::makeMove(p, m)) << m;
  return p;
}

void SendMiddleGame(XBoard& x) {
  for (const char* line : {"new", "force", "post"}) x.Send(line);
  for (const char* m : kMiddleGame) x.Send(std::string("usermove ") + m);
}

// The middle game on a clock of 600 s a side: the search would take 17 s.
void StartLongSearch(XBoard& x) {
  SendMiddleGame(x);
  for (const char* line : {"level 0 10 0", "time 60000", "otim 60000", "go"}) x.Send(line);
  EXPECT_TRUE(x.e.expectMatch(R"(^6 -?\d+ \d+ \d+ .*)")) << "no search";
}

TEST(WendimorXBoard, ProtocolStartAndFeatures) {
  enginetest::ScratchDir folder;
  XBoard x(folder.path().string());
  const Lines& f = x.features;
  auto at = std::find(f.begin(), f.end(), "xboard protocol ON, waiting for protover command.");
  ASSERT_NE(at, f.end());
  ASSERT_NE(at, f.begin());
  EXPECT_EQ(*(at - 1), "");
  auto detected = std::find(f.begin(), f.end(), "Detected Winboard 2 Protocol.");
  ASSERT_NE(detected, f.end());
  EXPECT_EQ(*(detected + 1), "feature done=0");
  auto name = std::find(f.begin(), f.end(), "feature myname=\"Wendimor 1.00\"");
  ASSERT_NE(name, f.end());
  // The missing book and bitbases are named between, as comments.
  EXPECT_NE(std::find(detected, name, "# EgbbProbe not Loaded!"), name);
  EXPECT_NE(std::find(detected, name, "# Book Disabled. Missing obliged file(s) error:2"), name);
  const Lines expected = {"feature ping=0",    "feature setboard=1", "feature playother=1", "feature san=0",
                          "feature usermove=1", "feature time=1",    "feature draw=0",      "feature sigint=0",
                          "feature sigterm=0", "feature reuse=1",    "feature analyze=1",   "feature variants=\"normal\"",
                          "feature colors=0",  "feature ics=1",      "feature name=0",      "feature pause=0"};
  EXPECT_EQ(Lines(name + 1, f.end()), expected);
}

TEST(WendimorXBoard, TimeControls) {
  struct Case {
    std::vector<std::string> input;
    std::string answer;
  };
  const Case cases[] = {
      {{"new", "level 40 5 0", "time 30000"}, "Tiempo asignado: 7500"},
      {{"level 0 2 12", "time 12000"}, "Tiempo asignado:13628"},
      {{"st 5"}, "Fixed Time Mode: 5000 ms/move"},
      {{"sd 4"}, "Fixed Depth Mode: 4 depth/move"},
      {{"new", "time 6000"}, "Tiempo asignado:1714"},
      {{"st 1", "time 6000"}, "Tiempo asignado:1714"},
      {{"new", "level 40 5:30 3", "usermove e2e4", "usermove e7e5", "time 1000"}, "Tiempo asignado: 2806"},
      // Half of the clock at most, also when the increment alone is more.
      {{"new", "level 40 5 10", "time 100"}, "Tiempo asignado: 500"},
      {{"level 0 1 12", "time 500"}, "Tiempo asignado:2500"},
  };
  for (const Case& c : cases) {
    enginetest::ScratchDir folder;
    XBoard x(folder.path().string());
    x.Send("force");
    for (const std::string& line : c.input) x.Send(line == "new" ? "new\nforce" : line);
    Lines out = x.Sync();
    EXPECT_NE(std::find(out.begin(), out.end(), c.answer), out.end()) << c.input.back();
  }
}

TEST_F(XBoardTest, PlayingAMove) {
  enginetest::ScratchDir folder;
  XBoard x(folder.path().string());
  x.Send("new");
  x.Send("easy");
  x.Send("sd 3");
  x.Send("usermove e2e4");
  Lines out = x.Until("move ");
  const std::regex thinking(R"(^\d+ -?\d+ \d+ \d+ .*)");
  std::size_t lines = 0;
  for (const std::string& l : out) lines += std::regex_match(l, thinking);
  EXPECT_GE(lines, 3u);
  SetFen(kStartFen);
  ASSERT_TRUE(PlayText("e2e4"));
  EXPECT_TRUE(PlayText(MoveWord(out.back()))) << out.back();
  EXPECT_EQ(CountPrefix(x.Sync(), "move "), 0u);
  // Force mode: a move and no search.
  x.Send("force");
  x.Send("usermove g1f3");
  EXPECT_EQ(CountPrefix(x.Sync(), "move "), 0u);
  x.Send("result 1-0 {White mates}");
  EXPECT_EQ(x.Until("End of Game.").back(), "End of Game. 1-0.");
}

// A quiet move of the side to move after which the other side has no capture
// or pawn move either, so the clock counts on; empty when there is none.
std::string QuietReply(const chess::Position& p) {
  for (const std::string& m : chess::legalMoves(p)) {
    chess::Position after = p;
    chess::makeMove(after, m);
    const auto answers = chess::legalMoves(after);
    bool resets = std::any_of(answers.begin(), answers.end(), [&](const std::string& a) {
      chess::Position next = after;
      chess::makeMove(next, a);
      return next.halfmoves == 0;
    });
    if (after.halfmoves > p.halfmoves && !resets) return m;
  }
  return "";
}

// From a clock of 98 the engine's quiet move reaches 99: no claim. The
// opponent's quiet reply reaches 100, and the engine claims after its next move.
void FiftyMovesFrom98(const char* side) {
  const std::string fen = std::string("8/8/3k4/8/8/3K4/r7/7R ") + side + " - - 98 80";
  enginetest::ScratchDir folder;
  XBoard x(folder.path().string());
  for (const std::string& line : Lines{"new", "force", "setboard " + fen, "time 1000", "otim 1000", "go"}) x.Send(line);
  auto read = chess::readFen(fen);
  ASSERT_TRUE(read);
  chess::Position p = *read;
  std::string own = MoveWord(x.Until("move ").back());
  ASSERT_TRUE(chess::makeMove(p, own)) << own;
  ASSERT_EQ(p.halfmoves, 99);
  // "jaque" is answered after anything the move brings, the claim included.
  ASSERT_EQ(CountPrefix(x.Sync(), "1/2-1/2"), 0u) << "claimed at 99";
  std::string reply = QuietReply(p);
  ASSERT_TRUE(chess::makeMove(p, reply)) << reply;
  ASSERT_EQ(p.halfmoves, 100);
  for (const std::string& line : Lines{"time 1000", "otim 1000", "usermove " + reply}) x.Send(line);
  own = MoveWord(x.Until("move ").back());
  ASSERT_TRUE(chess::makeMove(p, own)) << own;
  EXPECT_EQ(p.halfmoves, 101);
  EXPECT_EQ(x.Until("1/2-1/2").back(), "1/2-1/2 {Wendimor: Tablas por Regla de 50 jugadas sin progreso.}");
}

TEST(WendimorXBoard, FiftyMoveClaimAtAHundredPlies) {
  for (const char* side : {"w", "b"}) {
    SCOPED_TRACE(side);
    FiftyMovesFrom98(side);
  }
}

TEST(WendimorXBoard, GameEndTexts) {
  struct Case {
    std::vector<std::string> input;
    std::string move, text;
  };
  const Case cases[] = {
      {{"setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "sd 4", "go"}, "move d1d8", "1-0 {Wendimor: Blancas Ganan!}"},
      {{"setboard 8/8/8/8/8/4k3/8/1B2K3 w - - 0 1", "sd 2", "go"}, "move ",
       "1/2-1/2 {Wendimor: Tablas por Insuficiencia de Material.}"},
      // The white king can only go back and forth; its last move repeats the position a third time.
      {{"setboard 8/8/8/1b6/8/5k1p/7P/7K w - - 0 1", "usermove h1g1", "usermove b5a6", "usermove g1h1",
        "usermove a6b5", "usermove h1g1", "usermove b5a6", "usermove g1h1", "usermove a6b5", "usermove h1g1",
        "usermove b5a6", "sd 2", "go"},
       "move g1h1", "1/2-1/2 {Wendimor: Tablas por 3 repeticiones de posici\xF3n.}"},
      // The engine's quiet move brings the clock to 100.
      {{"setboard 8/8/8/8/8/4k3/8/R3K3 w - - 99 80", "sd 2", "go"}, "move ",
       "1/2-1/2 {Wendimor: Tablas por Regla de 50 jugadas sin progreso.}"},
      // Mated before moving: no move, and the opponent wins.
      {{"setboard 3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "sd 3", "go"}, "", "1-0 {Wendimor: Blancas Ganan!}"},
  };
  for (const Case& c : cases) {
    enginetest::ScratchDir folder;
    XBoard x(folder.path().string());
    x.Send("new");
    x.Send("force");
    for (const std::string& line : c.input) x.Send(line);
    if (c.move.empty()) {
      Lines out = x.Until(c.text.substr(0, 3));
      EXPECT_EQ(out.back(), c.text);
      EXPECT_EQ(CountPrefix(out, "move"), 0u);
      continue;
    }
    Lines out = x.Until("move ");
    EXPECT_TRUE(StartsWith(out.back(), c.move)) << out.back();
    EXPECT_EQ(x.Until(c.text.substr(0, 3)).back(), c.text);
    // Force mode afterwards: a move brings no answer.
    x.Send("undo");
    x.Send("usermove " + out.back().substr(5, 4));
    EXPECT_EQ(CountPrefix(x.Sync(), "move "), 0u) << c.text;
  }
}

// "go" on a board without a legal move: a mate gets the result, a stalemate an
// error line (the engine has no text for it); never silence, with or without
// pondering, whether the board came by "setboard" or by moves in force mode.
// "new" and "go" then play again.
TEST(WendimorXBoard, GoOnAFinishedBoardIsAnswered) {
  struct Case {
    std::string what;
    std::vector<std::string> board;
    std::string answer;
  };
  const std::vector<std::string> stalemate_moves = {
      "e2e3", "a7a5", "d1h5", "a8a6", "h5a5", "h7h5", "h2h4", "a6h6", "a5c7", "f7f6",
      "c7d7", "e8f7", "d7b7", "d8d3", "b7b8", "d3h7", "b8c8", "f7g6", "c8e6"};
  std::vector<Case> cases = {
      {"stalemate by setboard", {"setboard k7/2Q5/1K6/8/8/8/8/8 b - - 0 1"}, "Error (stalemate): go"},
      {"mate by setboard", {"setboard k1Q5/8/1K6/8/8/8/8/8 b - - 0 1"}, "1-0 {Wendimor: Blancas Ganan!}"},
      {"White mated by moves", {"usermove f2f3", "usermove e7e5", "usermove g2g4", "usermove d8h4"},
       "0-1 {Wendimor: Negras Ganan!}"},
      {"stalemate by moves", {}, "Error (stalemate): go"},
  };
  for (const std::string& m : stalemate_moves) cases.back().board.push_back("usermove " + m);
  for (const char* ponder : {"easy", "hard"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what + ", " + ponder);
      enginetest::ScratchDir folder;
      XBoard x(folder.path().string());
      for (const char* line : {"new", "force", "post", "level 0 1 0", "time 6000", "otim 6000"}) x.Send(line);
      x.Send(ponder);
      for (const std::string& line : c.board) x.Send(line);
      EXPECT_EQ(CountPrefix(x.Sync(), "Illegal"), 0u);
      x.Send("go");
      Lines out = x.Until(c.answer.substr(0, 3), enginetest::scaled(milliseconds(5000)));
      ASSERT_FALSE(out.empty());
      EXPECT_EQ(out.back(), c.answer);
      Lines after = x.Sync();
      out.insert(out.end(), after.begin(), after.end());
      const std::regex thinking(R"(^\d+ -?\d+ \d+ \d+ .*)");
      EXPECT_EQ(std::count(out.begin(), out.end(), c.answer), 1);
      for (const std::string& l : out) {
        bool answer = StartsWith(l, "1-0") || StartsWith(l, "0-1") || StartsWith(l, "1/2-1/2") || StartsWith(l, "Error");
        EXPECT_FALSE(StartsWith(l, "move") || (answer && l != c.answer)) << l;
        // A stalemate is not searched.
        EXPECT_FALSE(StartsWith(c.answer, "Error") && std::regex_match(l, thinking)) << l;
      }
      x.Send("new");
      x.Send("easy");
      x.Send("sd 3");
      x.Send("go");
      EXPECT_TRUE(chess::isLegal(chess::startPosition(), MoveWord(x.Until("move ").back())));
    }
  }
}

// After "result" without "new", "go" plays the side to move of the game kept.
TEST(WendimorXBoard, GoAfterAResultPlaysTheSideToMove) {
  enginetest::ScratchDir folder;
  XBoard x(folder.path().string());
  for (const char* line : {"new", "easy", "level 0 1 0", "time 600", "otim 600", "usermove e2e4"}) x.Send(line);
  chess::Position p = chess::startPosition();
  ASSERT_TRUE(chess::makeMove(p, "e2e4"));
  std::string reply = MoveWord(x.Until("move ").back());
  ASSERT_TRUE(chess::makeMove(p, reply)) << reply;
  for (const char* line : {"result 1-0 {White resigns}", "force", "time 600", "otim 600", "go"}) x.Send(line);
  EXPECT_TRUE(chess::isLegal(p, MoveWord(x.Until("move ").back())));
}

// Two minor pieces left can still mate: the engine plays on and claims no draw.
TEST(WendimorXBoard, NoDrawClaimWhileAMateCanArise) {
  for (const char* fen : {"8/8/8/4n3/3k4/8/1N1K4/8 w - - 0 87", "8/8/3k4/8/2b5/8/3K1N2/8 w - - 0 60",
                          "8/8/3k4/8/2b5/8/3K1B2/8 w - - 0 60"}) {
    SCOPED_TRACE(fen);
    enginetest::ScratchDir folder;
    XBoard x(folder.path().string());
    for (const char* line : {"new", "force", "easy", "sd 4"}) x.Send(line);
    x.Send(std::string("setboard ") + fen);
    x.Send("go");
    Lines out = x.Until("move ");
    Lines after = x.Sync();
    out.insert(out.end(), after.begin(), after.end());
    EXPECT_EQ(CountPrefix(out, "1/2-1/2"), 0u);
  }
}

// With 5 s on its clock and a 12 s increment the engine takes at most half of
// its clock for the move.
TEST(WendimorXBoard, AllotmentKeptWithinTheClock) {
  enginetest::ScratchDir folder;
  XBoard x(folder.path().string());
  for (const char* line : {"new", "easy", "level 0 1 12", "time 500", "otim 500", "usermove e2e4"}) x.Send(line);
  Lines out = x.Until("move ");
  auto allotment = std::find_if(out.begin(), out.end(), [](const std::string& l) { return StartsWith(l, "Tiempo"); });
  ASSERT_NE(allotment, out.end());
  EXPECT_EQ(*allotment, "Tiempo asignado:2500");
  const int clock_ms = 500 * 10;
  EXPECT_LE(std::stoi(allotment->substr(std::string("Tiempo asignado:").size())), clock_ms / 2);
}

// The ponder search sees the opponent's mate in one and claims nothing: the
// opponent plays another move, the engine answers it, and only the real mate
// ends the game.
TEST(WendimorXBoard, PonderSearchClaimsNoResultForAMoveNotPlayed) {
  enginetest::ScratchDir folder;
  XBoard x(folder.path().string());
  for (const char* line : {"new", "hard", "sd 3", "setboard 7k/p4K1p/7P/8/8/8/8/1R6 b - - 0 1", "go"}) x.Send(line);
  EXPECT_EQ(x.Until("move ").back(), "move a7a5");
  EXPECT_TRUE(x.e.expectMatch(R"(^\d+ -?\d+ \d+ \d+ \( b1b8 \) .*)"));
  for (const char* line : {"time 1000", "otim 1000", "usermove b1b2"}) x.Send(line);
  Lines out = x.Until("move ");
  EXPECT_EQ(out.back(), "move a5a4");
  Lines after = x.Sync();
  out.insert(out.end(), after.begin(), after.end());
  for (const std::string& l : out) EXPECT_FALSE(StartsWith(l, "1-0") || StartsWith(l, "0-1")) << l;
  x.Send("usermove b2b8");
  out = x.Until("1-0");
  EXPECT_EQ(out.back(), "1-0 {Wendimor: Blancas Ganan!}");
  EXPECT_EQ(CountPrefix(out, "move "), 0u);
}

TEST_F(XBoardTest, PonderingBetweenMovesNoMoveWithinShortWindow) {
  enginetest::ScratchDir folder;
  XBoard x(folder.path().string());
  x.Send("new");
  x.Send("hard");
  x.Send("sd 3");
  x.Send("usermove e2e4");
  Lines out = x.Until("move ");
  // The ponder search shows the opponent's first move in brackets and moves nothing.
  auto line = x.e.expectMatch(R"(^\d+ -?\d+ \d+ \d+ \( [a-h][1-8][a-h][1-8] \) .*)");
  EXPECT_TRUE(line);
  EXPECT_TRUE(x.Quiet("move ", milliseconds(300)));
  std::string reply = FirstLegal(kStartFen, {"e2e4", MoveWord(out.back())});
  ASSERT_FALSE(reply.empty());
  x.Send("usermove " + reply);
  Lines next = x.Until("move ");
  EXPECT_EQ(CountPrefix(next, "move "), 1u);
  x.Send("easy");
  EXPECT_EQ(CountPrefix(x.Sync(), "move "), 0u);
}

// A line that ends the game the engine thinks for stops the search, and its
// move is neither sent nor played; the next search is one of the new game.
TEST(WendimorXBoard, ALineThatEndsTheGameDropsTheSearchsMove) {
  const std::string board = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
  struct Case {
    std::string line;
    chess::Position next;  // the position of the next "go"
  };
  const Case cases[] = {
      {"new", chess::startPosition()},
      {"force", MiddleGame()},
      {"setboard " + board, *chess::readFen(board)},
      {"exit", MiddleGame()},
      {"quit", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    enginetest::ScratchDir folder;
    XBoard x(folder.path().string());
    StartLongSearch(x);
    x.Send(c.line);
    EXPECT_TRUE(x.Quiet("move ", milliseconds(1000)));
    if (c.line == "quit") {
      enginetest::ExitResult r = x.e.readUntilExit();
      EXPECT_TRUE(r.exited);
      EXPECT_EQ(r.code, 0);
      EXPECT_EQ(CountPrefix(r.lines, "move "), 0u);
      continue;
    }
    x.Send("sd 3");
    x.Send("go");
    Lines out = x.Until("move ");
    EXPECT_EQ(CountPrefix(out, "move "), 1u);
    EXPECT_TRUE(chess::isLegal(c.next, MoveWord(out.back()))) << out.back();
  }
}

// Clock and output lines wait until the search has ended: it goes on with the
// limits it started with. "?" makes it move at once.
TEST(WendimorXBoard, ClockLinesDuringASearchWaitAndQuestionMarkMoves) {
  enginetest::ScratchDir folder;
  XBoard x(folder.path().string());
  x.Send("easy");
  StartLongSearch(x);
  for (const char* line : {"time 100", "otim 100", "nopost", "post"}) x.Send(line);
  EXPECT_TRUE(x.Quiet("move ", milliseconds(1000)));
  x.Send("?");
  Lines out = x.Until("move ");
  EXPECT_TRUE(chess::isLegal(MiddleGame(), MoveWord(out.back()))) << out.back();
  // The clock line is carried out after the move.
  EXPECT_EQ(x.Until("Tiempo asignado").back(), "Tiempo asignado:28");
}

// "go" read while the engine thinks on its move moves now, as "?" does: one
// move, and the engine keeps its side; the interface's reply is answered.
TEST(WendimorXBoard, GoDuringItsSearchMovesOnceAndKeepsTheSide) {
  for (const char* ponder : {"easy", "hard"}) {
    SCOPED_TRACE(ponder);
    enginetest::ScratchDir folder;
    XBoard x(folder.path().string());
    x.Send(ponder);
    StartLongSearch(x);
    x.Send("go");
    Lines out = x.Until("move ");
    EXPECT_EQ(CountPrefix(out, "move "), 1u);
    chess::Position game = MiddleGame();
    ASSERT_TRUE(chess::makeMove(game, MoveWord(out.back()))) << out.back();
    const std::string reply = chess::legalMoves(game).front();
    ASSERT_TRUE(chess::makeMove(game, reply));
    x.Send("sd 3");
    x.Send("usermove " + reply);
    out = x.Until("move ");
    EXPECT_EQ(CountPrefix(out, "move "), 1u);
    EXPECT_TRUE(chess::isLegal(game, MoveWord(out.back()))) << out.back();
  }
}

// "new" or "force" while the engine ponders after its move brings no move;
// the next "go" searches the game the interface has.
TEST(WendimorXBoard, NewOrForceDuringAPonderSearchBringsNoMove) {
  for (const char* line : {"new", "force"}) {
    SCOPED_TRACE(line);
    enginetest::ScratchDir folder;
    XBoard x(folder.path().string());
    SendMiddleGame(x);
    for (const char* l : {"hard", "sd 4", "go"}) x.Send(l);
    Lines out = x.Until("move ");
    chess::Position next = MiddleGame();
    ASSERT_TRUE(chess::makeMove(next, MoveWord(out.back()))) << out.back();
    if (std::string(line) == "new") next = chess::startPosition();
    EXPECT_TRUE(x.e.expectMatch(R"(^\d+ -?\d+ \d+ \d+ \( [a-h][1-8][a-h][1-8] \) .*)")) << "no ponder search";
    x.Send(line);
    EXPECT_TRUE(x.Quiet("move ", milliseconds(1000)));
    x.Send("sd 3");
    x.Send("go");
    out = x.Until("move ");
    EXPECT_EQ(CountPrefix(out, "move "), 1u);
    EXPECT_TRUE(chess::isLegal(next, MoveWord(out.back()))) << out.back();
  }
}

TEST(WendimorXBoard, UndoRemoveAndIcs) {
  enginetest::ScratchDir folder;
  XBoard x(folder.path().string());
  x.Send("new");
  x.Send("force");
  for (const char* m : {"usermove e2e4", "usermove e7e5", "usermove g1f3"}) x.Send(m);
  x.Send("undo");
  x.Send("pos");
  Lines out = x.Sync();
  EXPECT_NE(std::find(out.begin(), out.end(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2"),
            out.end());
  x.Send("remove");
  x.Send("remove");
  x.Send("remove");  // nothing is left to take back
  x.Send("pos");
  out = x.Sync();
  EXPECT_NE(std::find(out.begin(), out.end(), kStartFen), out.end());
  x.Send("ics-");
  EXPECT_EQ(x.Until("ICS").back(), "ICS mode on.");
  x.Send("ics chess.example.org");
  EXPECT_EQ(x.Until("Error").back(), "Error (Unknown xboard command):ics");
  x.Send("st 1");
  x.Send("go");
  out = x.Until("move ");
  ASSERT_GE(out.size(), 3u);
  EXPECT_TRUE(StartsWith(out[out.size() - 2], "tellics kibitz ")) << out[out.size() - 2];
  EXPECT_TRUE(std::regex_match(out[out.size() - 3], std::regex(R"(^\d+ -?\d+ \d+ \d+ .*)")));
}

TEST(WendimorXBoard, Analysis) {
  enginetest::ScratchDir folder;
  XBoard x(folder.path().string());
  x.Send("new");
  x.Send("force");
  x.Send("analyze");
  x.Until("5 ");
  x.Send("usermove e2e4");
  // The new position's analysis: black's moves.
  auto line = x.e.expectMatch(R"(^\d+ -?\d+ \d+ \d+ [a-h][78][a-h][1-8] .*)");
  ASSERT_TRUE(line);
  for (const char* w : {".", "bk", "hint"}) x.Send(w);
  x.Send("foo");
  Lines out = x.Until("Error");
  EXPECT_EQ(out.back(), "Error (Command unknown or not allowed in analyze mode):foo");
  EXPECT_TRUE(x.e.expectMatch(R"(^\d+ -?\d+ \d+ \d+ .*)"));
  x.Send("exit");
  x.Send("pos");
  out = x.Sync();
  EXPECT_NE(std::find(out.begin(), out.end(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"),
            out.end());
  x.Send("analyze");
  x.Until("3 ");
  x.Send("quit");
  enginetest::ExitResult r = x.e.readUntilExit();
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.code, 0);
}

// A move that cannot be played is reported at the very start of its line, where
// an interface sees it, and the game stays as it was.
TEST_F(XBoardTest, AnIllegalMoveIsReportedAndLeavesTheGame) {
  struct Case {
    std::string fen;
    std::vector<std::string> moves;
    std::string illegal;
  };
  const Case cases[] = {
      {kStartFen, {"e2e4"}, "e2e4"},
      // The en-passant square is dropped: no pawn stands on d6 behind e6.
      {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", {}, "d5e6"},
      {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", {"e1f1", "e8e7"}, "f1e2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen + " " + c.illegal);
    enginetest::ScratchDir folder;
    XBoard x(folder.path().string());
    for (const char* line : {"new", "easy", "sd 3", "force"}) x.Send(line);
    x.Send("setboard " + c.fen);
    for (const std::string& m : c.moves) x.Send("usermove " + m);
    x.Send("usermove " + c.illegal);
    Lines out = x.Sync();
    EXPECT_EQ(std::count(out.begin(), out.end(), "Illegal move: " + c.illegal), 1);
    EXPECT_EQ(CountPrefix(out, " "), 0u);
    x.Send("go");
    out = x.Until("move ");
    SetFen(c.fen);
    for (const std::string& m : c.moves) ASSERT_TRUE(PlayText(m));
    EXPECT_TRUE(PlayText(MoveWord(out.back()))) << out.back();
  }
}

// A board that cannot be taken is shown to the user, and nothing is played
// from the start position that stands in for it until "new" or a valid board.
TEST_F(XBoardTest, ARefusedBoardPlaysNothingUntilAValidOne) {
  const char* const refused[] = {
      "8/8/8/8/8/8/8/4K3 w - - 0 1",          // no black king
      "4k2k/8/8/8/8/8/8/4K3 b - - 0 1",       // two black kings
      "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",      // the side not to move in check
      "4k3/8/8/8/8/8/8/p3K3 b - - 0 1",       // a pawn on the first rank
      "4k3/8/8/8/8/8/8/4K3 x - - 0 1",        // malformed side to move
      "4k3/8/8/8/8/8/4K3 w - - 0 1",          // malformed board
  };
  const std::string valid = "4k3/8/8/8/8/8/4P3/4K3 ";
  const std::regex thinking(R"(^\d+ -?\d+ \d+ \d+ .*)");
  auto played = [&](const Lines& lines) {
    std::size_t n = CountPrefix(lines, "move ");
    for (const std::string& l : lines) n += std::regex_match(l, thinking);
    return n;
  };
  enginetest::ScratchDir folder;
  XBoard x(folder.path().string());
  for (const char* fen : refused) {
    SCOPED_TRACE(fen);
    for (const char* line : {"new", "hard", "post", "sd 3", "force"}) x.Send(line);
    x.Send(std::string("setboard ") + fen);
    Lines out = x.Sync();
    EXPECT_EQ(std::count(out.begin(), out.end(), "tellusererror Illegal position"), 1);
    // The stand-in start position would answer all of these.
    for (const char* line : {"go", "usermove e2e4", "force", "playother", "force", "hint", "bk"}) x.Send(line);
    EXPECT_TRUE(x.Quiet("move ", milliseconds(300), &out));
    Lines rest = x.Sync();
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_EQ(played(out), 0u);
    EXPECT_EQ(std::count(out.begin(), out.end(), "Illegal move: e2e4"), 1);
    // Analysis waits for a valid board, then analyses it.
    x.Send("analyze");
    x.Send("usermove e2e4");
    x.Send("foo");
    out = x.Until("Error (Command unknown or not allowed in analyze mode):foo");
    EXPECT_EQ(played(out), 0u);
    EXPECT_EQ(std::count(out.begin(), out.end(), "Illegal move: e2e4"), 1);
    x.Send("setboard " + valid + "b - - 0 1");
    EXPECT_TRUE(x.e.expectMatch(R"(^\d+ -?\d+ \d+ \d+ e8[a-h][78] .*)"));
    // A refused board ends that analysis.
    x.Send(std::string("setboard ") + fen);
    x.Until("tellusererror Illegal position");
    x.Send("foo");
    out = x.Until("Error (Command unknown or not allowed in analyze mode):foo");
    EXPECT_EQ(played(out), 0u);
    x.Send("exit");
    x.Sync();
    // A valid board is played, and after another refusal so is "new".
    x.Send("setboard " + valid + "w - - 0 1");
    x.Send("go");
    out = x.Until("move ");
    SetFen(valid + "w - - 0 1");
    EXPECT_TRUE(PlayText(MoveWord(out.back()))) << out.back();
    x.Send("force");
    x.Send(std::string("setboard ") + fen);
    x.Send("new");
    x.Send("go");
    out = x.Until("move ");
    SetFen(kStartFen);
    EXPECT_TRUE(PlayText(MoveWord(out.back()))) << out.back();
    x.Send("force");
    x.Sync();
  }
}

TEST_F(XBoardTest, GameBetweenTwoProcesses) {
  enginetest::ScratchDir folder;
  XBoard white(folder.path().string()), black(folder.path().string());
  for (XBoard* x : {&white, &black}) {
    x->Send("new");
    x->Send("easy");
    x->Send("sd 3");
  }
  white.Send("go");
  XBoard* side[2] = {&white, &black};
  int plies = 0;
  bool ended = false;
  std::string moves;
  while (plies < 80 && !ended) {
    XBoard& mover = *side[plies % 2];
    Lines out = mover.Until("move ");
    std::string m = MoveWord(out.back());
    ASSERT_TRUE(PlayText(m)) << m << " after" << moves;
    moves += " " + m;
    ++plies;
    Lines after = mover.Sync();
    for (const std::string& l : after)
      ended = ended || StartsWith(l, "1-0 ") || StartsWith(l, "0-1 ") || StartsWith(l, "1/2-1/2 ");
    // A stalemate has no text: the game ends here too.
    ended = ended || NoLegalMove() || position.halfmove_clock >= 100;
    if (!ended && plies < 80) side[plies % 2]->Send("usermove " + m);
  }
  EXPECT_TRUE(plies == 80 || ended) << moves;
}

}  // namespace
}  // namespace wendimor::test
