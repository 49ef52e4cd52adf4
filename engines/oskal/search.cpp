// Node search, quiescence and move ordering.
#include <algorithm>

#include "brd_list.h"
#include "endgame.h"
#include "eval.h"
#include "gen_caps.h"
#include "platform/clock.h"
#include "strength.h"

namespace oskal {

namespace {

// The move being searched at each ply from the root and the low key word of its position.
constexpr int kProgressPlies = 100;
std::atomic<std::uint32_t> progressMove[kProgressPlies];
std::atomic<std::uint32_t> progressKey[kProgressPlies];

constexpr std::uint32_t kTactical = kMoveCapture | kMovePromotion;
constexpr std::uint32_t kNotQuiet = kMoveCapture | kMovePromotion | kMoveSeventh;

bool HasLineOrQueen(std::uint32_t counts) { return (counts & 0xFF0000) != 0; }
int Men(const TBoard& b) { return static_cast<int>((b.whiteCounts + b.blackCounts) & 0x3F); }

}  // namespace

void ClearMovesInProgress() {
  for (int i = 0; i < kProgressPlies; ++i) {
    progressMove[i].store(0, std::memory_order_relaxed);
    progressKey[i].store(0, std::memory_order_relaxed);
  }
}

void TChessBoardList::OrderMoves(std::uint32_t* list, int* scores, int from, int count, bool black, int ply) {
  const TBoard& b = Current();
  bool richMaterial = b.whiteMaterial + b.blackMaterial > 16;
  int bestIndex = from;
  for (int i = from; i < count; ++i) {
    std::uint32_t m = list[i];
    int v = 0;
    if (SameMove(m, mateKillers[ply]) && mateKillers[ply]) {
      v = 49999999;
    } else if (SameMove(m, killers[ply]) && killers[ply]) {
      v = 999999;
    } else if (m & kTactical) {
      v = richMaterial ? StaticExchange(Current(), m, black) : 50;
      if ((m & kMovePromotion) && PromoKind(m) == kQueen) v += 700;
      if (v >= -149) v = v * 256 + 9999999;
    }
    v += HashTable().HistoryScore(m, b);
    if (m & kMoveSeventh) v += 1000;
    scores[i] = v;
    if (v > scores[bestIndex]) bestIndex = i;
  }
  std::swap(list[from], list[bestIndex]);
  std::swap(scores[from], scores[bestIndex]);
}

int TChessBoardList::Search(int d, int a, int b, int c, bool z, bool s) {
  int ply = plyCount_ - rootPly;
  bool pvNode = b != a + 1;
  if (pvNode) pv.ClearFrom(ply);
  if (ply >= plyLimit || (stop.load(std::memory_order_relaxed) && depth > 1)) return 0;
  const TBoard& board = Current();
  if (d < 2 && Men(board) <= 5) {
    if (Men(board) == 2) return 0;
    std::uint32_t signature = MaterialSignature(board);
    if (IsKnownEnding(signature)) {
      bool notJudged = false;
      int v = ProbeEnding(board, s, notJudged);
      if (!notJudged) return s ? -v : v;
    }
  }
  if (strength != 0) {
    std::int64_t now = static_cast<std::int64_t>(platform::monotonicMs());
    bool paused = StrengthPause(strength, depth, now - startTick, board.whiteMaterial + board.blackMaterial, Random,
                                pauseSleep);
    if (observer) observer->StrengthPauseDrawn(depth, paused);
    if (paused) {
      // Millisecond ticks compared by difference.
      if (static_cast<std::int64_t>(platform::monotonicMs()) - deadline >= 0) stop.store(true, std::memory_order_relaxed);
      if (poll) poll(*engine, false);
    }
  }
  if (c != 0) d = std::max(d + 1, 0);
  if (d < 0) return Quiescence(a, b, s, -1);

  std::uint32_t counted = nodes.fetch_add(1, std::memory_order_relaxed) + 1;
  if (nodeLimit && counted >= nodeLimit) stop.store(true, std::memory_order_relaxed);
  THashTable& table = HashTable();
  std::uint32_t hashMove = 0;
  int hashScore = 0, hint = 0;
  bool nullForbidden = false;
  if (table.Probe(board, b, hashMove, hashScore, hint, s, ply, d)) {
    if (!pvNode) {
      if (hint == kBoundLower && hashScore >= b) return hashScore;
      if (hint == kBoundUpper && hashScore <= a) return hashScore;
      if (hint == kBoundExact) return hashScore;
      if (hint == kBoundUpper) {
        hashMove = 0;
        if (hashScore >= b) nullForbidden = true;
      }
    }
  } else if (hint == 4) {
    nullForbidden = true;
  }

  int material = board.whiteMaterial + board.blackMaterial;
  if (d > 0 && material > 550 && !nullForbidden && !z && !pvNode && c == 0 && b < 9000) {
    if (observer) observer->NullMoveTried({ply, d, a, b, c, z, pvNode, material});
    if (PushMove(0)) {
      int r = d > 5 ? 3 : 2;
      int score = -Search(d - r - 1, -b, -b + 1, 0, true, !s);
      PopMove();
      if (stop.load(std::memory_order_relaxed) && depth > 1) return 0;
      if (score >= b) {
        if (score > 9000) score = 9000;
        table.Store(Current(), d, s, ply, 0, score, kBoundLower);
        return score;
      }
    }
  }

  std::uint32_t list[kMaxMoves];
  int scores[kMaxMoves];
  int n = GenerateMoves(Current(), list, c, true, false, s);
  if (n == -1) {
    mateCredit[s ? 0 : 1] += 5;
    return ply - 10000;
  }
  if (n < 0) return -1;

  bool hashLed = false;
  if (n >= 2) {
    if (hashMove == 0 && d > 2) {
      Search(c ? d - 3 : d - 2, a, b, c, true, s);
      hashMove = lastBestMove;
    }
    if (hashMove == 0) hashMove = mateKillers[ply];
    int found = -1;
    if (hashMove)
      for (int i = 0; i < n; ++i)
        if (SameMove(list[i], hashMove)) {
          found = i;
          break;
        }
    if (found >= 0) {
      std::swap(list[0], list[found]);
      scores[0] = kInfinity;
      hashLed = true;
    } else {
      OrderMoves(list, scores, 0, n, s, ply);
    }
  }

  int best = -kInfinity, bound = kBoundUpper, staticScore = kInfinity;
  bool singleReply = n == 1 && c != 0;
  std::uint32_t bestMove = 0;
  std::uint32_t searched[kMaxMoves];
  int searchedCount = 0;
  std::uint32_t key = Current().keyLow;
  int slot = ply < kProgressPlies ? ply : -1;

  for (int i = 0; i < n; ++i) {
    int extension = singleReply ? 1 : 0;
    if (i == 1) {
      if (hashLed) OrderMoves(list, scores, 1, n, s, ply);
      for (int j = 2; j < n; ++j) {  // stable, high to low
        std::uint32_t mv = list[j];
        int sc = scores[j], k = j;
        for (; k > 1 && scores[k - 1] < sc; --k) {
          list[k] = list[k - 1];
          scores[k] = scores[k - 1];
        }
        list[k] = mv;
        scores[k] = sc;
      }
      if (d == 1) staticScore = Evaluate(Current(), kNoLazyBound, s, s);
    }
    if (slot >= 0) {
      if (searchedCount > 0 && i + 1 < n && progressKey[slot].load(std::memory_order_relaxed) == key &&
          progressMove[slot].load(std::memory_order_relaxed) == list[i]) {
        std::swap(list[i], list[i + 1]);
        std::swap(scores[i], scores[i + 1]);
      }
      progressMove[slot].store(list[i], std::memory_order_relaxed);
      progressKey[slot].store(key, std::memory_order_relaxed);
    }
    std::uint32_t m = list[i];
    if (m & kMoveKingUntested) {
      if (!IsLegal(Current(), m, true, s)) continue;
      m &= ~kMoveKingUntested;
      list[i] = m;
    }
    int materialBefore = Current().whiteMaterial + Current().blackMaterial;
    if (!PushMove(m)) break;
    searched[searchedCount++] = m;
    int score;
    const TBoard& after = Current();
    if (after.halfMoves > 3 && IsRepetition(false)) {
      score = 0;
      pv.ClearFrom(ply + 1);
    } else {
      if (materialBefore > 50 && after.whiteMaterial + after.blackMaterial < 50) extension += 2;
      int check = GivesCheck(Current(), m, !s);
      bool quiet = check == 0 && !(m & kNotQuiet) && c == 0 && !singleReply && !pvNode;
      if (d == 1 && searchedCount >= 2 && quiet && staticScore + 160 < a) {
        if (observer)
          observer->FutilitySkip({ply, d, a, b, c, z, pvNode, materialBefore}, staticScore, searchedCount - 1, m, check);
        PopMove();
        continue;
      }
      bool reduced = false;
      if (d > 2 && searchedCount >= 4 && quiet && table.ShouldReduce(m, after)) {
        extension -= 1;
        reduced = true;
      }
      if (searchedCount == 1) {
        score = -Search(d + extension - 1, -b, -a, check, false, !s);
      } else {
        score = -Search(d + extension - 1, -a - 1, -a, check, false, !s);
        if (reduced && score > a) {
          extension += 1;
          score = -Search(d + extension - 1, -a - 1, -a, check, false, !s);
        }
        if (score > a && score < b) score = -Search(d + extension - 1, -b, -a, check, false, !s);
      }
    }
    PopMove();
    if (stop.load(std::memory_order_relaxed) && depth > 1) break;
    best = std::max(best, score);
    if (score > a) {
      bestMove = m;
      a = score;
      if (score >= b) {
        bound = kBoundLower;
        if (score > 9000) mateKillers[ply] = m;
        else if (!(m & kTactical)) killers[ply] = m;
        table.AddCutBonus(m, d, Current());
        if (!(m & kTactical))
          for (int k = 0; k + 1 < searchedCount; ++k) table.AddFruitlessTry(searched[k], Current());
        break;
      }
      bound = kBoundExact;
      pv.Update(ply, m);
    }
    if (pollCounter > 1999) PollNow();
    else ++pollCounter;
  }

  if (searchedCount == 0) return -1;
  if (ply + 1 < kMaxPly) killers[ply + 1] = mateKillers[ply + 1] = 0;
  if (slot >= 0) {
    progressMove[slot].store(0, std::memory_order_relaxed);
    progressKey[slot].store(0, std::memory_order_relaxed);
  }
  if (stop.load(std::memory_order_relaxed) && depth > 1) return 0;
  table.Store(Current(), d, s, ply, bestMove, best, bound);
  lastBestMove = bestMove;
  return best;
}

int TChessBoardList::Quiescence(int a, int b, bool s, int v) {
  int ply = plyCount_ - rootPly;
  std::uint32_t counted = nodes.fetch_add(1, std::memory_order_relaxed) + 1;
  if (nodeLimit && counted >= nodeLimit) stop.store(true, std::memory_order_relaxed);
  if (b != a + 1) pv.ClearFrom(ply);
  const TBoard& board = Current();
  int standPat = strength ? Evaluate(board, kNoLazyBound, s, s) + Noise(strength, s, board.whiteList, board.blackList)
                          : Evaluate(board, b, s, s);
  if (board.whiteMaterial > 512 && board.blackMaterial > 512)
    standPat += (board.whiteMaterial + board.blackMaterial) / 1024 + 6;
  if (standPat >= b) return standPat;
  std::uint32_t captures[kMaxMoves];
  int n = GenerateCaptures(board, captures, s);
  if (n <= 0) return standPat;
  a = std::max(a, standPat);
  int result = standPat;

  struct Kept {
    std::int64_t key;
    std::uint32_t move;
  } kept[20];
  int keptCount = 0;
  for (int i = 0; i < n; ++i) {
    std::uint32_t m = captures[i];
    std::uint8_t target = board.at(MoveTo(m));
    if (Kind(target) == kKing && target != kEmpty) return 9900;
    if (keptCount == 20) continue;
    int victim = target == kEmpty ? 95 : kExchangeValue[Kind(target)];
    if ((m & kMovePromotion) && PromoKind(m) == kQueen) {
      victim += 600;
    } else {
      int rank = MoveTo(m) >> 4;
      if ((target == kWPawn && rank >= 6) || (target == kBPawn && rank <= 1)) victim += 100;
      if (m & kMoveCapturePawn) victim += 10;
    }
    if (standPat + victim + 120 < a) continue;
    int attacker = kExchangeValue[Kind(board.at(MoveFrom(m)))];
    kept[keptCount++] = {(static_cast<std::int64_t>(attacker / 32 - victim + 5000) << 8) + i, m};
  }
  if (keptCount == 0 && v != -1) return standPat;
  std::sort(kept, kept + keptCount, [](const Kept& x, const Kept& y) { return x.key < y.key; });

  for (int k = 0; k < keptCount; ++k) {
    std::uint32_t m = kept[k].move;
    bool tryIt = (m & kMoveCapturePawn) != 0;
    if (!tryIt) {
      int see = StaticExchange(Current(), m, s);
      tryIt = see >= -50 && see + standPat + 120 >= a;
    }
    if (!tryIt || !PushMove(m)) continue;
    int score = -Quiescence(-b, -a, !s, v - 1);
    PopMove();
    result = std::max(result, score);
    if (score > a) {
      a = score;
      if (score >= b) break;
      pv.Update(ply, m);
    }
  }

  if (v == -1 && strength == 0) {
    const TBoard& now = Current();
    std::uint32_t credit = static_cast<std::uint32_t>(mateCredit[s ? 1 : 0]);
    if (credit >= nodes.load(std::memory_order_relaxed) / 4096 && HasLineOrQueen(s ? now.blackCounts : now.whiteCounts)) {
      std::uint32_t checks[kMaxMoves];
      int count = GenerateQuietChecks(Current(), checks, s);
      for (int i = 0; i < count; ++i) {
        if (!PushMove(checks[i])) break;
        bool mate = IsMatedAfterCheck(Current(), checks[i], !s);
        PopMove();
        if (mate) {
          result = 9950;
          if (a < 9950 && 9950 < b) {
            pv.ClearFrom(ply + 1);
            pv.Update(ply, checks[i]);
          }
          break;
        }
      }
    }
  }
  return result;
}

}  // namespace oskal
