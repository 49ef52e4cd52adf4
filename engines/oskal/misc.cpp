// Square, move and variation texts.
#include <cctype>

#include "board.h"
#include "gen_move.h"

namespace oskal {

std::string SquareText(int square) {
  if (square < 0 || square > 119 || (square & 8)) return "";
  return std::string{static_cast<char>('a' + (square & 7)), static_cast<char>('1' + (square >> 4))};
}

std::string MoveText(std::uint32_t move) {
  std::string text = SquareText(MoveFrom(move)) + SquareText(MoveTo(move));
  if (move & kMovePromotion) text += "nbrq"[(move >> 16) & 3];
  return text;
}

std::int32_t ParseMoveText(const std::string& text) {
  if (text.size() < 4) return -1;
  auto square = [&](std::size_t i) {
    char f = text[i], r = text[i + 1];
    if (f < 'a' || f > 'h' || r < '1' || r > '8') return -1;
    return (r - '1') * 16 + (f - 'a');
  };
  int from = square(0), to = square(2);
  if (from < 0 || to < 0) return -1;
  std::int32_t move = to + from * 128;
  if (text.size() == 5) {
    switch (text[4]) {
      case 'n': move += 0x8000; break;
      case 'b': move += 0x18000; break;
      case 'r': move += 0x28000; break;
      case 'q': move += 0x38000; break;
      default: break;
    }
  }
  return move;
}

std::string PvText(const std::uint32_t* moves) {
  std::string text;
  for (int i = 0; i < 64 && moves[i] != 0; ++i) text += " " + MoveText(moves[i]);
  return text;
}

std::string SanText(TBoard& board, std::uint32_t move, bool& blackMoved) {
  int f = MoveFrom(move), t = MoveTo(move);
  std::uint8_t p = board.at(f);
  if (move == 0 || p == kEmpty || !OnBoard(f)) return "";
  bool black = IsBlack(p);
  blackMoved = black;
  int kind = Kind(p);
  bool capture = board.at(t) != kEmpty || (kind == kPawn && t == board.enPassant);

  std::uint32_t list[kMaxMoves];
  int n = GenerateMoves(board, list, InCheck(board, black), true, true, black);
  bool showRank = false, showFile = false;
  for (int i = 0; i < n; ++i) {
    int of = MoveFrom(list[i]);
    if (MoveTo(list[i]) != t || of == f || board.at(of) != p) continue;
    if ((of & 7) == (f & 7)) showRank = true;
    else showFile = true;
  }
  std::string text;
  std::string to = SquareText(t);
  if (kind == kPawn) {
    if (capture) text = std::string(1, static_cast<char>('a' + (f & 7))) + "x";
    text += to;
    if (move & kMovePromotion) text += std::string("=") + "NBRQ"[(move >> 16) & 3];
  } else if (kind == kKing && (t - f == 2 || f - t == 2)) {
    text = (t & 7) == 6 ? "O-O" : "O-O-O";
  } else {
    text = std::string(1, " KPNBRQ"[kind - 1]);
    if (showFile) text += static_cast<char>('a' + (f & 7));
    if (showRank) text += static_cast<char>('1' + (f >> 4));
    if (capture) text += "x";
    text += to;
  }
  MakeMove(board, move);
  bool check = InCheck(board, !black) != 0;
  int replies = LegalMoveCount(board, !black);
  if (check) text += replies < 0 ? "#" : "+";
  else if (replies < 0) text += "=";
  return text;
}

std::string SanPvText(const TBoard& board, const std::uint32_t* moves) {
  TBoard b = board;
  std::string text;
  for (int i = 0; i < 64 && moves[i] != 0; ++i) {
    bool black = false;
    std::string san = SanText(b, moves[i], black);
    if (san.empty()) break;
    text += " " + san;
    if (black) text += ".";
  }
  return text;
}

}  // namespace oskal
