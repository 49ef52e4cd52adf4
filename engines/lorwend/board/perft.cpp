#include "board/make_move.h"
#include "board/movegen.h"

namespace lorwend {

void Perft(PositionRecord& p, unsigned depth, std::uint64_t& counter) {
    if (depth == 0) {
        ++counter;
        return;
    }
    MoveWord list[MoveListSize];
    int count = GenerateLegalMoves(p, list);
    if (count == 0) return;
    const SavedState saved = SaveState(p);
    for (int i = 0; i < count; ++i) {
        MakeMove(p, list[i], 1);
        Perft(p, depth - 1, counter);
        UnmakeMove(p, list[i], saved);
    }
}

} // namespace lorwend
