// UCI over the real program: identification, searches and what arrives while one runs.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "protocol_fixture.h"
#include "testing/uci_score_checks.h"

namespace oskal::testing {
namespace {

const std::regex kInfo(R"(info depth (\d+) score (cp|mate) (-?\d+) time \d+ nodes \d+ pv( \S+)+)");

TEST(OskalUci, Identification) {
  Engine e;
  e.Send({"uci"});
  auto lines = e.Until("uciok");
  std::vector<std::string> expected = {"id name Oskal 5.4",
                                       "id author The Oskal developers",
                                       "option name Hash type spin default 16 min 2 max 128",
                                       "option name UCI_Elo type spin default 2600 min 1000 max 2600",
                                       "option name UCI_LimitStrength type check default false",
                                       "uciok"};
  EXPECT_EQ(lines, expected);
}

TEST(OskalUci, DepthFiveSearchReportsFromDepthTwo) {
  Engine e;
  e.Send({"uci", "position startpos moves e2e4 e7e5", "go depth 5"});
  auto lines = e.Until("bestmove ");
  ASSERT_FALSE(lines.empty());
  int infos = 0, lastDepth = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].rfind("info", 0) != 0) continue;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, kInfo)) << lines[i];
    int depth = std::stoi(m[1]);
    EXPECT_GE(depth, 2);
    EXPECT_GE(depth, lastDepth);
    lastDepth = depth;
    ++infos;
  }
  EXPECT_GT(infos, 0);
  EXPECT_EQ(lastDepth, 5);
  auto words = Words(lines.back());
  ASSERT_EQ(words.size(), 4u) << lines.back();
  EXPECT_EQ(words[2], "ponder");
  Referee r;
  ASSERT_TRUE(r.Play("e2e4") && r.Play("e7e5"));
  EXPECT_TRUE(r.Play(words[1])) << lines.back();
  EXPECT_TRUE(r.Play(words[3])) << lines.back();
}

TEST(OskalUci, RootPositionsByCase) {
  struct Case {
    const char* position;
    const char* bestmove;
    bool mateScore;
  } cases[] = {
      {"position fen rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "bestmove 0000", false},
      {"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "bestmove 0000", false},
      {"position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "bestmove d1d8", true},
  };
  Engine e;
  e.Send({"uci"});
  for (const Case& c : cases) {
    e.Send({c.position, "go depth 3"});
    auto lines = e.Until("bestmove");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(0, 13), c.bestmove) << c.position;
    bool mate = false;
    for (const auto& l : lines) {
      std::smatch m;
      if (std::regex_match(l, m, kInfo) && m[2] == "mate") mate = true;
    }
    EXPECT_EQ(mate, c.mateScore) << c.position;
  }
}

// A forced mate goes out in moves to the mate, negative for the side that is mated.
TEST(OskalUci, MateScoresAreMovesToTheMate) {
  struct Case {
    const char* position;
    const char* score;  // of the last info line
  } cases[] = {
      {"position fen 7k/8/5K2/8/8/8/8/R7 w - - 0 1", "mate 2"},
      {"position fen 7k/8/5K2/8/8/8/8/R7 b - - 0 1", "mate -2"},
  };
  Engine e;
  e.Send({"uci"});
  for (const Case& c : cases) {
    e.Send({c.position, "go movetime 1500"});
    auto lines = e.Until("bestmove");
    ASSERT_FALSE(lines.empty()) << c.position;
    std::string last = "(none)";
    for (const auto& l : lines)
      if (l.rfind("info ", 0) == 0) last = l;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(last, m, kInfo)) << last;
    EXPECT_EQ(m[2].str() + " " + m[3].str(), c.score) << c.position << ": " << last;
  }
}

// A mated first root move only bounds the position while later moves are
// unsearched: b3a4 and b3c4 are mated in 2, b3a3 only in 3; Kg6 is mated in
// 2, Kg7 only in 3. At 6300 nodes the search stops after b3a4 at depth 2,
// before b3a3: its line goes out as a bound, and the move played leads it.
TEST(OskalUci, MatedFirstRootMoveIsNoMateOfThePosition) {
  struct Case {
    const char* position;
    const char* go;
  } cases[] = {
      {"position fen 8/7p/p6P/P7/4k3/1K2p3/3p4/1q6 w - - 2 55", "go depth 2"},
      {"position fen 8/7p/p6P/P7/4k3/1K2p3/3p4/1q6 w - - 2 55", "go nodes 6300"},
      {"position fen 8/7p/p6P/P7/4k3/1K2p3/3p4/1q6 w - - 2 55", "go depth 6"},
      {"position fen 3Q4/7k/8/8/P6K/5BP1/8/8 b - - 0 69", "go depth 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.position) + ", " + c.go);
    Engine e;  // a fresh table: the node counts are its own
    e.Send({"uci", c.position, c.go});
    auto lines = e.Until("bestmove");
    ASSERT_FALSE(lines.empty());
    auto board = enginetest::chess::fromUciPosition(c.position);
    ASSERT_TRUE(board);
    EXPECT_EQ(enginetest::mateProofFaults(*board, lines), std::vector<std::string>{});
    std::string first;
    for (const auto& l : lines)
      if (auto pv = l.find(" pv "); l.rfind("info ", 0) == 0 && pv != std::string::npos) first = Words(l.substr(pv))[1];
    EXPECT_EQ(Words(lines.back())[1], first) << lines.back();
  }
}

// The game record holds 1000 moves: a list that fits is played whole, a longer
// one refused naming its length, not a move of it.
TEST(OskalUci, MoveListsLongerThanTheGameRecordAreRefused) {
  static const char* const kCycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  Engine e;
  e.Send({"uci"});
  e.Until("uciok");
  for (int plies : {999, 1000, 1001, 3000}) {
    std::string line = "position startpos moves";
    Referee r;
    for (int i = 0; i < plies; ++i) {
      line += std::string(" ") + kCycle[i % 4];
      ASSERT_TRUE(r.Play(kCycle[i % 4]));
    }
    e.Send({line, "go depth 3"});
    auto lines = e.Until("bestmove");
    ASSERT_FALSE(lines.empty()) << plies;
    if (plies <= 1000) {
      auto words = Words(lines.back());
      ASSERT_GE(words.size(), 2u) << lines.back();
      EXPECT_TRUE(r.Play(words[1])) << plies << ": " << lines.back();
      for (const auto& l : lines) EXPECT_NE(l.rfind("info string", 0), 0u) << l;
    } else {
      std::vector<std::string> expected = {
          "info string move list longer than the game record (1000 moves), position refused", "bestmove 0000"};
      EXPECT_EQ(lines, expected) << plies;
      e.Send({"go depth 3"});
      EXPECT_EQ(e.Until("bestmove"), std::vector<std::string>{"bestmove 0000"}) << plies;
    }
  }
}

TEST(OskalUci, RefusedPositionsAreAnsweredWithNoMove) {
  struct Case {
    const char* position;
    const char* note;
  } cases[] = {
      // d5e6 is no capture here (a knight, not a double-stepped pawn, stands on e5): illegal.
      {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6", "info string illegal move d5e6, position refused"},
      {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6 e5d3",
       "info string illegal move d5e6, position refused"},
      {"position startpos moves e2e4 e2e4", "info string illegal move e2e4, position refused"},
      {"position fen 8/8/8/8/8/8/8/4K3 w - - 0 1", "info string position refused: 8/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"position fen 4k3/8/8/8/8/8/8/8 w - - 0 1", "info string position refused: 4k3/8/8/8/8/8/8/8 w - - 0 1"},
      {"position fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1", "info string position refused: 4k3/8/8/8/8/8/8/4KK2 w - - 0 1"},
      {"position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "info string position refused: 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"},
      {"position fen 4k3/8/8/8/8/8/4K3 w - - 0 1", "info string position refused: 4k3/8/8/8/8/8/4K3 w - - 0 1"},
  };
  Engine e;
  e.Send({"uci"});
  e.Until("uciok");
  for (const Case& c : cases) {
    e.Send({c.position, "go depth 4"});
    auto lines = e.Until("bestmove");
    std::vector<std::string> expected = {c.note, "bestmove 0000"};
    EXPECT_EQ(lines, expected) << c.position;
  }
  // Every go answers so until a position is accepted; an infinite one holds it until "stop".
  e.Send({"go wtime 60000 btime 60000"});
  EXPECT_EQ(e.Until("bestmove"), std::vector<std::string>{"bestmove 0000"});
  e.Send({"go infinite"});
  EXPECT_TRUE(e.SyncUci().empty());
  e.Send({"stop"});
  EXPECT_EQ(e.Until("bestmove"), std::vector<std::string>{"bestmove 0000"});

  // Fields that cannot hold are dropped: castling rights without their rooks, an
  // en-passant square without the double-stepped pawn (d5e6 then takes the pawn).
  struct Played {
    const char* fen;
    std::vector<std::string> moves;
  } played[] = {
      {"4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", {}},
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", {"d5e6"}},
      {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", {}},
  };
  for (const Played& p : played) {
    std::string position = std::string("position fen ") + p.fen;
    Referee r(p.fen);
    if (!p.moves.empty()) position += " moves";
    for (const std::string& m : p.moves) {
      position += " " + m;
      ASSERT_TRUE(r.Play(m)) << m;
    }
    e.Send({position, "go depth 4"});
    auto lines = e.Until("bestmove");
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(r.Play(Words(lines.back())[1])) << p.fen << ": " << lines.back();
  }
}

TEST(OskalUci, InfiniteSearchAnswersIsreadyAndWaitsForStop) {
  Engine e;
  e.Send({"uci", "position startpos", "go infinite"});
  std::this_thread::sleep_for(300ms);
  e.Send({"isready"});
  EXPECT_TRUE(e.process.expect("readyok"));
  EXPECT_EQ(CountPrefix(e.process.before(), "bestmove"), 0);
  e.Send({"stop"});
  auto lines = e.Until("bestmove ");
  ASSERT_FALSE(lines.empty());
  Referee r;
  EXPECT_TRUE(r.Play(Words(lines.back())[1]));
  EXPECT_TRUE(e.SyncUci().empty());
}

TEST(OskalUci, InfiniteSearchThatEndsByItselfHoldsItsAnswer) {
  Engine e;
  // One move, then bare kings: the forty iterations take no time.
  e.Send({"uci", "position fen 7k/8/8/8/8/8/6q1/7K w - - 0 1", "go infinite"});
  std::this_thread::sleep_for(500ms);
  e.Send({"isready"});
  EXPECT_TRUE(e.process.expect("readyok"));
  EXPECT_EQ(CountPrefix(e.process.before(), "bestmove"), 0);
  e.Send({"stop"});
  auto lines = e.Until("bestmove ");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().substr(0, 13), "bestmove h1g2");
}

TEST(OskalUci, PonderhitGivesOneBestmove) {
  Engine e;
  e.Send({"uci", "position startpos moves e2e4", "go ponder wtime 60000 btime 60000"});
  std::this_thread::sleep_for(400ms);
  e.Send({"ponderhit"});
  auto lines = e.Until("bestmove ");
  ASSERT_FALSE(lines.empty());
  auto rest = e.SyncUci();
  EXPECT_EQ(CountPrefix(rest, "bestmove"), 0);
  // A ponder search that ends before the hit waits for it.
  e.Send({"position fen 7k/8/8/8/8/8/6q1/7K w - - 0 1", "go ponder wtime 60000 btime 60000"});
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(CountPrefix(e.SyncUci(), "bestmove"), 0);
  e.Send({"ponderhit"});
  lines = e.Until("bestmove ");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().substr(0, 13), "bestmove h1g2");
}

TEST(OskalUci, NodeAndMoveTimeLimitsEndTheSearch) {
  Engine e;
  e.Send({"uci", "position startpos", "go nodes 5000"});
  auto lines = e.Until("bestmove ");
  ASSERT_FALSE(lines.empty());
  for (const auto& l : lines) {
    std::smatch m;
    std::regex nodes(R"(info .* nodes (\d+) pv.*)");
    if (std::regex_match(l, m, nodes)) {
      EXPECT_LT(std::stoll(m[1]), 50000) << l;
    }
  }
  auto start = std::chrono::steady_clock::now();
  e.Send({"go movetime 300"});
  lines = e.Until("bestmove ");
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(lines.empty());
  EXPECT_GE(took, 250ms);
  e.Send({"go depth 2"});
  ASSERT_FALSE(e.Until("bestmove ").empty());
}

long ResidentKilobytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

TEST(OskalUci, HashOptionDuringASearchWaitsForIt) {
  Engine e;
  e.Send({"uci"});
  e.SyncUci();
  long before = ResidentKilobytes(e.process.pid());
  e.Send({"position startpos", "go infinite", "setoption name Hash value 64"});
  std::this_thread::sleep_for(400ms);
  long during = ResidentKilobytes(e.process.pid());
  EXPECT_LT(during - before, 32 * 1024);
  e.Send({"stop"});
  ASSERT_FALSE(e.Until("bestmove ").empty());
  e.SyncUci();
  long after = ResidentKilobytes(e.process.pid());
  EXPECT_GT(after - before, 48 * 1024);  // the 64 MB table is touched when it is made
}

TEST(OskalUci, CommandsDuringASearchAreServedAfterIt) {
  Engine e;
  e.Send({"uci", "position startpos", "go infinite"});
  std::this_thread::sleep_for(200ms);
  e.Send({"position startpos moves e2e4", "setoption name Hash value 8", "ucinewgame", "go depth 3", "isready"});
  EXPECT_TRUE(e.process.expect("readyok"));
  EXPECT_EQ(CountPrefix(e.process.before(), "bestmove"), 0);
  e.Send({"stop"});
  auto first = e.Until("bestmove ");
  ASSERT_FALSE(first.empty());
  Referee start;
  EXPECT_TRUE(start.Play(Words(first.back())[1]));
  auto second = e.Until("bestmove ");
  ASSERT_FALSE(second.empty());
  Referee after;
  ASSERT_TRUE(after.Play("e2e4"));
  EXPECT_TRUE(after.Play(Words(second.back())[1])) << second.back();
}

TEST(OskalUci, IsreadyAndQuitInOneWrite) {
  Engine e;
  e.process.send("uci\nisready\nquit");
  auto exit = e.process.readUntilExit();
  ASSERT_TRUE(exit.exited);
  EXPECT_EQ(exit.code, 0);
  EXPECT_NE(std::find(exit.lines.begin(), exit.lines.end(), "readyok"), exit.lines.end());
}

TEST(OskalUci, QuitDuringASearchAnswersFirst) {
  Engine e;
  e.Send({"uci", "position startpos", "go infinite"});
  std::this_thread::sleep_for(200ms);
  e.Send({"quit"});
  auto exit = e.process.readUntilExit();
  ASSERT_TRUE(exit.exited);
  EXPECT_EQ(exit.code, 0);
  EXPECT_EQ(CountPrefix(exit.lines, "bestmove "), 1);
}

TEST(OskalUci, ClosedInputEndsTheProgram) {
  for (bool searching : {false, true}) {
    Engine e;
    e.Send({"uci"});
    if (searching) e.Send({"go infinite"});
    e.process.closeInput();
    auto exit = e.process.readUntilExit();
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0);
    EXPECT_EQ(CountPrefix(exit.lines, "bestmove "), searching ? 1 : 0);
  }
}

}  // namespace
}  // namespace oskal::testing
