// Game stack, iterative deepening with the easy move, time, the second search
// thread and the analysis texts.
#include "brd_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "eval.h"
#include "strength.h"
#include "platform/clock.h"
#include "platform/sync.h"

namespace oskal {

namespace {

std::int64_t Now() { return static_cast<std::int64_t>(platform::monotonicMs()); }

std::unique_ptr<TChessBoardList>& SecondDriverSlot() {
  static std::unique_ptr<TChessBoardList> driver;
  return driver;
}

}  // namespace

THashTable& HashTable() {
  static THashTable* table = [] {
    auto* t = new THashTable();
    t->SetSize(4);
    return t;
  }();
  return *table;
}

void PauseSleep(std::int64_t ms) { platform::sleepMs(ms); }

TChessBoardList* SecondSearchDriver() { return SecondDriverSlot().get(); }

void CreateSecondSearchDriver() {
  if (!SecondDriverSlot()) SecondDriverSlot() = std::make_unique<TChessBoardList>();
}

TSearchTimes SearchTimes(int time, int timeLeft, bool ponder, int strength) {
  if (time < 0) return {86400000, 86400000, true};
  std::int64_t budget = std::llround(time * (ponder ? 0.76 : 0.7));
  std::int64_t hard = HardTimeFactor(strength) * budget;
  if (hard > timeLeft) hard = std::llround(timeLeft * 0.8);
  return {budget, hard, false};
}

bool SecondThreadWanted(bool allowed, bool ponder, int strength, int time) {
  return allowed && !ponder && strength == 0 && !(time >= 0 && time < 1000);
}

TChessBoardList::TChessBoardList() : records_(new TRecord[kRecords]()) {
  bool white = true;
  SetupFromFen(records_[0].board, kStartFen, white);
}

TChessBoardList::~TChessBoardList() { delete[] records_; }

bool TChessBoardList::SetupPosition(const std::string& fen, bool& whiteToMove) {
  TBoard board;
  if (!SetupFromFen(board, fen, whiteToMove)) return false;
  plyCount_ = 0;
  records_[0].board = board;
  return true;
}

bool TChessBoardList::PushMove(std::uint32_t move) {
  if (plyCount_ >= kRecords - 1) return false;
  records_[plyCount_ + 1] = records_[plyCount_];
  ++plyCount_;
  TBoard& b = records_[plyCount_].board;
  if (move == 0) {
    b.enPassant = kNoEnPassant;
    b.halfMoves = 0;
  } else {
    MakeMove(b, move);
  }
  return true;
}

void TChessBoardList::PopMove() {
  if (plyCount_ > 0) --plyCount_;
}

bool TChessBoardList::IsRepetition(bool gameMode) const {
  if (plyCount_ <= 1) return false;
  const TBoard& c = records_[plyCount_].board;
  int steps = gameMode ? plyCount_ / 2 : std::min(c.halfMoves / 2, 20);
  int matches = 0;
  for (int k = 1; k <= steps && 2 * k <= plyCount_; ++k) {
    const TBoard& o = records_[plyCount_ - 2 * k].board;
    if (o.keyLow == c.keyLow && o.keyHigh == c.keyHigh && (!gameMode || ++matches == 2)) return true;
  }
  return false;
}

void TChessBoardList::CopyStack(TChessBoardList& to) const {
  for (int i = 0; i <= plyCount_; ++i) to.records_[i] = records_[i];
  to.plyCount_ = plyCount_;
}

std::uint64_t TChessBoardList::Perft(int depth, int checkInfo, bool black) {
  if (depth <= 0) return 0;
  std::uint32_t list[kMaxMoves];
  int n = GenerateMoves(Current(), list, checkInfo, true, true, black);
  if (n < 0) return 0;
  if (depth == 1) return static_cast<std::uint64_t>(n);
  std::uint64_t total = 0;
  for (int i = 0; i < n; ++i) {
    if (!PushMove(list[i])) break;
    total += Perft(depth - 1, GivesCheck(Current(), list[i], !black), !black);
    PopMove();
  }
  return total;
}

std::uint32_t TChessBoardList::TotalNodes() const {
  std::uint32_t total = nodes.load(std::memory_order_relaxed);
  if (TChessBoardList* second = secondSearch.load(std::memory_order_relaxed))
    total += second->nodes.load(std::memory_order_relaxed);
  return total;
}

std::uint32_t TChessBoardList::EasyMove(bool black) {
  if (rootMoveCount < 2) return 0;
  int best = -kInfinity, second = -kInfinity;
  std::uint32_t move = 0;
  for (int k = 0; k < rootMoveCount; ++k) {
    PushMove(rootMoves[k]);
    int v = -Quiescence(-kInfinity, kInfinity, !black, -99);
    PopMove();
    if (v > best) {
      second = best;
      best = v;
      move = rootMoves[k];
    } else if (v > second) {
      second = v;
    }
  }
  return best >= second + 200 ? move : 0;
}

int TChessBoardList::SearchRoot(int i, bool s) {
  nodes.fetch_add(1, std::memory_order_relaxed);
  depth = i + 1;
  plyLimit = i + 12;
  if (rootMoveCount < 0) return rootMoveCount == -1 ? -10000 : -1;
  int best = -kInfinity, bestIndex = 0;
  bool report = depth > 1 || strength != 0;
  // A mated best-so-far with moves still to search is no mate of the position
  // yet (a later move may escape): its line waits for the end of the list.
  bool held = false;
  rootLowerBound = false;
  for (int k = 0; k < rootMoveCount; ++k) {
    std::uint32_t m = rootMoves[k];
    rootMoveNumber = k + 1;
    std::uint32_t before = nodes.load(std::memory_order_relaxed);
    PushMove(m);
    int score;
    if (Current().halfMoves > 3 && IsRepetition(false)) {
      score = 0;
      pv.ClearFrom(1);
    } else {
      int check = GivesCheck(Current(), m, !s);
      if (k == 0) {
        score = -Search(i - 1, -kInfinity, kInfinity, check, false, !s);
      } else {
        score = -Search(i - 1, -best - 1, -best, check, false, !s);
        if (score > best) score = -Search(i - 1, -kInfinity, -best, check, false, !s);
      }
    }
    PopMove();
    // The first iteration never cuts a node short, so its first move's score stands.
    if (stop.load(std::memory_order_relaxed) && (i > 0 || best != -kInfinity)) {
      // Cut short: the held line goes out as what it is, a bound from below.
      if (held && report && poll) {
        rootLowerBound = true;
        poll(*engine, true);
      }
      held = false;
      break;
    }
    if (score > best) {
      rootScore = score;
      pv.Update(0, m);
      held = score < -9000 && k + 1 < rootMoveCount;
      if (!held && report && poll) poll(*engine, true);
      best = score;
      bestIndex = k;
    }
    rootNodeCounts[k] += (nodes.load(std::memory_order_relaxed) - before) & 0x3FFFFFFF;
  }
  if (held && report && poll) poll(*engine, true);
  if (best != -kInfinity) HashTable().AddCutBonus(rootMoves[bestIndex], i, Current());
  // Best move first, then the others by the size of their subtrees (stable).
  rootNodeCounts[bestIndex] += std::int64_t{1} << 40;
  for (int a = 1; a < rootMoveCount; ++a) {
    std::uint32_t m = rootMoves[a];
    std::int64_t c = rootNodeCounts[a];
    int b = a;
    for (; b > 0 && rootNodeCounts[b - 1] < c; --b) {
      rootMoves[b] = rootMoves[b - 1];
      rootNodeCounts[b] = rootNodeCounts[b - 1];
    }
    rootMoves[b] = m;
    rootNodeCounts[b] = c;
  }
  rootNodeCounts[0] -= std::int64_t{1} << 40;
  return best;
}

int TChessBoardList::StartSearch(int t, int timeLeft, bool h, bool p, bool s, int e, int D) {
  runState.store(1);
  secondSearch.store(nullptr);
  bool helperRun = this == SecondSearchDriver();
  TChessBoardList* second = nullptr;
  std::thread helperThread;
  TChessBoardList* helper = SecondSearchDriver();
  usedSecondThread = false;
  if (helper && !helperRun && SecondThreadWanted(h, p, e, fixedTime >= 0 ? fixedTime : t)) {
    helper->runState.store(0);
    helper->stop.store(false);
    helper->nodeLimit = 0;
    helper->fixedTime = fixedTime;
    helper->absoluteScore = absoluteScore;
    CopyStack(*helper);
    helperThread = std::thread([helper, t, timeLeft, s, e, D] { helper->StartSearch(t, timeLeft, false, false, s, e, D); });
    second = helper;
    secondSearch.store(helper);
    usedSecondThread = true;
  }
  strength = e;
  // The helper thread runs only at full strength and leaves the shared noise table alone.
  if (!helperRun) PrepareNoise(e, Random);
  rootSide = s;
  HashTable().ClearHistory();

  TSearchTimes times = SearchTimes(t, timeLeft, p, e);
  if (fixedTime >= 0) times = {fixedTime, fixedTime, false};
  if (!times.unlimited) searchState.store(p ? kPondering : kSearching);
  else searchState.store(kSearching);
  bool easyHolds = true;
  startTick = Now();
  deadline = startTick + times.hard;
  if (D < 1 || D > 40) D = 40;
  nodes.store(0);
  mateCredit[0] = mateCredit[1] = 1;
  pollCounter = 0;
  if (!helperRun) stop.store(false);
  rootPly = plyCount_;
  pv.Clear();
  if (!second) HashTable().NewGeneration(false);
  ComputeBoardState(Current());
  for (std::int64_t& c : rootNodeCounts) c = 0;
  rootMoveCount = GenerateMoves(Current(), rootMoves, InCheck(Current(), s), true, true, s);
  std::uint32_t easy = EasyMove(s);

  int result = 0;
  for (int i = 0;; ++i) {
    for (int k = 0; k < kMaxPly; ++k) killers[k] = mateKillers[k] = 0;
    int score = SearchRoot(i, s);
    if (i == 0 || !stop.load(std::memory_order_relaxed)) result = score;
    if (!SameMove(pv.Get(0), easy) || easy == 0) easyHolds = false;
    if (fixedTime >= 0) easyHolds = false;
    if (i + 1 >= D) break;
    if (Now() - startTick >= IterationBudget(times.budget, easyHolds)) break;
    if (i + 1 >= 4 && !times.unlimited && (rootMoveCount == 1 || result > 9000)) break;
    if (stop.load(std::memory_order_relaxed)) break;
    HashTable().PlantVariation(Current(), pv.Row0(), s);
  }
  timeTaken = Now() - startTick;
  while (p && searchState.load() == kPondering) {
    if (poll) poll(*engine, false);
    platform::sleepMs(1);
  }
  if (second) {
    second->stop.store(true);
    helperThread.join();
    nodes.fetch_add(second->nodes.load());
  }
  secondSearch.store(nullptr);
  nodeLimit = 0;
  fixedTime = -1;
  runState.store(2);
  return result;
}

void TChessBoardList::PollNow() {
  pollCounter = 0;
  if (Now() >= deadline) stop.store(true, std::memory_order_relaxed);
  if (poll) poll(*engine, false);
}

// ---- Texts ---------------------------------------------------------------------

std::string TChessBoardList::InfoLine() const {
  char head[160];
  // A mate at ply n scores 10000 - n; it goes out as moves to the mate, negative when mated.
  char score[32];
  if (rootScore > 9000)
    std::snprintf(score, sizeof score, "mate %d", (10000 - rootScore + 1) / 2);
  else if (rootScore < -9000)
    std::snprintf(score, sizeof score, "mate -%d", (10000 + rootScore + 1) / 2);
  else
    std::snprintf(score, sizeof score, "cp %d", rootScore);
  if (rootLowerBound) std::strncat(score, " lowerbound", sizeof score - std::strlen(score) - 1);
  std::snprintf(head, sizeof head, "info depth %d score %s time %lld nodes %u pv", depth, score,
                static_cast<long long>(Now() - startTick), TotalNodes());
  return head + PvText(pv.Row0());
}

std::string TChessBoardList::ThinkingLine() const {
  int score = absoluteScore && rootSide ? -rootScore : rootScore;
  char head[160];
  std::snprintf(head, sizeof head, "%d %d %lld %u", depth, score, static_cast<long long>((Now() - startTick) / 10),
                TotalNodes());
  std::string text = head;
  if (strength) text += " [" + std::to_string(strength) + " ELO]";
  if (!ponderText.empty()) text += " [" + ponderText + (searchState.load() == kPonderHit ? "*" : "") + "]";
  return text + SanPvText(records_[rootPly].board, pv.Row0());
}

std::string TChessBoardList::StatLine() const {
  char text[160];
  std::snprintf(text, sizeof text, "stat01:  %lld %u %d %d %d", static_cast<long long>((Now() - startTick) / 10),
                TotalNodes(), depth, rootMoveCount - rootMoveNumber, rootMoveCount);
  return text;
}

}  // namespace oskal
