#include "board/attacks.h"

#include "board/position.h"

namespace wendimor {

u64 AttackersOf(int square) {
  const Position& p = position;
  u64 occ = p.white_pieces | p.black_pieces;
  u64 kings = 0;
  if (p.white_king_square >= 0) kings |= SquareMask[p.white_king_square];
  if (p.black_king_square >= 0) kings |= SquareMask[p.black_king_square];
  return (KnightAttacks[square] & (p.white_knights | p.black_knights)) |
         (BishopAttacks(square, occ) & p.diagonal_sliders) | (RookAttacks(square, occ) & p.straight_sliders) |
         (WhitePawnAttacks[square] & p.black_pawns) | (BlackPawnAttacks[square] & p.white_pawns) |
         (KingAttacks[square] & kings);
}

int IsAttacked(int square, int by_white) {
  const Position& p = position;
  u64 occ = p.white_pieces | p.black_pieces;
  u64 men = by_white ? p.white_pieces : p.black_pieces;
  if (KnightAttacks[square] & men & (p.white_knights | p.black_knights)) return 1;
  if (BishopAttacks(square, occ) & men & p.diagonal_sliders) return 1;
  if (RookAttacks(square, occ) & men & p.straight_sliders) return 1;
  if (by_white ? (BlackPawnAttacks[square] & p.white_pawns) : (WhitePawnAttacks[square] & p.black_pawns)) return 1;
  int king = by_white ? p.white_king_square : p.black_king_square;
  return king >= 0 && (KingAttacks[square] & SquareMask[king]) ? 1 : 0;
}

int InCheck(int side) {
  int king = side ? position.white_king_square : position.black_king_square;
  if (king < 0) return 0;
  return IsAttacked(king, !side);
}

}  // namespace wendimor
