// Move choice until the root search is in place: the first legal move.
#include "engine/engine.h"
#include "engine/input.h"
#include "search/movegen.h"

namespace keltu {

void think(SearchState& s, GameRecord& game) {
    s.board.copyBoard(game.currentBoard);
    s.rootPly = game.plyCount;
    s.resignNow = 0;
    s.result = 0;
    s.score = 0;
    s.ponderMoveText[0] = '\0';
    if (analyzeMode) moveCommitted = 0;
    commandPending = 0;
    Board& b = s.board;
    if ((b.pawnBits[WHITE] | b.pawnBits[BLACK]) == 0 && b.piecePoints[WHITE] + b.piecePoints[BLACK] <= 3) {
        s.result = 2;
        if (analyzeMode) waitForAnalysisEnd();
        return;
    }
    const int n = generateAllLegalMoves(s, b, b.side, 0);
    if (n == 0) {
        s.result = b.inCheck ? -1 : 2;
    } else {
        b.copyMoveText(s.moveFrom[0][0], s.moveTo[0][0], s.bestMoveText);
    }
    if (analyzeMode) waitForAnalysisEnd();
}

} // namespace keltu
