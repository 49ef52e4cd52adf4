#include "board/movegen.h"

#include <cstdio>
#include <cstdlib>

#include "board/attacks.h"
#include "board/position.h"
#include "eval/square_tables.h"

namespace wendimor {

namespace {

// Square-table entry of a square for the colour of the mover.
int TableAt(const int* table, int square, bool white) { return table[white ? square ^ 56 : square]; }

Move* Add(Move* list, int from, int to, int flag, int score) {
  list->word = PackMove(from, to, position.board[from], position.board[to], flag);
  list->score = score;
  ++list;
  return list;
}

Move* PawnPushes(Move* list, u64 leave_out, bool white) {
  const Position& p = position;
  u64 occ = p.white_pieces | p.black_pieces;
  int step = white ? 8 : -8;
  u64 pawns = white ? p.white_pawns & ~RankMask[6] : p.black_pawns & ~RankMask[1];
  int start_rank = white ? 1 : 6;
  while (pawns) {
    int s = LowestSquare(pawns);
    pawns ^= SquareMask[s];
    int one = s + step;
    if (occ & SquareMask[one]) continue;
    if (!(leave_out & SquareMask[one]))
      list = Add(list, s, one, 0, TableAt(PawnTable, one, white) - TableAt(PawnTable, s, white));
    int two = one + step;
    if ((s >> 3) == start_rank && !(occ & SquareMask[two]) && !(leave_out & SquareMask[two]))
      list = Add(list, s, two, white ? kFlagWhiteDoubleStep : kFlagBlackDoubleStep,
                 TableAt(PawnTable, two, white) - TableAt(PawnTable, s, white));
  }
  return list;
}

Move* PawnCaptures(Move* list, u64 leave_out, bool white) {
  const Position& p = position;
  u64 pawns = white ? p.white_pawns & ~RankMask[6] : p.black_pawns & ~RankMask[1];
  u64 enemies = white ? p.black_pieces : p.white_pieces;
  const u64* attacks = white ? WhitePawnAttacks : BlackPawnAttacks;
  const u64* reverse = white ? BlackPawnAttacks : WhitePawnAttacks;
  int ep_rank = white ? 4 : 3;
  while (pawns) {
    int s = LowestSquare(pawns);
    pawns ^= SquareMask[s];
    u64 targets = attacks[s] & enemies & ~leave_out;
    while (targets) {
      int t = LowestSquare(targets);
      targets ^= SquareMask[t];
      list = Add(list, s, t, 0, 0);
    }
    if (p.ep_square != -1 && (s >> 3) == ep_rank && (reverse[p.ep_square] & SquareMask[s]))
      list = Add(list, s, p.ep_square, white ? kFlagWhiteEnPassant : kFlagBlackEnPassant, 0);
  }
  return list;
}

Move* Promotions(Move* list, u64 leave_out, bool white) {
  const Position& p = position;
  u64 occ = p.white_pieces | p.black_pieces;
  u64 pawns = white ? p.white_pawns & RankMask[6] : p.black_pawns & RankMask[1];
  u64 enemies = white ? p.black_pieces : p.white_pieces;
  const u64* attacks = white ? WhitePawnAttacks : BlackPawnAttacks;
  int sign = white ? 1 : -1;
  while (pawns) {
    int s = LowestSquare(pawns);
    pawns ^= SquareMask[s];
    int ahead = white ? s + 8 : s - 8;
    u64 targets = (attacks[s] & enemies) | (SquareMask[ahead] & ~occ);
    targets &= ~leave_out;
    while (targets) {
      int t = LowestSquare(targets);
      targets ^= SquareMask[t];
      for (int piece = kQueen; piece >= kKnight; --piece) list = Add(list, s, t, sign * piece, 500);
    }
  }
  return list;
}

// Moves of the men in `men` to the squares of attacks(s) & targets.
template <typename Attacks>
Move* PieceMoves(Move* list, u64 men, u64 targets, Attacks attacks, const int* table, bool white) {
  while (men) {
    int s = LowestSquare(men);
    men ^= SquareMask[s];
    u64 to_set = attacks(s) & targets;
    while (to_set) {
      int t = LowestSquare(to_set);
      to_set ^= SquareMask[t];
      list = Add(list, s, t, 0, table ? TableAt(table, t, white) - TableAt(table, s, white) : 0);
    }
  }
  return list;
}

Move* KnightMoves(Move* list, u64 targets, bool white) {
  u64 men = white ? position.white_knights : position.black_knights;
  return PieceMoves(list, men, targets, [](int s) { return KnightAttacks[s]; }, KnightTable, white);
}

Move* DiagonalMoves(Move* list, u64 targets, bool white) {
  const Position& p = position;
  u64 occ = p.white_pieces | p.black_pieces;
  u64 men = (white ? p.white_pieces : p.black_pieces) & p.diagonal_sliders;
  return PieceMoves(list, men, targets, [occ](int s) { return BishopAttacks(s, occ); }, BishopTable, white);
}

Move* StraightMoves(Move* list, u64 targets, bool white) {
  const Position& p = position;
  u64 occ = p.white_pieces | p.black_pieces;
  u64 men = (white ? p.white_pieces : p.black_pieces) & p.straight_sliders;
  return PieceMoves(list, men, targets, [occ](int s) { return RookAttacks(s, occ); }, nullptr, white);
}

Move* KingMoves(Move* list, u64 targets, int excluded_direction, bool white) {
  const Position& p = position;
  int king = white ? p.white_king_square : p.black_king_square;
  if (king < 0) return list;
  u64 to_set = KingAttacks[king] & targets;
  while (to_set) {
    int t = LowestSquare(to_set);
    to_set ^= SquareMask[t];
    if (!IsAttacked(t, !white) && Direction[king][t] != excluded_direction) list = Add(list, king, t, 0, 0);
  }
  u64 empty = ~(p.white_pieces | p.black_pieces);
  if (targets != empty) return list;
  int base = white ? 0 : 56;
  int king_side = white ? kWhiteKingSide : kBlackKingSide;
  int queen_side = white ? kWhiteQueenSide : kBlackQueenSide;
  if ((p.castling & king_side) && (empty & SquareMask[base + 5]) && (empty & SquareMask[base + 6]) &&
      !IsAttacked(base + 5, !white) && !IsAttacked(base + 6, !white))
    list = Add(list, base + 4, base + 6, white ? kFlagWhiteCastleKing : kFlagBlackCastleKing, 100);
  if ((p.castling & queen_side) && (empty & SquareMask[base + 1]) && (empty & SquareMask[base + 2]) &&
      (empty & SquareMask[base + 3]) && !IsAttacked(base + 3, !white) && !IsAttacked(base + 2, !white))
    list = Add(list, base + 4, base + 2, white ? kFlagWhiteCastleQueen : kFlagBlackCastleQueen, 100);
  return list;
}

}  // namespace

Move* GenWhitePawnPushes(Move* list, u64 leave_out) { return PawnPushes(list, leave_out, true); }
Move* GenBlackPawnPushes(Move* list, u64 leave_out) { return PawnPushes(list, leave_out, false); }
Move* GenWhitePawnCaptures(Move* list, u64 leave_out) { return PawnCaptures(list, leave_out, true); }
Move* GenBlackPawnCaptures(Move* list, u64 leave_out) { return PawnCaptures(list, leave_out, false); }
Move* GenWhitePromotions(Move* list, u64 leave_out) { return Promotions(list, leave_out, true); }
Move* GenBlackPromotions(Move* list, u64 leave_out) { return Promotions(list, leave_out, false); }
Move* GenWhiteKnightMoves(Move* list, u64 targets) { return KnightMoves(list, targets, true); }
Move* GenBlackKnightMoves(Move* list, u64 targets) { return KnightMoves(list, targets, false); }
Move* GenWhiteDiagonalMoves(Move* list, u64 targets) { return DiagonalMoves(list, targets, true); }
Move* GenBlackDiagonalMoves(Move* list, u64 targets) { return DiagonalMoves(list, targets, false); }
Move* GenWhiteStraightMoves(Move* list, u64 targets) { return StraightMoves(list, targets, true); }
Move* GenBlackStraightMoves(Move* list, u64 targets) { return StraightMoves(list, targets, false); }
Move* GenWhiteKingMoves(Move* list, u64 targets, int excluded_direction) {
  return KingMoves(list, targets, excluded_direction, true);
}
Move* GenBlackKingMoves(Move* list, u64 targets, int excluded_direction) {
  return KingMoves(list, targets, excluded_direction, false);
}

Move* GenerateCaptures(Move* list) {
  const Position& p = position;
  if (p.side_to_move) {
    list = GenWhitePawnCaptures(list, 0);
    list = GenWhitePromotions(list, 0);
    list = GenWhiteKnightMoves(list, p.black_pieces);
    list = GenWhiteDiagonalMoves(list, p.black_pieces);
    list = GenWhiteStraightMoves(list, p.black_pieces);
    return GenWhiteKingMoves(list, p.black_pieces, 0);
  }
  list = GenBlackPawnCaptures(list, 0);
  list = GenBlackPromotions(list, 0);
  list = GenBlackKnightMoves(list, p.white_pieces);
  list = GenBlackDiagonalMoves(list, p.white_pieces);
  list = GenBlackStraightMoves(list, p.white_pieces);
  return GenBlackKingMoves(list, p.white_pieces, 0);
}

Move* GenerateQuiets(Move* list) {
  const Position& p = position;
  u64 empty = ~(p.white_pieces | p.black_pieces);
  if (p.side_to_move) {
    list = GenWhitePawnPushes(list, 0);
    list = GenWhiteKnightMoves(list, empty);
    list = GenWhiteDiagonalMoves(list, empty);
    list = GenWhiteStraightMoves(list, empty);
    return GenWhiteKingMoves(list, empty, 0);
  }
  list = GenBlackPawnPushes(list, 0);
  list = GenBlackKnightMoves(list, empty);
  list = GenBlackDiagonalMoves(list, empty);
  list = GenBlackStraightMoves(list, empty);
  return GenBlackKingMoves(list, empty, 0);
}

Move* GenerateEvasions(Move* list, u64 checkers) {
  const Position& p = position;
  int checker = LowestSquare(checkers);
  int king = p.side_to_move ? p.white_king_square : p.black_king_square;
  int kind = std::abs(p.board[checker]);
  u64 block = 0;
  int excluded = 0;
  if (kind == kBishop || kind == kRook || kind == kQueen) {
    block = Between[checker][king];
    excluded = Direction[checker][king];
  }
  u64 target = SquareMask[checker] | block;
  if (p.side_to_move) {
    list = GenWhitePawnPushes(list, ~target);
    list = GenWhitePawnCaptures(list, ~target);
    list = GenWhitePromotions(list, ~target);
    list = GenWhiteKnightMoves(list, target);
    list = GenWhiteDiagonalMoves(list, target);
    list = GenWhiteStraightMoves(list, target);
    return GenWhiteKingMoves(list, ~p.white_pieces, excluded);
  }
  list = GenBlackPawnPushes(list, ~target);
  list = GenBlackPawnCaptures(list, ~target);
  list = GenBlackPromotions(list, ~target);
  list = GenBlackKnightMoves(list, target);
  list = GenBlackDiagonalMoves(list, target);
  list = GenBlackStraightMoves(list, target);
  return GenBlackKingMoves(list, ~p.black_pieces, excluded);
}

Move* GenerateMoves(Move* list) {
  const Position& p = position;
  int king = p.side_to_move ? p.white_king_square : p.black_king_square;
  u64 others = p.side_to_move ? p.black_pieces : p.white_pieces;
  u64 checkers = king >= 0 ? AttackersOf(king) & others : 0;
  int count = PopCount(checkers);
  if (count == 0) {
    list = GenerateCaptures(list);
    return GenerateQuiets(list);
  }
  if (count == 1) return GenerateEvasions(list, checkers);
  return p.side_to_move ? GenWhiteKingMoves(list, ~p.white_pieces, 0) : GenBlackKingMoves(list, ~p.black_pieces, 0);
}

char* MoveText(const Move& move, char* out) {
  int from = static_cast<std::int8_t>(move.word & 0xFF);
  int to = static_cast<std::int8_t>(move.word >> 8 & 0xFF);
  out[0] = '\0';
  if (from == to) return out;
  int flag = std::abs(MoveFlag(move));
  const char* letters = "  nbrq";
  char promotion = flag >= 2 && flag <= 5 ? letters[flag] : '\0';
  int n = std::snprintf(out, 7, "%c%i%c%i", 'a' + (from & 7), (from >> 3) + 1, 'a' + (to & 7), (to >> 3) + 1);
  if (promotion) out[n++] = promotion;
  out[n] = '\0';
  return out;
}

void PrintMove(const Move& move) {
  char text[8];
  if (*MoveText(move, text)) std::printf("%s ", text);
}

}  // namespace wendimor
