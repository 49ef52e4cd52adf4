#include "moves/exchange.h"

#include "board/board.h"

#include <cstdint>

namespace nessary {

namespace {

enum Kind { Straight = 0, Diagonal = 1, Lone = 2 };

struct Attacker {
    int16_t value;
    int8_t kind;
    int8_t used;
    int square;
    int step;  // from the target towards the attacker
};

struct AttackerList {
    Attacker entries[16];
    int count = 0;
    void add(int value, int kind, int square, int step) {
        if (count < 16) entries[count++] = {static_cast<int16_t>(value), static_cast<int8_t>(kind), 0, square, step};
    }
    // Least valuable unused attacker (the first of equal values), or null.
    Attacker* cheapest() {
        Attacker* best = nullptr;
        for (int i = 0; i < count; ++i)
            if (!entries[i].used && (!best || entries[i].value < best->value)) best = &entries[i];
        return best;
    }
};

inline int codeAt(int sq) { return board.squares[sq].code; }
inline int kindOf(int code) { return code & 7; }
inline int colourOfCode(int code) { return code > 7 ? 1 : 0; }

struct Collection {
    AttackerList lists[2];
    void add(int code, int kind, int square, int step) {
        lists[colourOfCode(code)].add(kPieceValue[code], kind, square, step);
    }
    // The first man beyond `square` along `step`, when it moves on that line.
    void addBehind(int square, int step, int kind) {
        int t = square + step;
        while (codeAt(t) == Empty) t += step;
        int c = codeAt(t);
        if (c == Border) return;
        int k = kindOf(c);
        if (k == WQueen || (kind == Straight && k == WRook) || (kind == Diagonal && k == WBishop)) add(c, kind, t, step);
    }
    void addBehind(const Attacker& a) {
        if (a.kind != Lone) addBehind(a.square, a.step, a.kind);
    }
};

template <int M> int exchange(int from, int to) {
    constexpr int O = 1 - M;
    Collection col;
    const SquareEntry saved = board.squares[from];
    board.squares[from].code = Empty;

    for (int d : {-21, -19, -12, -8, 8, 12, 19, 21}) {
        int c = codeAt(to + d);
        if (c == WKnight || c == BKnight) col.add(c, Lone, to + d, d);
    }
    for (int d : {10, -10, 1, -1}) {
        int s = to + d;
        int c = codeAt(s);
        int k = kindOf(c);
        if (c != Empty && c != Border && (k == WRook || k == WQueen || k == WKing)) col.add(c, Straight, s, d);
        else if (c == Empty) col.addBehind(s, d, Straight);
    }
    for (int d : {11, 9, -11, -9}) {
        const int pawn = d > 0 ? WPawn : BPawn;  // pawns attack from their own side
        int s = to + d;
        int c = codeAt(s);
        int k = kindOf(c);
        if (c == pawn || (c != Empty && c != Border && (k == WBishop || k == WQueen || k == WKing)))
            col.add(c, Diagonal, s, d);
        else if (c == Empty) col.addBehind(s, d, Diagonal);
    }
    board.squares[from] = saved;

    const int value = kPieceValue[codeAt(to)];
    int upper = value;
    AttackerList& mine = col.lists[M];
    AttackerList& theirs = col.lists[O];
    if (theirs.count == 0) return upper;
    int gain = value - kPieceValue[codeAt(from)];
    int lower = -32767;
    for (;;) {
        Attacker* a = theirs.cheapest();
        if (!a) break;
        a->used = 1;
        if (gain > lower) {
            if (gain > upper) return upper;
            lower = gain;
        }
        col.addBehind(*a);
        Attacker* b = mine.cheapest();
        if (!b) return lower;
        b->used = 1;
        gain += a->value;
        if (gain < upper) {
            if (gain < lower) return lower;
            upper = gain;
        }
        col.addBehind(*b);
        gain -= b->value;
    }
    return upper;
}

} // namespace

int StaticExchangeWhite(int from, int to) { return exchange<0>(from, to); }
int StaticExchangeBlack(int from, int to) { return exchange<1>(from, to); }

} // namespace nessary
