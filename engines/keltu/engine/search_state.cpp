#include "engine/search_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "eval/knight_square.h"

namespace keltu {

namespace {

int quarterOf(int sq) { return (fileOf[sq] > 4 ? 1 : 0) + (rankOf[sq] > 4 ? 2 : 0); }

// A corner king counts as standing on the neighbouring b- or g-file square.
int outOfCorner(int sq) {
    switch (sq) {
    case 11: return 12;
    case 81: return 82;
    case 18: return 17;
    case 88: return 87;
    default: return sq;
    }
}

} // namespace

SearchState::SearchState() {
    std::memset(moveFrom, 0, sizeof moveFrom);
    std::memset(moveTo, 0, sizeof moveTo);
    std::memset(movePiece, 0, sizeof movePiece);
    std::memset(captureFrom, 0, sizeof captureFrom);
    std::memset(captureTo, 0, sizeof captureTo);
    std::memset(rootScore, 0, sizeof rootScore);
    std::memset(rootOrder, 0, sizeof rootOrder);
    std::memset(staticEval, 0, sizeof staticEval);
    std::memset(nullMoveAt, 0, sizeof nullMoveAt);
    std::memset(inCheckAt, 0, sizeof inCheckAt);
    std::memset(lastCapturedAt, 0, sizeof lastCapturedAt);
    std::memset(captureDefender, 0, sizeof captureDefender);
    std::memset(doubleTarget, 0, sizeof doubleTarget);
    std::memset(guardValue, 0, sizeof guardValue);
    std::memset(preference, 0, sizeof preference);
    std::memset(knightTargets, 0, sizeof knightTargets);
    std::memset(kingTargets, 0, sizeof kingTargets);
    std::memset(kingDistance, 0, sizeof kingDistance);
    std::memset(nearZone1, 0, sizeof nearZone1);
    std::memset(nearZone2, 0, sizeof nearZone2);
    std::memset(bishopReachWeight, 0, sizeof bishopReachWeight);
    std::memset(queenReachWeight, 0, sizeof queenReachWeight);
    std::memset(rookFileWeight, 0, sizeof rookFileWeight);
    std::memset(rookRankWeight, 0, sizeof rookRankWeight);

    constexpr int knightSteps[8] = {19, 21, 12, 8, -12, -21, -19, -8};
    constexpr int kingSteps[8] = {1, 11, 10, 9, -1, -11, -10, -9};
    for (int s = 11; s <= 88; ++s) {
        if (!onBoard[s]) continue;
        int targets[8], n = 0;
        for (int d : knightSteps)
            if (onBoardSquare(s + d)) targets[n++] = s + d;
        std::stable_sort(targets, targets + n, [](int a, int b) {
            return knightSquare(WHITE, a) + knightSquare(BLACK, a) >
                   knightSquare(WHITE, b) + knightSquare(BLACK, b);
        });
        std::copy(targets, targets + n, knightTargets[s]);
        n = 0;
        for (int d : kingSteps)
            if (onBoardSquare(s + d)) kingTargets[s][n++] = s + d;
    }

    for (int a = 11; a <= 88; ++a) {
        if (!onBoard[a]) continue;
        for (int b = 11; b <= 88; ++b) {
            if (!onBoard[b]) continue;
            const int dist = std::max(std::abs(rankOf[a] - rankOf[b]), std::abs(fileOf[a] - fileOf[b]));
            kingDistance[a][b] = dist;
            const bool sameQuarter = quarterOf(a) == quarterOf(b);
            nearZone1[a][b] = sameQuarter || dist <= 1;
            nearZone2[a][b] = sameQuarter || dist <= 2;
        }
    }

    for (int k0 = 11; k0 <= 88; ++k0) {
        if (!onBoard[k0]) continue;
        const int k = outOfCorner(k0);
        for (int b = 11; b <= 88; ++b) {
            if (!onBoard[b]) continue;
            const bool adjacent = kingAdjacent[k][b] != 0;
            const bool near2 = nearZone2[k][b] != 0;
            const int dist = kingDistance[k][b];
            const bool sameWing = (fileOf[k] <= 4) == (fileOf[b] <= 4);
            rookFileWeight[k0][b] = adjacent ? 14 : near2 ? 3 : 0;
            rookRankWeight[k0][b] = adjacent ? 13 : near2 ? 2 : 0;
            queenReachWeight[k0][b] = adjacent ? 7 : (near2 || sameWing) ? std::max(0, 6 - dist) : 0;
            bishopReachWeight[k0][b] = adjacent ? 9 : dist == 2 ? 6 : near2 ? 2 : 0;
        }
    }

    hash.allocate(8);
    board.setStartPosition();
    scratch.setStartPosition();
}

void SearchState::clearTranspositionTable() {
    for (int i = 0; i < maxPly + 4; ++i) {
        killer1[i] = killer2[i] = killer3[i] = killer4[i] = SquarePair{};
        bestMoveAt[i] = SquarePair{};
    }
    hash.clearTransposition();
    mateDistance = 0;
}

} // namespace keltu
