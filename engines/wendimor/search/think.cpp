#include "search/think.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <platform/clock.h>
#include <platform/console.h>
#include <platform/input.h>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "book/book.h"
#include "diag/diagnostics.h"
#include "hash/hash.h"
#include "protocol/engine.h"
#include "search/output.h"
#include "search/search.h"

namespace wendimor {

std::deque<std::string> deferred_lines;
std::string analysis_line;
int poll_input = 1;

namespace {

// Set by a line that ends the game the search was for ("new", "force", ...):
// its move is neither sent nor played.
int search_abandoned = 0;

platform::InputReader& Input() { return platform::InputReader::standardInput(); }

void ClearSquares(Move& m) { m.word &= ~0xFFFFu; }

// The first generated move that MakeMove accepts; false when there is none.
bool FirstLegalMove(Move& out) {
  Move list[kMoveListSize];
  Move* end = GenerateMoves(list);
  for (Move* m = list; m != end; ++m) {
    bool illegal = MakeMove(*m);
    UnmakeMove();
    if (!illegal) {
      out = *m;
      return true;
    }
  }
  return false;
}

// Looks up the book; true when a book move ended the decision.
bool PlayFromBook() {
  char fen[128];
  WriteFen(fen);
  BookProbe probe = ProbeBook(fen);
  if (probe.status != 0) std::printf("Book Problems, error-code %d", probe.status);
  if (probe.from.size() < 2 || probe.to.size() < 2 || probe.status != 0) {
    ++book_misses;
    return false;
  }
  std::string from_text = probe.from, to_text = probe.to;
  from_text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(from_text[0])));
  to_text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(to_text[0])));
  int from = (from_text[0] - 'a') + 8 * (from_text[1] - '1');
  int to = (to_text[0] - 'a') + 8 * (to_text[1] - '1');
  int promotion = 0;
  if (to_text.size() > 2) {
    const char* kinds = "nbrq";
    const char* k = std::strchr(kinds, std::tolower(static_cast<unsigned char>(to_text[2])));
    if (k != nullptr && *k) promotion = static_cast<int>(k - kinds) + 2;
    if (position.side_to_move == 0) promotion = -promotion;
  }
  Move list[kMoveListSize];
  Move* end = GenerateMoves(list);
  for (Move* m = list; m != end; ++m) {
    if (MoveFrom(*m) != from || MoveTo(*m) != to) continue;
    if (promotion != 0 && MoveFlag(*m) != promotion) continue;
    bool illegal = MakeMove(*m);
    UnmakeMove();
    if (illegal) continue;
    if (engine_mode == 2) {
      std::printf("0 0 0 0 book move %s%s\n", from_text.c_str(), to_text.c_str());
      std::printf("move %s%s\n", from_text.c_str(), to_text.c_str());
      MakeMove(*m);
    } else {
      std::printf("info string book move %s%s\n", from_text.c_str(), to_text.c_str());
      std::printf("bestmove %s%s\n", from_text.c_str(), to_text.c_str());
    }
    if (ics_mode) std::printf("tellics kibitz book move %s%s\n", from_text.c_str(), to_text.c_str());
    return true;
  }
  std::printf("\n Illegal book move: %s%s-%c%i%c%i\n", from_text.c_str(), to_text.c_str(), 'a' + from % 8,
              from / 8 + 1, 'a' + to % 8, to / 8 + 1);
  return false;
}

void PrepareSearch() {
  stop_search = 0;
  search_abandoned = 0;
  null_move_active = 0;
  time_check_armed = 0;
  selective_depth = 0;
  stats = SearchStats{};
  hash_counters = HashCounters{};
  current_score = 0;
  AgeHashTable();
  search_start_ms = ReadClockMs();
  last_iteration_end_ms = search_start_ms;
  std::memset(HistoryTable, 0, sizeof HistoryTable);
  history_max = 0;
  ClearSquares(PrincipalVariation[0][0]);
  ClearSquares(PrincipalVariation[0][1]);
  ponder_line_head = Move{};
}

void Deepen() {
  int depth = 1;
  int score = 0;
  while (!stop_search) {
    if (depth < kMaxIterations) {
      score = Search(depth, 0, -kInfinity, kInfinity);
    } else if (pondering || analyze_state != kAnalyzeOff || time_mode == 7) {
      // Past the deepest iteration an open-ended search waits for input.
      CheckInputAndTime();
      if (!stop_search) Input().waitForInput(1);
    } else {
      stop_search = 1;
    }
    if (!stop_search && depth <= kMaxIterations) {
      std::uint32_t now = ReadClockMs();
      previous_score = current_score;
      current_score = score;
      iteration_ms[depth] = now - last_iteration_end_ms;
      last_iteration_end_ms = now;
      last_depth = depth;
      PrintThinking(depth, score, kIterationLine);
      ++depth;
    }
    if (!stop_search && !pondering && analyze_state == kAnalyzeOff) {
      if (time_mode == 3 && depth > fixed_depth) break;
      if (time_mode == 4 && static_cast<std::int64_t>(stats.nodes) >= node_limit) break;
    }
  }
  if (time_mode != 3 && !pondering && !search_abandoned) PrintThinking(depth, current_score, kFinalLine);
}

// A mate score claims a result only when the game has ended: the engine's move
// mated, or the side to move has no move. A ponder or analysis search has not
// seen the move that would end it.
void ReportGameEnd(bool moved, bool has_move) {
  const Position& p = position;
  if (std::abs(current_score) >= 9999 && (moved || !has_move)) {
    engine_side = 2;
    // After the engine's move the side to move is the opponent of the mover.
    int mover_white = moved ? p.side_to_move ^ 1 : p.side_to_move;
    bool white_wins = current_score > 0 ? mover_white == 1 : mover_white == 0;
    std::printf(white_wins ? "1-0 {Wendimor: Blancas Ganan!}\n" : "0-1 {Wendimor: Negras Ganan!}\n");
  }
  // Fifty moves of each side: a clock of 100 plies.
  if (p.halfmove_clock >= 100) {
    std::printf("1/2-1/2 {Wendimor: Tablas por Regla de 50 jugadas sin progreso.}\n");
    engine_side = 2;
  }
  if ((p.white_pawns | p.black_pawns) == 0 && p.white_piece_material + p.black_piece_material < 500) {
    std::printf("1/2-1/2 {Wendimor: Tablas por Insuficiencia de Material.}\n");
    engine_side = 2;
  }
  if (EarlierOccurrences() >= 2) {
    std::printf("1/2-1/2 {Wendimor: Tablas por 3 repeticiones de posici\xF3n.}\n");
    engine_side = 2;
  }
}

void HandleAnalysisLine(std::string line) {
  platform::stripCarriageReturn(line);
  std::string rest = line;
  std::string word = TakeWord(rest);
  auto end_with = [&](int state) {
    analyze_state = state;
    analysis_line = rest;
    stop_search = 1;
  };
  if (word.empty() || word == "." || word == "bk" || word == "hint") return;
  if (word == "exit") end_with(kAnalyzeExit);
  else if (word == "usermove") end_with(kAnalyzeUserMove);
  else if (word == "undo") end_with(kAnalyzeUndo);
  else if (word == "remove") end_with(kAnalyzeRemove);
  else if (word == "new") end_with(kAnalyzeNew);
  else if (word == "setboard") end_with(kAnalyzeSetBoard);
  else if (word == "quit") end_with(kAnalyzeQuit);
  else std::printf("Error (Command unknown or not allowed in analyze mode):%s\n", word.c_str());
}

// A line read while a game search or ponder search runs. Clock and output lines
// wait for the search to end: it keeps the limits it started with. "?" moves
// now, and so does "go" while the engine thinks on its own move (it already
// plays the side to move; carried out after the move it would play the other
// side too); a line that ends the game drops the search's move; any other line
// ends the search with its move. A line that ends the search goes back to the
// input, so that a ponder search begun after the move ends on it too.
void HandleXboardLineInSearch(std::string line) {
  platform::stripCarriageReturn(line);
  std::string rest = line;
  std::string word = TakeWord(rest);
  if (word == "time" || word == "otim" || word == "post" || word == "nopost") {
    deferred_lines.push_back(line);
    return;
  }
  stop_search = 1;
  if (word == "?" || (word == "go" && !pondering)) return;
  if (word == "new" || word == "force" || word == "setboard" || word == "exit" || word == "quit")
    search_abandoned = 1;
  Input().putFirst(line);
}

std::string FirstWord(std::string line) { return TakeWord(line); }

// A "go" is kept for after the running search: the lines read behind it are
// meant for the search it starts.
bool GoWaiting() {
  for (const std::string& kept : deferred_lines)
    if (FirstWord(kept) == "go") return true;
  return false;
}

// A UCI line read during a search. "stop", "ponderhit" and "isready" act on
// the running search unless a "go" waits: they then wait with it for the
// search it starts. A "stop" behind a waiting "go" ends the running search as
// well, which would otherwise run on to a limit of any length. Every other
// line waits for the bestmove, in order ("quit" ending the search). A waiting
// board or search ends a search that has no end of its own (infinite or
// ponder); a bounded one runs to its limit.
void HandleUciLineInSearch(std::string line) {
  platform::stripCarriageReturn(line);
  std::string rest = line;
  std::string word = TakeWord(rest);
  if (word.empty()) return;
  if (word == "stop" || word == "quit") stop_search = 1;
  if (GoWaiting()) {
    deferred_lines.push_back(line);
  } else if (word == "isready") {
    std::printf("readyok\n");
  } else if (word == "ponderhit") {
    allotted_ms += (ReadClockMs() - search_start_ms) / 3;
    pondering = 0;
    std::printf("pondering off\n");
  } else if (word != "stop") {
    deferred_lines.push_back(line);
    if ((word == "position" || word == "go") && (pondering || time_mode == 7)) stop_search = 1;
  }
}

}  // namespace

std::uint32_t ReadClockMs() { return static_cast<std::uint32_t>(platform::monotonicMs()); }

int InputAvailable() {
  platform::InputReader& in = Input();
  if (engine_mode == 2 && in.atEnd()) return 1;
  return in.bytesWaiting() > 0 ? 1 : 0;
}

void CheckInputAndTime() {
  // Output is unbuffered: a write that failed since the last check shows here,
  // and nobody reading any more puts "quit" before the input.
  platform::flushOutput();
  platform::InputReader& in = Input();
  if (!poll_input) {
  } else if (engine_mode == 1) {
    // Whole lines, sorted by HandleUciLineInSearch.
    while (!stop_search && in.lineWaiting()) {
      std::optional<std::string> line = in.readLine();
      if (!line) break;
      HandleUciLineInSearch(*line);
    }
    if (in.atEnd()) stop_search = 1;
  } else if (engine_mode == 2 && analyze_state != kAnalyzeOff) {
    while (!stop_search && in.lineWaiting()) {
      std::optional<std::string> line = in.readLine();
      if (!line) break;
      HandleAnalysisLine(*line);
    }
    if (in.atEnd()) {
      analyze_state = kAnalyzeQuit;
      stop_search = 1;
    }
  } else if (engine_mode == 2) {
    while (!stop_search && in.lineWaiting()) {
      std::optional<std::string> line = in.readLine();
      if (!line) break;
      HandleXboardLineInSearch(*line);
    }
    // Nobody is left to take a move: as "quit".
    if (in.atEnd()) {
      stop_search = 1;
      search_abandoned = 1;
    }
  } else if (InputAvailable()) {
    stop_search = 1;
  }
  if (time_check_armed && !pondering && (time_mode == 1 || time_mode == 2 || time_mode == 6) &&
      static_cast<std::int64_t>(ReadClockMs() - search_start_ms) >= allotted_ms)
    stop_search = 1;
  // A node limit also ends an iteration in the middle, as the clock does.
  if (time_mode == 4 && !pondering && analyze_state == kAnalyzeOff &&
      static_cast<std::int64_t>(stats.nodes) >= node_limit)
    stop_search = 1;
}

void ReturnDeferredLines() {
  for (auto kept = deferred_lines.rbegin(); kept != deferred_lines.rend(); ++kept) Input().putFirst(*kept);
  deferred_lines.clear();
}

void WaitWithoutPosition() {
  stop_search = 0;
  time_check_armed = 0;
  while (!stop_search && (pondering || time_mode == 7)) {
    CheckInputAndTime();
    if (!stop_search) Input().waitForInput(50);
  }
}

void AnswerWithoutPosition() {
  WaitWithoutPosition();
  std::printf("bestmove 0000\n");
}

bool IsStalemate() {
  Move any;
  return !InCheck(position.side_to_move) && !FirstLegalMove(any);
}

void Think() {
  if (book_enabled && book_available && book_misses < 10 && analyze_state == kAnalyzeOff && !pondering) {
    if (PlayFromBook()) return;
  }
  PrepareSearch();
  Deepen();
  // The game the search was for is gone: no move and no result claim for it.
  if (search_abandoned) return;
  if (engine_mode == 0 && ics_mode == 0 && post_enabled == 1) ShowStatistics();

  Move best = PrincipalVariation[0][0];
  bool has_move = !IsEmptyMove(best);
  bool fallback = false;
  if (!has_move) {
    // Stopped before any root move raised alpha.
    has_move = FirstLegalMove(best);
    fallback = has_move;
  }
  bool moved = false;
  // The answer ends with its last move, no blank after it: strict interfaces
  // read a trailing blank as part of the move.
  char text[8];
  if (engine_mode == 1) {
    std::printf("bestmove %s", has_move ? MoveText(best, text) : "0000");
    Move ponder;
    if (has_move && !fallback && ponder_enabled && PonderMoveFor(best, ponder))
      std::printf(" ponder %s", MoveText(ponder, text));
  } else if (!pondering && analyze_state == kAnalyzeOff && has_move) {
    std::printf("move %s", MoveText(best, text));
    MakeMove(best);
    moved = true;
  }
  if (analyze_state == kAnalyzeExit) analyze_state = kAnalyzeOff;
  std::printf("\n");
  if (engine_mode == 2 && analyze_state == kAnalyzeOff && !pondering) ReportGameEnd(moved, has_move);
  if (engine_side == 2) {
    stop_search = 1;
    pondering = 0;
  }
}

}  // namespace wendimor
