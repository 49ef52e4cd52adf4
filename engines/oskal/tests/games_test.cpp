// Refereed games between two processes over each protocol, the start-up
// files, a second search thread, and malformed input.
#include <gtest/gtest.h>

#include <random>

#include "protocol_fixture.h"

namespace oskal::testing {
namespace {

// Plays up to `plies` between two UCI processes on short clocks; every answer is checked legal.
int PlayUciGame(Engine (&engines)[2], int plies) {
  Referee r;
  std::int64_t clock[2] = {3000, 3000};
  int played = 0;
  for (; played < plies && !r.Over(); ++played) {
    int side = r.black ? 1 : 0;
    Engine& e = engines[side];
    e.Send({"position startpos" + (r.moves.empty() ? "" : " moves" + r.MoveList()),
            "go wtime " + std::to_string(clock[0]) + " btime " + std::to_string(clock[1]) + " winc 50 binc 50"});
    auto start = std::chrono::steady_clock::now();
    auto lines = e.Until("bestmove ");
    if (lines.empty()) break;
    auto used = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    clock[side] = std::max<std::int64_t>(clock[side] + 50 - used, 100);
    auto words = Words(lines.back());
    EXPECT_GE(words.size(), 2u) << lines.back();
    if (words.size() < 2 || !r.Play(words[1])) {
      ADD_FAILURE() << "illegal " << lines.back() << " after" << r.MoveList();
      break;
    }
  }
  return played;
}

TEST(OskalGames, TwoProcessesOverUci) {
  Engine engines[2];
  for (Engine& e : engines) {
    e.Send({"uci", "setoption name Hash value 8", "ucinewgame"});
    e.SyncUci();
  }
  int plies = PlayUciGame(engines, 80);
  EXPECT_GT(plies, 10);
  for (Engine& e : engines) {
    e.Send({"quit"});
    auto exit = e.process.readUntilExit();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0);
  }
}

TEST(OskalGames, TwoProcessesOverXBoard) {
  Engine engines[2];
  for (Engine& e : engines) {
    e.Send({"xboard", "protover 2"});
    e.Until("feature ");
    e.Send({"new", "level 0 1 0", "post", "hard", "force"});
  }
  Referee r;
  // White's engine leaves force mode with "go"; then each move goes to the other side.
  engines[0].Send({"time 300", "otim 300", "go"});
  int plies = 0;
  std::string result;
  while (plies < 80) {
    Engine& mover = engines[r.black ? 1 : 0];
    Engine& other = engines[r.black ? 0 : 1];
    auto found = mover.process.expectMatch(R"((move \S+)|(1-0|0-1|1/2-1/2) \{.*\})");
    ASSERT_TRUE(found) << "no move after" << r.MoveList();
    if (found->rfind("move ", 0) != 0) {
      result = *found;
      break;
    }
    std::string move = found->substr(5);
    ASSERT_TRUE(r.Play(move)) << "illegal " << move << " after" << r.MoveList();
    ++plies;
    if (r.Over()) break;
    if (plies == 1) other.Send({"time 300", "otim 300", "usermove " + move, "go"});
    else other.Send({"time 300", "otim 300", "usermove " + move});
  }
  EXPECT_TRUE(plies >= 80 || r.Over() || !result.empty()) << r.MoveList();
  for (Engine& e : engines) {
    e.Send({"quit"});
    auto exit = e.process.readUntilExit();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0);
  }
}

// Runs the copy with its standard error in a file; returns the exit and that text.
std::pair<enginetest::ExitResult, std::string> RunCopy(ProgramCopy& copy) {
  enginetest::EngineProcess p;
  std::string errors = copy.dir.file("stderr.txt");
  EXPECT_TRUE(p.start("/bin/sh", {"-c", "exec \"" + copy.path + "\" 2>\"" + errors + "\""}, copy.dir.path().string()));
  auto exit = p.readUntilExit();
  return {exit, enginetest::ScratchDir::read(errors)};
}

TEST(OskalStartup, MissingSettingsFile) {
  ProgramCopy copy(nullptr);
  auto [exit, errors] = RunCopy(copy);
  ASSERT_TRUE(exit.exited);
  EXPECT_EQ(exit.code, 1);
  EXPECT_TRUE(exit.lines.empty());
  EXPECT_EQ(errors, "ERROR: Cannot find INI file\n");
}

TEST(OskalStartup, MissingOrCutDataFile) {
  for (bool cut : {false, true}) {
    ProgramCopy copy("HASH_TABLE=16\n", false);
    if (cut) {
      std::string data = enginetest::ScratchDir::read(
          std::filesystem::path(enginetest::programPath("oskal")).parent_path() / "Oskal.dat");
      ASSERT_GT(data.size(), 1000u);
      copy.dir.write("Oskal.dat", data.substr(0, data.size() / 2));
    }
    auto [exit, errors] = RunCopy(copy);
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 1);
    EXPECT_TRUE(exit.lines.empty());
    EXPECT_EQ(errors, "ERROR: Cannot find the file \"Oskal.dat\"\n") << (cut ? "cut" : "missing");
  }
}

TEST(OskalStartup, SettingsFileBesideTheProgramNotInTheWorkingFolder) {
  ProgramCopy copy("HASH_TABLE=8\n");
  enginetest::ScratchDir elsewhere;
  Engine e(copy.path, elsewhere.path().string());
  e.Send({"uci", "isready"});
  EXPECT_TRUE(e.process.expect("readyok"));
}

TEST(OskalStartup, SecondSearchThreadInLongSearches) {
  ProgramCopy copy("CPU_THREADS=2\n");
  Engine e(copy.path);
  e.Send({"uci", "position startpos moves e2e4", "go movetime 2000"});
  auto lines = e.Until("bestmove ");
  ASSERT_FALSE(lines.empty());
  Referee r;
  ASSERT_TRUE(r.Play("e2e4"));
  EXPECT_TRUE(r.Play(Words(lines.back())[1]));
  e.Send({"xboard", "protover 2", "new", "post", "time 2000", "usermove d2d4"});
  auto x = e.Until("move ");
  ASSERT_FALSE(x.empty());
  Referee r2;
  ASSERT_TRUE(r2.Play("d2d4"));
  EXPECT_TRUE(r2.Play(x.back().substr(5)));
  e.Send({"analyze"});
  std::this_thread::sleep_for(1500ms);
  e.Send({"usermove e7e5", "exit"});
  EXPECT_EQ(CountPrefix(e.SyncXBoard(), "move"), 0);
}

std::vector<std::string> MalformedLines(std::uint32_t seed) {
  std::vector<std::string> lines = {
      "", "\r", "   ", std::string(10000, 'x'), std::string(5000, ' ') + "ping 1", std::string("go\0 depth", 9),
      "position", "position fen", "position fen garbage", "position startpos moves e2e5 zz",
      "position fen 8/8/8/8/8/8/8/8 w - - 0 1 moves a1a2", "position startpos moves" + std::string(2000, ' '),
      "position startpos moves " + std::string(10000, 'e'), "go", "go depth -5", "go depth 99999999999",
      "go wtime -1 btime -1 winc -5 binc -5", "go movetime -5", "go movestogo -3 wtime 100 btime 100",
      "go nodes 99999999999999999999", "go wtime x btime", "stop", "ponderhit", "setoption", "setoption name",
      "setoption name Hash value", "setoption name Hash value -1", "setoption name Hash value 99999999999",
      "setoption name UCI_Elo value 5", "setoption name UCI_LimitStrength value true",
      "setoption name UCI_LimitStrength value false", "usermove", "usermove e2e5", "usermove " + std::string(3000, 'e'),
      "setboard", "setboard 8/8/8/8/8/8/8/8 w - - 0 1", "setboard kkkkkkkk/8/8/8/8/8/8/K7 w - - 0 1",
      "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "setboard " + std::string(5000, '1'),
      "time -100", "time 99999999999999999", "otim -5", "level -1 -1 -1", "level 99999999 99999999 99999999",
      "level 40 5:99 0", "level x y z", "ping", "perft", "perft x", "perft -3", "undo", "remove", "undo", "force",
      "go", "new", "?", ".", "hard", "easy", "post", "nopost", "analyze", "exit", "result", "sd 4", "st 1",
      "\x01\x02\x03", "\xff\xfe",
  };
  std::mt19937 rng(seed);
  for (int i = 0; i < 40; ++i) {
    std::string line;
    for (int n = static_cast<int>(rng() % 100); n > 0; --n) {
      char c = static_cast<char>(rng() % 256);
      line.push_back(c == '\n' ? 'n' : c);
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(OskalRobustness, MalformedLinesLeaveItAnswering) {
  struct Mode {
    const char* name;
    std::vector<std::string> enter;
    const char* probe;
    const char* answer;
  } modes[] = {
      {"xboard", {"xboard", "protover 2", "new", "force"}, "ping 77", "pong 77"},
      {"uci", {"uci"}, "isready", "readyok"},
  };
  std::uint32_t seed = 7;
  for (const Mode& mode : modes) {
    Engine e;
    for (const auto& l : mode.enter) e.process.send(l);
    for (const auto& l : MalformedLines(seed++)) {
      if (std::string(mode.name) == "uci" && l.rfind("go", 0) == 0 && l.find("depth") == std::string::npos &&
          l.find("nodes") == std::string::npos && l != "go")
        continue;  // a clockless "go" is a one-ply search: still fine, but keep the run short
      e.process.send(l);
    }
    if (std::string(mode.name) == "uci") e.process.send("stop");
    else e.process.send("exit");
    e.process.send(mode.probe);
    EXPECT_TRUE(e.process.expect(mode.answer, enginetest::scaled(60s))) << mode.name;
    e.Send({"quit"});
    auto exit = e.process.readUntilExit();
    EXPECT_TRUE(exit.exited) << mode.name;
    EXPECT_EQ(exit.code, 0) << mode.name;
  }
}

}  // namespace
}  // namespace oskal::testing
