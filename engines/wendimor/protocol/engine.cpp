#include "protocol/engine.h"

#include <cstdio>
#include <iostream>

#include <platform/console.h>
#include <platform/input.h>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/random15.h"
#include "book/book.h"
#include "egbb/bitbases.h"
#include "board/tables.h"
#include "hash/hash.h"
#include "search/think.h"

namespace wendimor {

int engine_mode = 0;
int ics_mode = 0, book_enabled = 1, egbb_enabled = 1, egbb_cache_mb = 4;
std::string egbb_dir = "/egbb/";
int hash_mb = 32, pawn_hash_mb = 4;
int time_mode = 2, fixed_depth = 0, mate_depth = 0;
int position_refused = 0;
std::int64_t allotted_ms = 0, node_limit = 0;

namespace {

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

void ClearWindow() {
  if (platform::stdoutIsTerminal()) platform::clearScreen();
}

// A table that cannot be had ends the program at start-up; later (the UCI
// options) the table keeps its size and the interface is told.
void ResizeOrKeep(const char* name, int& size_mb, int wanted_mb, bool (*resize)(std::uint64_t), bool startup) {
  if (resize(static_cast<std::uint64_t>(wanted_mb))) {
    size_mb = wanted_mb;
    return;
  }
  if (startup) {
    std::fprintf(stderr, "Cannot allocate a %d MB %s table.\n", wanted_mb, name);
    std::exit(1);
  }
  std::printf("info string Cannot allocate a %d MB %s table; it stays at %d MB.\n", wanted_mb, name, size_mb);
}

void SetHashSize(int mb, bool startup) {
  ResizeOrKeep("hash", hash_mb, Clamp(mb, 1, 4096), ResizeHashTable, startup);
}

void SetPawnHashSize(int mb, bool startup) {
  ResizeOrKeep("pawn hash", pawn_hash_mb, Clamp(mb, 1, 512), ResizePawnHashTable, startup);
}

}  // namespace

int ReadNumber(const std::string& text) {
  std::int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
    if (v > 2147483647) return 2147483647;
  }
  return static_cast<int>(v);
}

std::int64_t CapToClock(std::int64_t allotment_ms, std::int64_t clock_ms) {
  std::int64_t cap = clock_ms / 2 < 1 ? 1 : clock_ms / 2;
  return allotment_ms > cap ? cap : allotment_ms;
}

std::string TakeWord(std::string& text) {
  std::size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) {
    text.clear();
    return {};
  }
  std::size_t e = text.find_first_of(" \t\r\n", b);
  std::string word = text.substr(b, e == std::string::npos ? std::string::npos : e - b);
  std::size_t r = e == std::string::npos ? std::string::npos : text.find_first_not_of(" \t\r\n", e);
  text = r == std::string::npos ? std::string() : text.substr(r);
  return word;
}

void InitDefaults() {
  ClearWindow();
  engine_mode = 0;
  ics_mode = 0;
  book_enabled = 1;
  egbb_enabled = 1;
  egbb_cache_mb = 4;
  egbb_dir = "/egbb/";
  SetHashSize(32, true);
  SetPawnHashSize(4, true);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
}

void NewGame() {
  std::string fen = kStartFen;
  ParseFen(fen.data());
  if (book_available) book_misses = 0;
}

void StartProtocol() {
  // The keys are drawn from the fixed start seed each time; the books then reseed from the clock.
  SeedRandom15(kRandomStartSeed);
  InitTables();
  NewGame();
  InitBooks();
  InitBitbases();
}

namespace {

bool HasSquares(const std::string& word) {
  return word.size() >= 4 && word[0] >= 'a' && word[0] <= 'h' && word[1] >= '1' && word[1] <= '8' &&
         word[2] >= 'a' && word[2] <= 'h' && word[3] >= '1' && word[3] <= '8';
}

// One move word, played when it is a legal move of the position; false otherwise.
bool PlayMoveWord(const std::string& word) {
  if (!HasSquares(word)) return false;
  int from = (word[0] - 'a') + 8 * (word[1] - '1');
  int to = (word[2] - 'a') + 8 * (word[3] - '1');
  int promotion = 0;
  if (word.size() == 5) {
    switch (word[4]) {
      case 'q': case 'Q': promotion = 5; break;
      case 'r': case 'R': promotion = 4; break;
      case 'b': case 'B': promotion = 3; break;
      case 'n': case 'N': promotion = 2; break;
      default: break;
    }
    if (position.side_to_move == 0) promotion = -promotion;
  }
  Move list[kMoveListSize];
  Move* end = GenerateMoves(list);
  for (Move* m = list; m != end; ++m) {
    if (MoveFrom(*m) != from || MoveTo(*m) != to) continue;
    if (promotion != 0 && MoveFlag(*m) != promotion) continue;
    if (MakeMove(*m)) {
      UnmakeMove();
      continue;
    }
    return true;
  }
  return false;
}

}  // namespace

// At the very start of its line: an interface sees the refusal only there.
void ReportIllegalMove(const std::string& word) {
  std::printf("\nIllegal move: %s\n", (HasSquares(word) ? word.substr(0, 4) : word).c_str());
}

std::string PlayMoveList(std::string text, bool stop_at_illegal) {
  for (std::string word = TakeWord(text); !word.empty(); word = TakeWord(text)) {
    if (PlayMoveWord(word)) continue;
    if (stop_at_illegal) return word;
    ReportIllegalMove(word);
  }
  return {};
}

void ParsePosition(std::string text) {
  std::string word = TakeWord(text);
  std::string fen;
  const char* refusal = nullptr;
  if (word == "startpos") {
    NewGame();
    word = TakeWord(text);
  }
  if (word == "fen") {
    std::string buffer = text;
    ParseFen(buffer.data());
    refusal = fen_refusal;
    std::size_t moves = text.find(" moves");
    fen = text.substr(0, moves);
    text = buffer.c_str();
    word = TakeWord(text);
  }
  std::string bad_move;
  if (refusal == nullptr && word == "moves") bad_move = PlayMoveList(text, true);
  position_refused = refusal != nullptr || !bad_move.empty();
  if (refusal != nullptr)
    std::printf("info string Position refused (%s): %s\n", refusal, fen.c_str());
  else if (!bad_move.empty())
    std::printf("info string Position refused (illegal move %s)\n", bad_move.c_str());
  pondering = 0;
}


void ParseGo(std::string text) {
  std::int64_t wtime = 0, btime = 0, winc = 0, binc = 0, movestogo = 35;
  time_mode = 2;
  for (std::string word = TakeWord(text); !word.empty(); word = TakeWord(text)) {
    auto value = [&](bool& ok) {
      std::string v = TakeWord(text);
      ok = !v.empty();
      return ReadNumber(v);
    };
    bool ok = false;
    if (word == "wtime") { int v = value(ok); if (ok) wtime = v; }
    else if (word == "btime") { int v = value(ok); if (ok) btime = v; }
    else if (word == "winc") { int v = value(ok); if (ok) winc = v; }
    else if (word == "binc") { int v = value(ok); if (ok) binc = v; }
    else if (word == "movestogo") { int v = value(ok); if (ok) { movestogo = v; time_mode = 1; } }
    else if (word == "depth") { int v = value(ok); if (ok) { fixed_depth = v; time_mode = 3; std::printf("Nivel modo prof fija: %i\n", v); } }
    else if (word == "nodes") { int v = value(ok); if (ok) { node_limit = v; time_mode = 4; std::printf("Nivel modo nodos fijos: %i\n", v); } }
    else if (word == "mate") { int v = value(ok); if (ok) { mate_depth = v; time_mode = 5; std::printf("Nivel modo mate en: %i\n", v); } }
    else if (word == "movetime") { int v = value(ok); if (ok) { allotted_ms = v; time_mode = 6; std::printf("Nivel modo tiempo fijo: %lis\n", static_cast<long>(v / 1000)); } }
    else if (word == "infinite") { time_mode = 7; std::printf("Nivel modo infinito\n"); }
    else if (word == "ponder") { pondering = 1; std::printf("pondering on\n"); }
  }
  if (time_mode == 1 || time_mode == 2) {
    bool white = position.side_to_move == 1;
    std::int64_t own = white ? wtime : btime, inc = white ? winc : binc;
    std::int64_t ms = CapToClock(own / (movestogo + 1) + inc * 85 / 100, own);
    allotted_ms = ms;
    std::printf("Tiempo asignado: %li\n", static_cast<long>(ms));
  }
}

bool HandleUciCommand(const std::string& line) {
  std::string rest = line;
  std::string word = TakeWord(rest);
  if (word.empty()) return true;
  if (word == "uci") {
    std::printf("\nUCI protocol ON.\n");
    StartProtocol();
    position_refused = 0;
    std::printf("id name %s %s \n", kEngineName, kEngineVersion);
    std::printf("id author %s \n", kAuthorName);
    std::printf("option name Hash type spin default %d min 1 max 4096\n", 32);
    std::printf("option name Pawns_Hash type spin default %d min 1 max 512\n", 4);
    std::printf("option name Ponder type check default true\n");
    std::printf("option name OwnBook type check default true\n");
    std::printf("uciok\n");
    engine_mode = 1;
  } else if (word == "isready") {
    std::printf("readyok\n");
  } else if (word == "ucinewgame") {
    NewGame();
    position_refused = 0;
    ClearHashTable();
    pondering = 0;
  } else if (word == "setoption") {
    TakeWord(rest);
    std::string name = TakeWord(rest);
    if (name == "Hash" || name == "Pawns_Hash" || name == "Ponder" || name == "OwnBook") {
      TakeWord(rest);
      std::string value = TakeWord(rest);
      if (name == "Hash") {
        SetHashSize(ReadNumber(value), false);
        std::printf("Hash size set to %dMB(%llu positions).\n", hash_mb, static_cast<unsigned long long>(hash_entries));
      } else if (name == "Pawns_Hash") {
        SetPawnHashSize(ReadNumber(value), false);
        std::printf("Pawn Hash size set to %dMB.\n", pawn_hash_mb);
      } else if (value == "true" || value == "false") {
        int on = value == "true";
        if (name == "Ponder") {
          ponder_enabled = on;
          std::printf(on ? "Pondering Enabled.\n" : "Pondering Disabled.\n");
        } else {
          book_enabled = on;
          std::printf(on ? "Book Enabled.\n" : "Book Disabled.\n");
        }
      }
    }
  } else if (word == "position") {
    ParsePosition(rest);
  } else if (word == "go") {
    pondering = 0;
    ParseGo(rest);
    if (position_refused)
      AnswerWithoutPosition();
    else
      Think();
    ReturnDeferredLines();
  } else if (word == "quit") {
    return false;
  } else {
    int r = HandleConsoleCommand(word, rest);
    if (r < 0) return false;
    if (r == 0) std::printf("Error (Unknown UCI command):%s\n", word.c_str());
  }
  return true;
}

int RunEngine(int argc, char** argv) {
  platform::ignoreBrokenPipe();
  InitDefaults();
  InitTables();
  NewGame();
  std::printf("%s %s by %s, %s.\n", kEngineName, kEngineVersion, kAuthorName, kAuthorCountry);
  std::printf("Compilation: %s\n\n\n", __DATE__);
  for (int i = 1; i < argc; ++i) {
    std::string w = argv[i];
    bool has_value = i + 1 < argc;
    if (w == "ics") { ics_mode = 1; std::printf("ICS mode ON.\n"); }
    else if (w == "uci") { engine_mode = 1; std::printf("\nUCI protocol ON.\n"); }
    else if (w == "xboard") { engine_mode = 2; std::printf("\nXBoard protocol ON.\n"); }
    else if (w == "bookoff") { book_enabled = 0; std::printf("\nBook Disabled.\n"); }
    else if (w == "egbboff") { egbb_enabled = 0; std::printf("\nEndgame Bitbases Disabled.\n"); }
    else if (w == "egbbdir" && has_value) {
      egbb_dir = std::string(argv[++i]).substr(0, 255);
      std::printf("Endgame Bitbases directory set to %s.\n", egbb_dir.c_str());
    } else if (w == "egbbcache" && has_value) {
      egbb_cache_mb = Clamp(ReadNumber(argv[++i]), 1, 32);
      std::printf("Endgame Bitbases cache size set to %dMB.\n", egbb_cache_mb);
    } else if (w == "hash" && has_value) SetHashSize(ReadNumber(argv[++i]), true);
    else if (w == "phash" && has_value) SetPawnHashSize(ReadNumber(argv[++i]), true);
  }
  std::printf("Hash size set to %dMB.\n", hash_mb);
  std::printf("Pawn Hash size set to %dMB.\n", pawn_hash_mb);
  if (egbb_enabled) {
    std::printf("Endgame Bitbases Directory %s.\n", egbb_dir.c_str());
    std::printf("Endgame Bitbases Cache size set to %dMB.\n\n\n", egbb_cache_mb);
  }
  platform::InputReader& in = platform::InputReader::standardInput();
  if (engine_mode == 0) {
    std::printf("\nPress Enter for console mode or type xboard or uci for protocol mode:");
    std::optional<std::string> line = in.readLine();
    if (!line) return 0;
    platform::stripCarriageReturn(*line);
    std::string rest = *line;
    std::string word = TakeWord(rest);
    if (word == "uci") {
      if (!HandleUciCommand("uci")) return 0;
    } else if (word == "xboard") {
      if (!HandleXboardCommand("xboard")) return 0;
    } else {
      ClearWindow();
      StartProtocol();
      ClearWindow();
    }
  }
  if (engine_mode == 0) std::printf("\nConsole Mode Disabled. Type xboard or uci to operate in Protocol Mode.\n\n");
  for (;;) {
    if (engine_mode == 0) std::printf("%s %s>", kEngineName, kEngineVersion);
    std::optional<std::string> line;
    if (!deferred_lines.empty()) {
      line = deferred_lines.front();
      deferred_lines.pop_front();
    } else {
      platform::flushOutput();
      line = in.readLine();
    }
    if (!line) return 0;
    platform::stripCarriageReturn(*line);
    if (engine_mode == 1) {
      if (!HandleUciCommand(*line)) return 0;
    } else if (engine_mode == 2) {
      if (!HandleXboardCommand(*line)) return 0;
    } else {
      std::string rest = *line;
      std::string word = TakeWord(rest);
      if (HandleConsoleCommand(word, rest) < 0) return 0;
    }
  }
}

}  // namespace wendimor
