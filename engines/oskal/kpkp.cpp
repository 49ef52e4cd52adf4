// Pawn against pawn.
#include "endgame.h"
#include "ending_util.h"

namespace oskal {

using namespace ending;

int KpkpScore(const std::uint8_t* squares, bool blackToMove, int enPassant) {
  if (enPassant != kNoEnPassant) return blackToMove ? -50 : 50;
  Men m = FindMen(squares);
  // The side to move becomes White, moving up.
  int k1 = m.whiteKing, p1 = m.white[0], k2 = m.blackKing, p2 = m.black[0];
  if (blackToMove) k1 = Flip(m.blackKing), p1 = Flip(m.black[0]), k2 = Flip(m.whiteKing), p2 = Flip(m.white[0]);
  int v = ((Rank(p1) + Rank(p2) - 7) * 8) | 4;
  if (TableBit(kTableKpkp, KpkpIndex(k1, p1, k2, p2))) v += 350 - Distance(k1, p1 + 8);
  return blackToMove ? -v : v;
}

}  // namespace oskal
