#include "perft_count.h"

#include "board/make_move.h"
#include "board/move_generation.h"

namespace tarno {

std::int64_t Perft(Board& board, int depth)
{
    if (depth <= 0)
        return 1;
    GenerateMoves(board);
    const PlyState& st = board.Current();
    int count = st.legalCount;
    if (depth == 1)
        return count;
    std::int64_t nodes = 0;
    for (int i = 0; i < count; ++i) {
        BoardMove move = st.moves[i];
        DoMove(board, move);
        nodes += Perft(board, depth - 1);
        UndoMove(board, move);
    }
    return nodes;
}

} // namespace tarno
