#include "search/movegen.h"

#include <initializer_list>

namespace keltu {

namespace {

constexpr int bishopSteps[4] = {11, 9, -11, -9};
constexpr int rookSteps[4] = {1, 10, -1, -10};
constexpr int queenSteps[8] = {1, 11, 10, 9, -1, -11, -10, -9};

struct StepList {
    const int* steps;
    int count;
};
constexpr StepList stepsOf(int type) {
    return type == BISHOP ? StepList{bishopSteps, 4}
           : type == ROOK ? StepList{rookSteps, 4}
                          : StepList{queenSteps, 8};
}

// Appends into a from/to list (and optionally piece types) up to its size.
struct Sink {
    int* from;
    int* to;
    int* piece;
    int size;
    int n = 0;
    void add(int f, int t, int type) {
        if (n >= size) return;
        from[n] = f;
        to[n] = t;
        if (piece) piece[n] = type;
        ++n;
    }
};

Sink captureSink(SearchState& s, int ply) {
    return Sink{s.captureFrom[ply], s.captureTo[ply], s.movePiece[ply], captureListSize};
}
Sink quietSink(SearchState& s, int ply, bool withPiece) {
    return Sink{s.moveFrom[ply], s.moveTo[ply], withPiece ? s.movePiece[ply] : nullptr,
                moveListSize};
}

// Sliders of one type: every destination along their steps up to the first
// piece; `emit` decides.
template <class Emit>
void forSliderTargets(const Board& b, int colour, int type, Emit emit) {
    const int* list = b.pieceList(colour, type);
    const StepList sl = stepsOf(type);
    for (int i = 1; i <= list[0]; ++i) {
        const int from = list[i];
        for (int j = 0; j < sl.count; ++j) {
            const int d = sl.steps[j];
            for (int t = from + d; onBoardSquare(t); t += d) {
                emit(from, t);
                if (b.squares[t]) break;
            }
        }
    }
}

} // namespace

int generateCaptures(SearchState& s, Board& b, int c, int ply) {
    Sink out = captureSink(s, ply);
    const int step = pawnStep[c];
    for (int i = 1; i <= b.pawns[c][0]; ++i) {
        const int sq = b.pawns[c][i];
        const int file = fileOf[sq];
        if (relativeRank[c][sq] == 7) {
            if (b.squares[sq + step] == 0) {
                out.add(sq, 13, PAWN);
                out.add(sq, 10, PAWN);
            }
            if (file > 1 && isEnemy(b, sq + step - 1, c)) {
                out.add(sq, 5, PAWN);
                out.add(sq, 2, PAWN);
            }
            if (file < 8 && isEnemy(b, sq + step + 1, c)) {
                out.add(sq, 21, PAWN);
                out.add(sq, 18, PAWN);
            }
        } else {
            if (isEnemy(b, sq + step - 1, c) || (b.epSquare && sq - 1 == b.epSquare))
                out.add(sq, sq + step - 1, PAWN);
            if (isEnemy(b, sq + step + 1, c) || (b.epSquare && sq + 1 == b.epSquare))
                out.add(sq, sq + step + 1, PAWN);
        }
    }
    for (int i = 1; i <= b.knights[c][0]; ++i) {
        const int sq = b.knights[c][i];
        for (int j = 0; j < 8 && s.knightTargets[sq][j]; ++j)
            if (isEnemy(b, s.knightTargets[sq][j], c)) out.add(sq, s.knightTargets[sq][j], KNIGHT);
    }
    for (int type : {BISHOP, ROOK, QUEEN})
        forSliderTargets(b, c, type, [&](int from, int t) {
            if (isEnemy(b, t, c)) out.add(from, t, type);
        });
    const int k = b.kingSquare[c];
    for (int j = 0; j < 8 && s.kingTargets[k][j]; ++j)
        if (isEnemy(b, s.kingTargets[k][j], c)) out.add(k, s.kingTargets[k][j], KING);
    return out.n;
}

int generateQuiets(SearchState& s, Board& b, int c, int ply) {
    Sink out = quietSink(s, ply, true);
    const int e = c ^ 1, k = b.kingSquare[c];
    if (b.canCastleShort[c] && b.squares[k + 1] == 0 && b.squares[k + 2] == 0 &&
        !b.attackedBy(k + 1, e))
        out.add(k, k + 2, KING);
    if (b.canCastleLong[c] && b.squares[k - 1] == 0 && b.squares[k - 2] == 0 &&
        b.squares[k - 3] == 0 && !b.attackedBy(k - 1, e))
        out.add(k, k - 2, KING);
    for (int i = 1; i <= b.knights[c][0]; ++i) {
        const int sq = b.knights[c][i];
        for (int j = 0; j < 8 && s.knightTargets[sq][j]; ++j)
            if (b.squares[s.knightTargets[sq][j]] == 0) out.add(sq, s.knightTargets[sq][j], KNIGHT);
    }
    for (int type : {BISHOP, QUEEN, ROOK})
        forSliderTargets(b, c, type, [&](int from, int t) {
            if (b.squares[t] == 0) out.add(from, t, type);
        });
    const int step = pawnStep[c];
    for (int i = 1; i <= b.pawns[c][0]; ++i) {
        const int sq = b.pawns[c][i];
        if (relativeRank[c][sq] == 7 || b.squares[sq + step]) continue;
        out.add(sq, sq + step, PAWN);
        if (relativeRank[c][sq] == 2 && b.squares[sq + 2 * step] == 0)
            out.add(sq, sq + 2 * step, PAWN);
    }
    for (int j = 0; j < 8 && s.kingTargets[k][j]; ++j)
        if (b.squares[s.kingTargets[k][j]] == 0) out.add(k, s.kingTargets[k][j], KING);
    return out.n;
}

int generateQuietChecks(SearchState& s, Board& b, int c, int ply) {
    Sink out = quietSink(s, ply, true);
    const int e = c ^ 1, K = b.kingSquare[e];
    for (int i = 1; i <= b.knights[c][0]; ++i) {
        const int sq = b.knights[c][i];
        for (int j = 0; j < 8 && s.knightTargets[sq][j]; ++j) {
            const int t = s.knightTargets[sq][j];
            if (b.squares[t] == 0 && knightJump[t][K]) out.add(sq, t, KNIGHT);
        }
    }
    for (int type : {BISHOP, ROOK, QUEEN})
        forSliderTargets(b, c, type, [&](int from, int t) {
            if (b.squares[t]) return;
            const int line = type == BISHOP ? diagonalLine[t][K]
                             : type == ROOK ? straightLine[t][K]
                                            : lineStep[t][K];
            if (line && !(betweenMask[t][K] & b.occupied)) out.add(from, t, type);
        });
    const int step = pawnStep[c];
    auto threatens = [&](int sq) {
        return isEnemy(b, sq + step - 1, c) || isEnemy(b, sq + step + 1, c);
    };
    for (int i = 1; i <= b.pawns[c][0]; ++i) {
        const int sq = b.pawns[c][i];
        if (relativeRank[c][sq] == 7) continue;
        const int S = sq + step;
        if (b.squares[S] || b.pawnAttacks[e][S]) continue;
        if (relativeRank[c][S] == 7 || threatens(S)) {
            out.add(sq, S, PAWN);
        } else if (relativeRank[c][sq] == 2) {
            const int D = S + step;
            if (b.squares[D] == 0 && b.pawnAttacks[e][D] == 0 && threatens(D)) out.add(sq, D, PAWN);
        }
    }
    return out.n;
}

namespace {

enum class Kind { all, captures, quiets };

// The legal generators share one walk; `kind` picks the moves kept.
int generateLegal(SearchState& s, Board& b, int c, int ply, Kind kind) {
    Sink out = quietSink(s, ply, false);
    const int step = pawnStep[c], king = b.kingSquare[c];
    const bool caps = kind != Kind::quiets, quiets = kind != Kind::captures;
    auto keep = [&](int from, int to) { return b.kingSafeAfter(from, to, king) != 0; };
    auto addPromotions = [&](int from, int dest, int k) {
        if (!keep(from, dest)) return;
        for (int type : {QUEEN, ROOK, BISHOP, KNIGHT}) out.add(from, 8 * k + type, PAWN);
    };
    auto enPassant = [&](int from, int to) {
        const int lifted = b.squares[b.epSquare];
        b.squares[b.epSquare] = 0;
        const bool safe = keep(from, to);
        b.squares[b.epSquare] = lifted;
        if (safe) out.add(from, to, PAWN);
    };
    for (int i = 1; i <= b.pawns[c][0]; ++i) {
        const int sq = b.pawns[c][i];
        const int file = fileOf[sq];
        if (relativeRank[c][sq] == 7) {
            if (!caps) continue;
            if (b.squares[sq + step] == 0) addPromotions(sq, sq + step, 1);
            if (file > 1 && isEnemy(b, sq + step - 1, c)) addPromotions(sq, sq + step - 1, 0);
            if (file < 8 && isEnemy(b, sq + step + 1, c)) addPromotions(sq, sq + step + 1, 2);
            continue;
        }
        if (caps) {
            for (int side : {-1, 1}) {
                const int t = sq + step + side;
                if (isEnemy(b, t, c)) {
                    if (keep(sq, t)) out.add(sq, t, PAWN);
                } else if (b.epSquare && sq + side == b.epSquare) {
                    enPassant(sq, t);
                }
            }
        }
        if (quiets && b.squares[sq + step] == 0) {
            if (keep(sq, sq + step)) out.add(sq, sq + step, PAWN);
            if (relativeRank[c][sq] == 2 && b.squares[sq + 2 * step] == 0 && keep(sq, sq + 2 * step))
                out.add(sq, sq + 2 * step, PAWN);
        }
    }
    auto wanted = [&](int t) {
        const int code = b.squares[t];
        if (code == 0) return quiets;
        return caps && (code >> 3) != c;
    };
    for (int i = 1; i <= b.knights[c][0]; ++i) {
        const int sq = b.knights[c][i];
        for (int j = 0; j < 8 && s.knightTargets[sq][j]; ++j) {
            const int t = s.knightTargets[sq][j];
            if (wanted(t) && keep(sq, t)) out.add(sq, t, KNIGHT);
        }
    }
    for (int type : {BISHOP, ROOK, QUEEN})
        forSliderTargets(b, c, type, [&](int from, int t) {
            if (wanted(t) && keep(from, t)) out.add(from, t, type);
        });
    for (int j = 0; j < 8 && s.kingTargets[king][j]; ++j) {
        const int t = s.kingTargets[king][j];
        if (wanted(t) && b.kingSafeAfter(king, t, t)) out.add(king, t, KING);
    }
    return out.n;
}

} // namespace

int generateLegalMoves(SearchState& s, Board& b, int c, int ply) {
    return generateLegal(s, b, c, ply, Kind::all);
}

int generateLegalCaptures(SearchState& s, Board& b, int c, int ply) {
    return generateLegal(s, b, c, ply, Kind::captures);
}

int generateLegalQuiets(SearchState& s, Board& b, int c, int ply) {
    return generateLegal(s, b, c, ply, Kind::quiets);
}

int generateAllLegalMoves(SearchState& s, Board& b, int c, int ply) {
    const int e = c ^ 1, k = b.kingSquare[c];
    b.inCheck = b.attackedBy(k, e) ? 1 : 0;
    int n = generateLegalMoves(s, b, c, ply);
    if (b.inCheck) return n;
    auto add = [&](int to) {
        if (n >= moveListSize) return;
        s.moveFrom[ply][n] = k;
        s.moveTo[ply][n] = to;
        ++n;
    };
    if (b.canCastleShort[c] && b.squares[k + 1] == 0 && b.squares[k + 2] == 0 &&
        !b.attackedBy(k + 1, e) && !b.attackedBy(k + 2, e))
        add(k + 2);
    if (b.canCastleLong[c] && b.squares[k - 1] == 0 && b.squares[k - 2] == 0 &&
        b.squares[k - 3] == 0 && !b.attackedBy(k - 1, e) && !b.attackedBy(k - 2, e))
        add(k - 2);
    return n;
}

} // namespace keltu
