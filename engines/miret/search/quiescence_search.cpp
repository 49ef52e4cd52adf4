// The quiescence searches: stand pat or captures (and early quiet checks); all
// evasions when in check.
#include <algorithm>

#include "board/position.h"
#include "search/search_helpers.h"
#include "search/search_statistics.h"
#include "search/search_worker.h"

namespace miret {

namespace {

constexpr int QuiescenceDepth = 0;
constexpr int QuiescenceInCheckDepth = 4;

// True when the node is beyond the deepest ply; records the selective depth otherwise.
bool beyondLastPly(int ply) {
  if (ply <= searchStatistics.selectiveDepth) return false;
  if (ply > MaxPly) return true;
  searchStatistics.selectiveDepth = uint8_t(ply);
  return false;
}

}  // namespace

int32_t SearchWorker::quiescenceChild(Side& side, Move& m, int ply, int32_t alpha, int32_t beta, int qply,
                                      PvBuffer* pv) {
  ++nodes;
  ++quiescenceNodes;
  side.makeMove(m);
  Side& opp = *side.opponent;
  bool check = givesCheckAfter(side, m);
  if (check) m |= CheckFlag;
  int32_t v;
  if (pv) {
    v = check ? -pvQuiescenceInCheck(opp, ply + 1, -beta, -alpha, qply + 1, *pv)
              : -pvQuiescence(opp, ply + 1, -beta, -alpha, qply + 1, *pv);
  } else {
    v = check ? -zeroWindowQuiescenceInCheck(opp, ply + 1, -(alpha + 1), qply + 1)
              : -zeroWindowQuiescence(opp, ply + 1, -(alpha + 1), qply + 1);
  }
  side.unmakeMove(m);
  return v;
}

int32_t SearchWorker::zeroWindowQuiescence(Side& side, int ply, int32_t alpha, int qply) {
  if (beyondLastPly(ply)) return evaluate(side);
  uint64_t key = side.position->history.top->key;
  HashEntry* entry = transpositionTable->probe(key);
  int32_t stand, eval;
  Move hashMove = 0;
  if (entry && entry->score() != NoScore && entry->bound() != ExactBound) {
    int32_t s = entry->scoreAt(ply);
    if (entry->bound() == LowerBound && s > alpha) {
      ++searchStatistics.lowerCutoffs;
      return s;
    }
    if (entry->bound() == UpperBound && s <= alpha) {
      ++searchStatistics.upperCutoffs;
      return s;
    }
    eval = entry->secondValue();
    if (eval == NoScore) eval = evaluate(side);
    stand = entry->bound() == LowerBound ? std::max(eval, s) : std::min(eval, s);
  } else {
    if (entry && entry->score() != NoScore) ++searchStatistics.exactCutoffs;
    eval = stand = evaluate(side);
  }
  if (entry) hashMove = entry->move();
  if (stand > alpha) {
    if (!entry) transpositionTable->store(nullptr, key, 0, QuiescenceDepth, stand, eval, LowerBound, ply);
    return stand;
  }
  MovePicker& picker = pickers[std::min(ply, PickerCount - 1)];
  picker.initQuiescence(&side, hashMove, 0, alpha, stand, qply);
  int32_t best = stand;
  Move bestMove = 0;
  for (MoveEntry e = picker.next(); e.move; e = picker.next()) {
    Move m = e.move;
    int32_t v = quiescenceChild(side, m, ply, alpha, alpha + 1, qply, nullptr);
    if (pollAbort()) return 0;
    if (v > alpha) {
      transpositionTable->store(entry, key, m, QuiescenceDepth, v, eval, LowerBound, ply);
      return v;
    }
    if (v > best) {
      best = v;
      bestMove = m;
    }
  }
  transpositionTable->store(entry, key, bestMove, QuiescenceDepth, best, eval, UpperBound, ply);
  return best;
}

int32_t SearchWorker::zeroWindowQuiescenceInCheck(Side& side, int ply, int32_t alpha, int qply) {
  if (beyondLastPly(ply)) return evaluate(side);
  GameVector& history = side.position->history;
  history.top->move |= CheckFlag;
  uint64_t key = history.top->key;
  HashEntry* entry = transpositionTable->probe(key);
  MovePicker& picker = pickers[std::min(ply, PickerCount - 1)];
  picker.initInCheck(&side, entry ? entry->move() : 0, 0);
  int32_t best = -MateScore;
  Move bestMove = 0;
  for (MoveEntry e = picker.next(); e.move; e = picker.next()) {
    Move m = e.move;
    int32_t v = quiescenceChild(side, m, ply, alpha, alpha + 1, qply, nullptr);
    if (pollAbort()) return 0;
    if (v > best) {
      if (v > alpha) {
        transpositionTable->store(entry, key, m, QuiescenceInCheckDepth, v, NoScore, LowerBound, ply);
        return v;
      }
      best = v;
      bestMove = m;
    }
  }
  if (best == -MateScore) {
    history.top->move |= MateFlag;
    return ply - MateScore;
  }
  transpositionTable->store(entry, key, bestMove, QuiescenceInCheckDepth, best, NoScore, UpperBound, ply);
  return best;
}

int32_t SearchWorker::pvQuiescence(Side& side, int ply, int32_t alpha, int32_t beta, int qply, PvBuffer& pv) {
  pv.count = 0;
  if (beyondLastPly(ply)) return evaluate(side);
  uint64_t key = side.position->history.top->key;
  HashEntry* entry = transpositionTable->probe(key);
  int32_t stand, eval;
  Move hashMove = 0;
  if (entry) {
    eval = entry->secondValue();
    if (eval == NoScore) eval = evaluate(side);
    if (entry->score() == NoScore) {
      stand = eval;
    } else {
      int32_t s = entry->scoreAt(ply);
      stand = entry->bound() == LowerBound ? std::max(eval, s) : entry->bound() == UpperBound ? std::min(eval, s) : s;
    }
    hashMove = entry->move();
    // The line only takes a hash move that is playable here (the key check is partial).
    if (hashMove && side.isPossible(hashMove) && side.isLegal(hashMove)) {
      pv.entries[0] = {hashMove, 0};
      pv.count = 1;
    }
  } else {
    eval = stand = evaluate(side);
  }
  if (stand >= beta) {
    transpositionTable->store(entry, key, hashMove, QuiescenceDepth, stand, eval, LowerBound, ply);
    return stand;
  }
  int32_t a = std::max(alpha, stand);
  PvBuffer childPv;
  MovePicker& picker = pickers[std::min(ply, PickerCount - 1)];
  picker.initQuiescence(&side, hashMove, 0, a, stand, qply);
  int32_t best = stand;
  Move bestMove = 0;
  for (MoveEntry e = picker.next(); e.move; e = picker.next()) {
    Move m = e.move;
    int32_t v = quiescenceChild(side, m, ply, a, beta, qply, &childPv);
    if (pollAbort()) return 0;
    if (v > best) {
      if (v >= beta) {
        transpositionTable->store(entry, key, m, QuiescenceDepth, v, eval, LowerBound, ply);
        return v;
      }
      if (v > a) {
        setLine(pv, m, childPv);
        a = v;
        picker.raiseAlpha(v);
      }
      best = v;
      bestMove = m;
    }
  }
  transpositionTable->store(entry, key, bestMove, QuiescenceDepth, best, eval, best > alpha ? ExactBound : UpperBound,
                            ply);
  return best;
}

int32_t SearchWorker::pvQuiescenceInCheck(Side& side, int ply, int32_t alpha, int32_t beta, int qply,
                                          PvBuffer& pv) {
  pv.count = 0;
  if (beyondLastPly(ply)) return evaluate(side);
  GameVector& history = side.position->history;
  history.top->move |= CheckFlag;
  uint64_t key = history.top->key;
  HashEntry* entry = transpositionTable->probe(key);
  PvBuffer childPv;
  MovePicker& picker = pickers[std::min(ply, PickerCount - 1)];
  picker.initInCheck(&side, entry ? entry->move() : 0, 0);
  int32_t best = -MateScore, a = alpha;
  Move bestMove = 0;
  for (MoveEntry e = picker.next(); e.move; e = picker.next()) {
    Move m = e.move;
    int32_t v = quiescenceChild(side, m, ply, a, beta, qply, &childPv);
    if (pollAbort()) return 0;
    if (v > best) {
      if (v >= beta) {
        transpositionTable->store(entry, key, m, QuiescenceInCheckDepth, v, NoScore, LowerBound, ply);
        return v;
      }
      bestMove = m;
      if (v > a) {
        setLine(pv, m, childPv);
        a = v;
      }
      best = v;
    }
  }
  if (best == -MateScore) {
    history.top->move |= MateFlag;
    return ply - MateScore;
  }
  transpositionTable->store(entry, key, bestMove, QuiescenceInCheckDepth, best, NoScore,
                            best > alpha ? ExactBound : UpperBound, ply);
  return best;
}

}  // namespace miret
