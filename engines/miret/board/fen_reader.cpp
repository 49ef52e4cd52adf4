#include "board/fen_reader.h"

#include <cctype>
#include <cstdlib>
#include <iostream>

#include "board/position.h"

namespace miret {

namespace {
[[noreturn]] void placementError(const std::string& text) {
  std::cout << text << std::endl;
  std::exit(-1);
}
}  // namespace

void FenReader::parse(Position& position) {
  stream.clear();
  stream.str("");
  stream << fen;
  readPlacement(position);
  if (stream.eof()) return;
  readSideToMove(position);
  if (stream.eof()) return;
  readCastling(position);
  if (stream.eof()) return;
  readEnPassant(position);
  if (stream.eof()) return;
  readHalfmoveClock(position);
  if (stream.eof()) return;
  skipNumber();
}

std::string FenReader::placementFault(const std::string& placement) {
  int rank = 7, file = 0;
  int kings[2] = {0, 0};
  static const char letters[] = "pnbrqk";
  for (char ch : placement) {
    if (ch == '/') {
      if (rank == 0) return "Error, too much ranks";
      if (file < 8) return "Error, too few rows";
      --rank;
      file = 0;
    } else if (ch == '0' || ch == '9') {
      return "Error, bad file number.";
    } else if (ch >= '1' && ch <= '8') {
      file += ch - '0';
      if (file > 8) return "Error, too much rows";
    } else if (std::isalpha(static_cast<unsigned char>(ch))) {
      char lower = char(std::tolower(static_cast<unsigned char>(ch)));
      const char* at = std::char_traits<char>::find(letters, 6, lower);
      if (!at) return std::string("Error, unknown piece") + lower;
      if (file >= 8) return "Error, too much rows";
      // One king per side: a second one is a malformed placement.
      if (lower == 'k' && kings[std::isupper(static_cast<unsigned char>(ch)) ? 0 : 1]++)
        return "Error, unknown piecek";
      ++file;
    }
    // Any other character is skipped.
  }
  // The board is exactly 8 ranks of 8 squares.
  if (rank > 0) return "Error, too few ranks";
  if (file < 8) return "Error, too few rows";
  if (!kings[0] || !kings[1]) return "Error, unknown piecek";
  return "";
}

void FenReader::readPlacement(Position& position) {
  std::string word;
  stream >> word;
  std::string fault = placementFault(word);
  if (!fault.empty()) placementError(fault);
  int rank = 7, file = 0;
  for (char ch : word) {
    if (ch == '/') {
      --rank;
      file = 0;
    } else if (ch >= '1' && ch <= '8') {
      file += ch - '0';
    } else if (std::isalpha(static_cast<unsigned char>(ch))) {
      char lower = char(std::tolower(static_cast<unsigned char>(ch)));
      static const char letters[] = "pnbrqk";
      int type = int(std::char_traits<char>::find(letters, 6, lower) - letters) + 1;
      Side& side = std::isupper(static_cast<unsigned char>(ch)) ? *position.white : *position.black;
      int s = rank * 8 + file;
      ++side.pieceCount;
      side.pieces[type]->place(s);
      side.occupancy |= squareBit(s);
      position.occupancy |= squareBit(s);
      position.board[s] = uint8_t(type);
      if (type == King) side.kingSquare = uint8_t(s);
      else side.material += PieceValue[type];
      ++file;
    }
  }
}

void FenReader::readSideToMove(Position& position) {
  char ch = 0;
  stream >> ch;
  if (ch == 'w') {
    turn = 0;
    position.sideToMove = position.white;
  } else if (ch == 'b') {
    turn = 1;
    position.sideToMove = position.black;
  } else {
    std::cerr << "Error, unknown turn of play" << std::endl;
  }
}

void FenReader::readCastling(Position& position) {
  std::string word;
  stream >> word;
  uint8_t rights[2] = {0, 0};
  if (!word.empty() && word[0] != '-') {
    for (char ch : word) {
      if (ch == 'K') rights[White] |= 1;
      else if (ch == 'Q') rights[White] |= 2;
      else if (ch == 'k') rights[Black] |= 1;
      else if (ch == 'q') rights[Black] |= 2;
    }
  }
  // A right counts only with its king and rook on their home squares.
  for (int colour = White; colour <= Black; ++colour) {
    const Side& side = colour == White ? *position.white : *position.black;
    const int home = colour == White ? 0 : 56;
    if (side.kingSquare != home + 4) rights[colour] = 0;
    if (!contains(side.pieces[Rook]->squares, home + 7)) rights[colour] &= uint8_t(~1);
    if (!contains(side.pieces[Rook]->squares, home)) rights[colour] &= uint8_t(~2);
  }
  position.history.begin->castling[White] = rights[White];
  position.history.begin->castling[Black] = rights[Black];
}

void FenReader::readEnPassant(Position& position) {
  std::string word;
  stream >> word;
  GameState& first = *position.history.begin;
  first.enPassantSquare = 0;
  if (word.size() < 2 || word[0] == '-') return;
  int target = (word[0] - 'a') + 8 * (word[1] - '1');
  if (target < 0 || target > 63) return;
  const Side& mover = *position.sideToMove;
  int pawnSquare = target - mover.pushOffset;
  if (pawnSquare < 0 || pawnSquare > 63) return;
  // Kept only when a pawn of the side to move can really take on it.
  const Side& other = *mover.opponent;
  // The square the double step left must be empty too.
  bool possible = rankOf(target) == (mover.colour == White ? 5 : 2) &&
                  contains(other.pieces[Pawn]->squares, pawnSquare) && position.board[target] == 0 &&
                  position.board[target + mover.pushOffset] == 0 &&
                  (mover.enPassantNeighbours[pawnSquare] & mover.pieces[Pawn]->squares);
  if (possible) first.enPassantSquare = uint8_t(pawnSquare);
}

void FenReader::readHalfmoveClock(Position& position) {
  int clock = 0;
  stream >> clock;
  position.history.begin->fiftyMoveClock = uint8_t(clock < 0 ? 0 : clock > 255 ? 255 : clock);
}

void FenReader::skipNumber() {
  int number = 0;
  stream >> number;
}

}  // namespace miret
