// The search over UCI: thinking lines, results, the book, input during a
// search, and a game between two processes.
#include <testing/engine_process.h>
#include <testing/scratch_dir.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "book/book_writer.h"
#include "fixture.h"
#include "session.h"

namespace wendimor::test {
namespace {

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A UCI session with the program in a folder of its own.
class Uci : public Session {
 public:
  explicit Uci(const std::string& dir, std::vector<std::string> args = {"uci", "egbboff"}) {
    EXPECT_TRUE(e.start(enginetest::programPath("wendimor"), args, dir));
    e.setXboardSession(false);
    e.send("uci");
    EXPECT_TRUE(e.expect("uciok"));
  }
};

TEST(WendimorUciSearch, MateInOneLinesAndResult) {
  enginetest::ScratchDir folder;
  Uci u(folder.path().string());
  u.Send("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  u.Send("go depth 4");
  Lines out = u.Until("bestmove");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.front(), "Nivel modo prof fija: 4");
  EXPECT_EQ(out.back(), "bestmove d1d8");
  const std::regex info(
      R"(^info depth \d+ seldepth \d+ score (cp -?\d+|mate -?\d+) time \d+ nodes \d+( nps \d+ hashfull \d+ )? pv ([a-h][1-8][a-h][1-8][nbrq]? )+$)");
  Lines depth4;
  for (const std::string& l : out) {
    if (!StartsWith(l, "info")) continue;
    EXPECT_TRUE(std::regex_match(l, info)) << l;
    if (StartsWith(l, "info depth 4 ")) depth4.push_back(l);
  }
  ASSERT_EQ(depth4.size(), 1u);  // no final line at a fixed depth
  EXPECT_NE(depth4[0].find("score mate 1 "), std::string::npos);
  EXPECT_NE(depth4[0].find(" pv d1d8 "), std::string::npos);
}

TEST(WendimorUciSearch, NoLegalMoveAnswersNullMove) {
  enginetest::ScratchDir folder;
  Uci u(folder.path().string());
  for (const char* fen : {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1"}) {
    u.Send(std::string("position fen ") + fen);
    u.Send("go depth 3");
    EXPECT_EQ(u.Until("bestmove").back(), "bestmove 0000") << fen;
  }
  // Also when the clock would stop the search.
  u.Send("go wtime 1000 btime 1000");
  EXPECT_EQ(u.Until("bestmove").back(), "bestmove 0000");
}

TEST(WendimorUciSearch, DeepSearchShowsTheRootMoves) {
  enginetest::ScratchDir folder;
  Uci u(folder.path().string());
  u.Send("position fen 8/8/4k3/8/8/8/4P3/4K3 w - - 0 1");
  u.Send("go depth 8");
  Lines out = u.Until("bestmove");
  const std::regex current(R"(^info currmove [a-h][1-8][a-h][1-8] currmovenumber \d+$)");
  std::size_t n = 0;
  for (const std::string& l : out)
    if (StartsWith(l, "info currmove")) {
      EXPECT_TRUE(std::regex_match(l, current)) << l;
      ++n;
    }
  EXPECT_GT(n, 0u);
  EXPECT_TRUE(std::regex_match(out.back(), std::regex(R"(^bestmove [a-h][1-8][a-h][1-8]( ponder [a-h][1-8][a-h][1-8])?$)")))
      << out.back();
}

TEST(WendimorUciSearch, BookMovesAndTheTenthMiss) {
  enginetest::ScratchDir folder;
  ASSERT_TRUE(WriteBookKeys(folder.path().string()));
  std::string error;
  std::vector<std::uint8_t> bytes = BuildBook({"e2e4"}, error);
  folder.write("mainbook.bin", std::string(bytes.begin(), bytes.end()));
  Uci u(folder.path().string());
  u.Send("position startpos");
  u.Send("go wtime 60000 btime 60000");
  Lines out = u.Until("bestmove");
  EXPECT_EQ(out.back(), "bestmove e2e4");
  EXPECT_EQ(out[out.size() - 2], "info string book move e2e4");
  // Nine misses still probe; the tenth ends probing until the next new game
  // ("position startpos" starts a new game too, so the set-ups use the FEN).
  const std::string start = std::string("position fen ") + kStartFen;
  for (int i = 0; i < 10; ++i) {
    u.Send(start + " moves d2d4");
    u.Send("go depth 1");
    u.Until("bestmove");
    if (i == 8) {
      u.Send(start);
      u.Send("go depth 1");
      EXPECT_EQ(u.Until("bestmove").back(), "bestmove e2e4");
    }
  }
  u.Send(start);
  u.Send("go depth 1");
  out = u.Until("bestmove");
  EXPECT_EQ(CountPrefix(out, "info string book move"), 0u);
  u.Send("ucinewgame");
  u.Send(start);
  u.Send("go depth 1");
  EXPECT_EQ(u.Until("bestmove").back(), "bestmove e2e4");
}

// What an interface sends while a search runs; each case ends with exactly one bestmove.
TEST(WendimorUciSearch, InputDuringTheSearchNoBestmoveWithinShortWindow) {
  struct Case {
    const char* name;
    const char* fen;
    const char* go;
    const char* during;      // sent while searching ("" for none)
    const char* answer;      // line expected before the bestmove ("" for none)
    bool stop;               // a "stop" is needed for the bestmove
    const char* after;       // line expected after the bestmove ("" for none)
  };
  const char* kMate = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
  const Case cases[] = {
      {"infinite", kStartFen, "go infinite", "", "", true, ""},
      {"infinite mate in one", kMate, "go infinite", "", "", true, ""},
      {"isready", kStartFen, "go infinite", "isready", "readyok", true, ""},
      {"setoption waits", kStartFen, "go infinite", "setoption name Hash value 64", "", true,
       "Hash size set to 64MB(1677721 positions)."},
      {"position and go wait", kStartFen, "go infinite", "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\ngo depth 2", "",
       true, "bestmove 0000"},
      {"ponderhit", kStartFen, "go ponder wtime 60000 btime 60000", "ponderhit", "pondering off", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enginetest::ScratchDir folder;
    Uci u(folder.path().string());
    u.Send(std::string("position fen ") + c.fen);
    u.Send(c.go);
    Lines seen;
    EXPECT_TRUE(u.Quiet("bestmove", milliseconds(400), &seen));
    std::string during = c.during;
    for (std::size_t start = 0; start < during.size();) {
      std::size_t end = during.find('\n', start);
      if (end == std::string::npos) end = during.size();
      u.Send(during.substr(start, end - start));
      start = end + 1;
    }
    if (*c.answer) {
      u.Until(c.answer);
      EXPECT_TRUE(u.Quiet("bestmove", milliseconds(300)));
    }
    if (c.stop) u.Send("stop");
    Lines out = u.Until("bestmove");
    if (*c.after) {
      EXPECT_EQ(CountPrefix(out, "Hash size"), 0u);
      u.Until(c.after);
    }
    u.Send("isready");
    Lines rest = u.Until("readyok");
    EXPECT_EQ(CountPrefix(rest, "bestmove"), 0u);
    EXPECT_EQ(CountPrefix(out, "bestmove"), 1u);
  }
}

TEST(WendimorUciSearch, QuitAndEndOfInputDuringASearchNoBestmoveWithinShortWindow) {
  for (bool quit : {true, false}) {
    enginetest::ScratchDir folder;
    Uci u(folder.path().string());
    u.Send("go infinite");
    EXPECT_TRUE(u.Quiet("bestmove", milliseconds(300)));
    if (quit) u.Send("quit");
    enginetest::ExitResult r = u.e.readUntilExit();
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(CountPrefix(r.lines, "bestmove"), 1u) << quit;
  }
}

TEST(WendimorUciSearch, TimedSearchAnswersInTime) {
  enginetest::ScratchDir folder;
  Uci u(folder.path().string());
  u.Send("position startpos moves e2e4 e7e5 g1f3 b8c6");
  u.Send("go wtime 60000 btime 60000");
  Lines out = u.Until("bestmove");
  EXPECT_EQ(CountPrefix(out, "bestmove"), 1u);
}

// A search stopped before its first move shows no empty "pv" field.
TEST(WendimorUciSearch, StopBeforeTheFirstMoveShowsNoEmptyLine) {
  enginetest::ScratchDir folder;
  Uci u(folder.path().string());
  u.Send("position startpos");
  u.Send("go infinite");
  u.Send("stop");
  Lines out = u.Until("bestmove");
  for (const std::string& l : out) {
    if (!StartsWith(l, "info ")) continue;
    std::vector<std::string> words = Words(l);
    auto pv = std::find(words.begin(), words.end(), "pv");
    if (pv != words.end()) {
      EXPECT_NE(pv + 1, words.end()) << l;
    }
  }
  EXPECT_TRUE(std::regex_match(out.back(), std::regex(R"(^bestmove [a-h][1-8][a-h][1-8]( ponder [a-h][1-8][a-h][1-8])?$)"))) << out.back();
}

// "go nodes" stops in the middle of an iteration, as the clock does, also after
// a longer search has filled the tables.
TEST(WendimorUciSearch, NodeLimitEndsTheSearchNearTheLimit) {
  enginetest::ScratchDir folder;
  Uci u(folder.path().string());
  u.Send("position startpos moves e2e4 e7e5 g1f3 b8c6");
  u.Send("go depth 7");
  u.Until("bestmove");
  for (int limit : {5000, 20000}) {
    u.Send("go nodes " + std::to_string(limit));
    Lines out = u.Until("bestmove");
    std::int64_t nodes = -1;
    const std::regex counted(R"(^info .* nodes (\d+) .*)");
    std::smatch m;
    for (const std::string& l : out)
      if (std::regex_match(l, m, counted)) nodes = std::stoll(m[1]);
    EXPECT_GE(nodes, limit);
    EXPECT_LE(nodes, limit + 3000) << "go nodes " << limit;
  }
}

// The main table between searches: each search lowers the depth of the
// entries earlier ones stored by one, so a repeated search of the start
// position answers its early iterations from the table after one search in
// between and nothing after seven (all its entries empty then, however many
// searches follow); "ucinewgame" and a new "Hash" size empty the table.
TEST(WendimorUciSearch, RepeatedSearchReadsTheTableAsAgedByTheSearchesBetween) {
  // (depth, nodes) of each "info depth" line of a depth 7 search of the start
  // position that follows a first one and the commands given.
  const auto repeat = [](const std::vector<std::string>& between) {
    enginetest::ScratchDir folder;
    Uci u(folder.path().string());
    u.Send("position startpos");
    u.Send("go depth 7");
    u.Until("bestmove");
    for (const std::string& line : between) {
      u.Send(line);
      if (StartsWith(line, "go")) u.Until("bestmove");
    }
    u.Send("position startpos");
    u.Send("go depth 7");
    std::vector<std::pair<int, long>> counts;
    const std::regex counted(R"(^info depth (\d+) .* nodes (\d+) .*)");
    std::smatch m;
    for (const std::string& l : u.Until("bestmove"))
      if (std::regex_match(l, m, counted)) counts.emplace_back(std::stoi(m[1]), std::stol(m[2]));
    return counts;
  };
  const auto searches = [](int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) {
      lines.push_back("position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
      lines.push_back("go depth 1");
    }
    return lines;
  };
  // Nodes of the first depth 5 line.
  const auto depth5 = [](const std::vector<std::pair<int, long>>& counts) {
    for (const auto& [depth, nodes] : counts)
      if (depth == 5) return nodes;
    ADD_FAILURE() << "no depth 5 line";
    return -1L;
  };
  EXPECT_LT(depth5(repeat(searches(1))), 1000);  // a pass over the root moves per iteration
  const auto aged_out = repeat(searches(6));
  EXPECT_GT(depth5(aged_out), 1000);
  EXPECT_EQ(repeat(searches(40)), aged_out);
  EXPECT_GT(depth5(repeat({"ucinewgame"})), 1000);
  EXPECT_GT(depth5(repeat({"setoption name Hash value 16"})), 1000);
}

// --- Positions the engine cannot take, and fields it drops.

class WendimorPositions : public WendimorTest {};

TEST_F(WendimorPositions, RefusedPositionsAnswerTheNullMove) {
  struct Case {
    std::string position;
    std::string refusal;  // the info string
  };
  const Case cases[] = {
      {"fen 8/8/8/8/8/8/8/4K3 w - - 0 1", "(no black king): 8/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"fen 4k3/8/8/8/8/8/8/8 w - - 0 1", "(no white king): 4k3/8/8/8/8/8/8/8 w - - 0 1"},
      {"fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1", "(more than one white king): 4k3/8/8/8/8/8/8/4KK2 w - - 0 1"},
      {"fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",
       "(the side not to move is in check): 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"},
      {"fen P3k3/8/8/8/8/8/8/4K3 b - - 0 1", "(a pawn on the first or last rank): P3k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1", "(a malformed side to move): 4k3/8/8/8/8/8/8/4K3 x - - 0 1"},
      {"fen 4k3/8/8/9/8/8/8/4K3 w - - 0 1", "(a malformed board field): 4k3/8/8/9/8/8/8/4K3 w - - 0 1"},
      // No black pawn made a double step to e5: e6 is no en-passant square and
      // d5e6 no move; the moves after it are not played either.
      {"fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6", "(illegal move d5e6)"},
      {"fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6 e5d3", "(illegal move d5e6)"},
      {"startpos moves e2e4 e7e5 e1e2 e8e7 e2e1 e7e6 e1e8", "(illegal move e1e8)"},
  };
  for (const Case& c : cases) {
    enginetest::ScratchDir folder;
    Uci u(folder.path().string());
    u.Send("position " + c.position);
    u.Send("go depth 4");
    Lines out = u.Until("bestmove");
    EXPECT_EQ(out.back(), "bestmove 0000") << c.position;
    EXPECT_EQ(out.front(), "info string Position refused " + c.refusal);
    // Every go until a valid position arrives.
    u.Send("go wtime 1000 btime 1000");
    EXPECT_EQ(u.Until("bestmove").back(), "bestmove 0000") << c.position;
    u.Send("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    u.Send("go depth 2");
    out = u.Until("bestmove");
    EXPECT_EQ(CountPrefix(out, "info string"), 0u);
    SetFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    EXPECT_TRUE(PlayText(Words(out.back()).at(1))) << out.back();
  }
}

// An open-ended go on a refused position holds its answer until "stop".
TEST(WendimorUciSearch, RefusedPositionHoldsAnInfiniteAnswerUntilStop) {
  for (const char* go : {"go infinite", "go ponder wtime 1000 btime 1000"}) {
    enginetest::ScratchDir folder;
    Uci u(folder.path().string());
    u.Send("position fen 8/8/8/8/8/8/8/4K3 w - - 0 1");
    u.Send(go);
    u.Send("isready");
    u.Until("readyok");
    EXPECT_TRUE(u.Quiet("bestmove", milliseconds(300))) << go;
    u.Send("stop");
    EXPECT_EQ(u.Until("bestmove").back(), "bestmove 0000") << go;
  }
}

// Rights without their rook and an en-passant square without the pawn that
// passed it are dropped; the rest of the FEN is played.
TEST_F(WendimorPositions, DroppedFieldsLeaveAPlayablePosition) {
  struct Case {
    std::string fen, moves;
    std::string shown;  // the position afterwards
  };
  const Case cases[] = {
      {"4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", "", "4k2r/8/8/8/8/8/8/4K3 b k - 0 1"},
      {"4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", "e8g8", "5rk1/8/8/8/8/8/8/4K3 w - - 1 2"},
      {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", "", "4k3/8/8/3Pn3/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", "d5d6 e5d3", "4k3/8/3P4/8/8/3n4/8/4K3 w - - 1 2"},
      // The pawn that passed e6 is there: the capture takes it.
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "d5e6", "4k3/8/4P3/8/8/8/8/4K3 b - - 0 1"},
      // e6 or e7 occupied: no en-passant square.
      {"4k3/4r3/8/3Pp3/8/8/8/4K3 w - e6 0 1", "", "4k3/4r3/8/3Pp3/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4e3", "4k3/8/8/8/8/4p3/8/4K3 w - - 0 2"},
  };
  for (const Case& c : cases) {
    enginetest::ScratchDir folder;
    Uci u(folder.path().string());
    u.Send("position fen " + c.fen + (c.moves.empty() ? "" : " moves " + c.moves));
    u.Send("pos");
    u.Send("go depth 4");
    Lines out = u.Until("bestmove");
    EXPECT_EQ(CountPrefix(out, "info string"), 0u) << c.fen;
    EXPECT_NE(std::find(out.begin(), out.end(), c.shown), out.end()) << c.fen << " " << c.moves;
    SetFen(c.shown);
    EXPECT_TRUE(PlayText(Words(out.back()).at(1))) << out.back();
  }
}

// --- Commands written in one go, as a pipelining interface does.

class WendimorPipelined : public WendimorTest {};

// Each "go" gets one bestmove, in order, legal on its own board; the boards
// differ in the side to move, so no answer passes for the other's. A "stop"
// or "quit" written behind a waiting "go" is for the search that "go" starts.
TEST_F(WendimorPipelined, EveryGoGetsItsBestmoveInOrder) {
  const std::string kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
  const std::string kMiddle = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9";
  const std::string kMiddleA3 = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/P1N1PN2/1P3PPP/R2QKB1R b KQ - 0 9";
  struct Case {
    const char* name;
    std::string text;                 // written at once
    std::vector<std::string> boards;  // the board of each bestmove, in order
  };
  const Case cases[] = {
      {"a stop behind a waiting go infinite",
       "position startpos\ngo depth 1\nisready\nposition startpos moves e2e4\ngo infinite\nstop\nisready\n",
       {kStartFen, kAfterE4}},
      {"bounded searches one after the other",
       "position fen " + kMiddle + "\ngo movetime 200\nposition fen " + kMiddleA3 + "\ngo movetime 200\nisready\n",
       {kMiddle, kMiddleA3}},
      {"a waiting board ends an infinite search",
       "position startpos\ngo infinite\nposition startpos moves e2e4\ngo depth 2\n", {kStartFen, kAfterE4}},
      {"a waiting search ends a ponder search",
       "position startpos\ngo ponder wtime 60000 btime 60000\nposition startpos moves e2e4\ngo depth 2\n",
       {kStartFen, kAfterE4}},
      {"quit behind a waiting go infinite",
       "position startpos\ngo depth 3\nposition startpos moves e2e4\ngo infinite\nquit\n", {kStartFen, kAfterE4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enginetest::ScratchDir folder;
    Uci u(folder.path().string());
    ASSERT_TRUE(u.e.sendRaw(c.text));
    for (const std::string& board : c.boards) {
      Lines out = u.Until("bestmove");
      if (out.empty() || !StartsWith(out.back(), "bestmove")) break;
      std::vector<std::string> answer = Words(out.back());
      ASSERT_GE(answer.size(), 2u) << out.back();
      SetFen(board);
      EXPECT_TRUE(PlayText(answer[1])) << out.back() << " on " << board;
    }
    u.Send("quit");
    enginetest::ExitResult r = u.e.readUntilExit();
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(CountPrefix(r.lines, "bestmove"), 0u);
  }
}

// --- A game between two processes, every move checked by our generator.

class WendimorGames : public WendimorTest {};

TEST_F(WendimorGames, UciGameBetweenTwoProcesses) {
  enginetest::ScratchDir folder;
  Uci white(folder.path().string()), black(folder.path().string());
  Uci* side[2] = {&white, &black};
  std::string moves;
  int plies = 0;
  while (plies < 80 && !NoLegalMove() && position.halfmove_clock < 100) {
    Uci& u = *side[plies % 2];
    u.Send("position startpos" + (moves.empty() ? std::string() : " moves" + moves));
    u.Send("go depth 3");
    Lines out = u.Until("bestmove");
    std::vector<std::string> answer = Words(out.back());
    ASSERT_GE(answer.size(), 2u) << out.back();
    ASSERT_TRUE(PlayText(answer[1])) << answer[1] << " after" << moves;
    moves += " " + answer[1];
    ++plies;
  }
  EXPECT_TRUE(plies == 80 || NoLegalMove() || position.halfmove_clock >= 100) << moves;
}

}  // namespace
}  // namespace wendimor::test
