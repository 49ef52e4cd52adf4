// One iteration over the root moves, with the re-searches that resolve results
// outside their windows, and the node-count ordering of the root list.
#include <algorithm>
#include <functional>
#include <vector>

#include "app/engine.h"
#include "board/position.h"
#include "search/search_helpers.h"
#include "search/search_statistics.h"
#include "search/search_worker.h"

namespace miret {

namespace {

constexpr int32_t FirstMoveSteps[6] = {80, 200, 500, 1250, 3500, 1000000};
constexpr int32_t NewBestSteps[7] = {80, 160, 320, 640, 1280, 3500, 1000000};
constexpr int32_t RootWindow = 200;

bool isMate(int32_t s) { return isMateScore(s); }

}  // namespace

void rootWindow(int32_t previous, int32_t& alpha, int32_t& beta) {
  if (previous > LongMateBound) {
    alpha = previous - 1;
    beta = MateScore;
  } else if (previous < -LongMateBound) {
    alpha = -MateScore;
    beta = previous + 1;
  } else {
    alpha = previous - RootWindow;
    beta = previous + RootWindow;
  }
}

void widenFirstMoveWindow(int32_t score, int32_t& alpha, int32_t& beta, int& up, int& down) {
  if (isMate(score)) {
    if (score < beta) alpha = -MateScore;
    else beta = MateScore;
  } else if (score < beta) {
    if (!isMate(beta)) beta = (beta + score) / 2;
    int32_t step = FirstMoveSteps[down];
    if (step > 999999) {
      alpha = -MateScore;
    } else {
      ++down;
      alpha = score - step;
    }
  } else {
    if (!isMate(alpha)) alpha = (alpha + score) / 2;
    int32_t step = FirstMoveSteps[up];
    if (step > 999999) {
      beta = MateScore;
    } else {
      ++up;
      beta = score + step;
    }
  }
}

namespace {

// The child of a root move (already made) in a full window, behind the draw test.
int32_t rootChild(SearchWorker& w, Side& side, Move move, int32_t alpha, int32_t beta, int depth, PvBuffer& pv) {
  Side& opp = *side.opponent;
  if (move & CheckFlag) return -w.guardedPvSearchInCheck(opp, 1, -beta, -alpha, depth, pv);
  return -w.guardedPvSearch(opp, 1, -beta, -alpha, depth, pv);
}

}  // namespace

int32_t SearchWorker::searchRootIteration(Side& side, int depth, int32_t previous) {
  SearchStatistics& st = searchStatistics;
  st.rootFailing = false;
  int32_t alpha, beta;
  rootWindow(previous, alpha, beta);
  int32_t best = alpha;
  MoveList& root = pickers[0].moves;
  int n = root.count;
  PvBuffer childPv;
  st.rootMoveCount = n;
  st.rootMovesLeft = n - 1;
  st.bestMove = n ? root.entries[0].move : 0;
  int bestIndex = 0;
  int lines = multiPv.maxLines;
  uint64_t total = 0, before = 0;
  Side& opp = *side.opponent;
  shownRootLines.clear();
  heldRootLines.clear();
  // With several lines a later move is tested against the last of the best `lines`
  // results so far, so that a move better than a shown line takes its row.
  std::vector<int32_t> rowScores;
  auto rowFloor = [&] {
    if (lines <= 1 || int(rowScores.size()) < lines) return best;
    std::vector<int32_t> sorted = rowScores;
    std::nth_element(sorted.begin(), sorted.begin() + (lines - 1), sorted.end(), std::greater<>());
    return std::min(sorted[size_t(lines - 1)], best);
  };
  for (int i = 0; i < n; ++i) {
    if (pollAbort()) break;
    MoveEntry& entry = root.entries[i];
    ++nodes;
    ++searchNodes;
    st.currentRootMove = entry.move;
    int childDepth = depth - 4;
    if (givesCheckBefore(side, entry.move)) {
      entry.move |= CheckFlag;
      if (st.checkExtensionEnabled && side.staticExchange(entry.move) >= 0) childDepth = depth - 1;
    }
    Move move = entry.move;
    uint32_t second = uint32_t(entry.score);
    side.makeMove(move);
    if (protocol && protocol->noCurrentMove == 0 && st.iterationDepth >= infoPly) protocol->sendCurrentMove();
    childPv.count = 0;
    if (i == 0) {
      int32_t score = rootChild(*this, side, move, alpha, beta, childDepth, childPv);
      if (!stopRequested) {
        if (alpha < score && score < beta) {
          setLine(rootPv, move, childPv);
          reportRootLine(score, rootPv, ScoreBound::Exact);
        } else {
          score = researchFirstRootMove(side, score, alpha, beta, childDepth, move, second, childPv);
        }
        // The first move's resolved score is the iteration's, also below the window: a
        // stale window (after a mate, say) must not pass for the result.
        currentScore = score;
        best = score;
        bestIndex = 0;
        rowScores.push_back(score);
      }
    } else if (i < lines) {
      int held = multiPv.find(move);
      int32_t lo = -MateScore, hi = best;
      if (held >= 0) {
        lo = multiPv.lines[held].score - RootWindow;
        hi = multiPv.lines[held].score + RootWindow;
      }
      int32_t score = rootChild(*this, side, move, lo, hi, childDepth, childPv);
      if (!stopRequested) {
        if (lo < score && score < hi) {
          setLine(rootPv, move, childPv);
          reportRootLine(score, rootPv, ScoreBound::Exact);
        } else {
          score = researchFirstRootMove(side, score, lo, hi, childDepth, move, second, childPv);
        }
        rowScores.push_back(score);
        if (score > best) {
          currentScore = score;
          best = score;
          bestIndex = i;
          st.bestMove = move;
        }
      }
    } else {
      const int32_t floor = rowFloor();
      auto zeroWindow = [&](int d) {
        if (move & CheckFlag) return isDraw(opp) ? 0 : -zeroWindowSearchInCheck(opp, 1, -(floor + 1), d, 1, 1);
        return -zeroWindowSearch(opp, 1, -(floor + 1), d, 1, 1);
      };
      int32_t score;
      if (st.lateMoveReductionEnabled && childDepth > 20 && i >= 13 && !(move & ReductionExcludedMask) &&
          !leavesPassedPawn(side, move)) {
        score = zeroWindow(childDepth - 8);
        if (score > floor && !stopRequested) score = zeroWindow(childDepth);
      } else {
        score = zeroWindow(childDepth);
      }
      if (!pollAbort() && score > floor) {
        uint64_t t = elapsedMs();
        score = researchNewBestMove(side, score, floor, childDepth, move, second, childPv);
        if (lines > 1) rowScores.push_back(score);
        if (score > best) {
          st.bestMoveTime = t;
          st.bestMove = move;
          currentScore = score;
          bestIndex = i;
          best = score;
        }
      }
    }
    side.unmakeMove(move);
    total = engine ? engine->nodeCount() : nodes;
    rootMoveNodes[i] = total - before;
    before = total;
    st.rootMovesLeft = st.rootMovesLeft - 1;
  }
  if (pollAbort()) return best;
  releaseHeldRootLines(lines);
  previousScore = best;
  if (n == 0) {
    GameState& top = *side.position->history.top;
    if (top.move & CheckFlag) {
      top.move |= MateFlag;
      currentScore = -MateScore;
      return -MateScore;
    }
    return 0;
  }
  rootMoveNodes[bestIndex] = total;
  if (lines > 1) {
    for (int k = 1; k < lines && k < multiPv.lineCount; ++k) {
      Move first = multiPv.lines[k].moves.entries[0].move;
      for (int i = 0; i < n; ++i)
        if (root.entries[i].move == first) {
          rootMoveNodes[i] = total - uint64_t(k);
          break;
        }
    }
  }
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < n; ++i)
      if (rootMoveNodes[i] < rootMoveNodes[i + 1]) {
        std::swap(rootMoveNodes[i], rootMoveNodes[i + 1]);
        std::swap(root.entries[i], root.entries[i + 1]);
        swapped = true;
      }
  }
  return best;
}

int32_t SearchWorker::researchFirstRootMove(Side& side, int32_t score, int32_t alpha, int32_t beta, int childDepth,
                                            Move move, uint32_t, PvBuffer& childPv) {
  SearchStatistics& st = searchStatistics;
  st.rootFailing = true;
  int up = 0, down = 0;
  int32_t last = score;
  for (;;) {
    pollAbort();
    if (stopRequested || (alpha < score && score < beta)) break;
    transpositionTable->principalVariation(*side.opponent, childPv);
    setLine(rootPv, move, childPv);
    reportRootLine(score, rootPv, score >= beta ? ScoreBound::Lower : ScoreBound::Upper);
    // The window is already open on both sides: nothing further to resolve.
    if (alpha <= -MateScore && beta >= MateScore) break;
    widenFirstMoveWindow(score, alpha, beta, up, down);
    childPv.count = 0;
    last = score;
    score = rootChild(*this, side, move, alpha, beta, childDepth, childPv);
  }
  st.rootFailing = false;
  if (pollAbort()) return last;
  setLine(rootPv, move, childPv);
  reportRootLine(score, rootPv, ScoreBound::Exact);
  return score;
}

int32_t SearchWorker::researchNewBestMove(Side& side, int32_t score, int32_t best, int childDepth, Move move,
                                          uint32_t, PvBuffer& childPv) {
  SearchStatistics& st = searchStatistics;
  st.rootFailing = true;
  int k = 0;
  int32_t upper = score, last = score, current = score;
  for (;;) {
    pollAbort();
    if (current < upper || stopRequested) break;
    transpositionTable->principalVariation(*side.opponent, childPv);
    setLine(rootPv, move, childPv);
    reportRootLine(current, rootPv, ScoreBound::Lower);
    if (isMate(current) || NewBestSteps[k] > 999999) {
      upper = MateScore;
    } else {
      upper = current + NewBestSteps[k];
      ++k;
    }
    childPv.count = 0;
    last = current;
    current = rootChild(*this, side, move, best, upper, childDepth, childPv);
    if (upper >= MateScore && current >= upper) break;
  }
  st.rootFailing = false;
  if (pollAbort()) return last;
  if (current <= score) {
    // One pass that gave the zero-window value itself inside its window resolved it: the
    // line is shown as the result, not left at its lower bound.
    if (current == score && last == score && current > best && current < upper) {
      setLine(rootPv, move, childPv);
      reportRootLine(current, rootPv, ScoreBound::Exact);
    }
    return last;
  }
  setLine(rootPv, move, childPv);
  reportRootLine(current, rootPv, ScoreBound::Exact);
  return current;
}

void SearchWorker::reportRootLine(int32_t score, const MoveList& line, ScoreBound bound) {
  // Nothing beats a mate in one, and nothing is worse than being mated in one: such a
  // bound is the move's result.
  if ((score == MateScore - 1 && bound == ScoreBound::Lower) || (score == 2 - MateScore && bound == ScoreBound::Upper))
    bound = ScoreBound::Exact;
  const Move move = line.entries[0].move;
  std::erase_if(heldRootLines, [&](const HeldRootLine& held) { return held.line.entries[0].move == move; });
  auto shown = std::find_if(shownRootLines.begin(), shownRootLines.end(),
                            [&](const ShownRootLine& r) { return r.move == move; });
  bool otherAtLeast = std::any_of(shownRootLines.begin(), shownRootLines.end(),
                                  [&](const ShownRootLine& r) { return r.move != move && r.score >= score; });
  if (score < -LongMateBound && !otherAtLeast) {
    if (bound == ScoreBound::Exact) heldRootLines.push_back({score, line});
    return;
  }
  if (shown != shownRootLines.end()) shown->score = score;
  else shownRootLines.push_back({move, score});
  reportPv(score, line, bound);
}

void SearchWorker::releaseHeldRootLines(int rows) {
  std::stable_sort(heldRootLines.begin(), heldRootLines.end(),
                   [](const HeldRootLine& a, const HeldRootLine& b) { return a.score > b.score; });
  for (const HeldRootLine& held : heldRootLines) {
    Move move = held.line.entries[0].move;
    auto better = std::count_if(shownRootLines.begin(), shownRootLines.end(),
                                [&](const ShownRootLine& r) { return r.move != move && r.score > held.score; });
    if (better >= rows) continue;
    shownRootLines.push_back({move, held.score});
    reportPv(held.score, held.line, ScoreBound::Exact);
  }
  heldRootLines.clear();
}

}  // namespace miret
