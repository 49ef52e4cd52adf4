#pragma once
// Principal-variation reports and the table of the best lines, best first.
#include <cstdint>

#include "moves/move.h"

namespace miret {

// What a reported score is: the move's result, or a bound of a window a
// re-search widens (at least the score: it failed high; at most: it failed low).
enum class ScoreBound : uint8_t { Exact, Lower, Upper };

struct PvLine {
  MoveList moves;
  int32_t score = 0;
  uint8_t depth = 0;
  uint8_t selectiveDepth = 0;
  int64_t time = 0;
  int64_t nodes = 0;
  int64_t nodesPerSecond = 0;
  int32_t hashFull = 0;
  ScoreBound bound = ScoreBound::Exact;
};

class MultiPvTable {
 public:
  static constexpr int MaxLines = 32;

  void reset();
  int find(Move firstMove) const;
  void update(const PvLine& line);

  int32_t lineCount = 0;
  PvLine lines[MaxLines];
  uint8_t maxLines = 1;

 private:
  // a ranks before b: deeper, or as deep and at least as good.
  static bool ranksBefore(const PvLine& a, const PvLine& b) {
    return a.depth > b.depth || (a.depth == b.depth && a.score >= b.score);
  }
  static bool beats(const PvLine& a, const PvLine& b) {
    return a.depth > b.depth || (a.depth == b.depth && a.score > b.score);
  }
};

}  // namespace miret
