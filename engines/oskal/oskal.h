// The engine object: the game as the interface sent it, the clock, the
// options of both protocols, time allotment and resignation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book.h"
#include "brd_list.h"
#include "input.h"

namespace oskal {

const char* const kProgramName = "Oskal 5.4";
const char* const kSettingsFile = "Oskal.ini";
// Resignation margin in pawns at most: a mate score is near 100 pawns, so no
// margin can be met by a winning score (nor overflow in centipawns).
constexpr int kMaxResignPawns = 100;

// Limits of a UCI "go" beyond the clock.
struct TGoLimits {
  int depth = 40;
  bool untimed = false;         // no clock given: the depth or node limit ends the search
  std::uint32_t nodes = 0;      // 0: none
  int moveTime = -1;            // -1: none
};

// What the running search is for (the XBoard poll answers "ping" by it).
enum class TSearchKind { kNone, kThink, kPonder, kAnalyze };

class TOskal {
 public:
  TOskal();
  virtual ~TOskal();
  TOskal(const TOskal&) = delete;
  TOskal& operator=(const TOskal&) = delete;

  std::int32_t TimeLeft = 30000;
  std::int32_t Increment = 0;
  std::int32_t MovesToGo = 0;
  std::int32_t MovesPerControl = 0;
  std::int32_t ResignMargin = 0;
  std::int32_t ResignCount = 0;
  TChessBook OpeningBook;
  std::int64_t ClockStart = 0;  // set to the tick of the object's creation
  std::unique_ptr<TChessBoardList> SearchDriver;
  std::int32_t EloLimit = 0;
  std::int32_t UciElo = 0;
  std::int32_t HashMegabytes = 16;
  std::int32_t CpuThreads = 1;
  std::string PonderLine;
  bool BlackToMove = false;
  bool ForceMode = true;
  bool PostThinking = true;
  bool XBoardMode = true;
  bool Analyzing = false;
  bool PonderOn = false;
  // The last "position" or "setboard" held no legal position (a FEN refused, an illegal move):
  // UCI answers every "go" with "bestmove 0000" until one arrives; XBoard plays nothing and
  // takes no move until "new" or a valid "setboard".
  bool PositionRefused = false;

  // Set by the XBoard poll when "new", "force" or "result" ended the search: no move is sent.
  bool DiscardMove = false;
  TSearchKind SearchKind = TSearchKind::kNone;

  // False when the FEN fails (the game is kept) or a move of the list is not
  // legal (the list ends there; the move's text goes to `failed`).
  bool SetupPosition(const std::string& fen, const std::string& moves, std::string* failed = nullptr);
  bool PlayMoveText(const std::string& text);
  bool PlayMoveList(const std::string& text, std::string* failed = nullptr);
  void UndoMove();
  int GameState();
  std::string GameEndText();
  void SetClockUci(std::int64_t wtime, std::int64_t btime, std::int64_t movesToGo, std::int64_t binc,
                   std::int64_t winc);
  void SetLevel(std::int64_t baseMs, std::int64_t incrementMs, std::int64_t movesPerControl);
  int MoveTime();
  int Think(const TGoLimits& limits = {});
  int PonderSearch(const TGoLimits& limits = {});
  int AnalyzeSearch();
  bool ProbeBook();
  void SetHashSize(int megabytes);
  void ClearHash();
  void SetElo(int value);
  void SetUciElo(int value, bool flag);
  void SetResign(int pawns);
  std::string ResignText(int score);

 private:
  int Run(int time, bool ponder, int strength, const TGoLimits& limits);
};

// ---- Settings file ----
// Integer as the settings file writes it: blanks, a sign, decimal digits or
// hexadecimal after "$" or "x"; nothing after the digits.
bool ParseSettingInt(const std::string& text, int& value);
// Applies the settings of the lines (first line per name wins; names ignore case);
// returns a note line for each value that was no number or out of its range.
std::vector<std::string> ApplySettings(TOskal& engine, const std::vector<std::string>& lines);
// Reads "Oskal.ini" from `folder`; false when it cannot be read. The notes of
// ApplySettings go to `notes` when given.
bool LoadSettings(TOskal& engine, const std::string& folder, std::vector<std::string>* notes = nullptr);

// ---- Protocols ----
bool HandleUci(TOskal& engine, const std::string& line, TOutputRoutine out);
void UciSearchPoll(TOskal& engine, bool report);
bool HandleXBoard(TOskal& engine, const std::string& line, TOutputRoutine out);
void XBoardSearchPoll(TOskal& engine, bool report);

// The whole life of the engine after start-up; the process exit code.
int MainLoop(const std::string& programFolder);

}  // namespace oskal
