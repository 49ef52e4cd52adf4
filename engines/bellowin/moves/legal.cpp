// Validation of stored moves and the check test for move ordering.
#include "moves/movegen.h"

namespace bellowin {

bool isPseudoLegal(const Board& b, Move move) {
    if (move == 0 || (move & (kCastle | kEnPassant | kCastleLong))) return false;
    if (move & ~0x000FFFFFu) return false;
    const int from = moveFrom(move), to = moveTo(move);
    if (!onBoard(from) || !onBoard(to) || from == to) return false;
    const int promo = movePromotion(move);
    if (promo != 0 && (promo < kKnight || promo > kQueen)) return false;
    const int code = b.squares[from];
    if (code >= 16 || colourOf(code) != b.side) return false;
    const int t = b.squares[to];
    if (t < 16 && colourOf(t) == b.side) return false;
    if (typeOf(code) == kPawn) {
        const int push = b.side == kWhite ? 16 : -16;
        const bool promoting = rankOf(from) == (b.side == kWhite ? 6 : 1);
        if (promoting != (promo != 0)) return false;
        if (to == from + push) return t == kEmpty;
        if (to == from + 2 * push)
            return rankOf(from) == (b.side == kWhite ? 1 : 6) && t == kEmpty && b.squares[from + push] == kEmpty;
        if (to == from + push - 1 || to == from + push + 1) return t < 16;
        return false;
    }
    if (promo != 0) return false;
    const AttackRelation& rel = attackRelation(from - to);
    if (!(rel.kinds & kindBit(code))) return false;
    if (!isSlider(code)) return true;
    for (int sq = from + rel.step; sq != to; sq += rel.step)
        if (b.squares[sq] != kEmpty) return false;
    return true;
}

bool givesCheck(Board& b, Move move) {
    const int us = b.side, them = us ^ 1;
    const int king = kingSquare(b, them);
    if ((move & kEnPassant) || movePromotion(move)) {
        PositionKeys keys = computeKeys(b);
        UndoRecord undo{b.epSquare, b.halfmoveClock, b.castling, kEmpty, nullptr, nullptr};
        makeMove(keys, b, move, undo);
        Checker out[16];
        const bool check = checkersAfter(b, move, out) > 0;
        unmakeMove(b, undo, move);
        return check;
    }
    if (move & kCastle) {
        const int base = us == kWhite ? 36 : 148;
        const int rookTo = base + ((move & kCastleLong) ? 3 : 5);
        if (fileOf(king) != fileOf(rookTo)) return false;
        const int step = king > rookTo ? 16 : -16;
        const int kingFrom = moveFrom(move), rookFrom = moveTo(move);
        for (int sq = rookTo + step; sq != king; sq += step)
            if (b.squares[sq] != kEmpty && sq != kingFrom && sq != rookFrom) return false;
        return true;
    }
    // Play the move on the squares alone and ask for checkers.
    const int from = moveFrom(move), to = moveTo(move);
    const std::uint8_t piece = b.squares[from], captured = b.squares[to];
    b.squares[to] = piece;
    b.squares[from] = kEmpty;
    const int saved = b.side;
    b.side = them;
    Checker out[16];
    // The moved piece's node still names the from-square; checkersAfter reads squares only.
    const bool check = checkersAfter(b, move, out) > 0;
    b.side = saved;
    b.squares[from] = piece;
    b.squares[to] = captured;
    return check;
}

}  // namespace bellowin
