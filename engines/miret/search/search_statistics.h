#pragma once
// Search switches, results the front ends read, and the counters behind "-stat".
#include <atomic>
#include <cstdint>
#include <ostream>

#include "moves/move.h"

namespace miret {

struct SearchStatistics {
  uint64_t nodeLimit = 0;
  uint32_t checkExtensions = 0;
  uint32_t threatExtensions = 0;
  uint32_t oneReplyExtensions = 0;
  uint32_t pawnExtensions = 0;
  uint32_t reductions = 0;
  uint64_t bestMoveTime = 0;
  uint32_t goodCutoffs = 0;
  uint32_t cutoffs = 0;
  std::atomic<Move> currentRootMove{0};
  bool debugRoot = false;
  bool statisticsEnabled = false;
  uint8_t statisticsLevel = 1;
  bool nullMoveEnabled = true;
  bool checkExtensionEnabled = true;
  bool quietPruningEnabled = true;
  bool futilityEnabled = true;
  bool hashTableEnabled = true;
  bool pawnHashEnabled = true;
  bool lateMovePruningEnabled = true;
  bool lateMoveReductionEnabled = true;
  bool razoringEnabled = true;
  bool nullMoveVerificationEnabled = false;
  bool internalIterativeDeepeningEnabled = true;
  bool staticNullMoveEnabled = true;
  bool seePruningEnabled = true;
  bool killersEnabled = true;
  bool historyHalvingEnabled = true;
  int32_t quiescenceMargin = 1250;
  std::atomic<uint8_t> iterationDepth{0};
  std::atomic<uint8_t> selectiveDepth{0};
  uint8_t maxIterationDepth = 62;
  uint32_t validCount = 0, invalidCount = 0;
  uint32_t nullTried = 0, nullCutoffs = 0;
  uint32_t nullInvalid = 0;
  uint32_t upperCutoffs = 0, lowerCutoffs = 0, exactCutoffs = 0;
  bool rootFailing = false;
  std::atomic<int32_t> rootMovesLeft{0};
  std::atomic<int32_t> rootMoveCount{0};
  std::atomic<Move> bestMove{0};
  uint16_t quietCheckPly = 1;
  uint64_t cutNodes = 0, allNodes = 0;
  uint64_t cutFail = 0, allFail = 0;
  uint64_t totalNodes = 0, searchNodeCount = 0, quiescenceNodeCount = 0;

  // Zeroes the node limit and every counter; switches and results stay.
  void reset();
  void print(std::ostream& out) const;
};

extern SearchStatistics searchStatistics;

}  // namespace miret
