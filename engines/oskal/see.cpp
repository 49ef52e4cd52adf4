// Static exchange evaluation.
#include <algorithm>

#include "gen_caps.h"
#include "side.h"

namespace oskal {

namespace {

int EntryValue(int entry) { return entry >= 8192 ? 8192 : (entry & 0xFFF); }

void SortAscending(int* list, int n) {
  if (n > 8) n = 8;
  for (int i = 1; i < n; ++i) {
    for (int j = i; j > 0 && list[j] < list[j - 1]; --j) std::swap(list[j], list[j - 1]);
  }
}

}  // namespace

const int kExchangeValue[8] = {0, 0, 8192, 95, 336, 336, 512, 1008};

int StaticExchange(TBoard& b, std::uint32_t move, bool black) {
  int f = MoveFrom(move), t = MoveTo(move);
  std::uint8_t x = b.at(t), p = b.at(f);
  if (x == kEmpty) return 47;
  int gain = kExchangeValue[Kind(x)];
  if ((x == kWPawn && (t >> 4) == 6) || (x == kBPawn && (t >> 4) == 1)) gain += 100;
  int moverValue = kExchangeValue[Kind(p)];
  if (Kind(p) == kPawn && gain >= 320) return gain;

  b.at(t) = p;
  b.at(f) = kEmpty;
  struct Restore {
    TBoard& b;
    int f, t;
    std::uint8_t p, x;
    ~Restore() {
      b.at(f) = p;
      b.at(t) = x;
    }
  } restore{b, f, t, p, x};

  constexpr int kCap = 9;
  int lists[2][kCap + 1] = {};  // [0] white, [1] black
  int counts[2] = {0, 0};
  auto push = [&](int side01, int value) {
    if (counts[side01] < kCap) lists[side01][counts[side01]++] = value;
  };
  int w = (b.at(t - 15) == kWPawn) + (b.at(t - 17) == kWPawn);
  int bl = (b.at(t + 15) == kBPawn) + (b.at(t + 17) == kBPawn);
  for (int i = 0; i < w; ++i) push(0, 95);
  for (int i = 0; i < bl; ++i) push(1, 95);
  int defenders = black ? w : bl;
  int capturedValue = kExchangeValue[Kind(x)];
  if (defenders > 0) {
    std::uint8_t defenderPawn = black ? kWPawn : kBPawn;
    if (x == defenderPawn && moverValue >= 320) return 200 - moverValue - 50 * defenders;
    if (Kind(p) == kQueen && capturedValue <= 512) return gain - moverValue + 50;
  }
  if (((b.whiteCounts + b.blackCounts) & 0xF00) != 0) {
    for (int d : side::kKnightSteps) {
      std::uint8_t c = b.at(t + d);
      if (Kind(c) == kKnight && c != kBorder) push(IsBlack(c) ? 1 : 0, 320);
    }
  }
  if (Kind(p) == kQueen && capturedValue <= 336 && counts[black ? 0 : 1] > 0) return gain - 1008;
  for (int d : side::kKingSteps) {
    std::uint8_t c = b.at(t + d);
    if (Kind(c) == kKing && c != kBorder) push(IsBlack(c) ? 1 : 0, 8192);
  }
  auto walk = [&](int d, bool diagonal) {
    bool behindQueen = false;
    for (int q = t + d;; q += d) {
      std::uint8_t c = b.at(q);
      if (c == kEmpty) continue;
      if (c == kBorder || !(diagonal ? side::IsDiagonalSlider(c) : side::IsLineSlider(c))) return;
      push(IsBlack(c) ? 1 : 0, kExchangeValue[Kind(c)] + (behindQueen ? 4096 : 0));
      if (Kind(c) == kQueen) behindQueen = true;
    }
  };
  for (int d : {15, 17, -15, -17}) walk(d, true);
  if (((b.whiteCounts | b.blackCounts) & 0xFF0000) != 0) {
    for (int d : {16, -16, 1, -1}) walk(d, false);
  }
  int own = black ? 1 : 0, other = 1 - own;
  if (counts[other] == 0) return gain;
  if (counts[own] == 0) return gain - moverValue;
  SortAscending(lists[0], counts[0]);
  SortAscending(lists[1], counts[1]);
  int n[2] = {counts[0] > 8 ? 8 : counts[0], counts[1] > 8 ? 8 : counts[1]};
  int swap[20];
  swap[0] = gain;
  int onSquare = moverValue;
  int next[2] = {0, 0};
  int sideToCapture = other;
  int depth = 1;
  while (next[sideToCapture] < n[sideToCapture] && depth < 20) {
    swap[depth] = onSquare - swap[depth - 1];
    onSquare = EntryValue(lists[sideToCapture][next[sideToCapture]++]);
    sideToCapture = 1 - sideToCapture;
    ++depth;
  }
  while (--depth > 0) swap[depth - 1] = -std::max(-swap[depth - 1], swap[depth]);
  return swap[0];
}

}  // namespace oskal
