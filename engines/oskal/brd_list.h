// Search driver: the game as a stack of board records, iterative deepening,
// time, the second search thread, the node search and the analysis texts.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "board.h"
#include "gen_move.h"
#include "table.h"

namespace oskal {

class TOskal;
// Poll routine of the active protocol: (engine object, report flag).
using TPollRoutine = void (*)(TOskal& engine, bool report);

enum : std::uint8_t { kSearching = 0, kPondering = 1, kStoppedByInterface = 2, kPonderHit = 3 };

constexpr int kInfinity = 999999999;
constexpr int kMaxPly = 64;

// Sees the pruning decisions of the node search (tests).
class TSearchObserver {
 public:
  virtual ~TSearchObserver() = default;
  struct Node {
    int ply, depth, alpha, beta, check;
    bool nullChild, pvNode;
    int material;  // both sides
  };
  virtual void NullMoveTried(const Node&) {}
  // A quiet move skipped at depth 1; static is the node's full evaluation.
  // The strength pause drawn at a node of an iteration of this depth.
  virtual void StrengthPauseDrawn(int /*depth*/, bool /*paused*/) {}
  virtual void FutilitySkip(const Node&, int /*staticScore*/, int /*searchedBefore*/, std::uint32_t /*move*/,
                            int /*checkInfo*/) {}
};

// The platform's sleep, for the strength pause.
void PauseSleep(std::int64_t ms);

class TChessBoardList {
 public:
  // Game moves the stack takes, and the room above them for the deepest line
  // of a search (ply limit 52, then quiescence captures and the mate probe).
  static constexpr int kGamePlies = 1000;
  static constexpr int kSearchPlies = 160;
  static constexpr int kRecords = kGamePlies + kSearchPlies + 1;

  TChessBoardList();
  virtual ~TChessBoardList();
  TChessBoardList(const TChessBoardList&) = delete;
  TChessBoardList& operator=(const TChessBoardList&) = delete;

  // ---- Game stack ----
  bool SetupPosition(const std::string& fen, bool& whiteToMove);
  // Copies the top record and plays the move on it (0: the null move). False when the stack is full.
  bool PushMove(std::uint32_t move);
  void PopMove();
  bool IsRepetition(bool gameMode) const;
  void CopyStack(TChessBoardList& to) const;
  TBoard& Current() { return records_[plyCount_].board; }
  const TBoard& Current() const { return records_[plyCount_].board; }
  const TBoard& Record(int ply) const { return records_[ply].board; }
  int PlyCount() const { return plyCount_; }
  // The game record has no room for another game move.
  bool GameFull() const { return plyCount_ >= kGamePlies; }

  // ---- Search ----
  // time -1: no limit. Returns the score of the best root move.
  int StartSearch(int time, int timeLeft, bool secondAllowed, bool ponder, bool black, int strength, int depthLimit);
  std::uint64_t Perft(int depth, int checkInfo, bool black);
  std::uint32_t TotalNodes() const;
  std::string ThinkingLine() const;
  std::string InfoLine() const;
  std::string StatLine() const;

  int Search(int depth, int alpha, int beta, int checkInfo, bool nullChild, bool black);
  int Quiescence(int alpha, int beta, bool black, int level);
  // Scores the moves from `from` on and brings the best-scored one to `from`.
  void OrderMoves(std::uint32_t* list, int* scores, int from, int count, bool black, int ply);
  int SearchRoot(int iteration, bool black);
  std::uint32_t EasyMove(bool black);

  // ---- State (the protocols and the engine object read and set these) ----
  TPrincipalVar pv;
  TPollRoutine poll = nullptr;
  TOskal* engine = nullptr;
  std::atomic<std::uint8_t> searchState{kSearching};
  std::atomic<TChessBoardList*> secondSearch{nullptr};
  std::atomic<std::uint32_t> nodes{0};
  int rootMoveCount = 0;
  int rootMoveNumber = 0;
  int depth = 0;
  int rootScore = 0;
  // rootScore only bounds the position from below: a mated best-so-far of a list cut short.
  bool rootLowerBound = false;
  int pollCounter = 0;
  int mateCredit[2] = {1, 1};  // White, Black
  std::int64_t startTick = 0;
  std::int64_t deadline = 0;
  std::int64_t timeTaken = 0;
  std::atomic<bool> stop{false};
  bool absoluteScore = true;
  bool rootSide = false;  // true: Black to move at the root
  std::uint32_t rootMoves[kMaxMoves] = {};
  std::int64_t rootNodeCounts[kMaxMoves] = {};
  std::string ponderText;
  int rootPly = 0;
  int plyLimit = 12;
  int strength = 0;
  std::uint32_t lastBestMove = 0;
  std::atomic<int> runState{0};
  std::uint32_t mateKillers[kMaxPly] = {};
  std::uint32_t killers[kMaxPly] = {};

  // Limits beyond the clock for the next search (UCI "go nodes", "go movetime"); cleared by it.
  std::uint32_t nodeLimit = 0;
  int fixedTime = -1;
  // Whether the last search started the second search thread.
  bool usedSecondThread = false;
  TSearchObserver* observer = nullptr;
  // Sleep of the strength pause (tests count instead of sleeping).
  void (*pauseSleep)(std::int64_t ms) = PauseSleep;

 private:
  struct alignas(16) TRecord {
    TBoard board;
  };
  void PollNow();
  TRecord* records_;
  int plyCount_ = 0;
};

// The program's one transposition table (4 MB until resized).
THashTable& HashTable();
// The driver of the second search thread (none until SetSecondSearchDriver).
TChessBoardList* SecondSearchDriver();
void CreateSecondSearchDriver();

// Moves in progress, one entry per ply from the root, shared by both threads.
void ClearMovesInProgress();

// Time limits of a search: the iteration budget and the hard limit in ms.
struct TSearchTimes {
  std::int64_t budget;
  std::int64_t hard;
  bool unlimited;
};
TSearchTimes SearchTimes(int time, int timeLeft, bool ponder, int strength);
// The helper thread runs for a search that allows it, does not ponder, plays at full strength and has time.
bool SecondThreadWanted(bool allowed, bool ponder, int strength, int time);
// Budget share of the iterations: 0.3 while the easy move holds, else 1.
inline std::int64_t IterationBudget(std::int64_t budget, bool easyHolds) {
  return easyHolds ? static_cast<std::int64_t>(budget * 0.3 + 0.5) : budget;
}

}  // namespace oskal
