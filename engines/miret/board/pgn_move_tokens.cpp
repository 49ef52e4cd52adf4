#include "board/pgn_move_tokens.h"

#include <cstring>
#include <iostream>

#include "board/position.h"

namespace miret {

namespace {

// Square of a file letter and a rank digit; -1 when outside the board.
int squareOf(char file, char rank) {
  if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return -1;
  return (file - 'a') + 8 * (rank - '1');
}

int charAt(const std::string& token, size_t index) { return index < token.size() ? token[index] : 0; }

// The check sign that stands at `index`, if any, as move flags.
Move checkFlags(const std::string& token, size_t index) {
  switch (charAt(token, index)) {
    case '+': return CheckFlag;
    case '#': return MateFlag;
    default: return 0;
  }
}

int pieceTypeOf(char letter) {
  const char* at = letter ? std::strchr(PieceLetters, letter) : nullptr;
  return at ? int(at - PieceLetters) : 0;
}

bool onBoard(int s) { return s >= 0 && s < 64; }

// A pawn of `side` that captures onto `to` from the file named by `file`.
int pawnCaptureFrom(const Side& side, char file, int to) {
  if (file < 'a' || file > 'h') return -1;
  int from = (file - 'a') + 8 * rankOf(to) - side.pushOffset;
  return onBoard(from) ? from : -1;
}

}  // namespace

// A square outside the board (a push "from" behind the first rank) gives no move,
// which the parser then rejects as not possible.

Move readPawnPush(const Side& side, const std::string& token) {
  int to = squareOf(charAt(token, 0), charAt(token, 1));
  if (to < 0) return 0;
  const Position& pos = *side.position;
  int from = to - side.pushOffset;
  if (!onBoard(from) || pos.board[from] != Pawn) from = to - side.doublePushOffset;
  if (!onBoard(from)) return 0;
  return composeMove(from, to, Pawn) | checkFlags(token, 2);
}

Move readPawnCapture(const Side& side, const std::string& token) {
  int to = squareOf(charAt(token, 2), charAt(token, 3));
  if (to < 0) return 0;
  int from = pawnCaptureFrom(side, charAt(token, 0), to);
  if (from < 0) return 0;
  // The sign follows the optional "ep".
  size_t sign = token.size() >= 6 && token.compare(4, 2, "ep") == 0 ? 6 : 4;
  int captured = side.position->board[to];
  Move flags = checkFlags(token, sign);
  if (!captured) return composeMove(from, to, Pawn, Pawn, 0, EnPassantFlag | flags);
  return composeMove(from, to, Pawn, captured, 0, flags);
}

Move readPawnPromotion(const Side& side, const std::string& token) {
  int to = squareOf(charAt(token, 0), charAt(token, 1));
  if (to < 0) return 0;
  int from = to - side.pushOffset;
  if (!onBoard(from)) return 0;
  return composeMove(from, to, Pawn, 0, pieceTypeOf(charAt(token, 3))) | checkFlags(token, 4);
}

Move readPawnCapturePromotion(const Side& side, const std::string& token) {
  int to = squareOf(charAt(token, 2), charAt(token, 3));
  if (to < 0) return 0;
  int from = pawnCaptureFrom(side, charAt(token, 0), to);
  if (from < 0) return 0;
  return composeMove(from, to, Pawn, side.position->board[to], pieceTypeOf(charAt(token, 5))) | checkFlags(token, 6);
}

Move readShortCastle(const Side& side, const std::string& token) {
  return composeMove(side.backRankSquares[4], side.backRankSquares[6], King, 0, 0, KingCastleFlag) |
         checkFlags(token, 3);
}

Move readLongCastle(const Side& side, const std::string& token) {
  return composeMove(side.backRankSquares[4], side.backRankSquares[2], King, 0, 0, QueenCastleFlag) |
         checkFlags(token, 5);
}

Move readPieceCapture(const Side& side, const std::string& token) {
  int type = pieceTypeOf(charAt(token, 0));
  const Position& pos = *side.position;
  auto candidatesFor = [&](int to) -> Bitboard {
    if (type < Knight || type > King) return 0;
    return side.pieces[type]->attacks(pos.occupancy, Square(to)) & side.pieces[type]->squares;
  };
  int from = -1, to = -1;
  if (charAt(token, 1) == 'x') {
    to = squareOf(charAt(token, 2), charAt(token, 3));
    if (to >= 0) {
      Bitboard candidates = candidatesFor(to);
      from = 0;
      if (popCount(candidates) == 1) {
        from = lowestSquare(candidates);
      } else {
        for (Bitboard b = candidates; b;) {
          from = popLowest(b);
          if (!side.captureExposesKing(side.kingSquare, from, to)) break;
        }
      }
    }
  } else if (charAt(token, 2) == 'x') {
    to = squareOf(charAt(token, 3), charAt(token, 4));
    char d = char(charAt(token, 1));
    Bitboard line = 0;
    if (d >= 'a' && d <= 'h') line = FileMask[d - 'a'];
    else if (d >= '1' && d <= '8') line = RankMask[d - '1'];
    from = 0;
    if (to >= 0) {
      Bitboard candidates = candidatesFor(to) & line;
      if (candidates) from = lowestSquare(candidates);
    }
  } else if (charAt(token, 3) == 'x') {
    // Full from square, as the scanner allows ("Qh4xe1").
    from = squareOf(charAt(token, 1), charAt(token, 2));
    to = squareOf(charAt(token, 4), charAt(token, 5));
  } else {
    std::cout << "Error SetCapture " << token << std::endl;
    from = to = 0;
  }
  if (from < 0 || to < 0) from = to = 0;
  Move result = composeMove(from, to, type, pos.board[to]);
  if (!token.empty()) result |= checkFlags(token, token.size() - 1);
  return result;
}

}  // namespace miret
