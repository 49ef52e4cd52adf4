#include "moves/move_picker.h"

#include "board/position.h"
#include "eval/eval_tables.h"
#include "search/search_statistics.h"

namespace miret {

const int CaptureOrderValue[7] = {0, 1039, 3226, 3386, 5349, 9871, 0};
const int ExchangeValue[7] = {0, 1000, 3250, 3250, 5000, 9750, 100000};

namespace {

const PickerStage* stageTable[PickerStageCount] = {};
int stageUsers = 0;

constexpr MoveEntry NoMove = {0, 0};

bool legal(const MovePicker& p, Move m) { return p.side->isLegal(m); }
bool valid(const MovePicker& p, Move m) { return m != 0 && p.side->isPossible(m); }
bool givesCheck(const MovePicker& p, Move m) { return p.side->pieces[movePiece(m)]->givesCheck(m); }

MoveEntry withCheck(const MovePicker& p, MoveEntry e) {
  if (givesCheck(p, e.move)) e.move |= CheckFlag;
  return e;
}

void push(MoveList& list, MoveEntry e) {
  if (list.count < MoveList::Capacity) list.entries[list.count++] = e;
}

int bestIndex(const MoveList& list) {
  int best = 0;
  for (int i = 1; i < list.count; ++i)
    if (list.entries[i].score > list.entries[best].score) best = i;
  return best;
}

MoveEntry takeBest(MoveList& list) {
  int i = bestIndex(list);
  MoveEntry e = list.entries[i];
  list.removeAt(i);
  return e;
}

void scoreCaptures(MoveList& list) {
  for (int i = 0; i < list.count; ++i) list.entries[i].score = captureScore(list.entries[i].move);
}

bool isKiller(const MovePicker& p, Move m) { return m == p.killers[0].move || m == p.killers[1].move; }

MoveEntry advance(MovePicker& p) {
  ++p.stage;
  return p.next();
}

// Full-width sequence.

class HashMoveStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    if (p.pendingHashMove && valid(p, p.pendingHashMove) && legal(p, p.pendingHashMove)) {
      p.pendingHashMove = 0;
      return {p.hashMove, p.hashMoveScore};
    }
    return advance(p);
  }
};

class GenerateCapturesStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    p.moves.count = 0;
    p.equalCaptures.count = 0;
    p.equalIndex = 0;
    p.losingCaptures.count = 0;
    p.side->generateCaptures(p.moves);
    scoreCaptures(p.moves);
    p.hashMove &= WithoutCheckFlags;
    return advance(p);
  }
};

class GoodCapturesStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    while (p.moves.count) {
      MoveEntry e = takeBest(p.moves);
      if (e.move == p.hashMove) continue;
      if (ExchangeValue[moveCaptured(e.move)] > ExchangeValue[movePiece(e.move)]) {
        if (legal(p, e.move)) return withCheck(p, e);
        continue;
      }
      int see = p.side->staticExchange(e.move);
      if (see > 0) {
        if (legal(p, e.move)) return withCheck(p, e);
      } else if (see == 0) {
        push(p.equalCaptures, e);
      } else {
        push(p.losingCaptures, e);
      }
    }
    return advance(p);
  }
};

class EqualCapturesStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    while (p.equalIndex < p.equalCaptures.count) {
      MoveEntry e = p.equalCaptures.entries[p.equalIndex++];
      if (e.move == p.hashMove) continue;
      if (legal(p, e.move)) return withCheck(p, e);
    }
    p.killerIndex = 0;
    return advance(p);
  }
};

class KillersStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    while (p.killerIndex < 2) {
      MoveEntry e = p.killers[p.killerIndex++];
      if (e.move == p.hashMove) continue;
      if (valid(p, e.move) && legal(p, e.move)) return withCheck(p, e);
    }
    return advance(p);
  }
};

class GenerateCastlesStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    p.moves.count = 0;
    p.side->generateCastles(p.moves);
    return advance(p);
  }
};

class CastlesStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    while (p.moves.count) {
      MoveEntry e = p.moves.entries[0];
      p.moves.removeAt(0);
      if (e.move == p.hashMove || isKiller(p, e.move)) continue;
      if (legal(p, e.move)) return withCheck(p, e);
    }
    return advance(p);
  }
};

class GenerateQuietStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    p.moves.count = 0;
    p.side->generateQuiet(p.moves);
    const HistoryTable& history = p.side->historyTable;
    for (int i = 0; i < p.moves.count; ++i) p.moves.entries[i].score = history.valueOf(p.moves.entries[i].move);
    return advance(p);
  }
};

class QuietMovesStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    while (p.moves.count) {
      MoveEntry e = takeBest(p.moves);
      if (e.move == p.hashMove || isKiller(p, e.move)) continue;
      if (legal(p, e.move)) return withCheck(p, e);
    }
    p.losingIndex = 0;
    return advance(p);
  }
};

class LosingCapturesStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    while (p.losingIndex < p.losingCaptures.count) {
      MoveEntry e = p.losingCaptures.entries[p.losingIndex++];
      if (legal(p, e.move)) return withCheck(p, e);
    }
    return advance(p);
  }
};

class EndStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker&) const override { return NoMove; }
};

// In-check sequence.

class EvasionHashMoveStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    Move m = p.pendingHashMove;
    if (m && valid(p, m)) {
      p.side->makeMove(m);
      bool attacked = p.side->inCheck();
      p.side->unmakeMove(m);
      if (!attacked) {
        p.pendingHashMove = 0;
        return {p.hashMove, p.hashMoveScore};
      }
    }
    return advance(p);
  }
};

class GenerateEvasionsStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    p.moves.count = 0;
    p.side->generateEvasions(p.moves);
    if (p.moves.count == 0) return NoMove;
    scoreCaptures(p.moves);
    p.losingCaptures.count = 0;
    p.hashMove &= WithoutCheckFlags;
    return advance(p);
  }
};

class EvasionsStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    while (p.moves.count) {
      MoveEntry e = takeBest(p.moves);
      if (e.move == p.hashMove) continue;
      if (movePiece(e.move) == King || ExchangeValue[moveCaptured(e.move)] >= ExchangeValue[movePiece(e.move)])
        return e;
      if (p.side->staticExchange(e.move) >= 0) return e;
      push(p.losingCaptures, e);
    }
    p.losingEvasionIndex = 0;
    return advance(p);
  }
};

class LosingEvasionsStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    if (p.losingEvasionIndex < p.losingCaptures.count) return p.losingCaptures.entries[p.losingEvasionIndex++];
    return advance(p);
  }
};

// Quiescence sequence.

class QuiescenceHashCaptureStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    Move m = p.pendingHashMove;
    if (m && (m & CaptureOrPromotionMask) && valid(p, m) && legal(p, m)) {
      p.pendingHashMove = 0;
      return {p.hashMove, p.hashMoveScore};
    }
    return advance(p);
  }
};

class QuiescenceGenerateCapturesStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    p.moves.count = 0;
    const Side& s = *p.side;
    s.generateCaptures(p.moves);
    if (p.moves.count == 0) p.noPruning = 1;
    else p.noPruning = s.material - 1000 * s.pieces[Pawn]->count <= 5000 ? 1 : 0;
    scoreCaptures(p.moves);
    p.hashMove &= WithoutCheckFlags;
    return advance(p);
  }
};

class QuiescenceCapturesStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    const int(*squareValues)[64][2] = evalTables(p.side->colour).pieceSquare;
    while (p.moves.count) {
      int i = bestIndex(p.moves);
      MoveEntry e = p.moves.entries[i];
      p.moves.entries[i] = p.moves.entries[--p.moves.count];
      if (e.move == p.hashMove) continue;
      if (p.noPruning) {
        if (legal(p, e.move)) return e;
        continue;
      }
      int piece = movePiece(e.move);
      int gain = CaptureOrderValue[movePromotion(e.move)] + CaptureOrderValue[moveCaptured(e.move)] +
                 squareValues[piece][moveTo(e.move)][1] - squareValues[piece][moveFrom(e.move)][1];
      if (p.qsThreshold < gain) {
        if (ExchangeValue[moveCaptured(e.move)] < ExchangeValue[piece] && p.side->staticExchange(e.move) < 0) continue;
        if (legal(p, e.move)) return e;
      } else if (p.qsPly <= searchStatistics.quietCheckPly && givesCheck(p, e.move) && legal(p, e.move)) {
        return e;
      }
    }
    if (p.qsPly > searchStatistics.quietCheckPly) return NoMove;
    p.hashMove = p.pendingHashMove = p.savedHashMove;
    p.hashMoveScore = p.pendingHashMoveScore = p.savedHashMoveScore;
    return advance(p);
  }
};

class QuiescenceHashCheckStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    Move m = p.pendingHashMove;
    if (m && (m & CheckFlag) && !(m & CaptureOrPromotionMask) && valid(p, m) && legal(p, m)) {
      p.pendingHashMove = 0;
      return {p.hashMove, p.hashMoveScore};
    }
    return advance(p);
  }
};

class GenerateQuietChecksStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    p.moves.count = 0;
    p.side->generateQuietChecks(p.moves);
    p.hashMove &= WithoutCheckFlags;
    p.checkIndex = 0;
    return advance(p);
  }
};

class QuietChecksStage final : public PickerStage {
 public:
  MoveEntry next(MovePicker& p) const override {
    while (p.checkIndex < p.moves.count) {
      MoveEntry e = p.moves.entries[p.checkIndex++];
      if (e.move == p.hashMove) continue;
      if (legal(p, e.move) && p.side->staticExchange(e.move) >= 0) return {e.move | CheckFlag, e.score};
    }
    return advance(p);
  }
};

}  // namespace

void createPickerStages() {
  if (stageUsers++) return;
  const PickerStage* end = new EndStage;
  const PickerStage* table[PickerStageCount] = {
      new HashMoveStage,
      new GenerateCapturesStage,
      new GoodCapturesStage,
      new EqualCapturesStage,
      new KillersStage,
      new GenerateCastlesStage,
      new CastlesStage,
      new GenerateQuietStage,
      new QuietMovesStage,
      new LosingCapturesStage,
      end,
      new EvasionHashMoveStage,
      new GenerateEvasionsStage,
      new EvasionsStage,
      new LosingEvasionsStage,
      end,
      new QuiescenceHashCaptureStage,
      new QuiescenceGenerateCapturesStage,
      new QuiescenceCapturesStage,
      new QuiescenceHashCheckStage,
      new GenerateQuietChecksStage,
      new QuietChecksStage,
      end,
  };
  for (int i = 0; i < PickerStageCount; ++i) stageTable[i] = table[i];
}

void destroyPickerStages() {
  if (stageUsers == 0 || --stageUsers) return;
  // The end stage fills slots 10, 15 and 22; it is deleted once.
  for (int i = 0; i < PickerStageCount; ++i)
    if (i != 15 && i != 22) delete stageTable[i];
  for (const PickerStage*& s : stageTable) s = nullptr;
}

MoveEntry MovePicker::next() { return stageTable[stage]->next(*this); }

int32_t MovePicker::quiescenceMargin() { return searchStatistics.quiescenceMargin; }

void MovePicker::setHashMove(Side* s, Move hash, int32_t hashScore, int32_t first) {
  side = s;
  stage = first;
  hashMove = savedHashMove = pendingHashMove = hash;
  hashMoveScore = savedHashMoveScore = pendingHashMoveScore = hashScore;
}

void MovePicker::initFullWidth(Side* s, Move hash, int32_t hashScore) { setHashMove(s, hash, hashScore, FullWidthStart); }

void MovePicker::initInCheck(Side* s, Move hash, int32_t hashScore) { setHashMove(s, hash, hashScore, InCheckStart); }

void MovePicker::initQuiescence(Side* s, Move hash, int32_t hashScore, int32_t alpha, int32_t eval,
                                int quiescencePly) {
  setHashMove(s, hash, hashScore, QuiescenceStart);
  staticEval = eval;
  qsPly = uint8_t(quiescencePly);
  qsThreshold = alpha - eval - quiescenceMargin();
}

void MovePicker::clearKillers() {
  killers[0] = killers[1] = NoMove;
}

void MovePicker::addKiller(Move m, int32_t score) {
  if (!searchStatistics.killersEnabled) return;
  m &= WithoutCheckFlags;
  if (m == killers[0].move) return;
  killers[1] = killers[0];
  killers[0] = {m, score};
}

}  // namespace miret
