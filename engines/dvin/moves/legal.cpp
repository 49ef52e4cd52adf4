#include "moves/movegen.h"

namespace dvin {

int movegen_legalMoves(Position& p, Move* out)
{
    Move list[MOVE_LIST_SIZE];
    Move* end = p.state[p.ply].in_check ? movegen_generateCheckEvasionMoves(p, list)
                                        : movegen_generateNonCaptureMoves(p, movegen_generateCaptureMoves(p, list));
    int n = 0;
    for (Move* m = list; m < end; ++m) {
        if (move_captured(*m) == WK || move_captured(*m) == BK)
            continue;
        makeMove(p, *m);
        int king = p.side_to_move ? p.b_king_square : p.w_king_square;
        if (!movegen_isSquareAttacked(p, king, p.side_to_move))
            out[n++] = *m;
        Position_unmakeMove(p, *m);
    }
    return n;
}

} // namespace dvin
