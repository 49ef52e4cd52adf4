#pragma once
// Development prints: a square set as a 0/1 grid, a piece object, a side's piece set.
#include <iostream>
#include <string>

#include "board/bitboard.h"

namespace miret {

class Piece;
class Side;

// Ranks 8 down to 1, files a to h, "1 " or "0 " per square; eight lines.
std::string BitboardToGrid(Bitboard b);
std::ostream& WriteBitboard(std::ostream& out, Bitboard b);

void printPiece(const Piece& piece, std::ostream& out = std::cout);
void printPieces(const Side& side, std::ostream& out = std::cout);

}  // namespace miret
