#include "moves/make_move.h"

namespace nessary {

MakeRoutine makeWhite = MakeMoveWhite, makeBlack = MakeMoveBlack;
UnmakeRoutine unmakeWhite = UnmakeMoveWhite, unmakeBlack = UnmakeMoveBlack;

namespace {

inline int codeAt(int sq) { return board.squares[sq].code; }

// Squares of the colour's home rank.
template <int C> struct Home {
    static constexpr int rankBase = C == 0 ? 90 : 20;
    static constexpr int a = rankBase + 1, b = rankBase + 2, c = rankBase + 3, d = rankBase + 4,
                         e = rankBase + 5, f = rankBase + 6, g = rankBase + 7, h = rankBase + 8;
    static constexpr int queenSide = C == 0 ? WhiteQueenSide : BlackQueenSide;
    static constexpr int kingSide = C == 0 ? WhiteKingSide : BlackKingSide;
};

template <int C> inline int kingSquare() { return board.pieceList[ownCode<C>(WKing)][0]; }

template <int C> int kingAttackedImpl() {
    constexpr int E = 1 - C;
    const int k = kingSquare<C>();
    // An enemy pawn attacks from the side it moves away from.
    constexpr int pawnSide = C == 0 ? -1 : 1;
    const int enemyPawn = ownCode<E>(WPawn);
    if (codeAt(k + 9 * pawnSide) == enemyPawn || codeAt(k + 11 * pawnSide) == enemyPawn) return 1;
    const int knight = ownCode<E>(WKnight);
    for (int d : {8, 12, 19, 21})
        if (codeAt(k + d) == knight || codeAt(k - d) == knight) return 1;
    const int bishop = ownCode<E>(WBishop), rook = ownCode<E>(WRook), queen = ownCode<E>(WQueen);
    for (int d : {9, 11, -9, -11}) {
        int s = k + d;
        while (codeAt(s) == Empty) s += d;
        if (codeAt(s) == bishop || codeAt(s) == queen) return 1;
    }
    for (int d : {10, 1, -1, -10}) {
        int s = k + d;
        while (codeAt(s) == Empty) s += d;
        if (codeAt(s) == rook || codeAt(s) == queen) return 1;
    }
    const int ek = kingSquare<E>();
    int dr = rankOf(ek) - rankOf(k), df = fileOf(ek) - fileOf(k);
    return dr >= -1 && dr <= 1 && df >= -1 && df <= 1;
}

template <int C> int backRankAttackedImpl(int s) {
    constexpr int E = 1 - C;
    constexpr int m = C == 0 ? -1 : 1;  // towards the enemy's side
    const int enemyPawn = ownCode<E>(WPawn), knight = ownCode<E>(WKnight);
    if (codeAt(s + 9 * m) == enemyPawn || codeAt(s + 11 * m) == enemyPawn) return 1;
    for (int d : {8, 12, 19, 21})
        if (codeAt(s + d * m) == knight) return 1;
    const int bishop = ownCode<E>(WBishop), rook = ownCode<E>(WRook), queen = ownCode<E>(WQueen);
    for (int d : {9, 11}) {
        int t = s + d * m;
        while (codeAt(t) == Empty) t += d * m;
        if (codeAt(t) == bishop || codeAt(t) == queen) return 1;
    }
    int t = s + 10 * m;
    while (codeAt(t) == Empty) t += 10 * m;
    if (codeAt(t) == rook || codeAt(t) == queen) return 1;
    const int ek = kingSquare<E>();
    int dr = rankOf(ek) - rankOf(s), df = fileOf(ek) - fileOf(s);
    return dr >= -1 && dr <= 1 && df >= -1 && df <= 1;
}

template <int C> int exposedThroughImpl(int s) {
    constexpr int E = 1 - C;
    const int k = kingSquare<C>();
    const int step = lineStep[s][k];
    if (step == 0) return 0;
    int t = k + step;
    while (codeAt(t) == Empty) t += step;
    int code = codeAt(t);
    return code == ownCode<E>(WQueen) || code == sliderByStep[E][step + 11];
}

template <int C> inline void toggleKey(int code, int square) {
    C == 0 ? ToggleKeyWhitePiece(code, square) : ToggleKeyBlackPiece(code, square);
}

// Moves a man of colour C between squares: keys, squares, list slot (king: slot 0).
template <int C> inline void relocate(int code, int from, int to) {
    toggleKey<C>(code, from);
    toggleKey<C>(code, to);
    board.squares[to] = board.squares[from];
    board.squares[from] = {0, Empty};
    board.pieceList[code][board.squares[to].listIndex] = to;
}

// Counts the castling counters a move of colour C changes up (+1) or down (-1).
template <int C> inline void countCastling(Move m, int delta) {
    using H = Home<C>;
    using EH = Home<1 - C>;
    const int from = moveFrom(m), to = moveTo(m);
    if ((m & kCastlingFlag) || from == H::e) {
        board.castling[H::queenSide] += delta;
        board.castling[H::kingSide] += delta;
    } else if (from == H::a) {
        board.castling[H::queenSide] += delta;
    } else if (from == H::h) {
        board.castling[H::kingSide] += delta;
    }
    if (moveCaptured(m) != Empty && !(m & kEnPassantFlag)) {
        if (to == EH::a) board.castling[EH::queenSide] += delta;
        else if (to == EH::h) board.castling[EH::kingSide] += delta;
    }
}

template <int C, bool Castling> void unmakeImpl(Move m);

template <int C, bool Castling> int makeImpl(int inCheck, int ply, Move m) {
    using H = Home<C>;
    const int from = moveFrom(m), to = moveTo(m), captured = moveCaptured(m);
    const int mover = codeAt(from);
    const bool castle = (m & kCastlingFlag) != 0;
    const bool capture = captured != Empty;
    positionHistory[board.gamePly + ply + 1].irreversible =
        (mover == ownCode<C>(WPawn) || capture || castle) ? 1 : 0;

    if (Castling) {
        if (castle) {
            if (inCheck) return 0;
            auto attacked = [](int sq) {
                return C == 0 ? IsWhiteBackRankSquareAttacked(sq) : IsBlackBackRankSquareAttacked(sq);
            };
            if (to == H::g ? (attacked(H::f) || attacked(H::g)) : (attacked(H::d) || attacked(H::c))) return 0;
            (C == 0 ? board.whiteCastled : board.blackCastled) = 1;
            relocate<C>(ownCode<C>(WRook), to == H::g ? H::h : H::a, to == H::g ? H::f : H::d);
        }
        countCastling<C>(m, 1);
    }

    constexpr int behind = C == 0 ? 10 : -10;  // captured pawn of an en-passant capture
    if (capture) {
        if (m & kEnPassantFlag) {
            C == 0 ? RemoveBlackPiece(BPawn, to + behind) : RemoveWhitePiece(WPawn, to + behind);
            board.squares[to + behind] = {0, Empty};
        } else {
            C == 0 ? RemoveBlackPiece(captured, to) : RemoveWhitePiece(captured, to);
        }
    }

    if (m & kPromotionFlag) {
        C == 0 ? RemoveWhitePiece(WPawn, from) : RemoveBlackPiece(BPawn, from);
        board.squares[from] = {0, Empty};
        C == 0 ? AddWhitePiece(movePromotion(m), to) : AddBlackPiece(movePromotion(m), to);
    } else {
        relocate<C>(mover, from, to);
    }

    bool illegal;
    if (inCheck || mover == ownCode<C>(WKing)) {
        illegal = kingAttackedImpl<C>();
    } else {
        illegal = exposedThroughImpl<C>(from) ||
                  ((m & kEnPassantFlag) && exposedThroughImpl<C>(to + behind));
    }
    if (illegal) {
        C == 0 ? unmakeWhite(m) : unmakeBlack(m);
        return 0;
    }
    return 1;
}

template <int C, bool Castling> void unmakeImpl(Move m) {
    using H = Home<C>;
    const int from = moveFrom(m), to = moveTo(m), captured = moveCaptured(m);
    const bool castle = (m & kCastlingFlag) != 0;

    if (Castling) {
        if (castle) {
            relocate<C>(ownCode<C>(WRook), to == H::g ? H::f : H::d, to == H::g ? H::h : H::a);
            (C == 0 ? board.whiteCastled : board.blackCastled) = 0;
        }
        countCastling<C>(m, -1);
    }

    if (m & kPromotionFlag) {
        C == 0 ? RemoveWhitePiece(movePromotion(m), to) : RemoveBlackPiece(movePromotion(m), to);
        C == 0 ? AddWhitePiece(WPawn, from) : AddBlackPiece(BPawn, from);
    } else {
        relocate<C>(codeAt(to), to, from);
    }

    constexpr int behind = C == 0 ? 10 : -10;
    board.squares[to] = {0, Empty};
    if (captured != Empty) {
        if (m & kEnPassantFlag) {
            C == 0 ? AddBlackPiece(BPawn, to + behind) : AddWhitePiece(WPawn, to + behind);
        } else {
            C == 0 ? AddBlackPiece(captured, to) : AddWhitePiece(captured, to);
        }
    }
}

template <int C> int givesCheckImpl(Move m) {
    constexpr int E = 1 - C;
    const int w = kingSquare<E>();
    const int from = moveFrom(m), to = moveTo(m);
    auto enemyExposed = [](int sq) { return exposedThroughImpl<E>(sq); };
    if (m & kEnPassantFlag) {
        constexpr int behind = C == 0 ? 10 : -10;
        if (enemyExposed(to + behind)) return 1;
    }
    if (m & kCastlingFlag) {
        using H = Home<C>;
        int rookSq = to == H::g ? H::f : H::d;
        int step = lineStep[rookSq][w];
        if (step == 0 || !(step == 1 || step == -1 || step == 10 || step == -10)) return 0;
        int t = w + step;
        while (codeAt(t) == Empty) t += step;
        return t == rookSq;
    }
    const int code = codeAt(to);
    const int s = attackStep[code][to][w];
    if (s != 0) {
        if (code == ownCode<C>(WKnight) || code == ownCode<C>(WPawn)) return 1;
        int t = w + s;
        while (codeAt(t) == Empty) t += s;
        if (t == to) return 1;
    }
    const int step = lineStep[from][w];
    if (step != 0) {
        int t = w + step;
        while (codeAt(t) == Empty) t += step;
        int c = codeAt(t);
        if (c == ownCode<C>(WQueen) || c == sliderByStep[C][step + 11]) return 1;
    }
    return 0;
}

} // namespace

void SelectMoveRoutines() {
    bool any = board.castling[0] == 0 || board.castling[1] == 0 || board.castling[2] == 0 ||
               board.castling[3] == 0;
    makeWhite = any ? MakeMoveWhite : MakeMoveWhiteNoCastling;
    makeBlack = any ? MakeMoveBlack : MakeMoveBlackNoCastling;
    unmakeWhite = any ? UnmakeMoveWhite : UnmakeMoveWhiteNoCastling;
    unmakeBlack = any ? UnmakeMoveBlack : UnmakeMoveBlackNoCastling;
}

int MakeMoveWhite(int inCheck, int ply, Move m) { return makeImpl<0, true>(inCheck, ply, m); }
int MakeMoveBlack(int inCheck, int ply, Move m) { return makeImpl<1, true>(inCheck, ply, m); }
int MakeMoveWhiteNoCastling(int inCheck, int ply, Move m) { return makeImpl<0, false>(inCheck, ply, m); }
int MakeMoveBlackNoCastling(int inCheck, int ply, Move m) { return makeImpl<1, false>(inCheck, ply, m); }
void UnmakeMoveWhite(Move m) { unmakeImpl<0, true>(m); }
void UnmakeMoveBlack(Move m) { unmakeImpl<1, true>(m); }
void UnmakeMoveWhiteNoCastling(Move m) { unmakeImpl<0, false>(m); }
void UnmakeMoveBlackNoCastling(Move m) { unmakeImpl<1, false>(m); }

int IsWhiteKingAttacked() { return kingAttackedImpl<0>(); }
int IsBlackKingAttacked() { return kingAttackedImpl<1>(); }
int IsWhiteBackRankSquareAttacked(int s) { return backRankAttackedImpl<0>(s); }
int IsBlackBackRankSquareAttacked(int s) { return backRankAttackedImpl<1>(s); }
int IsWhiteKingExposedThrough(int s) { return exposedThroughImpl<0>(s); }
int IsBlackKingExposedThrough(int s) { return exposedThroughImpl<1>(s); }
int GivesCheckWhite(Move m) { return givesCheckImpl<0>(m); }
int GivesCheckBlack(Move m) { return givesCheckImpl<1>(m); }

int MakeForSide(int side, int inCheck, int ply, Move m) {
    return side == 0 ? makeWhite(inCheck, ply, m) : makeBlack(inCheck, ply, m);
}
void UnmakeForSide(int side, Move m) { side == 0 ? unmakeWhite(m) : unmakeBlack(m); }

} // namespace nessary
