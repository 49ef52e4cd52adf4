#include "search/perft.h"

#include "search/movegen.h"

namespace keltu {

std::uint64_t perft(SearchState& s, int depth, int ply) {
    Board& b = s.board;
    const int n = generateAllLegalMoves(s, b, b.side, ply);
    if (depth <= 1) return depth == 1 ? static_cast<std::uint64_t>(n) : 1;
    std::uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        const int from = s.moveFrom[ply][i], to = s.moveTo[ply][i];
        b.makeMove(from, to);
        total += perft(s, depth - 1, ply + 1);
        b.unmakeMove(to, from);
    }
    return total;
}

} // namespace keltu
