// The alpha-beta node searches below the root: zero-window and principal-variation
// versions, each for a side in check and a side not in check.
#include <algorithm>

#include "board/position.h"
#include "search/search_helpers.h"
#include "search/search_statistics.h"
#include "search/search_worker.h"

namespace miret {

namespace {

// Margins by depth in whole plies.
constexpr int32_t RazoringMargin[4] = {1750, 1750, 3000, 5000};
constexpr int32_t StaticNullMoveMargin[6] = {1250, 1250, 3250, 6000, 9000, 12000};
constexpr int32_t FutilityMargin[6] = {1000, 1000, 2000, 4000, 6000, 9000};

int32_t futilityMargin(int childDepth) { return FutilityMargin[childDepth < 1 ? 0 : childDepth / 4]; }

int reductionRow(int childDepth) { return std::clamp(childDepth / 4, 0, 62); }

SearchStatistics& stats() { return searchStatistics; }

void noteSelectiveDepth(int ply) {
  if (ply > stats().selectiveDepth) stats().selectiveDepth = uint8_t(ply);
}

}  // namespace

void SearchWorker::noteCutoff(Side& side, int ply, Move m, int32_t killerScore, int depth, int n, int nodeType) {
  if (n == 1) ++stats().goodCutoffs;
  ++stats().cutoffs;
  if (nodeType == -1) ++stats().allFail;
  if (isQuiet(m)) {
    pickers[ply].addKiller(m, killerScore);
    side.historyTable.reward(m, depth);
  }
}

bool SearchWorker::zeroWindowEntry(Side& side, int ply, int32_t alpha, int depth, int nodeType, bool inCheck,
                                   int32_t& result) {
  if (isDraw(side)) {
    result = 0;
  } else if (ply >= MateScore - alpha) {
    result = alpha;
  } else if (ply > alpha + MateScore) {
    result = alpha + 1;
  } else if (depth <= 0) {
    result = inCheck ? zeroWindowQuiescenceInCheck(side, ply, alpha, 1) : zeroWindowQuiescence(side, ply, alpha, 1);
  } else if (ply > stats().selectiveDepth && ply > MaxPly) {
    result = evaluate(side);
  } else {
    noteSelectiveDepth(ply);
    if (nodeType == 1) ++stats().cutNodes;
    else ++stats().allNodes;
    return false;
  }
  return true;
}

int32_t SearchWorker::zeroWindowSearch(Side& side, int ply, int32_t alpha, int depth, int nullAllowed,
                                       int nodeType) {
  int32_t early;
  if (zeroWindowEntry(side, ply, alpha, depth, nodeType, false, early)) return early;

  GameVector& history = side.position->history;
  uint64_t key = history.top->key;
  HashEntry* entry = transpositionTable->probe(key);
  int32_t eval, stat;
  Move hashMove = 0;
  if (!entry) {
    eval = stat = evaluate(side);
  } else {
    int32_t s = entry->scoreAt(ply);
    eval = entry->secondValue();
    stat = eval;
    if (entry->score() == NoScore) {
    } else if (entry->depth() < depth) {
      if (nullAllowed && entry->bound() == UpperBound && entry->depth() >= depth - (depth / 8 + 12) - 4)
        nullAllowed = alpha < s;
    } else {
      if (entry->bound() == LowerBound && s > alpha) {
        ++stats().lowerCutoffs;
        return s;
      }
      if (entry->bound() == UpperBound && s <= alpha) {
        ++stats().upperCutoffs;
        return s;
      }
      if (entry->bound() == ExactBound) {
        ++stats().exactCutoffs;
        return s;
      }
      stat = entry->bound() == UpperBound ? std::min(eval, s) : std::max(eval, s);
    }
    if (eval == NoScore) eval = stat = evaluate(side);
    hashMove = entry->move();
  }

  if (stats().razoringEnabled && depth < 13 && std::abs(alpha) <= MateBound) {
    int32_t margin = RazoringMargin[depth / 4];
    if (stat <= alpha - margin) {
      int32_t q = zeroWindowQuiescence(side, ply, alpha - margin, 1);
      if (q <= alpha - margin) return q;
    }
  }
  if (stats().staticNullMoveEnabled && depth < 21 && alpha + StaticNullMoveMargin[depth / 4] < stat) return stat;

  Side& opp = *side.opponent;
  if (stats().nullMoveEnabled && depth > 4 && stat > alpha && history.top->move != 0 && nullAllowed &&
      side.material != 1000 * side.pieces[Pawn]->count) {
    ++stats().nullTried;
    side.makeNullMove();
    int d = depth - depth / 8 - 16;
    int32_t v = d > 0 ? -zeroWindowSearch(opp, ply + 1, -(alpha + 1), d, 1, -nodeType)
                      : -zeroWindowQuiescence(opp, ply + 1, -(alpha + 1), 1);
    side.unmakeNullMove();
    if (v > alpha && stats().nullMoveVerificationEnabled && depth >= 48)
      v = -zeroWindowSearch(opp, ply + 1, -(alpha + 1), depth / 2, 1, -nodeType);
    if (v > alpha) {
      ++stats().nullCutoffs;
      return v;
    }
  }

  MovePicker& picker = pickers[ply];
  picker.initFullWidth(&side, hashMove, 0);
  int32_t best = -MateScore;
  Move bestMove = 0;
  int n = 0;
  for (MoveEntry e = picker.next(); e.move; e = picker.next()) {
    Move m = e.move;
    ++n;
    ++nodes;
    ++searchNodes;
    int u = depth - 4;
    if (stats().checkExtensionEnabled && (m & CheckFlag) &&
        (picker.stage <= EqualCapturesStageIndex || side.staticExchange(m) >= 0))
      u = depth - 2;
    bool quiet = isQuiet(m);
    bool passer = leavesPassedPawn(side, m);
    if (stats().quietPruningEnabled && !(m & PruningExcludedMask) && !passer && n > 1) {
      if (stats().lateMovePruningEnabled && u <= 28 && n >= lateMovePruningLimits[std::max(u, 0) / 4]) {
        if (quiet) continue;
      } else if (stats().futilityEnabled && u <= 20 && quiet && alpha <= MateBound &&
                 alpha >= stat + futilityMargin(u)) {
        side.historyTable.penalise(m);
        continue;
      }
      if (stats().seePruningEnabled && u <= 8 &&
          (picker.stage == LosingCapturesStageIndex || side.staticExchange(m) < 0)) {
        if (quiet) side.historyTable.penalise(m);
        continue;
      }
    }
    side.makeMove(m);
    int32_t v = 0;
    bool done = false;
    if (stats().lateMoveReductionEnabled && u > 4 && n > 2 && !(m & ReductionExcludedMask) && !passer) {
      int r = reductionTable[reductionRow(u)][std::min(n, 255)];
      if (r != 0) {
        v = -zeroWindowSearch(opp, ply + 1, -(alpha + 1), u - r, 1, -nodeType);
        done = v <= alpha;
      }
    }
    if (!done)
      v = (m & CheckFlag) ? -zeroWindowSearchInCheck(opp, ply + 1, -(alpha + 1), u, 1, -nodeType)
                          : -zeroWindowSearch(opp, ply + 1, -(alpha + 1), u, 1, -nodeType);
    side.unmakeMove(m);
    if (pollAbort()) return 0;
    if (v > best) {
      if (v > alpha) {
        noteCutoff(side, ply, m, e.score, depth, n, nodeType);
        transpositionTable->store(entry, key, m, depth, v, eval, LowerBound, ply);
        return v;
      }
      best = v;
      bestMove = m;
    }
    if (quiet) side.historyTable.penalise(m);
  }
  if (best == -MateScore) return 0;
  if (nodeType == 1) ++stats().cutFail;
  transpositionTable->store(entry, key, bestMove, depth, best, eval, UpperBound, ply);
  return best;
}

int32_t SearchWorker::zeroWindowSearchInCheck(Side& side, int ply, int32_t alpha, int depth, int nullAllowed,
                                              int nodeType) {
  int32_t early;
  if (zeroWindowEntry(side, ply, alpha, depth, nodeType, true, early)) return early;

  GameVector& history = side.position->history;
  history.top->move |= CheckFlag;
  uint64_t key = history.top->key;
  HashEntry* entry = transpositionTable->probe(key);
  MovePicker& picker = pickers[ply];
  picker.initInCheck(&side, entry ? entry->move() : 0, 0);
  Side& opp = *side.opponent;
  int32_t best = -MateScore;
  Move bestMove = 0;
  int n = 0;
  for (MoveEntry e = picker.next(); e.move; e = picker.next()) {
    Move m = e.move;
    ++n;
    ++searchNodes;
    ++nodes;
    side.makeMove(m);
    int32_t v;
    if (givesCheckAfter(side, m)) {
      m |= CheckFlag;
      v = isDraw(opp) ? 0 : -zeroWindowSearchInCheck(opp, ply + 1, -(alpha + 1), depth - 4, nullAllowed, -nodeType);
    } else {
      v = -zeroWindowSearch(opp, ply + 1, -(alpha + 1), depth - 4, nullAllowed, -nodeType);
    }
    side.unmakeMove(m);
    if (pollAbort()) return 0;
    bool quiet = isQuiet(m);
    if (v > best) {
      if (v > alpha) {
        noteCutoff(side, ply, m, e.score, depth, n, nodeType);
        transpositionTable->store(entry, key, m, depth, v, NoScore, LowerBound, ply);
        return v;
      }
      best = v;
      bestMove = m;
    }
    if (quiet) side.historyTable.penalise(m);
  }
  if (best == -MateScore) {
    history.top->move |= MateFlag;
    return ply - MateScore;
  }
  transpositionTable->store(entry, key, bestMove, depth, best, NoScore, UpperBound, ply);
  if (nodeType == 1) ++stats().cutFail;
  return best;
}

int32_t SearchWorker::guardedPvSearch(Side& side, int ply, int32_t alpha, int32_t beta, int depth, PvBuffer& pv) {
  pv.count = 0;
  if (isDraw(side)) return 0;
  return pvSearch(side, ply, alpha, beta, depth, pv);
}

int32_t SearchWorker::guardedPvSearchInCheck(Side& side, int ply, int32_t alpha, int32_t beta, int depth,
                                             PvBuffer& pv) {
  pv.count = 0;
  if (isDraw(side)) return 0;
  return pvSearchInCheck(side, ply, alpha, beta, depth, pv);
}

int32_t SearchWorker::pvSearch(Side& side, int ply, int32_t alpha, int32_t beta, int depth, PvBuffer& pv) {
  return pvNode(side, ply, alpha, beta, depth, pv, false);
}

int32_t SearchWorker::pvSearchInCheck(Side& side, int ply, int32_t alpha, int32_t beta, int depth, PvBuffer& pv) {
  return pvNode(side, ply, alpha, beta, depth, pv, true);
}

// The two PV searches differ in the hand-over to the quiescence search, the depth of
// internal deepening, the picker's sequence, the extension rule, the reduction (none in
// check) and the result without moves (stalemate or mate).
int32_t SearchWorker::pvNode(Side& side, int ply, int32_t alpha, int32_t beta, int depth, PvBuffer& pv,
                             bool inCheck) {
  pv.count = 0;
  if (ply >= MateScore - alpha) return alpha;
  if (ply > beta + 999999) return beta;
  if (depth < 1)
    return inCheck ? pvQuiescenceInCheck(side, ply, alpha, beta, 1, pv) : pvQuiescence(side, ply, alpha, beta, 1, pv);
  if (ply > stats().selectiveDepth) {
    if (ply > MaxPly) return evaluate(side);
    noteSelectiveDepth(ply);
  }
  GameVector& history = side.position->history;
  if (inCheck) history.top->move |= CheckFlag;
  uint64_t key = history.top->key;
  HashEntry* entry = transpositionTable->probe(key);
  Move hashMove = entry ? entry->move() : 0;
  if (stats().internalIterativeDeepeningEnabled && hashMove == 0 && depth >= (inCheck ? 21 : 20) && !isDraw(side)) {
    PvBuffer localPv;
    pvNode(side, ply, alpha, beta, depth - 8, localPv, inCheck);
    if (!stopRequested && localPv.count) hashMove = localPv.entries[0].move;
  }

  MovePicker& picker = pickers[ply];
  if (inCheck) picker.initInCheck(&side, hashMove, 0);
  else picker.initFullWidth(&side, hashMove, 0);
  Side& opp = *side.opponent;
  int32_t best = -MateScore, a = alpha;
  Move bestMove = 0;
  int n = 0;
  PvBuffer childPv;
  for (MoveEntry e = picker.next(); e.move; e = picker.next()) {
    Move m = e.move;
    ++n;
    ++nodes;
    ++searchNodes;
    int u = depth - 4;
    if (stats().checkExtensionEnabled && (m & CheckFlag)) {
      if (inCheck) {
        if (picker.stage <= EvasionsStageIndex) u = depth - 1;
      } else if (picker.stage <= EqualCapturesStageIndex || side.staticExchange(m) >= 0) {
        u = depth - 1;
      }
    }
    side.makeMove(m);
    bool check = m & CheckFlag;
    if (inCheck) {
      check = givesCheckAfter(side, m);
      if (check) m |= CheckFlag;
    }
    int32_t v = 0;
    childPv.count = 0;
    auto fullWindow = [&] {
      return check ? -guardedPvSearchInCheck(opp, ply + 1, -beta, -a, u, childPv)
                   : -guardedPvSearch(opp, ply + 1, -beta, -a, u, childPv);
    };
    if (best == -MateScore) {
      v = fullWindow();
    } else {
      bool done = false;
      if (!inCheck && stats().lateMoveReductionEnabled && u >= 5 && n >= 3 && !(m & ReductionExcludedMask) &&
          !leavesPassedPawn(side, m)) {
        int r = reductionTable[reductionRow(u)][std::min(n, 255)];
        if (r != 0) {
          v = -zeroWindowSearch(opp, ply + 1, -(a + 1), u - r, 1, 1);
          done = v <= a;
        }
      }
      if (!done) {
        if (check) v = isDraw(opp) ? 0 : -zeroWindowSearchInCheck(opp, ply + 1, -(a + 1), u, 1, 1);
        else v = -zeroWindowSearch(opp, ply + 1, -(a + 1), u, 1, 1);
        if (v > a) v = fullWindow();
      }
    }
    side.unmakeMove(m);
    if (pollAbort()) return 0;
    bool quiet = isQuiet(m);
    if (v > best) {
      if (v >= beta) {
        noteCutoff(side, ply, m, e.score, depth, n, 0);
        pv.entries[0] = {m, 0};
        pv.count = 1;
        transpositionTable->store(entry, key, m, depth, v, NoScore, LowerBound, ply);
        return v;
      }
      if (v > a) {
        setLine(pv, m, childPv);
        a = v;
      }
      best = v;
      bestMove = m;
    }
    if (quiet) side.historyTable.penalise(m);
  }
  if (best == -MateScore) {
    if (!inCheck) return 0;
    history.top->move |= MateFlag;
    return ply - MateScore;
  }
  transpositionTable->store(entry, key, bestMove, depth, best, NoScore, best > alpha ? ExactBound : UpperBound, ply);
  return best;
}

}  // namespace miret
