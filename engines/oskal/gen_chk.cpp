// Check information of a move, quiet checking moves, mate after a check.
#include <cstring>

#include "gen_move.h"
#include "side.h"

namespace oskal {

using namespace side;

namespace {

// K's side is B; the mover is the other side.
template <bool B>
int GivesCheckT(TBoard& b, std::uint32_t move) {
  using S = Side<B>;
  int k = S::OwnKing(b);
  if (move & (kMovePromotion | kMoveEnPassant | kMoveCastle)) return IsAttacked(b, k, false, B) ? kCheckUnknown : 0;
  int from = MoveFrom(move), to = MoveTo(move);
  int e = LineClass(k, from), f = LineClass(k, to);
  bool capture = (move & kMoveCapture) != 0;
  if (e == 0 && f == 0) return 0;
  if (f == e && !capture) return 0;
  std::uint32_t moverCounts = S::EnemyCounts(b);
  if ((moverCounts & 0xFFF000) == 0 && f == 0) return 0;

  std::uint8_t p = b.at(to);
  int kind = Kind(p);
  int direct = 0;
  auto slider = [&](bool ok) {
    if (!ok) return;
    int step = LineStep(f) * (to > k ? 1 : -1);
    if (k + step == to) {
      direct = to * 1024 + 256 + f;
      return;
    }
    int q = k + step;
    while (b.at(q) == kEmpty) q += step;
    if (q == to) direct = f;
  };
  switch (kind) {
    case kPawn:
      // A pawn of the mover attacks the squares diagonally ahead of it, towards K's side.
      if (to - S::kFwd - 1 == k || to - S::kFwd + 1 == k) direct = to * 1024 + 256 + f + 16;
      break;
    case kKnight:
      if (f == kLineKnight) direct = to * 1024 + 272;
      break;
    case kBishop: slider(f == kLineDiag17 || f == kLineDiag15); break;
    case kRook: slider(f == kLineFile || f == kLineRank); break;
    case kQueen: slider(f != 0 && f != kLineKnight); break;
    default: break;
  }
  if (direct != 0 || kind == kQueen) return direct;
  if (e != 0 && e != kLineKnight && f != e) {
    int step = LineStep(e) * (from > k ? 1 : -1);
    int q = k + step;
    while (b.at(q) == kEmpty) q += step;
    std::uint8_t c = b.at(q);
    if (S::Enemy(c)) {
      bool diagonal = e == kLineDiag17 || e == kLineDiag15;
      if (Kind(c) == kQueen || (diagonal && Kind(c) == kBishop) || (!diagonal && Kind(c) == kRook)) return e;
    }
  }
  return 0;
}

// Quiet moves of side B that attack the enemy king directly.
template <bool B>
int GenerateQuietChecksT(TBoard& b, std::uint32_t* list) {
  using S = Side<B>;
  int k = S::EnemyKing(b);
  std::uint8_t line[192] = {}, diag[192] = {}, jump[192] = {};
  auto flagRays = [&](const int* steps, std::uint8_t* flags) {
    for (int i = 0; i < 4; ++i) {
      for (int q = k + steps[i]; b.at(q) == kEmpty; q += steps[i]) flags[q + kSquareOffset] = 1;
    }
  };
  flagRays(kRookSteps, line);
  flagRays(kBishopSteps, diag);
  for (int d : kKnightSteps) {
    if (b.at(k + d) == kEmpty) jump[k + d + kSquareOffset] = 1;
  }
  int n = 0;
  auto add = [&](std::uint32_t m) {
    if (n < kMaxMoves) list[n++] = m;
  };
  // Along its rays, a piece checks from a square of either flagging it may use.
  auto rays = [&](int s, const int* steps, const std::uint8_t* flags, const std::uint8_t* alsoFlags) {
    for (int i = 0; i < 4; ++i) {
      int d = S::Step(steps[i]);
      for (int t = s + d; b.at(t) == kEmpty; t += d) {
        if (flags[t + kSquareOffset] || (alsoFlags && alsoFlags[t + kSquareOffset]))
          add(static_cast<std::uint32_t>(s) * 128 + t);
      }
    }
  };
  const std::uint8_t* pieces = S::OwnList(b);
  for (int i = 0; i < 16 && pieces[i] != kBorder; ++i) {
    int s = pieces[i];
    if (s == kSlotEmpty) continue;
    switch (Kind(b.at(s))) {
      case kKnight:
        for (int d0 : kKnightSteps) {
          int t = s + S::Step(d0);
          if (b.at(t) == kEmpty && jump[t + kSquareOffset]) add(static_cast<std::uint32_t>(s) * 128 + t);
        }
        break;
      case kBishop: rays(s, kBishopSteps, diag, nullptr); break;
      case kRook: rays(s, kRookSteps, line, nullptr); break;
      case kQueen:
        rays(s, kBishopSteps, diag, line);
        rays(s, kRookSteps, line, diag);
        break;
      case kPawn: {
        int t = s + S::kFwd;
        if (b.at(t) == kEmpty && (t == k - S::kFwd - 1 || t == k - S::kFwd + 1) && S::RelRank(t) < 7)
          add((static_cast<std::uint32_t>(s) * 129 + S::kFwd) | (S::RelRank(s) == 5 ? kMoveSeventh : 0));
        break;
      }
      default: break;
    }
  }
  // Keep only moves that do not expose the own king along a pin line.
  int king = S::OwnKing(b);
  int mask = PinMask(b, B);
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    std::uint32_t m = list[i];
    int from = LineClass(king, MoveFrom(m));
    bool keep = mask == 0 || (from & mask) == 0 || LineClass(king, MoveTo(m)) == from || IsLegal(b, m, false, B);
    if (keep) list[kept++] = m;
  }
  return kept;
}

template <bool B>
bool IsMatedAfterCheckT(TBoard& b, std::uint32_t move) {
  using S = Side<B>;
  int k = S::OwnKing(b);
  std::uint8_t king = b.at(k);
  b.at(k) = kEmpty;
  bool escape = false;
  for (int d : kKingSteps) {
    std::uint8_t c = b.at(k + d);
    if (c == kBorder || S::Own(c)) continue;
    if (!IsAttacked(b, k + d, false, B)) {
      escape = true;
      break;
    }
  }
  b.at(k) = king;
  if (escape) return false;
  int v = GivesCheckT<B>(b, move | kMoveCapture);
  if (v == 0) v = kCheckUnknown;
  std::uint32_t list[kMaxMoves];
  return GenerateMoves(b, list, v, false, false, B) == -1;
}

}  // namespace

int GivesCheck(TBoard& board, std::uint32_t move, bool black) {
  return black ? GivesCheckT<true>(board, move) : GivesCheckT<false>(board, move);
}

int GenerateQuietChecks(TBoard& board, std::uint32_t* list, bool black) {
  return black ? GenerateQuietChecksT<true>(board, list) : GenerateQuietChecksT<false>(board, list);
}

bool IsMatedAfterCheck(TBoard& board, std::uint32_t move, bool black) {
  return black ? IsMatedAfterCheckT<true>(board, move) : IsMatedAfterCheckT<false>(board, move);
}

}  // namespace oskal
