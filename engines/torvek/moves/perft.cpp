#include "moves/perft.h"

namespace torvek {

std::uint64_t CountLegalTree(Position& position, int depth)
{
    Move list[MoveListSize];
    const bool inCheck = position.InCheck();
    if (inCheck) position.GenerateEvasions(list);
    else position.GenerateAllMoves(list);
    const int count = position.moveCount;
    std::uint64_t nodes = 0;
    for (int i = 0; i < count; ++i) {
        position.MakeMove(list, i);
        if (inCheck || !position.OpponentInCheck()) nodes += depth > 1 ? CountLegalTree(position, depth - 1) : 1;
        position.UnmakeMove();
    }
    return nodes;
}

} // namespace torvek
