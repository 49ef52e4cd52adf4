#include "board/tables.h"

namespace lorwend {

int IsSquareAttacked(int square, int attacker, const PositionRecord& p) {
    const Bitboard* pc = p.pieces;
    if (Tables.knightAttacks[square] & pc[WhiteKnight + attacker]) return 1;
    if (Tables.kingAttacks[square] & pc[WhiteKing + attacker]) return 1;
    // A white attacker's pawns stand diagonally below the square.
    if (Tables.pawnAttacks[attacker == 0 ? 1 : 0][square] & pc[WhitePawn + attacker]) return 1;
    const Bitboard occupied = Occupied(p);
    const Bitboard diagonal = pc[WhiteBishop + attacker] | pc[WhiteQueen + attacker];
    if (Tables.diagonalLines[square] & diagonal) {
        for (int d : {NE, NW, SE, SW}) {
            Bitboard blockers = Tables.rays[d][square] & occupied;
            if (!blockers) continue;
            int nearest = d < SE ? LowestSquare(blockers) : HighestSquare(blockers);
            if (diagonal & Tables.squareMask[nearest]) return 1;
        }
    }
    const Bitboard straight = pc[WhiteRook + attacker] | pc[WhiteQueen + attacker];
    if (Tables.straightLines[square] & straight) {
        for (int d : {N, S}) {
            Bitboard blockers = Tables.rays[d][square] & occupied;
            if (!blockers) continue;
            int nearest = d < SE ? LowestSquare(blockers) : HighestSquare(blockers);
            if (straight & Tables.squareMask[nearest]) return 1;
        }
        if (RankAttacksFrom(square, occupied) & straight) return 1;
    }
    return 0;
}

} // namespace lorwend
