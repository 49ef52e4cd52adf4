#include "app/perft.h"

#include <cstdio>

#include "app/engine_state.h"
#include "app/search_control.h"
#include "board/attacks.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/text.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace brint {

std::uint64_t count_games(Board& board, int depth, int ply)
{
    if (depth == 0)
        return 1;
    Move moves[kMaxMoves];
    int count = 0;
    if (in_check(board, board.turn)) {
        count = generate_evasions(board, moves, 0);
    } else {
        count = generate_captures(board, moves, 0);
        count = generate_non_captures(board, moves, count);
    }
    const int mover = board.turn;
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        make_move(board, moves[i]);
        if (!in_check(board, mover)) {
            const std::uint64_t below = count_games(board, depth - 1, ply + 1);
            total += below;
            if (ply == 1)
                std::printf("%s\tgames:%llu\n", move_text(moves[i]), static_cast<unsigned long long>(below));
        }
        unmake_move(board);
    }
    return total;
}

void perft_command(const char* argument)
{
    game_stop_search();
    int depth = 0;
    if (std::sscanf(argument, "%d", &depth) != 1 || depth < 0)
        return;
    std::printf("Searching to depth %d (this may take a while, especially if depth > 4) . . . \n", depth);
    const std::uint64_t start = platform::monotonicMs();
    const std::uint64_t games = count_games(g_state.board, depth, 1);
    std::uint64_t elapsed = platform::monotonicMs() - start;
    if (elapsed < 1)
        elapsed = 1;
    std::printf("Found %llu games ", static_cast<unsigned long long>(games));
    std::printf("in %llu ms (%.0f nodes/second).\n", static_cast<unsigned long long>(elapsed),
                static_cast<double>(games) * 1000.0 / static_cast<double>(elapsed));
    platform::flushOutput();
}

} // namespace brint
