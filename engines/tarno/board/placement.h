#pragma once
// Setting a Board from a position record (after the text has been parsed).

#include "board/board.h"
#include "board/gen_position.h"

namespace tarno {

// Resets the board to ply 0 and puts the record's pieces, side to move,
// castling rights and en-passant square on it; sets startPly,
// startHalfmoveClock and the castling geometry.
void PlacePosition(Board& board, const GenPosition& position);

} // namespace tarno
