// Pseudo-legal generators, check evasions and castling.
#include "moves/movegen.h"

#include <initializer_list>

namespace bellowin {

bool enPassantLegal(Board& b, Move move);

std::uint16_t compactMove(Move m) {
    if (m == 0) return 0;
    int kind = 0;
    if (m & kCastle) kind = (m & kCastleLong) ? 2 : 1;
    else if (m & kEnPassant) kind = 7;
    else if (movePromotion(m)) kind = movePromotion(m);
    return static_cast<std::uint16_t>((kind << 12) | (toSquare64(moveFrom(m)) << 6) | toSquare64(moveTo(m)));
}

Move decodeCompactMove(std::uint16_t c) {
    if (c == 0 || c >= 0x8000) return 0;
    const int kind = c >> 12;
    Move m = makeMoveWord(fromSquare64((c >> 6) & 63), fromSquare64(c & 63));
    if (kind == 1) m |= kCastle;
    else if (kind == 2) m |= kCastle | kCastleLong;
    else if (kind == 7) m |= kEnPassant;
    else if (kind >= 3) m |= static_cast<Move>(kind) << 16;
    return m;
}

namespace {

enum Which { kAllMoves = 3, kCapturesOnly = 1, kQuietOnly = 2 };

Move* addPromotions(Move* out, int from, int to) {
    for (int t = kKnight; t <= kQueen; ++t) *out++ = makeMoveWord(from, to, t);
    return out;
}

Move* castlingMoves(const Board& b, Move* out) {
    const int us = b.side, them = us ^ 1;
    const int base = us == kWhite ? 36 : 148;
    const int king = kingSquare(b, us);
    const int shortBit = us == kWhite ? kWhiteShort : kBlackShort;
    const int longBit = us == kWhite ? kWhiteLong : kBlackLong;
    for (int wing = 0; wing < 2; ++wing) {
        const bool isLong = wing == 1;
        if (!(b.castling & (isLong ? longBit : shortBit))) continue;
        const int rook = base + (isLong ? b.longRookFile : b.shortRookFile);
        const bool classical = b.kingFile == 4 && (isLong ? b.longRookFile == 0 : b.shortRookFile == 7);
        bool ok = true;
        if (classical) {
            if (!isLong) {
                ok = b.squares[base + 5] == kEmpty && b.squares[base + 6] == kEmpty &&
                     !isAttacked(b, them, base + 5) && !isAttacked(b, them, base + 6);
            } else {
                ok = b.squares[base + 1] == kEmpty && b.squares[base + 2] == kEmpty &&
                     b.squares[base + 3] == kEmpty && !isAttacked(b, them, base + 2) &&
                     !isAttacked(b, them, base + 3);
            }
        } else {
            const int rookTo = base + (isLong ? 3 : 5), kingTo = base + (isLong ? 2 : 6);
            if (rook != rookTo) {
                const int s = rookTo > rook ? 1 : -1;
                for (int sq = rook + s;; sq += s) {
                    if (b.squares[sq] != kEmpty && sq != king) ok = false;
                    if (sq == rookTo) break;
                }
            }
            if (ok) {
                const int away = rookTo >= rook ? -1 : 1;
                int sq = rook + away;
                while (b.squares[sq] == kEmpty) sq += away;
                const int code = b.squares[sq];
                if (code < 16 && colourOf(code) == them && (typeOf(code) == kRook || typeOf(code) == kQueen))
                    ok = false;
            }
            if (ok && king != kingTo) {
                const int s = kingTo > king ? 1 : -1;
                for (int sq = king + s;; sq += s) {
                    if ((b.squares[sq] != kEmpty && sq != rook) || isAttacked(b, them, sq)) {
                        ok = false;
                        break;
                    }
                    if (sq == kingTo) break;
                }
            }
        }
        if (ok) *out++ = makeMoveWord(king, rook) | kCastle | (isLong ? kCastleLong : 0);
    }
    return out;
}

Move* enPassantMoves(const Board& b, Move* out) {
    if (b.epSquare < 0) return out;
    const int us = b.side;
    const int pawnSq = b.epSquare - (us == kWhite ? 16 : -16);
    const int own = (us << 3) | kPawn;
    for (int side : {-1, 1})
        if (b.squares[pawnSq + side] == own) *out++ = makeMoveWord(pawnSq + side, b.epSquare) | kEnPassant;
    return out;
}

Move* generate(const Board& b, Move* out, int which) {
    const int us = b.side;
    const PieceNode* head = colourHead(b, us);
    for (const PieceNode* n = head->nextColour; n != head; n = n->nextColour) {
        const int from = n->square;
        const int code = b.squares[from];
        if (typeOf(code) == kPawn) {
            const int push = us == kWhite ? 16 : -16;
            const bool promoting = rankOf(from) == (us == kWhite ? 6 : 1);
            const bool startRow = rankOf(from) == (us == kWhite ? 1 : 6);
            const StepList& caps = stepsOf(code);
            if (promoting) {
                if (which & kCapturesOnly) {
                    if (b.squares[from + push] == kEmpty) out = addPromotions(out, from, from + push);
                    for (int i = 0; i < caps.count; ++i) {
                        int t = b.squares[from + caps.steps[i]];
                        if (t < 16 && colourOf(t) != us) out = addPromotions(out, from, from + caps.steps[i]);
                    }
                }
                continue;
            }
            if (which & kQuietOnly) {
                if (b.squares[from + push] == kEmpty) {
                    *out++ = makeMoveWord(from, from + push);
                    if (startRow && b.squares[from + 2 * push] == kEmpty)
                        *out++ = makeMoveWord(from, from + 2 * push);
                }
            }
            if (which & kCapturesOnly)
                for (int i = 0; i < caps.count; ++i) {
                    int t = b.squares[from + caps.steps[i]];
                    if (t < 16 && colourOf(t) != us) *out++ = makeMoveWord(from, from + caps.steps[i]);
                }
            continue;
        }
        const StepList& steps = stepsOf(code);
        const bool slider = isSlider(code);
        for (int i = 0; i < steps.count; ++i) {
            int to = from + steps.steps[i];
            for (;;) {
                int t = b.squares[to];
                if (t == kEmpty) {
                    if (which & kQuietOnly) *out++ = makeMoveWord(from, to);
                } else {
                    if (t < 16 && colourOf(t) != us && (which & kCapturesOnly)) *out++ = makeMoveWord(from, to);
                    break;
                }
                if (!slider) break;
                to += steps.steps[i];
            }
        }
    }
    if (which & kCapturesOnly) out = enPassantMoves(b, out);
    if (which & kQuietOnly) out = castlingMoves(b, out);
    return out;
}

}  // namespace

Move* generateAll(const Board& b, Move* out) { return generate(b, out, kAllMoves); }
Move* generateCaptures(const Board& b, Move* out) { return generate(b, out, kCapturesOnly); }
Move* generateQuiet(const Board& b, Move* out) { return generate(b, out, kQuietOnly); }

Move* generateEvasions(Board& b, const Checker* checkers, int count, Move* out) {
    const int us = b.side, them = us ^ 1;
    const int king = kingSquare(b, us);
    const std::uint8_t kingCode = b.squares[king];
    // King steps; the king is lifted so that it does not shield squares behind it.
    b.squares[king] = kEmpty;
    const StepList& ks = stepsOf(kingCode);
    for (int i = 0; i < ks.count; ++i) {
        const int to = king + ks.steps[i];
        const int t = b.squares[to];
        if (t == kOffBoard || (t < 16 && colourOf(t) == us)) continue;
        bool alongLine = false;
        for (int c = 0; c < count; ++c)
            if (isSlider(checkers[c].code) && to - king == checkers[c].step) alongLine = true;
        if (alongLine || isAttacked(b, them, to)) continue;
        *out++ = makeMoveWord(king, to);
    }
    b.squares[king] = kingCode;
    if (count != 1) return out;
    // Target squares: the checker and, for a slider, the squares between.
    bool target[192] = {};
    const Checker& ch = checkers[0];
    target[ch.square] = true;
    if (isSlider(ch.code))
        for (int sq = ch.square + ch.step; sq != king; sq += ch.step) target[sq] = true;
    const PieceNode* head = colourHead(b, us);
    for (const PieceNode* n = head->nextColour->nextColour; n != head; n = n->nextColour) {
        const int from = n->square;
        if (pinDirection(b, from) != 0) continue;
        const int code = b.squares[from];
        if (typeOf(code) == kPawn) {
            const int push = us == kWhite ? 16 : -16;
            const bool promoting = rankOf(from) == (us == kWhite ? 6 : 1);
            const bool startRow = rankOf(from) == (us == kWhite ? 1 : 6);
            auto emit = [&](int to) {
                if (promoting) out = addPromotions(out, from, to);
                else *out++ = makeMoveWord(from, to);
            };
            if (b.squares[from + push] == kEmpty) {
                if (target[from + push]) emit(from + push);
                if (startRow && b.squares[from + 2 * push] == kEmpty && target[from + 2 * push])
                    emit(from + 2 * push);
            }
            const StepList& caps = stepsOf(code);
            for (int i = 0; i < caps.count; ++i) {
                const int to = from + caps.steps[i];
                const int t = b.squares[to];
                if (t < 16 && colourOf(t) != us && target[to]) emit(to);
            }
            continue;
        }
        const StepList& steps = stepsOf(code);
        const bool slider = isSlider(code);
        for (int i = 0; i < steps.count; ++i) {
            int to = from + steps.steps[i];
            for (;;) {
                const int t = b.squares[to];
                if (t == kOffBoard || (t < 16 && colourOf(t) == us)) break;
                if (target[to]) *out++ = makeMoveWord(from, to);
                if (t != kEmpty || !slider) break;
                to += steps.steps[i];
            }
        }
    }
    if (b.epSquare >= 0 && ch.square == b.epSquare - (us == kWhite ? 16 : -16)) {
        const int own = (us << 3) | kPawn;
        for (int side : {-1, 1}) {
            const int from = ch.square + side;
            if (b.squares[from] != own || pinDirection(b, from) != 0) continue;
            const Move m = makeMoveWord(from, b.epSquare) | kEnPassant;
            // A set-up position may still open a line onto the king.
            if (enPassantLegal(b, m)) *out++ = m;
        }
    }
    return out;
}

Move* generateLegal(Board& b, Move* out) {
    Checker checkers[16];
    const int count = attackers(b, b.side ^ 1, kingSquare(b, b.side), checkers);
    if (count > 0) return generateEvasions(b, checkers, count, out);
    Move list[kMaxMoves];
    Move* end = generateAll(b, list);
    for (Move* m = list; m != end; ++m)
        if (isLegal(b, *m)) *out++ = *m;
    return out;
}

}  // namespace bellowin
