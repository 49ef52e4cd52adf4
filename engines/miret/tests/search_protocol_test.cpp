// The search over the real program: mates found, limits obeyed, info lines, MultiPV,
// "stop", "ponderhit", and games in which every move played is legal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "board/move_text.h"
#include "test_util.h"
#include "testing/engine_process.h"
#include "testing/last_line.h"
#include "testing/scratch_dir.h"

namespace miret {
namespace {

using enginetest::EngineProcess;
using enginetest::Milliseconds;

const std::regex InfoLine(
    "info multipv (\\d+) depth (\\d+) seldepth \\d+ score cp (-?\\d+)(?: lowerbound| upperbound)? time \\d+ "
    "nodes (\\d+) nps \\d+ "
    "hashfull \\d+ pv( [a-h][1-8][a-h][1-8][qrbn]?)+");
const std::regex CurrentMoveLine("info currmove [a-h][1-8][a-h][1-8][qrbn]? currmovenumber \\d+ nps \\d+");
const std::regex BestMoveLine("bestmove ([a-h][1-8][a-h][1-8][qrbn]?|0000)( ponder [a-h][1-8][a-h][1-8][qrbn]?)?");

// Does `side` (to move) force mate within `moves` of its own moves?
bool forcesMate(Side& side, int moves);

// Every reply of the side to move can be met by a mate within `moves`.
bool allRepliesLose(Side& side, int moves) {
  MoveList replies;
  side.generateLegal(replies);
  if (replies.count == 0) return side.inCheck();
  for (int i = 0; i < replies.count; ++i) {
    Move r = replies.entries[i].move;
    side.makeMove(r);
    bool lost = moves > 0 && forcesMate(*side.opponent, moves);
    side.unmakeMove(r);
    if (!lost) return false;
  }
  return true;
}

bool mates(Side& side, Move m, int moves) {
  side.makeMove(m);
  bool won = allRepliesLose(*side.opponent, moves - 1);
  side.unmakeMove(m);
  return won;
}

bool forcesMate(Side& side, int moves) {
  MoveList legal;
  side.generateLegal(legal);
  for (int i = 0; i < legal.count; ++i)
    if (mates(side, legal.entries[i].move, moves)) return true;
  return false;
}

class Search : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine.start(enginetest::programPath("miret"), {"-uci"}, folder.path().string()));
    ASSERT_TRUE(engine.expect("uciok"));
    engine.send("setoption name Hash value 16");
  }
  void TearDown() override {
    engine.send("quit");
    engine.readUntilExit();
  }
  // Waits for the answer to a "go"; the info lines before it are in engine.before().
  std::string bestMove(Milliseconds timeout = enginetest::defaultTimeout()) {
    auto line = engine.expectPrefix("bestmove ", timeout);
    EXPECT_TRUE(line);
    if (!line) return "";
    EXPECT_TRUE(std::regex_match(*line, BestMoveLine)) << *line;
    return line->substr(9, line->find(' ', 9) - 9);
  }
  std::string ponderMove(const std::string& line) {
    size_t at = line.find(" ponder ");
    return at == std::string::npos ? "" : line.substr(at + 8);
  }
  // The move text names a legal move of the position.
  static bool legalIn(Position& board, const std::string& text, Move* out = nullptr) {
    MoveList legal;
    board.sideToMove->generateLegal(legal);
    Move m = readCoordinateMove(board, text);
    if (out) *out = m;
    return m && legal.containsMove(m);
  }
  enginetest::ScratchDir folder;
  EngineProcess engine;
};

TEST_F(Search, BackRankMateInOne) {
  engine.send("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  engine.send("go depth 4");
  EXPECT_EQ(bestMove(), "d1d8");
  engine.send("go movetime 50");
  EXPECT_EQ(bestMove(), "d1d8");
}

TEST_F(Search, MateInTwoIsFound) {
  const char* fens[] = {
      "2k5/8/1K6/8/8/8/8/7R w - - 0 1",
      "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1",
      "6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1",
  };
  for (const char* fen : fens) {
    Position& board = test::setUp(fen);
    ASSERT_TRUE(forcesMate(*board.sideToMove, 2)) << fen;
    ASSERT_FALSE(forcesMate(*board.sideToMove, 1)) << fen;
    engine.send("ucinewgame");
    engine.send(std::string("position fen ") + fen);
    engine.send("go depth 8");
    Move m = 0;
    std::string text = bestMove();
    ASSERT_TRUE(legalIn(board, text, &m)) << text;
    EXPECT_TRUE(mates(*board.sideToMove, m, 2)) << fen << ": " << text;
  }
}

// A forced mate is reported in moves, negative for the side that is mated.
TEST_F(Search, MateScoresCountMoves) {
  engine.send("setoption name Post ply value 1");
  engine.send("setoption name Info ply value 1");
  struct Case {
    const char* fen;
    const char* go;
    const char* score;
  } cases[] = {
      {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", "go movetime 1500", "mate 2"},
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go depth 4", "mate 1"},
      // The one reply the side to move has is searched only in an infinite search.
      {"k7/8/1K6/8/8/8/8/7R b - - 0 1", "go infinite", "mate -1"},
      {"k7/8/2K5/8/8/8/8/7R b - - 0 1", "go depth 10", "mate -2"},
  };
  // The last line may be the bound a re-search reported: the mate it shows counts as well.
  const std::regex scored("info multipv 1 depth \\d+ seldepth \\d+ score (.+?)(?: lowerbound| upperbound)? time \\d+ "
                          "nodes \\d+ nps \\d+ "
                          "hashfull \\d+ pv( [a-h][1-8][a-h][1-8][qrbn]?)+");
  for (const Case& c : cases) {
    engine.send("ucinewgame");
    engine.send(std::string("position fen ") + c.fen);
    engine.send(c.go);
    std::string last;
    if (std::string(c.go) == "go infinite") {
      // It ends with "stop", sent once the line of the mate has come.
      auto seen = engine.expectMatch(std::string("info multipv 1 .* score ") + c.score + " .*");
      ASSERT_TRUE(seen) << c.fen;
      last = *seen;
      engine.send("stop");
    }
    bestMove();
    for (const std::string& line : engine.before())
      if (line.rfind("info multipv", 0) == 0) last = line;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(last, m, scored)) << c.fen << ": " << last;
    EXPECT_EQ(m[1].str(), c.score) << c.fen << ": " << last;
  }
}

// A mate farther than 64 plies, as the table's chains give them in K+Q v K with three
// lines, is a mate score, never centipawns.
TEST_F(Search, FarMatesAreMateScores) {
  engine.send("setoption name MultiPV value 3");
  engine.send("position fen 7k/8/8/8/8/8/8/KQ6 w - - 0 1");
  engine.send("go depth 14");
  bestMove();
  const std::regex centipawns(".* score cp (-?\\d+).*");
  int mates = 0;
  for (const std::string& line : engine.before()) {
    std::smatch m;
    if (std::regex_match(line, m, centipawns)) {
      EXPECT_LT(std::abs(std::stol(m[1].str())), 9000) << line;
    }
    mates += line.find(" score mate ") != std::string::npos;
  }
  EXPECT_GT(mates, 0);
}

// The fewest moves in which the side to move is mated whatever it plays, up to `limit`;
// 0 when it is not mated so soon.
int matedWithin(Side& side, int limit) {
  for (int d = 1; d <= limit; ++d)
    if (allRepliesLose(side, d)) return d;
  return 0;
}

// A mate score is a proof: "mate N" is the true distance of its first move, no mate in
// one is shown as a bound, the best line claims no faster mate against the side to move
// than its best defence allows, and with several lines every mate in one ranks before
// the lines that do not mate.
TEST_F(Search, MateScoresAreProofs) {
  engine.send("setoption name Post ply value 1");
  struct Case {
    const char* fen;
    int lines;
    bool switchLines;  // first a search stopped early with one line, as PyChess changes MultiPV
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/1Q3PPP/R5K1 w - - 0 1", 1, false},  // Ra8# and Qb8#
      {"6k1/5ppp/8/8/8/8/1Q3PPP/R5K1 w - - 0 1", 3, false},
      {"1k6/8/1K6/8/8/8/8/7R b - - 0 1", 1, false},  // Kc8: mated in 2; Ka8: in 1
      {"1k6/8/1K6/8/8/8/8/7R b - - 0 1", 3, false},
      {"1k6/8/1K6/8/8/8/8/7R b - - 0 1", 3, true},
  };
  const std::regex scored(
      "info multipv (\\d+) depth (\\d+) .* score (mate|cp) (-?\\d+)( lowerbound| upperbound)? time .* pv (\\S+).*");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + ", " + std::to_string(c.lines) + " lines" + (c.switchLines ? ", switched" : ""));
    engine.send("setoption name MultiPV value 1");
    engine.send("ucinewgame");
    if (c.switchLines) {
      engine.send(std::string("position fen ") + c.fen);
      engine.send("go movetime 3000");
      std::this_thread::sleep_for(Milliseconds(500));
      engine.send("stop");
      bestMove();
    }
    engine.send("setoption name MultiPV value " + std::to_string(c.lines));
    engine.send(std::string("position fen ") + c.fen);
    engine.send("go infinite");
    // The search ends by itself once it has proved the mate; the answer waits for "stop".
    auto firstMate = engine.expectMatch(".* score mate .*");
    ASSERT_TRUE(firstMate);
    std::vector<std::string> lines = engine.before();
    lines.push_back(*firstMate);
    std::this_thread::sleep_for(Milliseconds(300));
    engine.send("stop");
    bestMove();
    for (const std::string& line : engine.before()) lines.push_back(line);
    Position& board = test::setUp(c.fen);
    Side& side = *board.sideToMove;
    const int bestDefence = matedWithin(side, 3);
    std::vector<std::smatch> group;  // the rows of the last report
    std::string last;
    for (const std::string& line : lines) {
      std::smatch m;
      if (!std::regex_match(line, m, scored)) continue;
      if (m[1] == "1") group.clear();
      group.push_back(m);
      last = line;
      if (m[3] != "mate") continue;
      int n = std::stoi(m[4]);
      EXPECT_FALSE((n == 1 && m[5] == " lowerbound") || (n == -1 && m[5] == " upperbound")) << line;
      if (m[1] == "1" && n < 0) {
        EXPECT_GE(-n, bestDefence) << "a faster mate than best play allows: " << line;
      }
      if (m[5].matched) continue;
      Move first = 0;
      ASSERT_TRUE(legalIn(board, m[6], &first)) << line;
      if (n > 0) {
        EXPECT_TRUE(mates(side, first, n) && (n == 1 || !mates(side, first, n - 1))) << "not a mate in " << n << ": " << line;
      } else {
        side.makeMove(first);
        Side& winner = *side.opponent;
        EXPECT_TRUE(forcesMate(winner, -n) && (n == -1 || !forcesMate(winner, -n - 1))) << "not mated in " << -n << ": " << line;
        side.unmakeMove(first);
      }
    }
    ASSERT_FALSE(group.empty());
    MoveList legal;
    side.generateLegal(legal);
    EXPECT_EQ(int(group.size()), std::min(c.lines, int(legal.count))) << last;
    if (bestDefence == 0) {
      // Ra8# and Qb8#: the last report shows a mate in one, as the result, in its first rows.
      EXPECT_EQ(group[0][3].str() + " " + group[0][4].str() + group[0][5].str(), "mate 1") << last;
      if (c.lines == 3) {
        std::set<std::string> mating;
        for (const std::smatch& row : group)
          if (row[3] == "mate" && row[4] == "1") mating.insert(row[6].str());
        EXPECT_EQ(mating, (std::set<std::string>{"a1a8", "b2b8"})) << last;
        EXPECT_NE(group[2][3], "mate") << last;
      }
    }
  }
}

TEST_F(Search, FixedDepthIsDeterministic) {
  std::string moves[2];
  std::string lastInfo[2];
  for (int run = 0; run < 2; ++run) {
    engine.send("ucinewgame");
    engine.send("position startpos moves e2e4 e7e5 g1f3");
    engine.send("go depth 6");
    moves[run] = bestMove();
    for (const std::string& line : engine.before())
      if (line.rfind("info multipv", 0) == 0) lastInfo[run] = line;
  }
  EXPECT_EQ(moves[0], moves[1]);
  ASSERT_FALSE(lastInfo[0].empty());
  std::smatch a, b;
  ASSERT_TRUE(std::regex_match(lastInfo[0], a, InfoLine)) << lastInfo[0];
  ASSERT_TRUE(std::regex_match(lastInfo[1], b, InfoLine)) << lastInfo[1];
  EXPECT_EQ(a[2], "6");
  EXPECT_EQ(a[4], b[4]);  // node counts
  EXPECT_EQ(a[3], b[3]);
}

TEST_F(Search, InfoLinesHaveTheirShape) {
  engine.send("setoption name Post ply value 1");
  engine.send("setoption name Info ply value 1");
  engine.send("position startpos");
  engine.send("go depth 4");
  bestMove();
  int infos = 0, current = 0, lastDepth = 0;
  for (const std::string& line : engine.before()) {
    std::smatch m;
    if (line.empty()) continue;  // the one after "uciok"
    if (std::regex_match(line, m, InfoLine)) {
      ++infos;
      EXPECT_EQ(m[1], "1");
      int depth = std::stoi(m[2]);
      EXPECT_GE(depth, lastDepth);
      lastDepth = depth;
    } else if (std::regex_match(line, CurrentMoveLine)) {
      ++current;
    } else {
      ADD_FAILURE() << "unexpected line: " << line;
    }
  }
  EXPECT_GE(infos, 4);
  EXPECT_GT(current, 0);
  EXPECT_EQ(lastDepth, 4);
}

// A root re-search reports its window's bound as it fails, marked as a bound;
// the lines shown as exact of one depth then give each move one score.
TEST_F(Search, FailHighsAndFailLowsShowTheirBound) {
  engine.send("setoption name Post ply value 1");
  engine.send("position startpos");
  engine.send("go depth 8");
  bestMove();
  const std::regex scored(
      "info multipv 1 depth (\\d+) .* score (\\S+ -?\\d+)( lowerbound| upperbound)? time .* pv (\\S+).*");
  std::map<std::string, std::string> exact;  // "<depth> <first move>" -> score
  int lower = 0, upper = 0;
  for (const std::string& line : engine.before()) {
    std::smatch m;
    if (!std::regex_match(line, m, scored)) continue;
    if (m[3] == " lowerbound") ++lower;
    if (m[3] == " upperbound") ++upper;
    if (m[3].matched) continue;
    auto [at, added] = exact.emplace(m[1].str() + " " + m[4].str(), m[2].str());
    EXPECT_TRUE(added || at->second == m[2].str()) << "two exact scores for one move: " << at->second << ", " << line;
  }
  EXPECT_GT(lower, 0);
  EXPECT_GT(upper, 0);
}

TEST_F(Search, MultiPvGivesRankedLines) {
  engine.send("setoption name Post ply value 1");
  engine.send("setoption name MultiPV value 3");
  engine.send("position startpos");
  engine.send("go depth 5");
  bestMove();
  std::vector<std::smatch> group;
  std::vector<std::string> lines(engine.before());
  for (const std::string& line : lines) {
    std::smatch m;
    if (!std::regex_match(line, m, InfoLine)) continue;
    if (m[1] == "1") group.clear();
    group.push_back(m);
  }
  ASSERT_EQ(group.size(), 3u);
  std::set<std::string> firstMoves;
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(group[k][1], std::to_string(k + 1));
    if (k) {
      int d0 = std::stoi(group[k - 1][2]), d1 = std::stoi(group[k][2]);
      EXPECT_TRUE(d0 > d1 || (d0 == d1 && std::stoi(group[k - 1][3]) >= std::stoi(group[k][3])));
    }
    std::string s = group[k].str(0);
    firstMoves.insert(s.substr(s.find(" pv ") + 4, 4));
  }
  EXPECT_EQ(firstMoves.size(), 3u);
}

// With several lines the move played is the first move of the last first row shown.
// From the start at depth 8 with 20 lines, moves tie at 0 and the table's first row
// (g2g3) was not the move the search kept (g1f3).
TEST_F(Search, TheMovePlayedIsTheFirstMoveOfTheLastFirstRow) {
  const struct {
    int lines;
    const char* position;
    const char* go;
  } searches[] = {
      {20, "position startpos", "go depth 8"},
      {3, "position startpos moves e2e4 e7e5", "go depth 9"},
      {20, "position startpos", "go wtime 500 btime 500 winc 10 binc 10 movestogo 1"},
  };
  for (const auto& s : searches) {
    SCOPED_TRACE(std::string(s.position) + ", " + s.go);
    engine.send("setoption name MultiPV value " + std::to_string(s.lines));
    engine.send("ucinewgame");
    engine.send(s.position);
    engine.send(s.go);
    auto answer = engine.expectPrefix("bestmove ");
    ASSERT_TRUE(answer);
    EXPECT_EQ(enginetest::uciLastLineFault(engine.before(), *answer), "");
  }
}

TEST_F(Search, NoLegalMoveAnswersNullMove) {
  engine.send("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");  // stalemate
  engine.send("go depth 3");
  EXPECT_EQ(bestMove(), "0000");
  engine.send("position fen 6k1/5ppp/8/8/8/8/5PPP/3r2K1 w - - 0 1");  // mated
  engine.send("go movetime 20");
  EXPECT_EQ(bestMove(), "0000");
}

TEST_F(Search, TimeLimitsAnswerWithLegalMovesAndNoBestmoveWithinShortWindowOfAMoveTime) {
  Position& board = test::setUp(StartFen);
  engine.send("position startpos");
  // A move time is used up, not cut short.
  engine.send("go movetime 300");
  EXPECT_FALSE(engine.expectPrefix("bestmove", Milliseconds(150)));
  EXPECT_TRUE(legalIn(board, bestMove()));
  // Clock limits take a share of the clock and answer with a legal move.
  for (const char* go : {
           "go wtime 6000 btime 6000 movestogo 20",  // (6000 - 2000) / 20 = 200 ms
           "go wtime 12000 btime 12000",
           "go wtime 12000 btime 12000 winc 100 binc 100",
           "go wtime -50 btime 1000",  // a negative clock counts as 0 and still gets a move
           "go nodes 3000",
       }) {
    engine.send(go);
    EXPECT_TRUE(legalIn(board, bestMove())) << go;
  }
}

TEST_F(Search, InfiniteRunsUntilStopNoBestmoveWithinShortWindow) {
  engine.send("position startpos");
  engine.send("go infinite");
  EXPECT_FALSE(engine.expectPrefix("bestmove", Milliseconds(150)));
  engine.send("isready");
  EXPECT_TRUE(engine.expect("readyok"));
  engine.send("stop");
  Position& board = test::setUp(StartFen);
  EXPECT_TRUE(legalIn(board, bestMove()));
  // Also when the search ends early: one legal move.
  engine.send("position fen 7k/8/8/8/8/8/6q1/K7 w - - 0 1");
  engine.send("go infinite");
  EXPECT_FALSE(engine.expectPrefix("bestmove", Milliseconds(150)));
  engine.send("stop");
  EXPECT_EQ(bestMove(), "a1b1");
  // A forced move or no move at all carries no ponder move of an earlier search.
  engine.send("position startpos");
  engine.send("go depth 4");
  EXPECT_TRUE(ponderMove(*engine.expectPrefix("bestmove ")).size());
  engine.send("position fen 7k/8/8/8/8/8/6q1/K7 w - - 0 1");
  engine.send("go depth 4");
  EXPECT_EQ(*engine.expectPrefix("bestmove "), "bestmove a1b1");
  engine.send("position startpos");
  engine.send("go depth 4");
  engine.expectPrefix("bestmove ");
  engine.send("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  engine.send("go depth 4");
  EXPECT_EQ(*engine.expectPrefix("bestmove "), "bestmove 0000");
}

TEST_F(Search, InfiniteThenQuitEndsWithoutMoveNoBestmoveWithinShortWindow) {
  engine.send("position startpos");
  engine.send("go infinite");
  EXPECT_FALSE(engine.expectPrefix("bestmove", Milliseconds(50)));
  engine.send("quit");
  auto result = engine.readUntilExit();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.code, 0);
  for (const std::string& line : result.lines) EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
}

TEST_F(Search, PonderThenPonderhitOrStopNoBestmoveWithinShortWindow) {
  engine.send("position startpos moves e2e4");
  engine.send("go ponder wtime 2000 btime 2000");
  EXPECT_FALSE(engine.expectPrefix("bestmove", Milliseconds(150)));
  engine.send("ponderhit");
  Position& board = test::setUp(StartFen);
  board.sideToMove->makeMove(readCoordinateMove(board, "e2e4"));
  board.switchSide();
  EXPECT_TRUE(legalIn(board, bestMove()));
  engine.send("go ponder wtime 60000 btime 60000");
  EXPECT_FALSE(engine.expectPrefix("bestmove", Milliseconds(100)));
  engine.send("stop");  // a minute on the clock: only the stop ends it in time
  EXPECT_TRUE(legalIn(board, bestMove()));
}

// Self-play and play against random moves: every move and ponder move is legal.
TEST_F(Search, GamesOfLegalMoves) {
  std::mt19937 random(7);
  for (int game = 0; game < 2; ++game) {
    Position& board = test::setUp(StartFen);
    engine.send("ucinewgame");
    std::string moves;
    for (int ply = 0; ply < (game == 0 ? 90 : 50); ++ply) {
      MoveList legal;
      board.sideToMove->generateLegal(legal);
      if (legal.count == 0) break;
      std::string text;
      bool engineMoves = game == 0 || ply % 2 == 0;
      if (engineMoves) {
        engine.send("position startpos" + (moves.empty() ? "" : " moves" + moves));
        engine.send(ply % 3 ? "go movetime 10" : "go wtime 300 btime 300 winc 5 binc 5");
        auto line = engine.expectPrefix("bestmove ");
        ASSERT_TRUE(line) << "no answer at ply " << ply;
        text = line->substr(9, line->find(' ', 9) - 9);
        std::string ponder = ponderMove(*line);
        Move m = 0;
        ASSERT_TRUE(legalIn(board, text, &m)) << text << " at ply " << ply << ":" << moves;
        if (!ponder.empty()) {
          board.sideToMove->makeMove(m);
          board.switchSide();
          EXPECT_TRUE(legalIn(board, ponder)) << "ponder " << ponder << " after " << text;
          board.switchSide();
          board.sideToMove->unmakeMove(m);
        }
      } else {
        coordinateText(legal.entries[random() % uint32_t(legal.count)].move, text);
      }
      Move m = readCoordinateMove(board, text);
      board.sideToMove->makeMove(m);
      board.history.root = board.history.top;
      board.switchSide();
      moves += " " + text;
    }
  }
}

}  // namespace
}  // namespace miret
