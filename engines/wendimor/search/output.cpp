#include "search/output.h"

#include <cstdio>
#include <cstdlib>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "hash/hash.h"
#include "protocol/engine.h"
#include "search/search.h"
#include "search/think.h"

namespace wendimor {

namespace {

constexpr int kMaxWalk = 64;

long Elapsed() { return static_cast<long>(ReadClockMs() - search_start_ms); }

void PrintWalkedMove(const Move& m, bool first) {
  if (first && engine_mode == 2 && pondering) {
    std::printf("( ");
    PrintMove(m);
    std::printf(") ");
  } else {
    PrintMove(m);
  }
}

// The generated move with the same from, to and flag, when MakeMove accepts it.
bool PlayIfLegal(const Move& m) {
  Move list[kMoveListSize];
  Move* end = GenerateMoves(list);
  for (Move* g = list; g != end; ++g) {
    if (!SameMove(*g, m)) continue;
    if (MakeMove(*g)) {
      UnmakeMove();
      return false;
    }
    return true;
  }
  return false;
}

long Nps(long elapsed) { return static_cast<long>(stats.nodes) / elapsed * 1007; }
long HashFull() {
  return hash_entries ? static_cast<long>(hash_counters.used * 100 / hash_entries) : 0;
}

}  // namespace

int MateMoves(int score) { return score > 0 ? (kMate - score) / 2 + 1 : (-kMate - score) / 2; }

Move ponder_line_head{};

bool PonderMoveFor(const Move& best, Move& ponder) {
  ponder = PrincipalVariation[0][1];
  if (IsEmptyMove(best) || IsEmptyMove(ponder) || !SameMove(best, ponder_line_head)) return false;
  Position saved = position;
  bool legal = PlayIfLegal(best) && PlayIfLegal(ponder);
  position = saved;
  return legal;
}

int WalkPrincipalVariation(int score, bool print) {
  Position saved = position;
  int limit = std::abs(score) > 9500 ? kMate - std::abs(score) : 30;
  if (limit > kMaxWalk) limit = kMaxWalk;
  int n = 0;
  while (n < limit) {
    Move m = PrincipalVariation[0][n];
    if (IsEmptyMove(m)) break;
    if (!PlayIfLegal(m)) {
      PrincipalVariation[0][n].word &= ~0xFFFFu;
      break;
    }
    if (print) PrintWalkedMove(m, n == 0);
    ++n;
    int count = 1 + EarlierOccurrences();
    if ((count > 1 && score != 0) || (count > 2 && score == 0) || n >= limit) {
      PrincipalVariation[0][n].word &= ~0xFFFFu;
      break;
    }
    PrincipalVariation[0][n] = HashMove();
  }
  if (n >= 1) ponder_line_head = PrincipalVariation[0][0];
  position = saved;
  return n;
}

void PrintThinking(int depth, int score, int kind) {
  if (depth > kMaxIterations) return;
  if (!post_enabled) {
    WalkPrincipalVariation(score, false);  // still refills row 0 (the ponder move)
    return;
  }
  long elapsed = Elapsed();
  long nodes = static_cast<long>(stats.nodes);
  bool mate = std::abs(score) > kMateThreshold;
  if (engine_mode != 2) {
    std::printf("%s %i %s %i %s %i %s %li %s %li", "info depth", depth, "seldepth", selective_depth,
                mate ? "score mate" : "score cp", mate ? MateMoves(score) : score, "time", elapsed, "nodes", nodes);
    if (elapsed != 0) std::printf(" nps %li hashfull %li ", Nps(elapsed), HashFull());
    // A search stopped before its first move has no line to show: no "pv" field then.
    if (WalkPrincipalVariation(score, false) > 0) {
      std::printf(" pv ");
      WalkPrincipalVariation(score, true);
    }
  } else {
    std::printf("%i %li %li %li ", depth, static_cast<long>(pondering ? -score : score), elapsed / 10, nodes);
    WalkPrincipalVariation(score, true);
  }
  std::printf("\n");
  if (ics_mode && kind == kFinalLine) {
    if (engine_mode == 1) std::printf("info string ");
    std::printf("tellics kibitz ");
    if (mate) {
      int n = MateMoves(score);
      std::printf("%cMate in %i ", n > 0 ? ' ' : '-', std::abs(n));
    } else {
      std::printf("%+3.2f %i/%i ", score / 100.0, depth, selective_depth);
    }
    WalkPrincipalVariation(score, true);
    std::printf(" %lik", nodes / 1000);
    if (elapsed != 0) std::printf("(%liknps)", nodes / elapsed);
    std::printf("\n");
  }
}

void PrintRootLine(int depth, int score, const Move& move) {
  if (!post_enabled) return;
  long elapsed = Elapsed();
  long nodes = static_cast<long>(stats.nodes);
  if (engine_mode == 1) {
    std::printf("info depth %i seldepth %i ", depth, selective_depth);
    if (std::abs(score) >= kMateThreshold)
      std::printf("score mate %li ", static_cast<long>(MateMoves(score)));
    else
      std::printf("score cp %li ", static_cast<long>(score));
    std::printf("time %li nodes %li", elapsed, nodes);
    if (elapsed != 0) std::printf(" nps %li hashfull %li", Nps(elapsed), HashFull());
    std::printf(" pv ");
    PrintMove(move);
    std::printf("\n");
    return;
  }
  std::printf(" %d  %d  %li  %li ", depth, engine_mode == 2 && pondering ? -score : score, elapsed / 10, nodes);
  PrintWalkedMove(move, true);
  int rise = score - current_score;
  if (rise > 100)
    std::printf("!!");
  else if (rise > 50)
    std::printf("!");
  std::printf("\n");
}

}  // namespace wendimor
