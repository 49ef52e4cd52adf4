#include "moves/perft.h"

#include "board/board.h"
#include "moves/generate.h"
#include "moves/make_move.h"

namespace nessary {

uint64_t perftNodes = 0;

namespace {

template <int C> void perft(int depth, int ep, int inCheck) {
    ScoredMove list[kMoveListSize];
    ScoredMove* end = C == 0 ? GenerateMovesWhite(list, inCheck, ep) : GenerateMovesBlack(list, inCheck, ep);
    for (ScoredMove* p = list; p != end; ++p) {
        const Move m = p->move;
        if (!makeFor<C>(inCheck, 0, m)) continue;
        if (depth > 1) {
            const int ep2 = (m & kDoubleStepFlag) ? moveFrom(m) + (C == 0 ? -10 : 10) : 0;
            perft<1 - C>(depth - 1, ep2, givesCheck<C>(m));
        } else {
            ++perftNodes;
        }
        unmakeFor<C>(m);
    }
}

} // namespace

void PerftWhite(int depth, int ep, int inCheck) { perft<0>(depth, ep, inCheck); }
void PerftBlack(int depth, int ep, int inCheck) { perft<1>(depth, ep, inCheck); }

uint64_t CountPerft(int depth) {
    perftNodes = 0;
    if (depth <= 0) return 0;
    SelectMoveRoutines();
    board.sideToMove == 0 ? PerftWhite(depth, board.epSquare, board.inCheck)
                          : PerftBlack(depth, board.epSquare, board.inCheck);
    return perftNodes;
}

} // namespace nessary
