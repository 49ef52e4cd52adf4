#include "moves/perft.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "moves/movegen.h"
#include "uci/clock.h"

namespace dvin {

void perft(Position& p, int depth, std::uint64_t& count)
{
    Move list[MOVE_LIST_SIZE];
    Move* end = movegen_generateCaptureMoves(p, list);
    for (Move* m = list; m < end; ++m)
        if (move_captured(*m) == WK || move_captured(*m) == BK)
            return;
    end = movegen_generateNonCaptureMoves(p, end);
    for (Move* m = end; m-- > list;) {
        makeMove(p, *m);
        if (depth == 1) {
            int king = p.side_to_move ? p.b_king_square : p.w_king_square;
            if (!movegen_isSquareAttacked(p, king, p.side_to_move))
                ++count;
        } else {
            perft(p, depth - 1, count);
        }
        Position_unmakeMove(p, *m);
    }
}

void perft_command(const char* line)
{
    const char* number = line;
    for (int i = 0; i < 6 && *number; ++i)
        ++number;
    int depth = std::atoi(number);
    Timer timer;
    clock_now(timer.start);
    std::uint64_t count = 0;
    // The recursion ends at depth 1; a smaller depth counts the position itself.
    if (depth >= 1)
        perft(g_position, depth, count);
    else
        count = 1;
    timer_update(timer);
    std::printf("Perft %i:%" PRIu64 " ; completed in %f seconds.\n", depth < 1 ? 0 : depth, count, clock_elapsed(timer));
}

} // namespace dvin
