#include "board/move_text.h"

#include <cstring>
#include <iostream>
#include <sstream>

#include "board/position.h"

namespace miret {

namespace {

void appendSquare(std::string& out, int s) {
  out += FileNames[fileOf(s)];
  out += RankNames[rankOf(s)];
}

std::string suffix(Move m) {
  if (m & CheckFlag) return "+";
  if (m & MateFlag) return "#";
  return "";
}

// Square from two characters by the square formula; -1 when outside 0..63.
int readSquare(char file, char rank) {
  uint8_t s = uint8_t((file - 'a') + 8 * (rank - '1'));
  return s <= 63 ? s : -1;
}

int pieceTypeOfLetter(char letter) {
  const char* at = std::strchr(PieceLetters, letter);
  return at && letter ? int(at - PieceLetters) : 0;
}

}  // namespace

void coordinateText(Move m, std::string& out) {
  out.clear();
  if (!m) {
    out = "???";
    return;
  }
  appendSquare(out, moveFrom(m));
  appendSquare(out, moveTo(m));
  if (movePromotion(m)) out += LowerPieceLetters[movePromotion(m)];
}

std::string coordinateText(Move m) {
  std::string text;
  coordinateText(m, text);
  return text;
}

void sanText(const Side& side, Move m, std::string& out) {
  out.clear();
  int from = moveFrom(m), to = moveTo(m), type = movePiece(m);
  if (isCastle(m)) {
    out = (m & KingCastleFlag) ? "O-O" : "O-O-O";
  } else if (type == Pawn) {
    if (moveCaptured(m)) {
      out += FileNames[fileOf(from)];
      out += 'x';
    }
    appendSquare(out, to);
    if (movePromotion(m)) {
      out += '=';
      out += PieceLetters[movePromotion(m)];
    }
  } else {
    out += PieceLetters[type];
    const Position& pos = *side.position;
    Bitboard candidates = side.pieces[type]->attacks(pos.occupancy, Square(to)) & side.pieces[type]->squares;
    if (popCount(candidates) >= 2) {
      Bitboard free = 0;
      for (Bitboard b = candidates; b;) {
        Square c = popLowest(b);
        if (!side.moveExposesKing(side.kingSquare, c, to)) free |= squareBit(c);
      }
      if (popCount(free) >= 2) {
        int file = fileOf(lowestSquare(free));
        if (popCount(free & FileMask[file]) < 2) out += FileNames[fileOf(from)];
        else out += RankNames[rankOf(from)];
      }
    }
    if (moveCaptured(m)) out += 'x';
    appendSquare(out, to);
  }
  out += suffix(m);
}

void moveTextOrUnknown(const Side& side, Move m, std::string& out) {
  if (!m) out = "???";
  else sanText(side, m, out);
}

std::string longText(Move m) {
  if (!m) return "???";
  std::string out;
  int type = movePiece(m);
  if (isCastle(m)) {
    out = (m & KingCastleFlag) ? "O-O" : "O-O-O";
  } else {
    if (type != Pawn) out += PieceLetters[type];
    appendSquare(out, moveFrom(m));
    if (moveCaptured(m)) out += 'x';
    appendSquare(out, moveTo(m));
    if (type == Pawn && movePromotion(m)) out += PieceLetters[movePromotion(m)];
  }
  return out + suffix(m);
}

void writeLongText(std::ostream& out, Move m) { out << longText(m); }

Move moveFromSquares(int from, int to, int piece, int captured, int promotion) {
  if (promotion) return composeMove(from, to, Pawn, captured, promotion);
  if (captured) return composeMove(from, to, piece, captured);
  if (piece == Pawn && fileOf(from) != fileOf(to)) return composeMove(from, to, Pawn, Pawn, 0, EnPassantFlag);
  if (piece == King) {
    if ((from == 4 && to == 6) || (from == 60 && to == 62)) return composeMove(from, to, King, 0, 0, KingCastleFlag);
    if ((from == 4 && to == 2) || (from == 60 && to == 58)) return composeMove(from, to, King, 0, 0, QueenCastleFlag);
  }
  return composeMove(from, to, piece);
}

Move readCoordinateMove(const Position& position, const std::string& text) {
  if (text.size() != 4 && text.size() != 5) return 0;
  int from = readSquare(text[0], text[1]);
  int to = readSquare(text[2], text[3]);
  if (from < 0 || to < 0) return 0;
  if (position.board[to] > Queen) return 0;
  int promotion = 0;
  if (text.size() == 5) {
    switch (text[4]) {
      case 'B': case 'b': promotion = Bishop; break;
      case 'N': case 'n': promotion = Knight; break;
      case 'R': case 'r': promotion = Rook; break;
      case 'Q': case 'q': promotion = Queen; break;
      default: return 0;
    }
  }
  int piece = position.board[from];
  if (!piece) return 0;
  return moveFromSquares(from, to, piece, position.board[to], promotion);
}

Move readSquaresOnly(const std::string& text) {
  if (text.size() != 4 && text.size() != 5) return 0;
  int from = readSquare(text[0], text[1]);
  int to = readSquare(text[2], text[3]);
  if (from < 0 || to < 0) return 0;
  return composeMove(from, to, 0);
}

Move readPieceMove(const Side& side, const std::string& token) {
  int type = token.empty() ? 0 : pieceTypeOfLetter(token[0]);
  size_t n = token.size();
  bool checkSign = n && token[n - 1] == '+';
  bool mateSign = n && token[n - 1] == '#';
  bool signed_ = checkSign || mateSign;
  size_t body = signed_ ? n - 1 : n;
  Move result = composeMove(0, 0, type);
  int from = -1, to = -1;
  if (type >= Knight && type <= King && body == 3) {
    to = readSquare(token[1], token[2]);
    if (to >= 0) {
      const Position& pos = *side.position;
      Bitboard candidates = side.pieces[type]->attacks(pos.occupancy, Square(to)) & side.pieces[type]->squares;
      from = 0;
      if (popCount(candidates) == 1) {
        from = lowestSquare(candidates);
      } else {
        for (Bitboard b = candidates; b;) {
          from = popLowest(b);
          if (!side.moveExposesKing(side.kingSquare, from, to)) break;
        }
      }
    }
  } else if (type >= Knight && type <= King && body == 4) {
    to = readSquare(token[2], token[3]);
    char d = token[1];
    Bitboard line = 0;
    if (d >= 'a' && d <= 'h') line = FileMask[d - 'a'];
    else if (d >= '1' && d <= '8') line = RankMask[d - '1'];
    from = 0;
    if (to >= 0) {
      Bitboard candidates =
          side.pieces[type]->attacks(side.position->occupancy, Square(to)) & side.pieces[type]->squares & line;
      if (candidates) from = lowestSquare(candidates);
    }
  } else if (type >= Knight && type <= King && body == 5) {
    from = readSquare(token[1], token[2]);
    to = readSquare(token[3], token[4]);
  } else {
    std::cout << "Error SetMove " << token << std::endl;
    return result;
  }
  if (from < 0 || to < 0) return result;
  result = composeMove(from, to, type);
  if (checkSign) result |= CheckFlag;
  if (mateSign) result |= MateFlag;
  return result;
}

std::string withoutCheckSigns(const std::string& moves) {
  std::istringstream words(moves);
  std::string word, out;
  while (words >> word) {
    while (!word.empty() && (word.back() == '+' || word.back() == '#')) word.pop_back();
    out += " " + word;
  }
  return out;
}

bool isBestMove(const std::string& san, const std::string& bestMoves) {
  std::string wanted = withoutCheckSigns(san), word;
  if (wanted.empty()) return false;
  std::istringstream words(withoutCheckSigns(bestMoves));
  while (words >> word)
    if (" " + word == wanted) return true;
  return false;
}

}  // namespace miret
