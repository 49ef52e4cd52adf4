#include "board/diagnostics.h"

#include <sstream>

#include "board/side.h"

namespace miret {

std::string BitboardToGrid(Bitboard b) {
  std::ostringstream text;
  for (int rank = 7; rank >= 0; --rank) {
    for (int file = 0; file < 8; ++file) text << (contains(b, 8 * rank + file) ? "1 " : "0 ");
    text << std::endl;
  }
  return text.str();
}

std::ostream& WriteBitboard(std::ostream& out, Bitboard b) { return out << BitboardToGrid(b); }

void printPiece(const Piece& piece, std::ostream& out) {
  out << "Piece " << int(piece.type) << " count " << piece.count << std::endl;
  WriteBitboard(out, piece.squares) << std::endl << std::endl;
}

void printPieces(const Side& side, std::ostream& out) {
  out << "Pieces" << std::endl;
  WriteBitboard(out, side.occupancy) << std::endl;
  for (int type = Pawn; type <= King; ++type) out << static_cast<const void*>(side.pieces[type]) << std::endl;
}

}  // namespace miret
