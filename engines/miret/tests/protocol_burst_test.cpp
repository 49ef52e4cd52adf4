// Bursts of random valid and malformed UCI and XBoard lines, sent while searches run:
// options, positions, take-backs in every state, colour changes, analysis and set-ups.
// The program must not crash, hang or play a move that is illegal in its position.
//
// The lines come from a seeded generator (MIRET_BURST_SEED sets the seed, MIRET_BURSTS
// the number of bursts of each protocol); the seed is printed so a failure can be rerun.
// Which position the engine is in is followed by a model of the commands; an engine
// move may have been played between any two commands sent since the last answered
// "ping" or "isready", so the model keeps every position the order allows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "app/xboard.h"
#include "board/move_text.h"
#include "move_check.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace miret {
namespace {

using enginetest::EngineProcess;
using Lines = std::vector<std::string>;

// Legal positions rich in castling, en passant, promotion and check; one with a single
// legal move and one without any.
const Lines Fens = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
    "8/P6k/8/8/8/8/p6K/8 w - - 0 1",
    "8/8/8/4k3/8/8/8/KQ6 w - - 0 1",
    "7k/8/8/8/8/8/6q1/7K w - - 0 1",
    "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
};

class Random {
 public:
  explicit Random(uint32_t seed) : generator(seed) {}
  int below(int n) { return int(generator() % uint32_t(n)); }
  bool percent(int p) { return below(100) < p; }
  const std::string& pick(const Lines& lines) { return lines[size_t(below(int(lines.size())))]; }
  std::string number(int low, int high) { return std::to_string(low + below(high - low + 1)); }
  // Words that no command, option or square text can be.
  std::string junk(int length) {
    static const std::string Letters = "!#%&*+-=@^~xyzXYZ0189";
    std::string text;
    for (int i = 0; i < length; ++i) text += i % 7 == 6 ? ' ' : Letters[size_t(below(int(Letters.size())))];
    return text;
  }

 private:
  std::mt19937 generator;
};

// A position the engine may be in: a set-up and the game moves since, each with its mover.
struct World {
  std::string fen = StartFen;
  std::vector<std::pair<Move, int>> moves;
  int toMove = White;
  bool refused = false;  // a "position" with an illegal move: only "bestmove 0000" answers it

  std::string id() const {
    std::string text = fen + "|" + std::to_string(toMove) + (refused ? "|refused" : "");
    for (auto [m, mover] : moves) text += " " + std::to_string(m) + "/" + std::to_string(mover);
    return text;
  }
  // The position on the test's board.
  Position& board() const {
    Position& pos = test::setUp(fen);
    for (auto [m, mover] : moves) {
      pos.sideToMove = mover == White ? pos.white : pos.black;
      pos.sideToMove->makeMove(m);
    }
    pos.sideToMove = toMove == White ? pos.white : pos.black;
    return pos;
  }
  // The move played as the engine plays a game move (with its check flag).
  World after(Move m) const {
    Position& pos = board();
    Side& side = *pos.sideToMove;
    if (side.pieces[movePiece(m)]->givesCheck(m)) m |= CheckFlag;
    World next = *this;
    next.moves.emplace_back(m, toMove);
    next.toMove = 1 - toMove;
    return next;
  }
  static World setUp(const std::string& fen) {
    World w;
    w.fen = fen;
    w.toMove = test::setUp(fen).sideToMove->colour;
    return w;
  }
};

// The legal move the text names, as the generator gives it; 0 when none.
Move legalMove(const World& w, const std::string& text) {
  Position& pos = w.board();
  MoveList legal;
  pos.sideToMove->generateLegal(legal);
  for (int i = 0; i < legal.count; ++i)
    if (coordinateText(legal.entries[i].move) == text) return legal.entries[i].move;
  return 0;
}

// Takes back the last game move as its mover, who is then to move.
void takeBack(World& w) {
  if (w.moves.empty()) return;
  w.toMove = w.moves.back().second;
  w.moves.pop_back();
}

// An opponent's move as the XBoard front end takes it.
World afterUserMove(const World& w, const std::string& text) {
  Position& pos = w.board();
  Move m = readCoordinateMove(pos, text);
  if (!m || !pos.sideToMove->isPossible(m) || !isLegalMove(*pos.sideToMove, m)) return w;
  return w.after(m);
}

World afterXBoardLine(const World& w, const std::string& line) {
  std::istringstream words(line);
  std::string command, text;
  words >> command;
  World next = w;
  if (command == "new") return World();
  if (command.compare(0, 8, "setboard") == 0) return World::setUp(line.substr(9));
  if (command == "usermove") return words >> text ? afterUserMove(w, text) : w;
  if (command == "undo") takeBack(next);
  if (command == "remove" && next.moves.size() >= 2) {
    takeBack(next);
    takeBack(next);
  }
  if (command == "black" || command == "white") next.toMove = command == "white" ? White : Black;
  if (command == "playother") next.toMove = 1 - next.toMove;
  if (readSquaresOnly(command)) return afterUserMove(w, command);
  return next;
}

World afterUciLine(const World& w, const std::string& line) {
  std::istringstream words(line);
  std::string command, word;
  words >> command;
  if (command == "ucinewgame") {
    // A new game is no position: a refusal lasts until the next "position".
    World fresh;
    fresh.refused = w.refused;
    return fresh;
  }
  if (command != "position") return w;
  words >> word;
  World next;
  if (word == "startpos") {
    word.clear();
    words >> word;
  } else if (word == "fen") {
    std::string fen;
    while (words >> word && word != "moves") fen += " " + word;
    next = World::setUp(fen);
  } else {
    return w;
  }
  if (word != "moves") return next;
  while (words >> word) {
    Position& pos = next.board();
    Move m = readCoordinateMove(pos, word);
    MoveList legal;
    pos.sideToMove->generateLegal(legal);
    if (!m || !legal.containsMove(m)) {
      next.refused = true;
      break;
    }
    next = next.after(m);
  }
  return next;
}

// The positions the engine may be in (none known after a burst too tangled to follow).
using Worlds = std::optional<std::vector<World>>;

// Follows commands sent between two answered syncs while the engine printed `moves`,
// each played between any two of the commands. Empty with `failure` set when a move is
// legal in no position the order allows.
Worlds follow(const Worlds& worlds, const Lines& commands, const Lines& moves, std::string& failure) {
  constexpr size_t MostStates = 256;
  if (!worlds) return worlds;
  std::vector<std::pair<World, size_t>> states;
  std::set<std::string> seen;
  auto add = [&](World w, size_t played) {
    if (seen.insert(w.id() + "#" + std::to_string(played)).second) states.emplace_back(std::move(w), played);
  };
  for (const World& w : *worlds) add(w, 0);
  auto playMoves = [&] {
    for (size_t i = 0; i < states.size(); ++i) {
      auto [w, played] = states[i];
      if (played == moves.size()) continue;
      if (Move m = legalMove(w, moves[played])) add(w.after(m), played + 1);
    }
  };
  for (const std::string& command : commands) {
    playMoves();
    auto before = std::move(states);
    states.clear();
    seen.clear();
    for (auto& [w, played] : before) add(afterXBoardLine(w, command), played);
    if (states.size() > MostStates) return std::nullopt;
  }
  playMoves();
  std::vector<World> next;
  for (auto& [w, played] : states)
    if (played == moves.size()) next.push_back(w);
  if (next.empty()) {
    failure = "no position allows the moves";
    for (const std::string& m : moves) failure += " " + m;
  }
  if (next.size() > MostStates) return std::nullopt;
  return next;
}

class Bursts : public ::testing::Test {
 protected:
  static uint32_t setting(const char* name, uint32_t fallback) {
    const char* text = std::getenv(name);
    return text ? uint32_t(std::strtoul(text, nullptr, 10)) : fallback;
  }
  void SetUp() override {
    seed = setting("MIRET_BURST_SEED", 20261215);
    bursts = int(setting("MIRET_BURSTS", 150));
    std::cout << "burst seed " << seed << " (MIRET_BURST_SEED), " << bursts << " bursts" << std::endl;
    RecordProperty("seed", std::to_string(seed));
  }
  bool start(const std::string& mode) {
    return engine.start(enginetest::programPath("miret"), {mode}, folder.path().string());
  }
  // A session that ended: by "quit" it exits cleanly; otherwise it crashed or hung.
  std::string ended(bool quitSent) {
    enginetest::ExitResult end = engine.readUntilExit();
    if (quitSent && end.exited && end.code == 0) return "";
    std::ostringstream why;
    why << (end.exited ? end.signal ? "killed by signal " + std::to_string(end.signal)
                                    : "exited with code " + std::to_string(end.code)
                       : std::string("hung"));
    return why.str();
  }
  // A legal move of the model's first position, or a text that is rarely one.
  std::string someMove(Random& random, const Worlds& worlds) {
    if (worlds && !worlds->empty() && random.percent(75)) {
      Lines legal = test::legalMoveTexts(worlds->front().board());
      if (!legal.empty()) return random.pick(legal);
    }
    static const Lines Odd = {"e2e5", "a1a1", "h7h8", "e7e8", "e1g1", "a7a8q", "b2b1n", "d4d5"};
    return random.pick(Odd);
  }
  std::string movesAfter(Random& random, const World& from) {
    std::string text;
    World w = from;
    for (int n = random.below(7); n > 0; --n) {
      Lines legal = test::legalMoveTexts(w.board());
      if (legal.empty()) break;
      const std::string& m = random.pick(legal);
      text += " " + m;
      w = w.after(legalMove(w, m));
    }
    if (random.percent(15)) text += random.percent(50) ? " zz" : " e2e5";
    return text;
  }

  // The run's verdict, and a clean end of a session still open.
  void finish(const std::string& failure, bool running) {
    EXPECT_EQ(failure, "") << "seed " << seed;
    if (running) {
      engine.send("quit");
      EXPECT_EQ(ended(true), "") << "seed " << seed;
    }
    EXPECT_GT(movesChecked, 0);
  }

  std::string xboardLine(Random& random, const Worlds& worlds);
  std::string uciLine(Random& random, const World& current);

  uint32_t seed = 0;
  int bursts = 0;
  int movesChecked = 0;
  int untracked = 0;
  enginetest::ScratchDir folder;
  EngineProcess engine;
};

std::string Bursts::xboardLine(Random& random, const Worlds& worlds) {
  static const Lines Plain = {
      "force", "go", "analyze", "exit", "?", "undo", "remove", "black", "white", "playother", "hard", "easy",
      "post", "nopost", ".", "hint", "bk", "computer", "random", "draw", "rating 2100 1900", "name someone",
      "result 1-0 {done}", "accepted setboard", "rejected san", "protover 2", "cores 2", "xboard", "new"};
  static const Lines Malformed = {"level", "level x y z", "st", "sd abc", "time -5", "otim", "option",
                                  "option =", "option Hash", "option Hash=abc", "usermove", "memory -3",
                                  "ping", "rating", "", "   ", "level 40 0:xx 1", "st 99999999999999999999"};
  switch (random.below(10)) {
    case 0:
    case 1:
      return random.pick(Plain);
    case 2: {
      std::string m = someMove(random, worlds);
      return random.percent(50) ? "usermove " + m : m;
    }
    case 3:
      return "setboard " + random.pick(Fens);
    case 4: {
      switch (random.below(6)) {
        case 0: return "time " + random.number(50, 20000);
        case 1: return "otim " + random.number(50, 20000);
        case 2: return "st " + random.number(1, 2);
        case 3: return "sd " + random.number(1, 8);
        case 4: return "level " + random.pick({"0", "40"}) + " " + random.pick({"1", "0:30", "2"}) + " " +
                       random.pick({"0", "1", "0.5"});
        default: return "ping " + random.number(0, 999);
      }
    }
    case 5: {
      switch (random.below(4)) {
        case 0: return "memory " + random.number(1, 3);
        case 1: return "option Hash=" + random.number(1, 4);
        case 2: return "option Pawn Hash=" + random.number(1, 3);
        default: return random.percent(50) ? "option Post ply=" + random.number(1, 8)
                                           : "option OwnBook=" + random.number(0, 1);
      }
    }
    case 6:
      return random.pick({"undo", "remove", "black", "white", "playother", "go", "analyze", "?"});
    case 7:
      return random.percent(10) ? random.junk(1000 + random.below(4000)) : random.junk(1 + random.below(30));
    default:
      return random.pick(Malformed);
  }
}

std::string Bursts::uciLine(Random& random, const World& current) {
  static const Lines Plain = {"stop", "ponderhit", "isready", "uci", "ucinewgame", "go infinite", "go ponder",
                              "setoption name Clear Hash", "position startpos", "stop"};
  static const Lines Malformed = {"go depth", "go wtime abc btime", "go movetime -5", "position", "position foo",
                                  "position startpos moves", "setoption", "setoption name", "setoption name Hash",
                                  "setoption name Hash value", "setoption name Hash value abc",
                                  "setoption name MultiPV value 99999999999", "setoption name Foo value 3",
                                  "", " \t ", "go nodes -1 depth 0"};
  switch (random.below(10)) {
    case 0:
    case 1:
      return random.pick(Plain);
    case 2:
      return "position startpos moves" + movesAfter(random, World());
    case 3: {
      const std::string& fen = random.pick(Fens);
      return "position fen " + fen + (random.percent(60) ? " moves" + movesAfter(random, World::setUp(fen)) : "");
    }
    case 4: {
      switch (random.below(5)) {
        case 0: return "go depth " + random.number(1, 6);
        case 1: return "go movetime " + random.number(10, 300);
        case 2: return "go nodes " + random.number(200, 30000);
        case 3: return "go wtime " + random.number(100, 5000) + " btime " + random.number(100, 5000) +
                       (random.percent(50) ? " winc 100 binc 100" : " movestogo " + random.number(1, 30));
        default: return random.pick({"go infinite", "go ponder", "go", "stop", "ponderhit"});
      }
    }
    case 5: {
      switch (random.below(5)) {
        case 0: return "setoption name Hash value " + random.pick({"1", "2", "8", "16"});
        case 1: return "setoption name Pawn Hash value " + random.number(1, 4);
        case 2: return "setoption name MultiPV value " + random.number(1, 4);
        case 3: return "setoption name " + random.pick({"OwnBook", "Ponder"}) + " value " +
                       random.pick({"true", "false"});
        default: return "setoption name " + random.pick({"Threads", "Info ply", "Post ply"}) + " value " +
                        random.number(1, 8);
      }
    }
    case 6:
      return random.percent(50) ? "stop" : "isready";
    case 7:
      (void)current;
      return random.percent(10) ? random.junk(1000 + random.below(4000)) : random.junk(1 + random.below(30));
    default:
      return random.pick(Malformed);
  }
}

TEST_F(Bursts, XBoardLinesDuringSearches) {
  Random random(seed);
  Worlds worlds;
  int pings = 1000000;
  bool running = false;
  std::string failure;
  for (int burst = 0; burst < bursts && failure.empty(); ++burst) {
    if (!running) {
      ASSERT_TRUE(start("-xboard"));
      running = true;
      worlds.reset();
      engine.send("option Hash=8");  // a small table is cleared fast by "new"
    }
    // Each sync answers a ping; commands since the last one are followed with the moves seen.
    Lines pending;
    auto sync = [&]() -> bool {
      std::string pong = "pong " + std::to_string(++pings);
      engine.send("ping " + std::to_string(pings));
      if (!engine.expect(pong)) {
        failure = "no answer to a ping: " + ended(false);
        return false;
      }
      Lines moves;
      for (const std::string& line : engine.before())
        if (line.rfind("move ", 0) == 0) moves.push_back(line.substr(5));
      if (worlds) {
        movesChecked += int(moves.size());
        worlds = follow(worlds, pending, moves, failure);
        if (!worlds) ++untracked;
      }
      pending.clear();
      return failure.empty();
    };
    auto send = [&](const std::string& line) {
      engine.send(line);
      pending.push_back(line);
    };
    // Now and then, and whenever the model has lost track, a known position to start from.
    if (!worlds || worlds->size() != 1 || random.percent(30)) {
      send("force");
      if (!sync()) break;
      worlds = std::vector<World>{World()};
      send(random.percent(50) ? "new" : "setboard " + random.pick(Fens));
      // Mostly short searches, so that the engine plays moves within the burst.
      if (random.percent(70)) send("sd " + random.number(1, 4));
      // The burst starts in any state: thinking, pondering, analysing, waiting or force.
      switch (random.below(5)) {
        case 0: send("go"); break;
        case 1: send("hard"); send("go"); break;
        case 2: send("analyze"); break;
        case 3: send("new"); break;
        default: break;
      }
      if (!sync()) break;
    }
    int lines = 6 + random.below(11);
    bool quitSent = false;
    for (int i = 0; i < lines && failure.empty(); ++i) {
      if (random.below(400) == 0) {
        quitSent = true;
        break;
      }
      send(xboardLine(random, worlds));
      // Now and then a short pause lets a short search end and play its move.
      if (random.percent(12)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (random.percent(40)) sync();
    }
    if (!failure.empty()) break;
    if (quitSent) {
      engine.send("quit");
      failure = ended(true);
      running = false;
      continue;
    }
    send("force");
    // A move of the position the burst left, where that position is known to have one:
    // a board the burst corrupted shows here.
    if (sync() && worlds && !worlds->empty()) {
      bool movable = true;
      for (const World& w : *worlds) movable = movable && !test::legalMoveTexts(w.board()).empty();
      if (movable) {
        send("sd 1");
        send("go");
        auto move = engine.expectPrefix("move ");
        if (!move) {
          failure = "no move from a short search: " + ended(false);
        } else {
          ++movesChecked;
          worlds = follow(worlds, pending, {move->substr(5)}, failure);
        }
        pending.clear();
        if (failure.empty()) {
          send("force");
          sync();
        }
      }
    }
    if (!failure.empty()) failure = "burst " + std::to_string(burst) + ": " + failure;
  }
  finish(failure, running);
  std::cout << movesChecked << " engine moves checked; the model lost track " << untracked << " times" << std::endl;
}

TEST_F(Bursts, UciLinesDuringSearches) {
  Random random(seed ^ 0x5bd1e995u);
  World current;
  std::vector<World> searched;  // the positions of the "go" lines of this burst
  int readyAsked = 0;
  bool running = false;
  std::string failure;
  auto check = [&](const std::string& line) {
    std::istringstream words(line);
    std::string word, best, ponder;
    words >> word >> best >> word >> ponder;
    ++movesChecked;
    for (const World& w : searched) {
      if (best == "0000") {
        if (w.refused || test::legalMoveTexts(w.board()).empty()) return true;
        continue;
      }
      if (w.refused) continue;
      Move m = legalMove(w, best);
      if (m && (ponder.empty() || legalMove(w.after(m), ponder))) return true;
    }
    failure = "\"" + line + "\" is legal in no position searched";
    return false;
  };
  for (int burst = 0; burst < bursts && failure.empty(); ++burst) {
    if (!running) {
      ASSERT_TRUE(start("-uci"));
      running = true;
      engine.send("setoption name Hash value 8");
      current = World();
      readyAsked = 0;
    }
    auto sync = [&]() -> bool {
      engine.send("isready");
      ++readyAsked;
      while (readyAsked > 0) {
        if (!engine.expect("readyok")) {
          failure = "no answer to isready: " + ended(false);
          return false;
        }
        --readyAsked;
        for (const std::string& line : engine.before())
          if (line.rfind("bestmove ", 0) == 0 && !check(line)) return false;
      }
      return true;
    };
    searched.clear();
    int lines = 6 + random.below(11);
    bool quitSent = false;
    for (int i = 0; i < lines && failure.empty(); ++i) {
      if (random.below(400) == 0) {
        quitSent = true;
        break;
      }
      std::string line = uciLine(random, current);
      engine.send(line);
      std::istringstream words(line);
      std::string command;
      words >> command;
      if (command == "isready") ++readyAsked;
      if (command == "go") searched.push_back(current);
      current = afterUciLine(current, line);
      if (random.percent(40)) sync();
    }
    if (!failure.empty()) break;
    if (quitSent) {
      engine.send("quit");
      enginetest::ExitResult end = engine.readUntilExit();
      for (const std::string& line : end.lines)
        if (line.rfind("bestmove ", 0) == 0 && !check(line)) break;
      if (!end.exited || end.code != 0) failure = "quit did not end the session cleanly";
      running = false;
      continue;
    }
    engine.send("stop");
    sync();
    if (!failure.empty()) failure = "burst " + std::to_string(burst) + ": " + failure;
  }
  finish(failure, running);
  std::cout << movesChecked << " answers checked" << std::endl;
}

}  // namespace
}  // namespace miret
