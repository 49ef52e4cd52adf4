#include "eval/endgame.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "eval/evaluate.h"
#include "eval/kpk_index.h"
#include "search/tables.h"

extern "C" const unsigned char resource_bellowin_kpk_begin[];

namespace bellowin {

namespace {

struct EndgameEntry {
    std::uint64_t key;
    int evaluator;
};
EndgameEntry table[8];

const EndgameEvaluator kEvaluators[9] = {nullptr,           evaluateKpkWhite,  evaluateKpkBlack,
                                         evaluateKbnkWhite, evaluateKbnkBlack, evaluateKbbkWhite,
                                         evaluateKbbkBlack, evaluateKnnkWhite, evaluateKnnkBlack};

// Material key of a piece set: type counts of the stronger side (White when `white`).
std::uint64_t keyOf(bool white, int pawns, int knights, int bishops) {
    const KeyTables& k = keyTables();
    const int strong = white ? kWhite : kBlack, weak = strong ^ 1;
    std::uint64_t key = k.start;
    key ^= k.piece[pieceIndex(strong * 8 + kKing)][1];
    key ^= k.piece[pieceIndex(weak * 8 + kKing)][1];
    const struct {
        int type, count;
    } parts[3] = {{kPawn, pawns}, {kKnight, knights}, {kBishop, bishops}};
    for (const auto& p : parts)
        for (int n = 1; n <= p.count; ++n) key ^= k.piece[pieceIndex(strong * 8 + p.type)][n];
    return key;
}

// The side's squares in 64-square numbering: king first, then queens, rooks, bishops, knights, pawns.
int pieceList(const Board& b, int colour, int* out) {
    int n = 0;
    out[n++] = toSquare64(kingSquare(b, colour));
    for (int type : {kQueen, kRook, kBishop, kKnight, kPawn}) {
        const PieceNode* head = kindHead(b, colour * 8 + type);
        for (const PieceNode* p = head->nextKind; p != head; p = p->nextKind) out[n++] = toSquare64(p->square);
    }
    return n;
}

int dist64(int a, int b) { return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3))); }

int cornerDistance(int sq, const int* corners, int n) {
    int best = 99;
    for (int i = 0; i < n; ++i) best = std::min(best, dist64(sq, corners[i]));
    return best;
}

void kpk(const PositionKeys& keys, const Board& b, const MaterialRecord& m, int& middle, int& end, int pawnSide) {
    int strong[4], weak[4];
    pieceList(b, pawnSide, strong);
    pieceList(b, pawnSide ^ 1, weak);
    int k = strong[0], p = strong[1], w = weak[0];
    int s = b.side == pawnSide ? 1 : 0;
    if (pawnSide == kBlack) {
        k ^= 56;
        p ^= 56;
        w ^= 56;
    }
    if ((k & 7) > 3) {
        k ^= 7;
        p ^= 7;
        w ^= 7;
    }
    const int a = kpkWin(k, p, w, s != 0) ? (pawnSide == kWhite ? 600 : -600) : 0;
    if (a == 0) {
        middle = end = m.material[kWhite] > m.material[kBlack] ? 1 : -1;
        return;
    }
    middle = keys.middlegame;
    end = keys.endgame;
    addGeneralTerms(keys, b, m, middle, end);
    if (std::abs(end) < 300) {
        middle += a;
        end += a;
    }
}

void mating(const Board& b, int strongSide, int base, bool bishopCorners, int& middle, int& end) {
    int strong[4], weak[4];
    const int n = pieceList(b, strongSide, strong);
    pieceList(b, strongSide ^ 1, weak);
    int v;
    if (bishopCorners) {
        // Bishop square colour: a1 (0) is dark.
        int bishop = strong[1];
        for (int i = 1; i < n; ++i)
            if (typeOf(b.squares[fromSquare64(strong[i])]) == kBishop) bishop = strong[i];
        const bool dark = (((bishop & 7) + (bishop >> 3)) & 1) == 0;
        const int darkCorners[2] = {0, 63}, lightCorners[2] = {56, 7};
        v = base - 2 * cornerDistance(weak[0], dark ? darkCorners : lightCorners, 2) - dist64(weak[0], strong[0]);
    } else {
        const int corners[4] = {0, 7, 56, 63};
        v = base - 2 * cornerDistance(weak[0], corners, 4) - dist64(weak[0], strong[0]);
    }
    middle = end = strongSide == kWhite ? v : -v;
}

void kbbk(const Board& b, int strongSide, int& middle, int& end) {
    int strong[4];
    pieceList(b, strongSide, strong);
    const int c1 = ((strong[1] & 7) + (strong[1] >> 3)) & 1, c2 = ((strong[2] & 7) + (strong[2] >> 3)) & 1;
    if (c1 == c2) {
        middle = end = 0;
        return;
    }
    mating(b, strongSide, 850, false, middle, end);
}

}  // namespace

bool kpkWin(int king, int pawn, int otherKing, bool pawnSideToMove) {
    // The table holds pawns on ranks 2-7 and the pawn side's king on files a-d only.
    if (pawn < 8 || pawn >= 56 || (king & 7) > 3 || king < 0 || king > 63 || otherKing < 0 || otherKing > 63)
        return false;
    const int index = kpkIndex(king, pawn, otherKing, pawnSideToMove ? 1 : 0);
    return (resource_bellowin_kpk_begin[index >> 3] >> (index & 7)) & 1;
}

void buildEndgameTable() {
    int n = 0;
    for (int white = 1; white >= 0; --white) {
        const int offset = white ? 0 : 1;
        table[n++] = {keyOf(white, 1, 0, 0), 1 + offset};
        table[n++] = {keyOf(white, 0, 1, 1), 3 + offset};
        table[n++] = {keyOf(white, 0, 0, 2), 5 + offset};
        table[n++] = {keyOf(white, 0, 2, 0), 7 + offset};
    }
    std::sort(table, table + 8, [](const EndgameEntry& a, const EndgameEntry& b) { return a.key < b.key; });
    clearMaterialTable();
}

int findEndgameEvaluator(std::uint64_t key) {
    int lo = 0, hi = 7;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (table[mid].key == key) return table[mid].evaluator;
        if (table[mid].key < key) lo = mid + 1;
        else hi = mid - 1;
    }
    return 0;
}

EndgameEvaluator endgameEvaluator(int index) { return kEvaluators[index]; }

void evaluateKpkWhite(const PositionKeys& k, const Board& b, const MaterialRecord& m, int& mid, int& end) {
    kpk(k, b, m, mid, end, kWhite);
}
void evaluateKpkBlack(const PositionKeys& k, const Board& b, const MaterialRecord& m, int& mid, int& end) {
    kpk(k, b, m, mid, end, kBlack);
}
void evaluateKbbkWhite(const PositionKeys&, const Board& b, const MaterialRecord&, int& mid, int& end) {
    kbbk(b, kWhite, mid, end);
}
void evaluateKbbkBlack(const PositionKeys&, const Board& b, const MaterialRecord&, int& mid, int& end) {
    kbbk(b, kBlack, mid, end);
}
void evaluateKbnkWhite(const PositionKeys&, const Board& b, const MaterialRecord&, int& mid, int& end) {
    mating(b, kWhite, 725, true, mid, end);
}
void evaluateKbnkBlack(const PositionKeys&, const Board& b, const MaterialRecord&, int& mid, int& end) {
    mating(b, kBlack, 725, true, mid, end);
}
void evaluateKnnkWhite(const PositionKeys&, const Board&, const MaterialRecord&, int& mid, int& end) {
    mid = end = 20;
}
void evaluateKnnkBlack(const PositionKeys&, const Board&, const MaterialRecord&, int& mid, int& end) {
    mid = end = -20;
}

}  // namespace bellowin
