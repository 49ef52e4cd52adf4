#pragma once
// Questions answered from the attack table without making moves: pins,
// static exchange, mate after a check, castling.

#include "board/board.h"

namespace tarno {

// Would moving the piece on origin to destination expose the king on kingSquare?
bool ExposesKing(const Board& board, int kingSquare, int origin, int destination);

// Fills board.exchange with the attackers of the move's destination.
void CollectAttackers(Board& board, BoardMove move);
// Removes the colour's cheapest attacker (adding the piece behind it) and
// answers its value.
int PopLeastValuable(Board& board, int colour);
// What the colour can gain by starting to capture a piece of the given value.
int ExchangeGain(Board& board, int firstColour, int value);
// Result of a capture in pawn units for the side making it.
int StaticExchange(Board& board, BoardMove move);

// Is the side to move mated after the opponent's checking move?
bool IsCheckmate(const Board& board, BoardMove checkingMove);

// May the colour castle on that wing (rights, empty and unattacked path)?
// The king's own square is not tested.
bool CanCastle(const Board& board, bool white, bool kingSide);

// Does the piece on square attack target (contact, or a clear line)?
bool AttacksSquare(const Board& board, int square, int target);

// Square predicates.
inline bool IsEmptySquare(const Board& b, int s) { return b.codes[s] == kEmpty; }
inline bool IsOffBoardSquare(const Board& b, int s) { return b.codes[s] == kOffBoard; }
inline bool HasAttackBits(const Board& b, int s, AttackWord bits) { return (b.attacks[s] & bits) != 0; }
inline bool IsStep(int step) { return step != 0x40 && step != 0; }

// The ray step from one square to another; 0x40 when they share no line.
int RayStep(int from, int to);

} // namespace tarno
