#include "gen_caps.h"

#include "gen_move.h"
#include "side.h"

namespace oskal {

using namespace side;

namespace {

template <bool B>
int GenerateCapturesT(const TBoard& b, std::uint32_t* list) {
  using S = Side<B>;
  int n = 0;
  auto add = [&](std::uint32_t m) {
    if (n < kMaxMoves) list[n++] = m;
  };
  // No enemy man on the own two home ranks: rays pointing there cannot capture.
  bool shortcut = true;
  for (int r : {B ? 7 : 0, B ? 6 : 1}) {
    for (int f = 0; f < 8 && shortcut; ++f) {
      if (S::Enemy(b.at(r * 16 + f))) shortcut = false;
    }
  }
  auto capture = [&](int s, int d, std::uint32_t extra) {
    if (S::Enemy(b.at(s + d))) add((static_cast<std::uint32_t>(s) * 129 + d) | kMoveCapture | extra);
  };
  auto firstMan = [&](int s, int d) {
    int q = s + d;
    while (b.at(q) == kEmpty) q += d;
    if (S::Enemy(b.at(q))) add((static_cast<std::uint32_t>(s) * 128 + q) | kMoveCapture);
  };
  int e = b.enPassant;
  if (e != kNoEnPassant) {
    for (int d : {S::Step(-17), S::Step(-15)}) {
      if (b.at(e + d) == S::kPawnCode)
        add(static_cast<std::uint32_t>(e + d) * 128 + e + kMoveCapture + kMoveEnPassant + kMoveCapturePawn);
    }
  }
  const std::uint32_t queen = kMovePromotion | 0x30000;
  auto bishop = [&](int s) {
    firstMan(s, S::Step(17));
    firstMan(s, S::Step(15));
    if (!(shortcut && S::RelRank(s) <= 2)) {
      firstMan(s, S::Step(-15));
      firstMan(s, S::Step(-17));
    }
  };
  auto rook = [&](int s) {
    firstMan(s, S::kFwd);
    if (!(shortcut && S::RelRank(s) <= 1)) {
      firstMan(s, -S::kFwd);
      firstMan(s, 1);
      firstMan(s, -1);
    }
  };
  const std::uint8_t* pieces = S::OwnList(b);
  for (int i = 0; i < 16 && pieces[i] != kBorder; ++i) {
    int s = pieces[i];
    if (s == kSlotEmpty) continue;
    switch (Kind(b.at(s))) {
      case kPawn:
        if (S::RelRank(s) == 6) {
          if (b.at(s + S::kFwd) == kEmpty) add((static_cast<std::uint32_t>(s) * 129 + S::kFwd) | queen | kMoveCapturePawn);
          capture(s, S::Step(15), queen | kMoveCapturePawn);
          capture(s, S::Step(17), queen | kMoveCapturePawn);
        } else {
          capture(s, S::Step(15), kMoveCapturePawn);
          capture(s, S::Step(17), kMoveCapturePawn);
        }
        break;
      case kKnight:
        for (int d : kKnightSteps) capture(s, S::Step(d), 0);
        break;
      case kBishop: bishop(s); break;
      case kRook: rook(s); break;
      case kQueen:
        bishop(s);
        rook(s);
        break;
      default: break;
    }
  }
  int k = S::OwnKing(b);
  if (!(shortcut && S::RelRank(k) == 0)) {
    for (int d : kKingSteps) capture(k, d, 0);
  }
  return n;
}

}  // namespace

int GenerateCaptures(const TBoard& board, std::uint32_t* list, bool black) {
  return black ? GenerateCapturesT<true>(board, list) : GenerateCapturesT<false>(board, list);
}

}  // namespace oskal
