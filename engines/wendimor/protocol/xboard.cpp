// The XBoard protocol handler: features, sides, clocks, pondering and analysis.
#include <cstdio>
#include <string>

#include "board/makemove.h"
#include "board/position.h"
#include "hash/hash.h"
#include "protocol/engine.h"
#include "search/search.h"
#include "search/think.h"

namespace wendimor {

int level_moves = 0, level_base = 0, level_increment_ms = 0;

namespace {

const char* const kFeatures[][2] = {
    {"ping", "0"},    {"setboard", "1"}, {"playother", "1"}, {"san", "0"},     {"usermove", "1"}, {"time", "1"},
    {"draw", "0"},    {"sigint", "0"},   {"sigterm", "0"},   {"reuse", "1"},   {"analyze", "1"},
    {"variants", "\"normal\""},           {"colors", "0"},    {"ics", "1"},     {"name", "0"},     {"pause", "0"},
    {"done", "1"},
};

// A board that cannot be taken is shown to the user; the start position that
// stands in for it is not played on until "new" or a valid board.
void SetBoard(std::string fen) {
  ParseFen(fen.data());
  position_refused = fen_refusal != nullptr;
  if (position_refused) std::printf("tellusererror Illegal position\n");
}

// The interface's moves; none can be played on a refused board.
void PlayUserMoves(std::string text) {
  if (!position_refused) {
    PlayMoveList(text);
    return;
  }
  for (std::string word = TakeWord(text); !word.empty(); word = TakeWord(text)) ReportIllegalMove(word);
}

// After the engine's move, think on the opponent's time.
void PonderStep() {
  if (engine_side != 2 && position.side_to_move != engine_side && ponder_enabled == 1) {
    pondering = 1;
    Think();
    pondering = 0;  // the ponder search carries nothing over
  }
}

void AllotTime(const std::string& value) {
  std::int64_t ms = static_cast<std::int64_t>(ReadNumber(value)) * 10;
  std::int64_t increment = static_cast<std::int64_t>(level_increment_ms) * 85 / 100;
  // Without moves per control only the incremental formula can allot.
  if (time_mode == 2 || level_moves == 0) {
    allotted_ms = CapToClock(ms / 35 + increment, ms);
    std::printf("Tiempo asignado:%li\n", static_cast<long>(allotted_ms));
    return;
  }
  int left = level_moves - position.fullmove_number;
  while (left < 1) left += level_moves;
  allotted_ms = CapToClock(ms / (left + 1) + increment, ms);
  std::printf("Tiempo asignado: %li\n", static_cast<long>(allotted_ms));
}

// Returns false when the analysis ended with "quit".
bool Analyze() {
  analyze_state = kAnalyzing;
  time_mode = 7;
  pondering = 0;
  while (analyze_state != kAnalyzeOff) {
    if (position_refused)
      WaitWithoutPosition();
    else
      Think();
    switch (analyze_state) {
      case kAnalyzeExit: analyze_state = kAnalyzeOff; break;
      case kAnalyzeUserMove: PlayUserMoves(analysis_line); break;
      case kAnalyzeUndo: UnmakeMove(); break;
      case kAnalyzeRemove:
        UnmakeMove();
        UnmakeMove();
        break;
      case kAnalyzeNew:
        NewGame();
        position_refused = 0;
        ClearHashTable();
        break;
      case kAnalyzeSetBoard: SetBoard(analysis_line); break;
      case kAnalyzeQuit: return false;
      default: break;
    }
    if (analyze_state != kAnalyzeOff) analyze_state = kAnalyzing;
  }
  time_mode = 1;
  return true;
}

}  // namespace

bool HandleXboardCommand(const std::string& line) {
  std::string rest = line;
  std::string word = TakeWord(rest);
  if (word.empty()) return true;
  std::string args = rest;
  std::string arg = TakeWord(args);
  if (word == "xboard") {
    engine_mode = 2;
    std::printf("\nxboard protocol ON, waiting for protover command.\n");
  } else if (word == "protover") {
    std::printf("Detected Winboard %s Protocol.\n", rest.c_str());
    std::printf("feature done=0\n");
    StartProtocol();
    std::printf("feature myname=\"%s %s\"\n", kEngineName, kEngineVersion);
    for (const auto& f : kFeatures) std::printf("feature %s=%s\n", f[0], f[1]);
  } else if (word == "accepted" || word == "random" || word == "otim" || word == "exit") {
  } else if (word == "new") {
    NewGame();
    position_refused = 0;
    ClearHashTable();
    engine_side = 0;
    time_mode = 1;
    pondering = 0;
  } else if (word == "quit") {
    return false;
  } else if (word == "force") {
    engine_side = 2;
  } else if (word == "analyze") {
    return Analyze();
  } else if (word == "go") {
    engine_side = position.side_to_move;
    pondering = 0;
    if (position_refused) return true;
    // No move to play and no result of its own to claim: say why instead of thinking.
    if (IsStalemate()) {
      std::printf("Error (stalemate): go\n");
      engine_side = 2;
      return true;
    }
    Think();
    PonderStep();
  } else if (word == "playother") {
    engine_side = position.side_to_move ^ 1;
    if (ponder_enabled && !position_refused) {
      pondering = 1;
      Think();
      pondering = 0;
    }
  } else if (word == "level") {
    level_moves = ReadNumber(arg);
    level_base = ReadNumber(TakeWord(args));
    level_increment_ms = ReadNumber(TakeWord(args)) * 1000;
    time_mode = level_moves != 0 ? 1 : 2;
  } else if (word == "st") {
    allotted_ms = static_cast<std::int64_t>(ReadNumber(arg)) * 1000;
    std::printf("Fixed Time Mode: %ld ms/move\n", static_cast<long>(allotted_ms));
    time_mode = 6;
  } else if (word == "sd") {
    fixed_depth = ReadNumber(arg);
    std::printf("Fixed Depth Mode: %d depth/move\n", fixed_depth);
    time_mode = 3;
  } else if (word == "time") {
    AllotTime(arg);
  } else if (word == "usermove") {
    PlayUserMoves(rest);
    if (position_refused) return true;
    if (position.side_to_move == engine_side) {
      pondering = 0;
      Think();
    }
    PonderStep();
  } else if (word == "result") {
    std::printf("End of Game. %s.\n", arg.c_str());
    engine_side = 2;
  } else if (word == "setboard") {
    SetBoard(rest);
    pondering = 0;
  } else if (word == "undo") {
    UnmakeMove();
  } else if (word == "remove") {
    UnmakeMove();
    UnmakeMove();
  } else if (word == "hard" || word == "easy") {
    ponder_enabled = word == "hard";
  } else if (word == "post" || word == "nopost") {
    post_enabled = word == "post";
  } else if (word == "ics-") {
    ics_mode = 1;
    std::printf("ICS mode on.\n");
  } else if (word == "?") {
    stop_search = 1;
  } else {
    int r = HandleConsoleCommand(word, rest);
    if (r < 0) return false;
    if (r == 0) std::printf("Error (Unknown xboard command):%s\n", word.c_str());
  }
  return true;
}

}  // namespace wendimor
