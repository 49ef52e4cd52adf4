#pragma once
// Coordinate move text, SAN patterns and principal-variation strings.

#include <string>

#include "board.h"

namespace cavore {

bool moveToCoord(int size, char* buffer, Move m);
std::string moveText(Move m);
Move parseCoordMove(const Board& b, const std::string& text);
bool sanToPattern(int size, const Board& b, const std::string& text, char* pattern);
Move patternToMove(const char* pattern, Board& b);
// SAN text to a legal move of the board, 0 when it names none.
Move sanToMove(Board& b, const std::string& text);

void pvPrepend(Move* dst, const Move* src, Move m);
void pvCopy(Move* dst, const Move* src);
bool pvIsOk(const Move* pv);
std::string pvToText(const Move* pv);

} // namespace cavore
