// Rook against knight.
#include "endgame.h"
#include "ending_util.h"

namespace oskal {

using namespace ending;

const std::int32_t kKn[64] = {
    41, 36, 32, 31, 31, 32, 36, 41,  //
    36, 26, 21, 20, 20, 21, 26, 36,  //
    32, 21, 4,  2,  2,  4,  21, 32,  //
    31, 20, 2,  0,  0,  2,  20, 31,  //
    31, 20, 2,  0,  0,  2,  20, 31,  //
    32, 21, 4,  2,  2,  4,  21, 32,  //
    36, 26, 21, 20, 20, 21, 26, 36,  //
    41, 36, 32, 31, 31, 32, 36, 41,
};

namespace {
const int kKd[8] = {0, 0, 1, 3, 6, 10, 15, 21};
}

int KrknScore(const std::uint8_t* squares) {
  Men m = FindMen(squares);
  bool whiteRook = m.white[2] >= 0;
  int s = whiteRook ? m.whiteKing : m.blackKing, w = whiteRook ? m.blackKing : m.whiteKing;
  int r = whiteRook ? m.white[2] : m.black[2], n = whiteRook ? m.black[1] : m.white[1];
  KrknTransform(s, r, w, n);
  int v = kKn[w] + kKn[n] / 16 + kKd[Distance(n, w)] - kKn[s] / 2 - Distance(s, w) - Distance(s, n) + 192;
  if (s == w + 8) v += 5;
  if (!TableBit(kTableKrkn, KrknIndex(s, r, w, n))) return v - 160;
  int gap = r > n ? r - n : n - r;
  return kKn[n] > 10 && (gap == 14 || gap == 18) ? v + 125 : v + 120;
}

}  // namespace oskal
