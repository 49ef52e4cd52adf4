#pragma once
// Coordinate move text: writing and reading move words.

#include "board/types.h"

namespace pelgrave {

constexpr int ZugTextGroesse = 8;

// Coordinate text of a move ("e2e4", "e7e8q", "0000"; castling as the position's rules want).
char* ZugAlsText(Zug_t zug, const Stellung_t& s, char* puffer);

// Reads coordinate text or a castling notation for the side to move; 0 when it names no move.
// The result is not checked for legality.
Zug_t ZugVonText(const char* text, const Stellung_t& s);

// Replaces every run of blanks by one blank, in place.
void LeerzeichenZusammenfassen(char* text);

} // namespace pelgrave
