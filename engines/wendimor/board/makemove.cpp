#include "board/makemove.h"

#include <cstdlib>

#include "board/attacks.h"
#include "board/position.h"
#include "hash/hash.h"

namespace wendimor {

namespace {

// Toggles a man of the given code on a square in every set it belongs to.
void ToggleMan(Position& p, int code, int square) {
  u64 mask = SquareMask[square];
  (code > 0 ? p.white_pieces : p.black_pieces) ^= mask;
  int kind = std::abs(code);
  if (kind != kKing) PieceSet(p, code) ^= mask;
  if (kind == kBishop || kind == kQueen) p.diagonal_sliders ^= mask;
  if (kind == kRook || kind == kQueen) p.straight_sliders ^= mask;
}

void MoveRook(Position& p, int code, int from, int to) {
  p.board[from] = 0;
  p.board[to] = code;
  ToggleMan(p, code, from);
  ToggleMan(p, code, to);
}

}  // namespace

int MakeMove(const Move& move) {
  Position& p = position;
  int from = MoveFrom(move), to = MoveTo(move);
  int piece = MovePiece(move), captured = MoveCaptured(move), flag = MoveFlag(move);
  bool white = piece > 0;

  p.board[from] = 0;
  p.board[to] = piece;
  ToggleMan(p, piece, from);
  ToggleMan(p, piece, to);
  if (piece == kKing) p.white_king_square = to;
  if (piece == -kKing) p.black_king_square = to;

  if (captured != 0) {
    ToggleMan(p, captured, to);
    int kind = std::abs(captured);
    int& material = captured > 0 ? (kind == kPawn ? p.white_pawn_material : p.white_piece_material)
                                 : (kind == kPawn ? p.black_pawn_material : p.black_piece_material);
    material -= kMaterialValue[kind];
  }

  if (p.castling) {
    if (from == 4 || from == 7 || to == 7) p.castling &= ~kWhiteKingSide;
    if (from == 4 || from == 0 || to == 0) p.castling &= ~kWhiteQueenSide;
    if (from == 60 || from == 63 || to == 63) p.castling &= ~kBlackKingSide;
    if (from == 60 || from == 56 || to == 56) p.castling &= ~kBlackQueenSide;
  }

  if (std::abs(piece) == kPawn || captured != 0)
    p.halfmove_clock = 0;
  else
    ++p.halfmove_clock;

  p.ep_square = -1;
  switch (flag) {
    case kFlagWhiteDoubleStep: p.ep_square = to - 8; break;
    case kFlagBlackDoubleStep: p.ep_square = to + 8; break;
    case kFlagWhiteEnPassant:
      p.board[to - 8] = 0;
      p.black_pawn_material -= 100;
      ToggleMan(p, -kPawn, to - 8);
      break;
    case kFlagBlackEnPassant:
      p.board[to + 8] = 0;
      p.white_pawn_material -= 100;
      ToggleMan(p, kPawn, to + 8);
      break;
    case kFlagWhiteCastleKing: MoveRook(p, kRook, 7, 5); break;
    case kFlagWhiteCastleQueen: MoveRook(p, kRook, 0, 3); break;
    case kFlagBlackCastleKing: MoveRook(p, -kRook, 63, 61); break;
    case kFlagBlackCastleQueen: MoveRook(p, -kRook, 56, 59); break;
    default:
      if (IsPromotionFlag(flag)) {
        ToggleMan(p, piece, to);  // the pawn leaves
        ToggleMan(p, flag, to);   // the new piece arrives
        (white ? p.white_pawn_material : p.black_pawn_material) -= 100;
        (white ? p.white_piece_material : p.black_piece_material) += kMaterialValue[std::abs(flag)];
        p.board[to] = flag;
      }
      break;
  }

  p.side_to_move ^= 1;
  if (p.side_to_move == 1) ++p.fullmove_number;
  ++p.ply;
  ReserveHistory(p.ply);

  p.key = UpdateKey(move);
  if (std::abs(piece) == kPawn || std::abs(captured) == kPawn) UpdatePawnKey(move);

  PositionHistory[p.ply].position = p;
  PositionHistory[p.ply].move = move;

  return InCheck(white ? 1 : 0);
}

void UnmakeMove() {
  if (position.ply > history_start) position = PositionHistory[position.ply - 1].position;
}

}  // namespace wendimor
