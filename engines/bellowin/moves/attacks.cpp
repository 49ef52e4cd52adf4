// Attack, check and pin tests on the mailbox.
#include "board/board.h"
#include "moves/movegen.h"

namespace bellowin {

namespace {

// Whether the piece on `from` attacks `target` (lines must be clear).
bool pieceAttacks(const Board& b, int code, int from, int target, int* stepOut) {
    const AttackRelation& rel = attackRelation(from - target);
    if (!(rel.kinds & kindBit(code))) return false;
    if (stepOut) *stepOut = rel.step;
    if (!isSlider(code)) return true;
    for (int sq = from + rel.step; sq != target; sq += rel.step)
        if (b.squares[sq] != kEmpty) return false;
    return true;
}

int lineKindBit(int step) {
    int a = step < 0 ? -step : step;
    return (a == 1 || a == 16) ? 16 : 8;
}

}  // namespace

bool isAttacked(const Board& b, int colour, int square) {
    const PieceNode* head = colourHead(b, colour);
    for (const PieceNode* n = head->nextColour; n != head; n = n->nextColour)
        if (pieceAttacks(b, b.squares[n->square], n->square, square, nullptr)) return true;
    return false;
}

int attackers(const Board& b, int colour, int square, Checker* out) {
    int count = 0;
    const PieceNode* head = colourHead(b, colour);
    for (const PieceNode* n = head->nextColour; n != head; n = n->nextColour) {
        int step = 0;
        int code = b.squares[n->square];
        if (pieceAttacks(b, code, n->square, square, &step)) out[count++] = {n->square, step, code};
    }
    return count;
}

// First piece met walking from `start` along `step`, treating `skip` as empty.
static int firstPieceSquare(const Board& b, int start, int step, int skip) {
    int sq = start + step;
    while (b.squares[sq] == kEmpty || sq == skip) sq += step;
    return sq;
}

// The slider of `colour` that attacks `king` along the line through `through`, if any.
static int discoveredAttacker(const Board& b, int colour, int king, int through, int skip) {
    const AttackRelation& rel = attackRelation(through - king);
    if (!(rel.kinds & (8 | 16))) return -1;
    const int step = rel.step;  // from `through` towards the king
    const int sq = firstPieceSquare(b, king, -step, skip);
    const int code = b.squares[sq];
    if (code >= 16 || colourOf(code) != colour || !isSlider(code)) return -1;
    const int need = lineKindBit(step);
    if (!(kindBit(code) & (need | 32))) return -1;
    return sq;
}

int checkersAfter(const Board& b, Move move, Checker* out) {
    const int mover = b.side ^ 1;
    const int king = kingSquare(b, b.side);
    if (move & kEnPassant) return attackers(b, mover, king, out);
    int count = 0;
    int step = 0;
    if (move & kCastle) {
        const int base = mover == kWhite ? 36 : 148;
        const int rookTo = base + ((move & kCastleLong) ? 3 : 5);
        int code = b.squares[rookTo];
        if (pieceAttacks(b, code, rookTo, king, &step)) out[count++] = {rookTo, step, code};
        return count;
    }
    const int to = moveTo(move), from = moveFrom(move);
    const int code = b.squares[to];
    int directStep = 0;
    if (pieceAttacks(b, code, to, king, &step)) {
        out[count++] = {to, step, code};
        directStep = step;
    }
    const AttackRelation& rel = attackRelation(from - king);
    if ((rel.kinds & (8 | 16)) && !(directStep != 0 && (directStep == rel.step || directStep == -rel.step) &&
                                     attackRelation(to - king).step == rel.step)) {
        int sq = discoveredAttacker(b, mover, king, from, from);
        if (sq >= 0 && sq != to) out[count++] = {sq, attackRelation(sq - king).step, b.squares[sq]};
    }
    return count;
}

int pinDirection(const Board& b, int square) {
    const int code = b.squares[square];
    const int colour = colourOf(code);
    const int king = kingSquare(b, colour);
    const AttackRelation& rel = attackRelation(square - king);
    if (!(rel.kinds & (8 | 16))) return 0;
    const int step = rel.step;  // from the square towards the king
    for (int sq = square + step; sq != king; sq += step)
        if (b.squares[sq] != kEmpty) return 0;
    const int beyond = firstPieceSquare(b, square, -step, -1);
    const int other = b.squares[beyond];
    if (other >= 16 || colourOf(other) == colour || !isSlider(other)) return 0;
    if (!(kindBit(other) & (lineKindBit(step) | 32))) return 0;
    return step;
}

bool enPassantLegal(Board& b, Move move) {
    const int us = b.side;
    const int from = moveFrom(move), to = moveTo(move);
    const int capSq = to - (us == kWhite ? 16 : -16);
    const int king = kingSquare(b, us);
    const std::uint8_t pawn = b.squares[from], captured = b.squares[capSq];
    b.squares[to] = pawn;
    b.squares[from] = kEmpty;
    b.squares[capSq] = kEmpty;
    bool legal = discoveredAttacker(b, us ^ 1, king, from, -1) < 0 &&
                 discoveredAttacker(b, us ^ 1, king, capSq, -1) < 0;
    b.squares[to] = kEmpty;
    b.squares[from] = pawn;
    b.squares[capSq] = captured;
    return legal;
}

bool isLegal(Board& b, Move move) {
    if (move & kEnPassant) return enPassantLegal(b, move);
    if (move & kCastle) return true;
    const int from = moveFrom(move), to = moveTo(move);
    const int us = b.side;
    const int king = kingSquare(b, us);
    if (from == king) {
        // The king itself must not shield the target from a slider.
        b.squares[from] = kEmpty;
        bool attacked = isAttacked(b, us ^ 1, to);
        b.squares[from] = static_cast<std::uint8_t>((us << 3) | kKing);
        return !attacked;
    }
    const AttackRelation& rel = attackRelation(from - king);
    if (!(rel.kinds & (8 | 16))) return true;
    const AttackRelation& relTo = attackRelation(to - king);
    if (to != king && relTo.step == rel.step && (relTo.kinds & (8 | 16))) return true;
    // Squares between king and from must be empty for a pin.
    for (int sq = from + rel.step; sq != king; sq += rel.step)
        if (b.squares[sq] != kEmpty) return true;
    return discoveredAttacker(b, us ^ 1, king, from, from) < 0;
}

}  // namespace bellowin
