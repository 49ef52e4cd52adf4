#include "board/attacks.h"

#include "board/tables.h"

namespace brint {

bool square_attacked(const Board& b, int sq, int colour)
{
    if (rook_attacks(b, sq) & b.rq_pieces[colour])
        return true;
    if (bishop_attacks(b, sq) & b.bq_pieces[colour])
        return true;
    if (knight_attacks[sq] & b.pieces[make_piece(KNIGHT, colour)])
        return true;
    const Bitboard pawn_sources =
        colour == WHITE ? square_masks[sq].black_pawn_attacks : square_masks[sq].white_pawn_attacks;
    if (pawn_sources & b.pieces[make_piece(PAWN, colour)])
        return true;
    return (king_attacks[sq] & b.pieces[make_piece(KING, colour)]) != 0;
}

} // namespace brint
