#include "board/tables.h"
#include "moves/movegen.h"

namespace dvin {

int movegen_isSquareAttacked(const Position& p, int square, int byWhite)
{
    if (byWhite) {
        if (pawn_attacks[0][square] & p.w_pawn) return 1;
        if (knight_attacks[square] & p.w_knight) return 1;
        if (bishop_attacks(p, square) & (p.w_bishop | p.w_queen)) return 1;
        if (rook_attacks(p, square) & (p.w_rook | p.w_queen)) return 1;
        return p.w_king_square < 64 && (king_attacks[square] & set_mask[p.w_king_square]) ? 1 : 0;
    }
    if (pawn_attacks[1][square] & p.b_pawn) return 1;
    if (knight_attacks[square] & p.b_knight) return 1;
    if (bishop_attacks(p, square) & (p.b_bishop | p.b_queen)) return 1;
    if (rook_attacks(p, square) & (p.b_rook | p.b_queen)) return 1;
    return p.b_king_square < 64 && (king_attacks[square] & set_mask[p.b_king_square]) ? 1 : 0;
}

} // namespace dvin
