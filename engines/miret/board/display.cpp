#include "board/display.h"

#include "board/position.h"

namespace miret {

std::ostream& writeBoard(std::ostream& out, const Position& position) {
  const char* separator = "  +---+---+---+---+---+---+---+---+";
  for (int rank = 7; rank >= 0; --rank) {
    out << separator << std::endl;
    out << ' ' << (rank + 1);
    for (int file = 0; file < 8; ++file) {
      int s = rank * 8 + file;
      int type = position.board[s];
      if (!type) {
        out << "|   ";
      } else {
        char sign = contains(position.white->occupancy, s) ? '^' : '#';
        out << "| " << sign << PieceLetters[type];
      }
    }
    out << '|' << std::endl;
  }
  out << separator << std::endl;
  out << "    a   b   c   d   e   f   g   h" << std::endl;
  out << "  White Material = " << position.white->material << std::endl;
  out << "  Black Material = " << position.black->material << std::endl;
  return out;
}

std::ostream& operator<<(std::ostream& out, const Position& position) { return writeBoard(out, position); }

}  // namespace miret
