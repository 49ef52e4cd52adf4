#include "moves/generate.h"

#include "board/engine_state.h"
#include "moves/exchange.h"
#include "search/history.h"

namespace nessary {

namespace {

enum Mode { All, Quiet, Captures };

constexpr int32_t kCaptureBase = 1000000000;

inline int codeAt(int sq) { return board.squares[sq].code; }

// White's step lists; Black uses them negated.
constexpr int kKnightSteps[8] = {-21, -19, -12, -8, 8, 12, 19, 21};
constexpr int kBishopSteps[4] = {-11, -9, 9, 11};
constexpr int kRookSteps[4] = {-10, -1, 1, 10};
constexpr int kQueenSteps[8] = {-11, -9, -10, -1, 9, 11, 1, 10};
constexpr int kKingSteps[8] = {11, 10, 9, 1, -1, -9, -10, -11};

inline ScoredMove* put(ScoredMove* out, Move m, int32_t score) {
    out->move = m;
    out->score = score;
    return out + 1;
}

inline int32_t captureScore(int captured, int mover) {
    return kCaptureBase + 8 * kOrderValue[captured] - kOrderValue[mover];
}

template <int C> struct Side {
    static constexpr int S = C == 0 ? 1 : -1;
    static constexpr int forward = -10 * S;
    static constexpr int promotionRank = C == 0 ? 7 : 2;  // rank a pawn promotes from
    static constexpr int startRank = C == 0 ? 2 : 7;
    static constexpr int homeBase = C == 0 ? 90 : 20;
    static constexpr int queenSide = C == 0 ? WhiteQueenSide : BlackQueenSide;
    static constexpr int kingSide = C == 0 ? WhiteKingSide : BlackKingSide;
    static constexpr int enemyKing = C == 0 ? BKing : WKing;
    static bool capturable(int code) { return isEnemy<C>(code) && code != enemyKing; }
};

template <int C> ScoredMove* castlingMoves(ScoredMove* out) {
    using Sd = Side<C>;
    const int e = Sd::homeBase + 5, king = ownCode<C>(WKing);
    if (board.castling[Sd::kingSide] == 0 && codeAt(e + 1) == Empty && codeAt(e + 2) == Empty)
        out = put(out, makeMove(e, e + 2, Empty, kCastlingFlag), HistoryTable[king][e + 2]);
    if (board.castling[Sd::queenSide] == 0 && codeAt(e - 1) == Empty && codeAt(e - 2) == Empty &&
        codeAt(e - 3) == Empty)
        out = put(out, makeMove(e, e - 2, Empty, kCastlingFlag), HistoryTable[king][e - 2]);
    return out;
}

template <int C> ScoredMove* enPassant(ScoredMove* out, int ep, int32_t score) {
    using Sd = Side<C>;
    const int pawn = ownCode<C>(WPawn), enemyPawn = ownCode<1 - C>(WPawn);
    for (int d : {9, 11}) {
        int from = ep + d * Sd::S;
        if (codeAt(from) == pawn)
            out = put(out, makeMove(from, ep, enemyPawn, kEnPassantFlag), score);
    }
    return out;
}

// The four promotions in the order queen, rook, bishop, knight.
template <int C> ScoredMove* promotions(ScoredMove* out, int from, int to, int captured, int32_t queenScore) {
    static constexpr int kinds[4] = {WQueen, WRook, WBishop, WKnight};
    static constexpr int32_t scores[4] = {0, -2, -3, -1};
    for (int i = 0; i < 4; ++i)
        out = put(out, makeMove(from, to, captured, kPromotionFlag, ownCode<C>(kinds[i])),
                  i == 0 ? queenScore : scores[i]);
    return out;
}

template <int C> inline Move queenPromotion(int from, int to, int captured) {
    return makeMove(from, to, captured, kPromotionFlag, ownCode<C>(WQueen));
}

template <int C, Mode M> ScoredMove* pawnMoves(ScoredMove* out) {
    using Sd = Side<C>;
    const int pawn = ownCode<C>(WPawn);
    const int32_t* list = board.pieceList[pawn];
    const int threshold = engineState.captureThreshold;
    for (int i = list[0]; i >= 1; --i) {
        const int from = list[i];
        const bool promoting = rankOf(from) == Sd::promotionRank;
        if (M != Quiet) {
            for (int d : {-9, -11}) {
                const int to = from + d * Sd::S;
                const int c = codeAt(to);
                if (!Sd::capturable(c)) continue;
                if (M == All) {
                    out = promoting ? promotions<C>(out, from, to, c, captureScore(c, pawn))
                                    : put(out, makeMove(from, to, c), captureScore(c, pawn));
                } else if (promoting) {
                    out = put(out, queenPromotion<C>(from, to, c), staticExchange<C>(from, to));
                } else {
                    int v = staticExchange<C>(from, to);
                    if (v >= threshold) out = put(out, makeMove(from, to, c), v);
                }
            }
        }
        const int ahead = from + Sd::forward;
        if (codeAt(ahead) != Empty) continue;
        if (promoting) {
            if (M == All) out = promotions<C>(out, from, ahead, Empty, kCaptureBase);
            else if (M == Captures) out = put(out, queenPromotion<C>(from, ahead, Empty), 0);
            continue;
        }
        if (M == Captures) continue;
        out = put(out, makeMove(from, ahead, Empty), HistoryTable[pawn][ahead]);
        const int twoAhead = ahead + Sd::forward;
        if (rankOf(from) == Sd::startRank && codeAt(twoAhead) == Empty)
            out = put(out, makeMove(from, twoAhead, Empty, kDoubleStepFlag), HistoryTable[pawn][twoAhead]);
    }
    return out;
}

template <int C, Mode M> inline ScoredMove* target(ScoredMove* out, int code, int from, int to, int c) {
    if (c == Empty) {
        if (M != Captures) out = put(out, makeMove(from, to, Empty), HistoryTable[code][to]);
    } else if (Side<C>::capturable(c)) {
        if (M == All) {
            out = put(out, makeMove(from, to, c), captureScore(c, code));
        } else if (M == Captures) {
            const int threshold = engineState.captureThreshold;
            if (kPieceValue[c] >= threshold) {
                int v = staticExchange<C>(from, to);
                if (v >= threshold) out = put(out, makeMove(from, to, c), v);
            }
        }
    }
    return out;
}

template <int C, Mode M, int N> ScoredMove* stepper(ScoredMove* out, int kind, const int (&steps)[N]) {
    const int code = ownCode<C>(kind);
    const int32_t* list = board.pieceList[code];
    const bool king = kind == WKing;
    const int first = king ? 0 : list[0];
    const int last = king ? 0 : 1;
    for (int i = first; i >= last; --i) {
        const int from = list[i];
        for (int d : steps) {
            const int to = from + d * Side<C>::S;
            out = target<C, M>(out, code, from, to, codeAt(to));
        }
    }
    return out;
}

template <int C, Mode M, int N> ScoredMove* slider(ScoredMove* out, int kind, const int (&steps)[N]) {
    const int code = ownCode<C>(kind);
    const int32_t* list = board.pieceList[code];
    for (int i = list[0]; i >= 1; --i) {
        const int from = list[i];
        for (int d0 : steps) {
            const int d = d0 * Side<C>::S;
            int to = from + d;
            while (codeAt(to) == Empty) {
                if (M != Captures) out = put(out, makeMove(from, to, Empty), HistoryTable[code][to]);
                to += d;
            }
            out = target<C, M>(out, code, from, to, codeAt(to));
        }
    }
    return out;
}

template <int C, Mode M> ScoredMove* pieceMoves(ScoredMove* out) {
    out = stepper<C, M>(out, WKnight, kKnightSteps);
    out = slider<C, M>(out, WBishop, kBishopSteps);
    out = slider<C, M>(out, WRook, kRookSteps);
    out = slider<C, M>(out, WQueen, kQueenSteps);
    return stepper<C, M>(out, WKing, kKingSteps);
}

template <int C> ScoredMove* generateAll(ScoredMove* out, int noCastling, int ep) {
    if (!noCastling) out = castlingMoves<C>(out);
    if (ep) out = enPassant<C>(out, ep, kCaptureBase + 7);
    out = pawnMoves<C, All>(out);
    return pieceMoves<C, All>(out);
}

template <int C> ScoredMove* generateQuiet(ScoredMove* out, int inCheck) {
    if (!inCheck) out = castlingMoves<C>(out);
    out = pawnMoves<C, Quiet>(out);
    return pieceMoves<C, Quiet>(out);
}

template <int C> ScoredMove* generateCaptures(ScoredMove* out, int ep) {
    if (ep) out = enPassant<C>(out, ep, 100);
    out = pawnMoves<C, Captures>(out);
    return pieceMoves<C, Captures>(out);
}

// Captures, queen promotions and checking moves against the enemy king.
template <int C> ScoredMove* generateTactical(ScoredMove* out) {
    using Sd = Side<C>;
    constexpr int S = Sd::S;
    const int bishop = ownCode<C>(WBishop), rook = ownCode<C>(WRook), knight = ownCode<C>(WKnight);
    const int queen = ownCode<C>(WQueen), pawn = ownCode<C>(WPawn), king = ownCode<C>(WKing);
    const int w = board.pieceList[Sd::enemyKing][0];
    const int threshold = engineState.captureThreshold;

    uint8_t map[kSquares];
    for (int s = 20; s < 100; ++s) map[s] = 0;
    int candidates[8];
    int candidateStep[8];
    int candidateCount = 0;
    for (int d0 : kQueenSteps) {
        const int d = d0 * S;
        const bool diagonal = d == 9 || d == -9 || d == 11 || d == -11;
        const uint8_t mark = static_cast<uint8_t>(diagonal ? bishop : rook);
        int s = w + d;
        while (codeAt(s) == Empty) {
            map[s] = mark;
            s += d;
        }
        const int c = codeAt(s);
        if (isEnemy<C>(c)) {
            map[s] = mark;
        } else if (isOwn<C>(c)) {
            int t = s + d;
            while (codeAt(t) == Empty) t += d;
            const int b = codeAt(t);
            if (b == queen || b == (diagonal ? bishop : rook)) {
                candidates[candidateCount] = s;
                candidateStep[candidateCount++] = d;
                map[s] = 255;
            }
        }
    }
    for (int d : kKnightSteps) {
        const int s = w + d;
        const int c = codeAt(s);
        if (c == Empty || isEnemy<C>(c)) map[s] = static_cast<uint8_t>(knight);
    }

    // Moves of discovered-check candidates that leave the line to the king.
    for (int n = 0; n < candidateCount; ++n) {
        const int from = candidates[n];
        const int line = candidateStep[n];
        const int code = codeAt(from);
        const auto offLine = [line](int d) { return d != line && d != -line; };
        if (code == pawn) {
            const int ahead = from + Sd::forward;
            if (offLine(Sd::forward) && codeAt(ahead) == Empty) {
                if (rankOf(from) == Sd::promotionRank) {
                    out = put(out, queenPromotion<C>(from, ahead, Empty), 0);
                } else {
                    out = put(out, makeMove(from, ahead, Empty), 0);
                    if (rankOf(from) == Sd::startRank && codeAt(ahead + Sd::forward) == Empty)
                        out = put(out, makeMove(from, ahead + Sd::forward, Empty, kDoubleStepFlag), 0);
                }
            }
            for (int d0 : {-9, -11}) {
                const int d = d0 * S;
                const int c = codeAt(from + d);
                if (!offLine(d) || !Sd::capturable(c)) continue;
                out = rankOf(from) == Sd::promotionRank ? put(out, queenPromotion<C>(from, from + d, c), 0)
                                                        : put(out, makeMove(from, from + d, c), 0);
            }
        } else if (code == knight || code == king) {
            for (int d0 : (code == knight ? kKnightSteps : kKingSteps)) {
                const int d = d0 * S;
                const int c = codeAt(from + d);
                if (!offLine(d)) continue;
                if (c == Empty || Sd::capturable(c)) out = put(out, makeMove(from, from + d, c), 0);
            }
        } else {
            const int* steps = code == bishop ? kBishopSteps : code == rook ? kRookSteps : kQueenSteps;
            const int count = code == queen ? 8 : 4;
            for (int i = 0; i < count; ++i) {
                const int d = steps[i] * S;
                if (!offLine(d)) continue;
                int to = from + d;
                while (codeAt(to) == Empty) {
                    out = put(out, makeMove(from, to, Empty), 0);
                    to += d;
                }
                if (Sd::capturable(codeAt(to))) out = put(out, makeMove(from, to, codeAt(to)), 0);
            }
        }
    }

    const auto isCandidate = [&](int sq) { return map[sq] == 255 && isOwn<C>(codeAt(sq)); };
    // A pawn on `to` attacks the enemy king.
    const auto pawnChecksFrom = [&](int to) { return to + 9 * -S == w || to + 11 * -S == w; };

    const int32_t* pawns = board.pieceList[pawn];
    for (int i = pawns[0]; i >= 1; --i) {
        const int from = pawns[i];
        if (isCandidate(from)) continue;
        const int ahead = from + Sd::forward;
        if (rankOf(from) == Sd::promotionRank) {
            for (int d0 : {-9, -11}) {
                const int to = from + d0 * S;
                if (Sd::capturable(codeAt(to)))
                    out = put(out, queenPromotion<C>(from, to, codeAt(to)), staticExchange<C>(from, to));
            }
            if (codeAt(ahead) == Empty)
                out = put(out, queenPromotion<C>(from, ahead, Empty), staticExchange<C>(from, ahead));
            continue;
        }
        for (int d0 : {-9, -11}) {
            const int to = from + d0 * S;
            const int c = codeAt(to);
            if (!Sd::capturable(c)) continue;
            const int v = staticExchange<C>(from, to);
            if (v >= threshold || (pawnChecksFrom(to) && v >= 0)) out = put(out, makeMove(from, to, c), v);
        }
        if (codeAt(ahead) == Empty) {
            if (pawnChecksFrom(ahead) && staticExchange<C>(from, ahead) >= 0)
                out = put(out, makeMove(from, ahead, Empty), 0);
            const int two = ahead + Sd::forward;
            if (rankOf(from) == Sd::startRank && codeAt(two) == Empty && pawnChecksFrom(two) &&
                staticExchange<C>(from, two) >= 0)
                out = put(out, makeMove(from, two, Empty, kDoubleStepFlag), 0);
        }
    }

    const auto pieceTarget = [&](int code, int from, int to, int c) {
        if (Sd::capturable(c) && kPieceValue[c] >= threshold) {
            const int v = staticExchange<C>(from, to);
            if (v >= threshold) {
                out = put(out, makeMove(from, to, c), v);
                return;
            }
        }
        if (c != Empty && !Sd::capturable(c)) return;
        const int m = map[to];
        const bool checks = code == queen ? (m == bishop || m == rook) : m == code;
        if (!checks) return;
        const int v = staticExchange<C>(from, to);
        if (v >= 0) out = put(out, makeMove(from, to, c), code == knight ? v : 0);
    };
    const auto walkSliders = [&](int code, const int* steps, int count) {
        const int32_t* list = board.pieceList[code];
        for (int i = list[0]; i >= 1; --i) {
            const int from = list[i];
            if (isCandidate(from)) continue;
            for (int k = 0; k < count; ++k) {
                const int d = steps[k] * S;
                int to = from + d;
                while (codeAt(to) == Empty) {
                    pieceTarget(code, from, to, Empty);
                    to += d;
                }
                pieceTarget(code, from, to, codeAt(to));
            }
        }
    };
    {
        const int32_t* list = board.pieceList[knight];
        for (int i = list[0]; i >= 1; --i) {
            const int from = list[i];
            if (isCandidate(from)) continue;
            for (int d0 : kKnightSteps) {
                const int to = from + d0 * S;
                const int c = codeAt(to);
                if (c == Empty || Sd::capturable(c)) pieceTarget(knight, from, to, c);
            }
        }
    }
    walkSliders(bishop, kBishopSteps, 4);
    walkSliders(rook, kRookSteps, 4);
    walkSliders(queen, kQueenSteps, 8);
    const int k = board.pieceList[king][0];
    if (!isCandidate(k)) {
        for (int d0 : kKingSteps) {
            const int to = k + d0 * S;
            const int c = codeAt(to);
            if (Sd::capturable(c) && kPieceValue[c] >= threshold) {
                const int v = staticExchange<C>(k, to);
                if (v >= threshold) out = put(out, makeMove(k, to, c), v);
            }
        }
    }
    return out;
}

} // namespace

ScoredMove* GenerateMovesWhite(ScoredMove* l, int noCastling, int ep) { return generateAll<0>(l, noCastling, ep); }
ScoredMove* GenerateMovesBlack(ScoredMove* l, int noCastling, int ep) { return generateAll<1>(l, noCastling, ep); }
ScoredMove* GenerateQuietWhite(ScoredMove* l, int inCheck) { return generateQuiet<0>(l, inCheck); }
ScoredMove* GenerateQuietBlack(ScoredMove* l, int inCheck) { return generateQuiet<1>(l, inCheck); }
ScoredMove* GenerateCapturesWhite(ScoredMove* l, int ep) { return generateCaptures<0>(l, ep); }
ScoredMove* GenerateCapturesBlack(ScoredMove* l, int ep) { return generateCaptures<1>(l, ep); }
ScoredMove* GenerateTacticalWhite(ScoredMove* l) { return generateTactical<0>(l); }
ScoredMove* GenerateTacticalBlack(ScoredMove* l) { return generateTactical<1>(l); }

} // namespace nessary
