#pragma once
// The object that searches: limits and time fields, counters, root results.
#include <atomic>
#include <cstdint>

#include "moves/move.h"
#include "moves/multipv_table.h"
#include "moves/perft.h"

namespace miret {

class Engine;
class Protocol;
class Side;

extern int lateMovePruningLimits[8];

class SearchWorker {
 public:
  SearchWorker(int index, Engine* owner, Protocol* protocolObject);
  virtual ~SearchWorker() = default;
  SearchWorker(const SearchWorker&) = delete;
  SearchWorker& operator=(const SearchWorker&) = delete;

  // Searches the game position for the side to move; the result is in bestMove.
  void think(Side& side);
  void clearForNewSearch(Side& side);
  void playGameMove(Side& side, Move m, uint32_t secondWord = 0);
  // Parks a helper thread until the engine quits.
  void helperThreadLoop();
  // Allotment for the side to move when `used` ms of its clock are spent.
  uint64_t allotTime(uint64_t used) const;
  uint64_t perft(Side& side, int depth);

  MultiPvTable multiPv;
  MoveList rootPv;
  int threadIndex;
  std::atomic<uint64_t> startTime{0};
  Engine* engine;
  Protocol* protocol;
  uint64_t rootMoveNodes[256] = {};
  int16_t reductionTable[63][256];

  // Time control and state.
  int32_t currentScore = 0;
  int32_t previousScore = 0;
  Move lastGameMove = 0;
  std::atomic<bool> stopRequested{false};
  std::atomic<uint64_t> clockTime{0};
  std::atomic<uint64_t> allotted{0};
  uint64_t increment = 0;
  uint64_t reserveUnit = 0;
  uint64_t moveTime = 10000;
  int32_t extensionCount = 0;
  int32_t movesToGo = 0;
  int32_t movesPerTimeControl = 0;
  int32_t allotDivisor = 16;
  Move expectedReply = 0;
  Move ponderMove = 0;
  Move ponderingMove = 0;
  uint64_t checkInterval = 1000;
  uint64_t nextCheck = 1000;
  std::atomic<bool> infinite{false};
  uint8_t depthLimit = 62;
  int32_t checksPerSecond = 400;
  uint8_t infoPly = 13;
  uint8_t postPly = 6;
  bool protocolOutput = false;

  uint64_t nodes = 0;
  uint64_t searchNodes = 0;
  uint64_t quiescenceNodes = 0;
  PerftCounters perftCounters;
};

}  // namespace miret
