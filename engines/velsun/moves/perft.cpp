#include "moves/perft.h"

#include "board/attacks.h"
#include "board/make_move.h"
#include "moves/generate.h"

namespace velsun {

std::uint64_t perft(const Position& pos, int depth)
{
    if (depth <= 0)
        return 1;
    ScoredMove list[MaxMoves];
    const int n = generateAll(pos, list);
    std::uint64_t nodes = 0;
    Position child;
    for (int i = 0; i < n; ++i) {
        if (!makeMove(pos, child, static_cast<Move>(list[i] & 0xffff)))
            continue;
        if (depth == 1) {
            ++nodes;
            continue;
        }
        child.inCheck = static_cast<std::int16_t>(isKingAttacked(child, child.sideToMove()));
        nodes += perft(child, depth - 1);
    }
    return nodes;
}

} // namespace velsun
