// Pawn structure, the pawn and evaluation caches, and the random generator.
#include <cstdlib>
#include <new>

#include "eval.h"
#include "platform/memory.h"

namespace oskal {

namespace {

// 64-index tables in White's view; Black reads the vertically flipped square.
constexpr int kPawnValue[8] = {0, 96, 96, 98, 100, 102, 104, 0};
constexpr int kPawnCentre[64] = {
    0, 0, 0, 0,  0,  0, 0, 0,  //
    0, 0, 0, 2,  2,  0, 0, 0,  //
    0, 0, 4, 8,  8,  4, 0, 0,  //
    0, 0, 8, 18, 18, 8, 0, 0,  //
    0, 0, 4, 17, 17, 4, 0, 0,  //
    0, 0, 2, 10, 10, 2, 0, 0,  //
    0, 0, 0, 4,  4,  0, 0, 0,  //
    0, 0, 0, 0,  0,  0, 0, 0,
};
constexpr int kProtectedPasser[8] = {0, 2, 2, 4, 16, 40, 90, 0};
constexpr int kBackward[8] = {0, 23, 20, 12, 6, 1, 0, 0};

// Pawns of both colours on a grid seen from one side: rank 0 is the side's first rank.
struct Grid {
  bool own[8][8] = {};    // [file][rank]
  bool enemy[8][8] = {};
  bool Own(int f, int r) const { return f >= 0 && f < 8 && r >= 0 && r < 8 && own[f][r]; }
  bool Enemy(int f, int r) const { return f >= 0 && f < 8 && r >= 0 && r < 8 && enemy[f][r]; }
  int Rearmost(int f) const {  // 8 when the file holds no own pawn
    if (f < 0 || f > 7) return 8;
    for (int r = 0; r < 8; ++r)
      if (own[f][r]) return r;
    return 8;
  }
  bool EnemyAbove(int f, int r) const {
    for (int q = r + 1; q < 8; ++q)
      if (Enemy(f, q)) return true;
    return false;
  }
  bool EnemyOnFile(int f) const {
    for (int q = 0; q < 8; ++q)
      if (Enemy(f, q)) return true;
    return false;
  }
};

struct SideResult {
  int endgame = 0, middlegame = 0, centreBlocks = 0;
  std::uint32_t passers = 0, files = 0;
  int rammedLight = 0, rammedDark = 0;
};

}  // namespace

int PassedPawnValue(int i64) {
  static constexpr int kRows[8][8] = {
      {0, 0, 0, 0, 0, 0, 0, 0},
      {22, 21, 18, 16, 16, 18, 21, 22},
      {22, 21, 18, 16, 16, 18, 21, 22},
      {34, 32, 30, 28, 28, 30, 32, 34},
      {58, 56, 52, 49, 49, 52, 56, 58},
      {90, 88, 84, 80, 80, 84, 88, 90},
      {137, 135, 131, 127, 127, 131, 135, 137},
      {0, 0, 0, 0, 0, 0, 0, 0},
  };
  return kRows[i64 >> 3][i64 & 7];
}

namespace {

// One side's pawns; `black` flips the actual rank of every square.
SideResult ScoreSide(const Grid& g, bool black) {
  SideResult out;
  for (int f = 0; f < 8; ++f) {
    for (int r = 0; r < 8; ++r) {
      if (!g.own[f][r]) continue;
      out.files |= 1u << f;
      int actualRank = black ? 7 - r : r;
      int i64 = r * 8 + f;  // own view
      if (g.Enemy(f, r + 1)) {
        if (!black) ((f + actualRank) & 1 ? out.rammedLight : out.rammedDark)++;
        if (f == 3 || f == 4) ++out.centreBlocks;
      }
      int rear = g.Rearmost(f);
      int v = kPawnValue[r] - (r != rear ? 6 : 0);
      out.endgame += v + 6;
      out.middlegame += v - 22;
      out.middlegame += kPawnCentre[i64];
      out.endgame -= kPawnCentre[i64] / 4;
      if (g.Own(f - 1, rear) || g.Own(f + 1, rear)) out.middlegame += 4;

      bool isolated = g.Rearmost(f - 1) == 8 && g.Rearmost(f + 1) == 8;
      bool passed = !g.EnemyAbove(f - 1, r) && !g.EnemyAbove(f, r) && !g.EnemyAbove(f + 1, r);
      int passedValue = PassedPawnValue(i64);
      if (passed) {
        if (r >= 3) out.passers = ((out.passers << 6) | static_cast<std::uint32_t>(actualRank * 8 + f)) & 0xFFFFFF;
        int b = passedValue;
        if (g.Own(f - 1, r - 1) || g.Own(f + 1, r - 1) || g.Own(f - 1, r) || g.Own(f + 1, r)) b += kProtectedPasser[r];
        if (isolated) b -= 16;
        out.endgame += b;
        out.middlegame += b / 2;
      } else if (isolated) {
        int p = r == rear ? 16 : 28;
        out.endgame -= p;
        out.middlegame -= p - 8;
        if (!g.EnemyOnFile(f)) out.middlegame -= 7;
      } else if (!g.EnemyOnFile(f)) {
        if (r < g.Rearmost(f - 1) && r < g.Rearmost(f + 1) && (g.Enemy(f - 1, r + 2) || g.Enemy(f + 1, r + 2)))
          out.middlegame -= kBackward[r];
        bool right = !g.EnemyAbove(f + 1, r) ||
                     ((g.Own(f + 1, r) || g.Own(f + 1, r - 1)) && (g.Enemy(f + 1, r + 1) || !g.Enemy(f + 2, r + 1)) &&
                      (!g.Enemy(f + 1, r + 3) || !g.Enemy(f + 2, r + 2)));
        bool left = !g.EnemyAbove(f - 1, r) ||
                    ((g.Own(f - 1, r) || g.Own(f - 1, r - 1)) && (g.Enemy(f - 1, r + 1) || !g.Enemy(f - 2, r + 1)) &&
                     (!g.Enemy(f - 1, r + 3) || !g.Enemy(f - 2, r + 2)));
        if (right && left) {
          out.endgame += (passedValue - 8) / 2;
          out.middlegame += (passedValue - 8) / 4;
        }
      }
    }
  }
  return out;
}

// Missing shelter of one wing: files a, b, c (queen wing) or h, g, f (king wing).
std::uint32_t WingCount(const Grid& g, bool kingWing) {
  int files[3] = {0, 1, 2};
  if (kingWing) files[0] = 7, files[1] = 6, files[2] = 5;
  int n = 5;
  const int weight[3] = {2, 2, 1};
  for (int i = 0; i < 3; ++i) {
    if (g.Rearmost(files[i]) == 8) n += weight[i];
    if (g.own[files[i]][1]) --n;
    if (g.own[files[i]][2]) --n;
  }
  return static_cast<std::uint32_t>(n < 0 ? 0 : n > 15 ? 15 : n);
}

constexpr std::uint32_t kKeyTopMask = 0xFFFF0000;

}  // namespace

TPawnRecord ComputePawnRecord(const TBoard& board) {
  TPawnRecord rec;
  Grid white, black;
  bool any = false;
  for (int i = 0; i < 64; ++i) {
    std::uint8_t c = board.at(Square16(i));
    int f = i & 7, r = i >> 3;
    if (c == kWPawn) white.own[f][r] = black.enemy[f][7 - r] = any = true;
    if (c == kBPawn) black.own[f][7 - r] = white.enemy[f][r] = any = true;
  }
  if (!any) return rec;
  SideResult w = ScoreSide(white, false), b = ScoreSide(black, true);
  rec.endgame = w.endgame - b.endgame;
  rec.middlegame = w.middlegame - b.middlegame;
  rec.whitePassers = w.passers;
  rec.blackPassers = b.passers;
  rec.whiteFiles = w.files;
  rec.blackFiles = b.files;
  rec.rammedLight = w.rammedLight;
  rec.rammedDark = w.rammedDark;
  int blocks = w.centreBlocks + b.centreBlocks;
  // Both centre files rammed counts 4 blocked pawns; the scale ends at 3.
  if (blocks >= 2) rec.closedCentre = 3;
  else if ((w.files & 0x18) == 0x18 && (b.files & 0x18) == 0x18) rec.closedCentre = blocks + 1;
  else rec.closedCentre = blocks;
  std::uint32_t files = w.files | b.files;
  int low = 0, high = 7;
  while (!(files & (1u << low))) ++low;
  while (!(files & (1u << high))) --high;
  rec.spanFlags = high - low <= 3 ? 1 : high - low >= 6 ? 2 : 0;
  rec.wingOpenness = WingCount(black, false) | WingCount(white, true) << 4 | WingCount(black, true) << 8 |
                     WingCount(white, false) << 12 | static_cast<std::uint32_t>(low + high) << 16;
  return rec;
}

TPawnRecord EvaluatePawns(const TBoard& board) {
  if (((board.whiteMaterial | board.blackMaterial) & 15) == 0) return TPawnRecord{};
  TPawnRecord rec;
  if (PawnCache().Probe(board.pawnKeyLow, board.pawnKeyHigh, rec)) return rec;
  rec = ComputePawnRecord(board);
  PawnCache().Store(board.pawnKeyLow, board.pawnKeyHigh, rec);
  return rec;
}

// ---- TPawnCache --------------------------------------------------------------

TPawnCache::TPawnCache() {
  constexpr std::size_t bytes = kEntries * 32;
  allocation_ = static_cast<unsigned char*>(std::calloc(bytes + 256, 1));
  if (!allocation_) throw std::bad_alloc();
  auto address = reinterpret_cast<std::uintptr_t>(allocation_);
  auto aligned = reinterpret_cast<unsigned char*>((address + 255) & ~static_cast<std::uintptr_t>(255));
  words_ = new (aligned) std::atomic<std::uint32_t>[kEntries * 8];
  platform::prefaultPages(allocation_, bytes + 256);
  Clear();
}

TPawnCache::~TPawnCache() { std::free(allocation_); }

void TPawnCache::Clear() {
  for (std::uint32_t i = 0; i < kEntries * 8; ++i) words_[i].store(0, std::memory_order_relaxed);
}

bool TPawnCache::Probe(std::uint32_t keyLow, std::uint32_t keyHigh, TPawnRecord& r) const {
  std::uint32_t index = keyLow & (kEntries - 1);
  if (index == 0) return false;
  const std::atomic<std::uint32_t>* e = words_ + index * 8;
  if (e[1].load(std::memory_order_acquire) != keyHigh) return false;
  std::uint32_t w0 = e[0].load(std::memory_order_relaxed);
  if ((w0 & kKeyTopMask) != (keyLow & kKeyTopMask)) return false;
  std::uint32_t w2 = e[2].load(std::memory_order_relaxed);
  std::uint32_t w3 = e[3].load(std::memory_order_relaxed);
  std::uint32_t w4 = e[4].load(std::memory_order_relaxed);
  r.closedCentre = static_cast<int>(w0 & 7);
  r.rammedLight = static_cast<int>(w2 >> 28);
  r.rammedDark = static_cast<int>((w2 >> 24) & 15);
  r.endgame = static_cast<int>((w2 >> 12) & 0xFFF) - 2048;
  r.middlegame = static_cast<int>(w2 & 0xFFF) - 2048;
  r.whiteFiles = w3 >> 24;
  r.whitePassers = w3 & 0xFFFFFF;
  r.blackFiles = w4 >> 24;
  r.blackPassers = w4 & 0xFFFFFF;
  r.spanFlags = static_cast<int>(e[5].load(std::memory_order_relaxed));
  r.wingOpenness = e[6].load(std::memory_order_relaxed);
  return true;
}

void TPawnCache::Store(std::uint32_t keyLow, std::uint32_t keyHigh, const TPawnRecord& r) {
  std::uint32_t index = keyLow & (kEntries - 1);
  std::atomic<std::uint32_t>* e = words_ + index * 8;
  auto field = [](int v) { return static_cast<std::uint32_t>(v + 2048) & 0xFFF; };
  e[0].store((keyLow & kKeyTopMask) | static_cast<std::uint32_t>(r.closedCentre & 7), std::memory_order_relaxed);
  e[2].store(static_cast<std::uint32_t>(r.rammedLight) << 28 | static_cast<std::uint32_t>(r.rammedDark & 15) << 24 |
                 field(r.endgame) << 12 | field(r.middlegame),
             std::memory_order_relaxed);
  e[3].store(r.whiteFiles << 24 | (r.whitePassers & 0xFFFFFF), std::memory_order_relaxed);
  e[4].store(r.blackFiles << 24 | (r.blackPassers & 0xFFFFFF), std::memory_order_relaxed);
  e[5].store(static_cast<std::uint32_t>(r.spanFlags), std::memory_order_relaxed);
  e[6].store(r.wingOpenness, std::memory_order_relaxed);
  e[1].store(keyHigh, std::memory_order_release);
}

// ---- TEvalCache --------------------------------------------------------------

TEvalCache::TEvalCache() {
  words_ = new std::atomic<std::uint32_t>[kEntries * 2];
  Clear();
}

TEvalCache::~TEvalCache() { delete[] words_; }

void TEvalCache::Clear() {
  for (std::uint32_t i = 0; i < kEntries * 2; ++i) words_[i].store(0, std::memory_order_relaxed);
}

bool TEvalCache::Probe(std::uint32_t key, std::uint32_t check, int& score) const {
  const std::atomic<std::uint32_t>* e = words_ + (key & (kEntries - 1)) * 2;
  if (e[1].load(std::memory_order_acquire) != check) return false;
  std::uint32_t w0 = e[0].load(std::memory_order_relaxed);
  if (w0 == 0 || (w0 & ~0xFFFu) != (key & ~0xFFFu)) return false;
  score = static_cast<int>(w0 & 0xFFF) - 2048;
  return true;
}

void TEvalCache::Store(std::uint32_t key, std::uint32_t check, int score) {
  if (score < -2000 || score > 2000) return;
  std::atomic<std::uint32_t>* e = words_ + (key & (kEntries - 1)) * 2;
  e[0].store((key & ~0xFFFu) + static_cast<std::uint32_t>(score + 2048), std::memory_order_relaxed);
  e[1].store(check, std::memory_order_release);
}

TPawnCache& PawnCache() {
  static TPawnCache cache;
  return cache;
}

TEvalCache& EvalCache() {
  static TEvalCache cache;
  return cache;
}

// ---- Random ------------------------------------------------------------------

namespace {
std::atomic<std::uint32_t> randomState{1};
}

void SeedRandom(std::uint32_t seed) { randomState.store(seed, std::memory_order_relaxed); }

int Random(int n) {
  if (n <= 0) return 0;
  // A lost update between the threads only repeats a number.
  std::uint32_t s = randomState.load(std::memory_order_relaxed) * 1103515245u + 12345u;
  randomState.store(s, std::memory_order_relaxed);
  return static_cast<int>((s >> 8) % static_cast<std::uint32_t>(n));
}

}  // namespace oskal
