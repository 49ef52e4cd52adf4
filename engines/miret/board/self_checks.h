#pragma once
// Debugging checks and spare routines of the board: a make-test-unmake legality check
// that stops the program on a mismatch, pawn-structure tests, key building from the
// pieces, a FEN set-up without key, and small prints.
#include <cstdint>
#include <iostream>
#include <string>

#include "moves/move.h"

namespace miret {

class Position;
class Side;
struct GameState;

// Makes the move, tests whether the mover's king is attacked and takes the move back.
// Returns only when the king is safe and `expected` is false; otherwise writes the
// diagnosis, the board and the game record to `out` and ends the process with status 0.
void verifyMove(Side& side, Move m, uint32_t extra, bool expected, std::ostream& out = std::cout);
// The move, made and taken back, attacks the opponent's king.
bool givesCheckByMaking(Side& side, Move m, uint32_t extra);

bool hasPassedPawn(const Side& side);
// Also stores the side's pawn attack set in its pawnAttacks.
bool hasProtectedPassedPawn(Side& side);
bool hasIsolatedPawn(const Side& side);
bool hasDoubledPawn(const Side& side);

// Adds both sides' piece and castling keys, the side-to-move key and the en-passant key
// to the state's key and pawn key; `side` is the side to move.
void keyFromScratch(const Side& side, GameState& state);

// Clears the position and loads the FEN text; the key stays as clearing left it.
void setUpFromFenText(Position& position, const std::string& text);

// "cks 1 cqs 0" style line of a castling-rights byte.
void printCastleRights(uint8_t rights, std::ostream& out = std::cout);
// SAN of the move, "???" for no move; no line end.
void printSan(const Side& side, Move m, std::ostream& out = std::cout);

}  // namespace miret
