// Queen against rook.
#include "endgame.h"
#include "ending_util.h"

namespace oskal {

using namespace ending;

namespace {

const int kQe[64] = {
    72, 62, 40, 25, 25, 40, 62, 72,  //
    62, 45, 30, 10, 10, 30, 45, 62,  //
    40, 30, 7,  5,  5,  7,  30, 40,  //
    25, 10, 5,  0,  0,  5,  10, 25,  //
    25, 10, 5,  0,  0,  5,  10, 25,  //
    40, 30, 7,  5,  5,  7,  30, 40,  //
    62, 45, 30, 10, 10, 30, 45, 62,  //
    72, 62, 40, 25, 25, 40, 62, 72,
};
const int kQr[8] = {0, 0, 8, 18, 30, 32, 34, 36};
const int kQk[8] = {30, 30, 30, 15, 7, 3, 1, 0};
const int kQq[8] = {30, 30, 30, 25, 20, 15, 7, 0};

}  // namespace

int KqkrScore(const std::uint8_t* squares, bool blackToMove) {
  Men m = FindMen(squares);
  bool whiteQueen = m.white[3] >= 0;
  if (whiteQueen == blackToMove) return 0;
  int w = whiteQueen ? m.blackKing : m.whiteKing, s = whiteQueen ? m.whiteKing : m.blackKing;
  int r = whiteQueen ? m.black[2] : m.white[2], q = whiteQueen ? m.white[3] : m.black[3];
  int x = kQe[w], y = kQk[Distance(w, s)], z = kQr[Distance(w, r)];
  int v = (x + y + z + kQq[Distance(w, q)]) / 4 + x * y / 32 + x * z / 32 + x * y * z / 2048 + 390;
  if (File(s) == File(r)) v -= 2;
  if (Rank(s) == Rank(r)) v -= 2;
  return whiteQueen ? v : -v;
}

}  // namespace oskal
