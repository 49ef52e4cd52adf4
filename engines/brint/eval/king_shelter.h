#pragma once
// The king-shelter stage: completes a pawn record for one pair of king squares.

#include <cstdint>

#include "board/board.h"
#include "eval/pawn_record.h"

namespace brint {

// Adds both kings' shelter dangers, the weak pawns beside a king and the
// opposite-wings flag to a record the pawn stage filled.
void evaluate_king_shelter(const Board& board, PawnRecord& record);

// Open squares on the king's file and its neighbours, each file counted up to 4 (0-12).
int king_open_count(int king, Bitboard pawns);

// The files whose far rank (White: rank 8, Black: rank 1) `start` reaches past the pawns.
std::uint8_t open_toward_enemy(Bitboard start, Bitboard pawns, int colour);

} // namespace brint
