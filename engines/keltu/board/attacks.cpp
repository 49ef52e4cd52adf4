// Attack, check and legality tests.
#include <cstdlib>

#include "board/board.h"

namespace keltu {

namespace {

constexpr int straightSteps[4] = {1, -1, 10, -10};
constexpr int diagonalSteps[4] = {11, 9, -11, -9};

// First occupied square from `sq` along `step`, or 0 when the edge comes first.
int firstPieceAlong(const int* squares, int sq, int step) {
    for (int t = sq + step; onBoardSquare(t); t += step)
        if (squares[t]) return t;
    return 0;
}

} // namespace

int Board::attackedBy(int square, int colour) const {
    if (pawnAttacks[colour][square] > 0) return PAWN;
    for (int i = 1; i <= knights[colour][0]; ++i)
        if (knightJump[knights[colour][i]][square]) return KNIGHT;
    for (int i = 1; i <= bishops[colour][0]; ++i) {
        const int s = bishops[colour][i];
        if (diagonalLine[s][square] && !(betweenMask[s][square] & occupied)) return BISHOP;
    }
    for (int i = 1; i <= rooks[colour][0]; ++i) {
        const int s = rooks[colour][i];
        if (straightLine[s][square] && !(betweenMask[s][square] & occupied)) return ROOK;
    }
    for (int i = 1; i <= queens[colour][0]; ++i) {
        const int s = queens[colour][i];
        if (lineStep[s][square] && !(betweenMask[s][square] & occupied)) return QUEEN;
    }
    if (kingAdjacent[kingSquare[colour]][square]) return KING;
    return 0;
}

int Board::sliderAttacksAlong(int square, int colour, int step) const {
    const int t = firstPieceAlong(squares, square, step);
    if (!t) return 0;
    const int code = squares[t];
    return (code >> 3) == colour && slides(code, step) ? 1 : 0;
}

int Board::givesCheck(int from, int to, int type, int enemyKing) const {
    const int enemy = squares[enemyKing] >> 3;
    const int mover = enemy ^ 1;
    // The moving piece no longer stands on `from`.
    const std::uint64_t occ = occupied & ~squareBit[from];
    switch (type) {
    case PAWN: {
        const int d = mover == WHITE ? enemyKing - to : to - enemyKing;
        if (d == 9 || d == 11) return 1;
        break;
    }
    case KNIGHT:
        if (knightJump[to][enemyKing]) return 1;
        break;
    case BISHOP:
        if (diagonalLine[to][enemyKing] && !(betweenMask[to][enemyKing] & occ)) return 1;
        break;
    case ROOK:
        if (straightLine[to][enemyKing] && !(betweenMask[to][enemyKing] & occ)) return 1;
        break;
    case QUEEN:
        if (lineStep[to][enemyKing] && !(betweenMask[to][enemyKing] & occ)) return 1;
        break;
    default: break;
    }
    const int d = lineStep[enemyKing][from];
    if (d == 0 || d == lineStep[enemyKing][to]) return 0;
    for (int t = enemyKing + d; onBoardSquare(t); t += d) {
        if (t == from || squares[t] == 0) continue;
        const int code = squares[t];
        return (code >> 3) == mover && slides(code, d) ? 1 : 0;
    }
    return 0;
}

int Board::checkedByLastMove(int kingSq) const {
    const int mover = side ^ 1;
    if (lastWasEnPassant) return attackedBy(kingSq, mover) ? 1 : 0;
    const int d = lineStep[kingSq][lastFrom];
    if (d) {
        const int t = firstPieceAlong(squares, kingSq, d);
        if (t && (squares[t] >> 3) == mover && slides(squares[t], d)) return 1;
    }
    const int code = squares[lastTo];
    switch (code & 7) {
    case PAWN: return pawnAttacks[mover][kingSq] > 0 ? 1 : 0;
    case KNIGHT: return knightJump[lastTo][kingSq];
    case KING: return 0;
    default: {
        const int step = lineStep[lastTo][kingSq];
        return step && slides(code, step) && !(betweenMask[lastTo][kingSq] & occupied) ? 1 : 0;
    }
    }
}

int Board::kingSafeAfter(int from, int to, int kingAfter) {
    if (inCheck && !lineOrKnight[to][kingAfter] && epSquare == 0) return 0;
    const int colour = squares[from] >> 3, enemy = colour ^ 1;
    for (int i = 1; i <= knights[enemy][0]; ++i) {
        const int n = knights[enemy][i];
        if (n != to && knightJump[n][kingAfter]) return 0;
    }
    if (kingAdjacent[kingSquare[enemy]][kingAfter]) return 0;

    const int saved = squares[to];
    squares[to] = squares[from];
    squares[from] = 0;
    int attacked = 0;
    const int enemyRook = ROOK + 8 * enemy, enemyQueen = QUEEN + 8 * enemy;
    for (int d : straightSteps) {
        const int t = firstPieceAlong(squares, kingAfter, d);
        if (t && (squares[t] == enemyRook || squares[t] == enemyQueen)) attacked = 1;
    }
    for (int d : diagonalSteps) {
        const int t = firstPieceAlong(squares, kingAfter, d);
        if (t && (squares[t] >> 3) == enemy && diagonalSlider[squares[t]]) attacked = 1;
    }
    if (!attacked && pawnAttacks[enemy][kingAfter] > 0) {
        const int enemyPawn = PAWN + 8 * enemy;
        const int ahead = kingAfter + pawnStep[colour];
        if (squares[ahead - 1] == enemyPawn || squares[ahead + 1] == enemyPawn) attacked = 1;
    }
    squares[from] = squares[to];
    squares[to] = saved;
    return attacked ? 0 : 1;
}

int Board::isLegal(int from, int to) {
    const int c = side, e = c ^ 1;
    const int king = kingSquare[c];
    const int type = squares[from] & 7;
    if (type == KING) return attackedBy(to, e) ? 0 : 1;
    const int dest = realDestination(from, to);
    if (type == PAWN && epSquare && dest == epSquare + pawnStep[c]) {
        const int lifted = squares[epSquare];
        squares[epSquare] = 0;
        const int wasInCheck = inCheck;
        inCheck = 0;
        const int safe = kingSafeAfter(from, dest, king);
        inCheck = wasInCheck;
        squares[epSquare] = lifted;
        return safe;
    }
    const int d = lineStep[king][from];
    if (d == 0 || d == lineStep[king][dest]) return 1;
    const int first = firstPieceAlong(squares, king, d);
    if (first != from) return 1;
    const int beyond = firstPieceAlong(squares, from, d);
    if (beyond && (squares[beyond] >> 3) == e && slides(squares[beyond], d)) return 0;
    return 1;
}

int Board::isPseudoLegalAndSafe(int from, int to, int colour) {
    if (!onBoardSquare(from) || !onBoardSquare(to) || from == to) return 0;
    const int code = squares[from];
    if (code == 0 || (code >> 3) != colour) return 0;
    if (squares[to] && (squares[to] >> 3) == colour) return 0;
    const int type = code & 7;
    switch (type) {
    case KNIGHT:
        if (!knightJump[from][to]) return 0;
        break;
    case KING:
        if (to == from + 2 || to == from - 2) {
            if (to == from + 2) {
                if (!canCastleShort[colour] || squares[from + 1] || squares[from + 2]) return 0;
            } else {
                if (!canCastleLong[colour] || squares[from - 1] || squares[from - 2] ||
                    squares[from - 3])
                    return 0;
            }
            const int crossed = (from + to) / 2;
            return kingSafeAfter(from, from, from) && kingSafeAfter(from, crossed, crossed) &&
                           kingSafeAfter(from, to, to)
                       ? 1
                       : 0;
        }
        if (!kingAdjacent[from][to]) return 0;
        break;
    case ROOK:
        if (!straightLine[from][to] || (betweenMask[from][to] & occupied)) return 0;
        break;
    case BISHOP:
        if (!diagonalLine[from][to] || (betweenMask[from][to] & occupied)) return 0;
        break;
    case QUEEN:
        if (!lineStep[from][to] || (betweenMask[from][to] & occupied)) return 0;
        break;
    case PAWN: {
        const int step = pawnStep[colour];
        if (to == from + step) {
            if (squares[to]) return 0;
        } else if (to == from + 2 * step) {
            if (relativeRank[colour][from] != 2 || squares[from + step] || squares[to]) return 0;
        } else if (to == from + step - 1 || to == from + step + 1) {
            const bool capture = squares[to] != 0;
            const bool enPassant = epSquare && to == epSquare + step;
            if (!capture && !enPassant) return 0;
        } else {
            return 0;
        }
        break;
    }
    default: return 0;
    }
    return kingSafeAfter(from, to, type == KING ? to : kingSquare[colour]);
}

int Board::isLegalMove(int from, int to) {
    if (!onBoardSquare(from) || !onBoardSquare(to)) return 0;
    const int c = side;
    int lifted = -1;
    if ((squares[from] & 7) == PAWN && (squares[from] >> 3) == c && epSquare &&
        to == epSquare + pawnStep[c]) {
        lifted = squares[epSquare];
        squares[epSquare] = 0;
    }
    const int wasInCheck = inCheck;
    inCheck = 0;
    const int ok = isPseudoLegalAndSafe(from, to, c);
    inCheck = wasInCheck;
    if (lifted >= 0) squares[epSquare] = lifted;
    return ok;
}

} // namespace keltu
