// Rook and pawn against rook.
#include "endgame.h"
#include "ending_util.h"

namespace oskal {

using namespace ending;

namespace {

// Rings from the edge: 3 on the outer ring down to 0 in the centre.
int Rs(int s) {
  int f = File(s), r = Rank(s);
  int edge = f < 7 - f ? f : 7 - f;
  int rank = r < 7 - r ? r : 7 - r;
  return 3 - (edge < rank ? edge : rank);
}

const int kPr[8] = {0, 75, 85, 100, 120, 145, 180, 0};

}  // namespace

int KrpkrScore(const std::uint8_t* squares) {
  Men m = FindMen(squares);
  int k = m.whiteKing, r = m.white[2], p = m.white[0], d = m.blackKing, e = m.black[2];
  if (p < 0) k = Flip(m.blackKing), r = Flip(m.black[2]), p = Flip(m.black[0]), d = Flip(m.whiteKing), e = Flip(m.white[2]);
  int f = File(p);
  int v = Rs(r) + kPr[Rank(p)] - Rs(e);
  if (f == 0 || f == 7) v -= 10;
  v += 4 * Distance(d, p + 8) - 4 * Distance(k, p);

  std::int32_t index = KrpkrIndex(k, r, p, e, d);
  if (index == -1) return 0;
  if (index == -2 || TableBit(kTableKrpkr, index)) return 2 * v;
  v -= 8;

  int rank = Rank(p);
  if (rank <= 3) {
    bool high = Rank(d) == 4 || Rank(d) == 5;
    if (high) v -= 4;
    int o = File(d) > f ? File(d) - f : f - File(d);
    if (f <= 1 || f >= 6) o -= 2;
    int reach = rank == 3 ? 2 : rank == 2 ? 3 : -1;
    if (reach >= 0) {
      if (o > reach) {
        if (Distance(k, p) < 3) v += 8;
      } else if (Rank(e) == 7 && Rank(k) < 5 && high) {
        v -= 8;
      }
    }
  } else if (d == p + 8 || d == p + 16) {
    v -= 8;
  }
  return v;
}

}  // namespace oskal
