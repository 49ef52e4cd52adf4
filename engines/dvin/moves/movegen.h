#pragma once
// Move generation, attack and check tests, check evasions and static exchange.

#include "board/position.h"

namespace dvin {

constexpr int MOVE_LIST_SIZE = 256;

// Piece values by code for move ordering and exchanges (pawn 1000, king 100000).
extern const int pieceValue[13];

// 1 when a man of the given colour (1 White, 0 Black) attacks the square.
int movegen_isSquareAttacked(const Position& p, int square, int byWhite);

// Pseudo-legal captures (with en passant and queen promotions by advance).
Move* movegen_generateCaptureMoves(const Position& p, Move* out);
// Legal castling, quiet piece moves, pawn advances and under-promotions by advance.
Move* movegen_generateNonCaptureMoves(const Position& p, Move* out);
// Knight, bishop, rook and queen moves of one colour onto `mask`, in square
// order; with skipPinned, men pinned to their king are left out.
Move* movegen_officerMoves(const Position& p, Move* out, int white, u64 mask, int skipPinned);
// Whether a remembered quiet move can be played here.
int movegen_isQuietMoveValid(const Position& p, Move m);

// Nonzero when the move, made, attacks the enemy king directly from its to-square.
u64 movegen_moveGivesCheck(const Position& p, Move m);
// 1 when the man of colour `side` on `square` is pinned to its king.
int movegen_pinnedOnKing(const Position& p, int side, int square);
// Squares strictly between king and checker along `step` (direction[checker][king]).
u64 movegen_lineBetween(int step, int king, int checker);
// The legal replies to a check (and a king capture in an illegal position).
Move* movegen_generateCheckEvasionMoves(const Position& p, Move* out);

// Material won by the capture when both sides keep recapturing on its square.
int movegen_staticExchange(const Position& p, Move m);

} // namespace dvin

namespace dvin {

// The legal moves of the position, in generation order (evasions when in check).
int movegen_legalMoves(Position& p, Move* out);

} // namespace dvin
