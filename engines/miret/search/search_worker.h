#pragma once
// The object that searches: per-ply move pickers, root results, the reduction table,
// the node counters and the time-control fields.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "moves/move.h"
#include "moves/move_picker.h"
#include "moves/multipv_table.h"
#include "moves/perft.h"
#include "moves/transposition_table.h"
#include "search/relaxed_counter.h"

namespace miret {

class Engine;
class Evaluator;
class Protocol;
class Side;

constexpr int32_t MateScore = 1000000;
constexpr int DepthUnit = 4;  // one ply in depth units
constexpr int MaxPly = 62;
constexpr int PickerCount = 63;

// Move-number limits of late-move pruning by child depth in plies.
extern int lateMovePruningLimits[8];

using PvBuffer = MoveList;

class SearchWorker {
 public:
  SearchWorker(int index, Engine* owner, Evaluator* evaluatorObject, Protocol* protocolObject,
               TranspositionTable* table);
  virtual ~SearchWorker() = default;
  SearchWorker(const SearchWorker&) = delete;
  SearchWorker& operator=(const SearchWorker&) = delete;

  // Searches the game position for the side to move; the result is in bestMove.
  void think(Side& side);
  // Searches one test position; true when the move found is among the given SAN moves
  // (whole words, check and mate signs aside on both sides).
  bool thinkOnTestPosition(Side& side, const std::string& bestMovesText, bool fixedTime);
  void clearForNewSearch(Side& side);
  void resetKillers();
  // A line of the root; `bound` says whether the score is the move's result or
  // a bound of a window its re-search widens.
  void reportPv(int32_t score, const MoveList& line, ScoreBound bound);
  // A root line of the running iteration, reported through reportPv unless it would show
  // a mate against the side to move as the best line before the iteration has shown that
  // no other move does better: such a line is held until the iteration ends.
  void reportRootLine(int32_t score, const MoveList& line, ScoreBound bound);
  // At the end of a whole iteration: the held lines that rank among its best `rows`.
  void releaseHeldRootLines(int rows);
  void playGameMove(Side& side, Move m, uint32_t secondWord = 0);
  // Take back the last game move (or two), each as the side that made it, whichever side
  // is to move; the side of the last move undone is then to move. Nothing happens at the
  // game's first record.
  void takeBackMove(Side& side);
  void takeBackMovePair(Side& side);
  // Parks a helper thread until the engine quits.
  void helperThreadLoop();
  uint64_t perft(Side& side, int depth);

  // Time control.
  uint64_t allotTime(uint64_t used) const;
  bool pollAbort();
  bool canStopEarly(uint64_t elapsed) const;
  bool mayExtendTime(uint64_t elapsed);
  void countDownMovesToGo();
  void countUpMovesToGo();
  uint64_t elapsedMs() const;
  // Milliseconds since the search began, pondering included: the time of its node count.
  uint64_t searchElapsedMs() const;
  // Milliseconds pondered before a ponder hit restarted the move's time (0 without one).
  uint64_t ponderedMs() const;
  // Nodes between clock checks at the speed measured since the search began.
  uint64_t nodesPerCheck() const;

  // Root search.
  int32_t searchRootIteration(Side& side, int depth, int32_t previous);
  int32_t researchFirstRootMove(Side& side, int32_t score, int32_t alpha, int32_t beta, int childDepth, Move move,
                                uint32_t secondWord, PvBuffer& childPv);
  int32_t researchNewBestMove(Side& side, int32_t score, int32_t best, int childDepth, Move move,
                              uint32_t secondWord, PvBuffer& childPv);

  // Node searches; scores from the side to move's view.
  int32_t zeroWindowSearch(Side& side, int ply, int32_t alpha, int depth, int nullAllowed, int nodeType);
  int32_t zeroWindowSearchInCheck(Side& side, int ply, int32_t alpha, int depth, int nullAllowed, int nodeType);
  int32_t pvSearch(Side& side, int ply, int32_t alpha, int32_t beta, int depth, PvBuffer& pv);
  int32_t pvSearchInCheck(Side& side, int ply, int32_t alpha, int32_t beta, int depth, PvBuffer& pv);
  // The PV searches behind the draw test, with the buffer emptied.
  int32_t guardedPvSearch(Side& side, int ply, int32_t alpha, int32_t beta, int depth, PvBuffer& pv);
  int32_t guardedPvSearchInCheck(Side& side, int ply, int32_t alpha, int32_t beta, int depth, PvBuffer& pv);

  // Quiescence searches.
  int32_t zeroWindowQuiescence(Side& side, int ply, int32_t alpha, int qply);
  int32_t zeroWindowQuiescenceInCheck(Side& side, int ply, int32_t alpha, int qply);
  int32_t pvQuiescence(Side& side, int ply, int32_t alpha, int32_t beta, int qply, PvBuffer& pv);
  int32_t pvQuiescenceInCheck(Side& side, int ply, int32_t alpha, int32_t beta, int qply, PvBuffer& pv);

  MultiPvTable multiPv;
  // With several lines, the last line shown as the first row: the move played.
  MoveList shownFirstLine;
  PvBuffer rootPv;
  int threadIndex;
  std::atomic<uint64_t> startTime{0};  // the move's time counts from here ("ponderhit" resets it)
  uint64_t searchBeginTime = 0;          // when the search began; its nodes count from here
  Engine* engine;
  Evaluator* evaluator;
  Protocol* protocol;
  TranspositionTable* transpositionTable;
  MovePicker pickers[PickerCount];
  uint64_t rootMoveNodes[256] = {};
  int16_t reductionTable[63][256];

  // Time control and state. The limits and the stop and endless flags are atomic: the
  // reader thread may set them while a search reads them at its clock checks.
  int32_t currentScore = 0;
  int32_t previousScore = 0;
  Move lastGameMove = 0;
  uint32_t lastGameUndoWord = 0;
  std::atomic<bool> stopRequested{false};
  std::atomic<uint64_t> clockTime{0};
  std::atomic<uint64_t> allotted{0};
  std::atomic<uint64_t> increment{0};
  std::atomic<uint64_t> reserveUnit{0};
  std::atomic<uint64_t> moveTime{10000};
  int32_t extensionCount = 0;
  std::atomic<int32_t> movesToGo{0};
  std::atomic<int32_t> movesPerTimeControl{0};
  int32_t allotDivisor = 16;
  Move expectedReply = 0;
  std::atomic<Move> ponderMove{0};  // read by "hint" while a search may set it
  Move ponderingMove = 0;
  uint64_t checkInterval = 1000;
  uint64_t nextCheck = 1000;
  std::atomic<bool> infinite{false};
  std::atomic<uint8_t> depthLimit{62};
  int32_t checksPerSecond = 400;
  uint8_t infoPly = 13;
  std::atomic<uint8_t> postPly{6};
  bool protocolOutput = false;

  // The root lines of the running iteration: the last score shown for each move, and
  // the held lines (reportRootLine).
  struct ShownRootLine {
    Move move;
    int32_t score;
  };
  struct HeldRootLine {
    int32_t score;
    PvBuffer line;
  };
  std::vector<ShownRootLine> shownRootLines;
  std::vector<HeldRootLine> heldRootLines;

  RelaxedCounter nodes;  // read by the reader thread's status line during a search
  uint64_t searchNodes = 0;
  uint64_t quiescenceNodes = 0;
  PerftCounters perftCounters;

  // The search is over, or waits for "stop" or "ponderhit" where the front end wants that:
  // it sleeps on the engine's state change until the stop flag is set, the endless flag
  // is cleared or the protocol leaves analysis. Whoever changes these wakes the engine's
  // stateChanged under stateLock.
  void holdResultUntilReleased();

 private:
  bool isDraw(const Side& side) const;
  // Draw, mate distance, hand-over to the quiescence search and the last ply, common to
  // both zero-window searches: true with the node's result when it ends there.
  bool zeroWindowEntry(Side& side, int ply, int32_t alpha, int depth, int nodeType, bool inCheck, int32_t& result);
  int32_t pvNode(Side& side, int ply, int32_t alpha, int32_t beta, int depth, PvBuffer& pv, bool inCheck);
  // A quiescence move: made, searched by the child version its check status asks for, unmade.
  int32_t quiescenceChild(Side& side, Move& m, int ply, int32_t alpha, int32_t beta, int qply, PvBuffer* pv);
  int32_t evaluate(Side& side);
  // A beta cut-off by the n-th move: counters, and killer and history for a quiet move
  // (node type 0 for PV nodes).
  void noteCutoff(Side& side, int ply, Move m, int32_t killerScore, int depth, int n, int nodeType);
};

}  // namespace miret
