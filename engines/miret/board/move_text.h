#pragma once
// Conversions between move words and text.
#include <ostream>
#include <string>

#include "moves/move.h"

namespace miret {

class Position;
class Side;

// "e2e4", "e7e8q"; "???" for no move.
void coordinateText(Move m, std::string& out);
std::string coordinateText(Move m);
// Standard algebraic notation; side makes the move, in the position before it.
void sanText(const Side& side, Move m, std::string& out);
void moveTextOrUnknown(const Side& side, Move m, std::string& out);
// Long algebraic text with piece letters ("Ng1f3", "e4xd5", "e7e8Q").
std::string longText(Move m);
void writeLongText(std::ostream& out, Move m);

Move moveFromSquares(int from, int to, int piece, int captured, int promotion);
// Reads coordinate text against the board; 0 when unreadable. Not checked for legality.
Move readCoordinateMove(const Position& position, const std::string& text);
// From and to only; 0 when unreadable.
Move readSquaresOnly(const std::string& text);
// SAN piece move without capture ("Nf3", "Nbd7", "Ng1f3").
Move readPieceMove(const Side& side, const std::string& token);

// The moves with trailing check and mate signs dropped, so "Rd8#" matches "Rd8+".
std::string withoutCheckSigns(const std::string& moves);
// True when the SAN text, signs aside, is one of the blank-separated best moves.
bool isBestMove(const std::string& san, const std::string& bestMoves);

}  // namespace miret
