#include "search.h"

namespace posket {

killer_t killer1[MAX_PLY], killer2[MAX_PLY];
move mkiller1[MAX_PLY];
move pv[MAX_PLY][MAX_PLY];
int ext_max_tt = 0;
int gSelDepth = 0;
search_input_t SearchInput;

bool MoveIsBad(int s, int from, int to)
{
    const int p = piece[from];
    if (p == PAWN) return false;
    const int enemy = s ^ 1;
    if (pawnAttacks(to, s) & myPiece[enemy][PAWN]) return true;
    if (p == KNIGHT || p == BISHOP) return false;
    if (gKnightMovesTable[to] & myPiece[enemy][KNIGHT]) return true;
    return (bishopAttacksBB(Pos[2], to ^ 56) & myPiece[enemy][BISHOP]) != 0;
}

} // namespace posket
