#include "moves/perft.h"

#include "moves/movegen.h"

namespace sabeline {

std::uint64_t perft(int depth)
{
    if (depth <= 0)
        return 1;
    PlyRecord& r = current_record();
    reset_picker(r, 0);
    std::uint64_t count = 0;
    while (Move m = next_move(r)) {
        make_move(m);
        if (!left_in_check())
            count += perft(depth - 1);
        unmake_move();
    }
    return count;
}

} // namespace sabeline
