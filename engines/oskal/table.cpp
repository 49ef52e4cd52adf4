#include "table.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gen_move.h"

namespace oskal {

namespace {
constexpr std::uint32_t kAgeMask = 0x10208000;
constexpr std::uint32_t kCheckMask = 0xFFFFFFE0;
}  // namespace

THashTable::THashTable() {
  seed_ = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  ClearHistory();
}

THashTable::~THashTable() { Release(); }

void THashTable::Release() {
  std::free(allocation_);
  allocation_ = nullptr;
  table_ = nullptr;
}

std::uint32_t THashTable::AgePattern(int g) {
  std::uint32_t n = static_cast<std::uint32_t>(g + 1);
  return ((n & 1) << 15) | (((n >> 1) & 1) << 21) | (((n >> 2) & 1) << 28);
}

void THashTable::SetSize(int megabytes) {
  if (megabytes == megabytes_ && table_) return;
  megabytes_ = megabytes;
  Release();
  int mb = megabytes < 2 ? 2 : (megabytes > 128 ? 128 : megabytes);
  int rounded = 2;
  while (rounded * 2 <= mb) rounded *= 2;
  size_ = rounded * 1024 * 1024;
  allocation_ = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(size_) + 512, 1));
  if (!allocation_) throw std::bad_alloc();
  auto address = reinterpret_cast<std::uintptr_t>(allocation_);
  auto aligned = reinterpret_cast<unsigned char*>((address + 255) & ~static_cast<std::uintptr_t>(255));
  std::size_t words = static_cast<std::size_t>(size_) / 4;
  table_ = new (aligned) std::atomic<std::uint32_t>[words];
  for (std::size_t i = 0; i < words; ++i) table_[i].store(0, std::memory_order_relaxed);
  half_ = size_ / 32;
  mask_ = half_ - 1;
  ++allocations_;
}

void THashTable::NewGeneration(bool clear) {
  if (clear) {
    std::size_t words = static_cast<std::size_t>(size_) / 4;
    for (std::size_t i = 0; i < words; ++i) table_[i].store(0, std::memory_order_relaxed);
    seed_ = seed_ * 1103515245u + 12345u;
    generation_.store(static_cast<int>((seed_ >> 16) % 7), std::memory_order_relaxed);
  } else {
    generation_.store((generation_.load(std::memory_order_relaxed) + 1) % 7, std::memory_order_relaxed);
  }
  ageBits_.store(AgePattern(generation_.load(std::memory_order_relaxed)), std::memory_order_relaxed);
  probes_.store(0, std::memory_order_relaxed);
  hits_.store(0, std::memory_order_relaxed);
}

std::uint32_t THashTable::BucketIndex(const TBoard& b, bool black) const {
  std::uint32_t index = (b.keyLow ^ static_cast<std::uint32_t>(b.enPassant) ^ static_cast<std::uint32_t>(b.castling)) &
                        static_cast<std::uint32_t>(mask_);
  return black ? index + static_cast<std::uint32_t>(half_) : index;
}

bool THashTable::Probe(const TBoard& b, int beta, std::uint32_t& move, int& score, int& typeOrHint, bool black,
                       int ply, int depth) {
  probes_.fetch_add(1, std::memory_order_relaxed);
  typeOrHint = 5;
  move = 0;
  std::uint32_t bucket = BucketIndex(b, black);
  if ((bucket & static_cast<std::uint32_t>(mask_)) == 0) return false;
  std::uint32_t check = b.keyHigh & kCheckMask;
  std::atomic<std::uint32_t>* e = table_ + bucket * 4;
  std::uint32_t w0 = e[0].load(std::memory_order_relaxed);
  if ((w0 & kCheckMask) != check) {
    e += 2;
    w0 = e[0].load(std::memory_order_relaxed);
    if ((w0 & kCheckMask) != check) return false;
  }
  std::uint32_t w1 = e[1].load(std::memory_order_relaxed);
  move = (w1 >> 18) & 0x3BF7;
  score = static_cast<int>(w1 & 0x7FFF) - 0x4000;
  int type = static_cast<int>((w1 >> 16) & 3);
  typeOrHint = type;
  if (type == kBoundExact) {
    if (score > 9000) score -= ply;
    else if (score < -9000) score += ply;
  }
  if (type == kBoundMoveOnly) return false;
  int stored = static_cast<int>(w0 & 0x1F);
  if (stored >= depth) {
    hits_.fetch_add(1, std::memory_order_relaxed);
    return true;
  }
  if (stored + 4 < depth) move = 0;
  if (stored + 2 >= depth && type != kBoundLower && beta >= score) typeOrHint = 4;
  return false;
}

void THashTable::Store(const TBoard& b, int d, bool black, int ply, std::uint32_t move, int v, int t) {
  if (d < 0 || v < -11000 || v > 11000) return;
  if (v > 9000) {
    if (t == kBoundUpper) return;
    if (t == kBoundExact) v += ply;
    else if (t == kBoundLower) {
      v = 9000;
      ++d;
    }
  } else if (v < -9000) {
    if (t == kBoundLower) return;
    if (t == kBoundExact) v -= ply;
    else if (t == kBoundUpper) {
      v = -9000;
      ++d;
    }
  }
  if (v < -11000 || v > 11000) return;
  std::uint32_t bucket = BucketIndex(b, black);
  std::uint32_t check = b.keyHigh & kCheckMask;
  std::uint32_t ageBits = ageBits_.load(std::memory_order_relaxed);
  std::atomic<std::uint32_t>* e = table_ + bucket * 4;
  std::uint32_t a0 = e[0].load(std::memory_order_relaxed), a1 = e[1].load(std::memory_order_relaxed);
  std::uint32_t b0 = e[2].load(std::memory_order_relaxed), b1 = e[3].load(std::memory_order_relaxed);
  int slot;
  if ((a0 & kCheckMask) == check) slot = 0;
  else if ((b0 & kCheckMask) == check) slot = 1;
  else if ((a1 & kAgeMask) != ageBits) slot = 0;
  else if ((b1 & kAgeMask) != ageBits) slot = 1;
  else slot = ((b0 & 0x1F) < (a0 & 0x1F) && t != kBoundMoveOnly) ? 1 : 0;
  std::uint32_t depthBits = static_cast<std::uint32_t>(d > 31 ? 31 : d);
  std::uint32_t w1 = static_cast<std::uint32_t>(v + 0x4000) | (static_cast<std::uint32_t>(t) << 16) |
                     ((move & 0x3BF7) << 18) | ageBits;
  e[slot * 2].store(check | depthBits, std::memory_order_relaxed);
  e[slot * 2 + 1].store(w1, std::memory_order_relaxed);
}

void THashTable::PlantVariation(const TBoard& board, const std::uint32_t* variation, bool black) {
  TBoard b = board;
  for (int i = 0; variation[i] != 0; ++i) {
    if (!IsLegalMove(b, variation[i], black)) break;
    Store(b, 0, black, 0, variation[i], 0, kBoundMoveOnly);
    MakeMove(b, variation[i]);
    black = !black;
  }
}

int THashTable::HistoryIndex(std::uint32_t move, std::uint8_t piece) {
  int index = MoveTo(move) * 16 + (piece & 0x0F);
  return (move & (kMoveCapture | kMovePromotion)) ? index + 2048 : index;
}

void THashTable::ClearHistory() {
  for (int i = 0; i < 4097; ++i) {
    scoreHistory_[i].store(0, std::memory_order_relaxed);
    cutCounts_[i].store(0, std::memory_order_relaxed);
    fruitlessCounts_[i].store(0, std::memory_order_relaxed);
  }
}

void THashTable::AddCutBonus(std::uint32_t move, int depth, const TBoard& before) {
  int index = HistoryIndex(move, before.at(MoveFrom(move)));
  if (index < 2048) cutCounts_[index].fetch_add(1, std::memory_order_relaxed);
  std::uint32_t bonus = static_cast<std::uint32_t>((depth + 1) * (depth + 1));
  if (scoreHistory_[index].load(std::memory_order_relaxed) + bonus > 16000) {
    for (int i = 0; i < 4096; ++i)
      scoreHistory_[i].store(scoreHistory_[i].load(std::memory_order_relaxed) / 2, std::memory_order_relaxed);
  }
  scoreHistory_[index].fetch_add(bonus, std::memory_order_relaxed);
}

void THashTable::AddFruitlessTry(std::uint32_t move, const TBoard& before) {
  int index = HistoryIndex(move, before.at(MoveFrom(move)));
  if (index < 2048) fruitlessCounts_[index].fetch_add(1, std::memory_order_relaxed);
}

int THashTable::HistoryScore(std::uint32_t move, const TBoard& before) const {
  return static_cast<int>(scoreHistory_[HistoryIndex(move, before.at(MoveFrom(move)))].load(std::memory_order_relaxed));
}

bool THashTable::ShouldReduce(std::uint32_t move, const TBoard& after) const {
  int index = HistoryIndex(move, after.at(MoveTo(move)));
  return cutCounts_[index].load(std::memory_order_relaxed) < fruitlessCounts_[index].load(std::memory_order_relaxed);
}

}  // namespace oskal
