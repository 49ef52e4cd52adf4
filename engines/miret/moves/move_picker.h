#pragma once
// Lazy, staged move selection for one node: hash move, captures, killers, castling,
// quiet moves, losing captures; separate sequences for check and quiescence nodes.
// The stage objects are shared, stateless singletons; all state is in the picker.
#include <cstdint>

#include "moves/move.h"

namespace miret {

class Side;
class MovePicker;

class PickerStage {
 public:
  virtual ~PickerStage() = default;
  virtual MoveEntry next(MovePicker& picker) const = 0;
};

// Stage table indices where each sequence begins, and stages the search tests.
enum PickerStageIndex : int32_t {
  FullWidthStart = 0,
  EqualCapturesStageIndex = 3,
  LosingCapturesStageIndex = 9,
  InCheckStart = 11,
  EvasionsStageIndex = 13,
  QuiescenceStart = 16,
  PickerStageCount = 23,
};

// Capture-order and exchange values by piece type.
extern const int CaptureOrderValue[7];
extern const int ExchangeValue[7];

class MovePicker {
 public:
  void initFullWidth(Side* s, Move hash, int32_t hashScore);
  void initInCheck(Side* s, Move hash, int32_t hashScore);
  void initQuiescence(Side* s, Move hash, int32_t hashScore, int32_t alpha, int32_t eval, int quiescencePly);
  void raiseAlpha(int32_t alpha) { qsThreshold = alpha - staticEval - quiescenceMargin(); }
  // The next move (with its score word); move 0 once the node has no further move.
  MoveEntry next();
  void clearKillers();
  void addKiller(Move m, int32_t score);

  int32_t stage = 0;
  int32_t ply = 0;
  Move hashMove = 0;
  int32_t hashMoveScore = 0;
  Move savedHashMove = 0;
  int32_t savedHashMoveScore = 0;
  Move pendingHashMove = 0;
  int32_t pendingHashMoveScore = 0;
  int32_t killerIndex = 0;
  int32_t losingIndex = 0;
  int32_t qsThreshold = 0;
  Side* side = nullptr;
  int32_t losingEvasionIndex = 0;
  uint8_t noPruning = 0;
  uint8_t qsPly = 0;
  int32_t checkIndex = 0;
  int32_t staticEval = 0;
  int32_t equalIndex = 0;
  MoveList moves;
  // As large as the move list, so that no capture of a node can be lost.
  MoveList equalCaptures;
  MoveList losingCaptures;
  MoveEntry killers[2] = {};

 private:
  void setHashMove(Side* s, Move hash, int32_t hashScore, int32_t first);
  static int32_t quiescenceMargin();
};

// The capture score: most valuable victim first, least valuable attacker next.
inline int32_t captureScore(Move m) {
  return CaptureOrderValue[movePromotion(m)] + CaptureOrderValue[moveCaptured(m)] - movePiece(m);
}

// Builds and releases the shared stage objects (counted, so several engines may live).
void createPickerStages();
void destroyPickerStages();

}  // namespace miret
