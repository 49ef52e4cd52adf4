#include "board/board.h"

#include <cstdio>
#include <cstring>

namespace bellowin {

bool chess960Text = false;
std::int32_t pieceSquareMiddle[12][64];
std::int32_t pieceSquareEnd[12][64];

namespace {

std::uint64_t splitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

KeyTables buildKeys() {
    KeyTables k{};
    std::uint64_t state = 0x5EED0B311017ull;
    for (auto& row : k.piece)
        for (auto& v : row) v = splitMix(state);
    for (auto& v : k.castle) v = splitMix(state);
    for (auto& v : k.enPassant) v = splitMix(state);
    k.side = splitMix(state);
    k.start = splitMix(state) | 1;
    return k;
}

struct Tables {
    int to64[192];
    int from64[64];
    AttackRelation relation[240];
    int distance[192][192];
    StepList steps[16];
};

int kindBitOf(int code) {
    switch (typeOf(code)) {
        case kPawn: return colourOf(code) == kWhite ? 2 : 1;
        case kKnight: return 4;
        case kBishop: return 8;
        case kRook: return 16;
        case kQueen: return 32;
        case kKing: return 64;
    }
    return 0;
}

Tables* buildTables() {
    Tables& t = *new Tables;  // lives for the whole run
    for (int& v : t.to64) v = -1;
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f) {
            t.to64[makeSquare(f, r)] = r * 8 + f;
            t.from64[r * 8 + f] = makeSquare(f, r);
        }
    std::memset(t.relation, 0, sizeof t.relation);
    const int kingSteps[8] = {1, -1, 15, -15, 16, -16, 17, -17};
    const int knightSteps[8] = {14, -14, 18, -18, 31, -31, 33, -33};
    // attacker at a, target at a + n*step: difference a - target = -n*step
    for (int step : kingSteps) {
        bool diagonal = step == 15 || step == -15 || step == 17 || step == -17;
        for (int n = 1; n < 8; ++n) {
            int diff = -n * step;
            AttackRelation& rel = t.relation[diff + 120];
            rel.step = static_cast<std::int8_t>(step);
            rel.kinds |= diagonal ? (8 | 32) : (16 | 32);
            if (n == 1) {
                rel.kinds |= 64;
                if (step == 15 || step == 17) rel.kinds |= 2;    // white pawn captures upwards
                if (step == -15 || step == -17) rel.kinds |= 1;  // black pawn captures downwards
            }
        }
    }
    for (int step : knightSteps) {
        AttackRelation& rel = t.relation[-step + 120];
        rel.step = static_cast<std::int8_t>(step);
        rel.kinds |= 4;
    }
    for (int a = 0; a < 192; ++a)
        for (int b = 0; b < 192; ++b) {
            int df = fileOf(a) - fileOf(b), dr = rankOf(a) - rankOf(b);
            df = df < 0 ? -df : df;
            dr = dr < 0 ? -dr : dr;
            t.distance[a][b] = df > dr ? df : dr;
        }
    for (auto& s : t.steps) s.count = 0;
    for (int colour = 0; colour < 2; ++colour) {
        auto set = [&](int type, const int* steps, int n) {
            StepList& s = t.steps[colour * 8 + type];
            s.count = n;
            for (int i = 0; i < n; ++i) s.steps[i] = steps[i];
        };
        set(kKing, kingSteps, 8);
        set(kQueen, kingSteps, 8);
        set(kKnight, knightSteps, 8);
        const int bishop[4] = {15, -15, 17, -17};
        const int rook[4] = {1, -1, 16, -16};
        set(kBishop, bishop, 4);
        set(kRook, rook, 4);
        const int whitePawn[2] = {15, 17};
        const int blackPawn[2] = {-15, -17};
        set(kPawn, colour == kWhite ? whitePawn : blackPawn, 2);
    }
    return &t;
}

const Tables& tables() {
    static const Tables* t = buildTables();
    return *t;
}

}  // namespace

const KeyTables& keyTables() {
    static const KeyTables k = buildKeys();
    return k;
}
int toSquare64(int sq) { return tables().to64[sq]; }
int fromSquare64(int sq64) { return tables().from64[sq64]; }
const AttackRelation& attackRelation(int difference) { return tables().relation[difference + 120]; }
int kindBit(int code) { return kindBitOf(code); }
int distance(int a, int b) { return tables().distance[a][b]; }
const StepList& stepsOf(int code) { return tables().steps[code & 15]; }

namespace {

void linkColour(PieceNode* head, PieceNode* n, bool front) {
    PieceNode* after = front ? head : head->prevColour;
    n->prevColour = after;
    n->nextColour = after->nextColour;
    after->nextColour->prevColour = n;
    after->nextColour = n;
}
void linkKind(PieceNode* head, PieceNode* n) {
    n->prevKind = head->prevKind;
    n->nextKind = head;
    head->prevKind->nextKind = n;
    head->prevKind = n;
}
void unlink(PieceNode* n) {
    n->prevColour->nextColour = n->nextColour;
    n->nextColour->prevColour = n->prevColour;
    n->prevKind->nextKind = n->nextKind;
    n->nextKind->prevKind = n->prevKind;
}

void removePiece(Board& b, int sq) {
    int code = b.squares[sq];
    PieceNode* n = b.nodeAt[sq];
    unlink(n);
    b.nodeAt[sq] = nullptr;
    b.nodeAt[b.freeCount++] = n;
    b.squares[sq] = kEmpty;
    --b.counts[code];
    --b.counts[code & 8];
}

void movePiece(Board& b, int from, int to) {
    PieceNode* n = b.nodeAt[from];
    n->square = to;
    b.nodeAt[to] = n;
    b.nodeAt[from] = nullptr;
    b.squares[to] = b.squares[from];
    b.squares[from] = kEmpty;
}

void toggleRight(PositionKeys& keys, Board& b, int bit) {
    if (b.castling & bit) {
        b.castling &= ~bit;
        int index = bit == 1 ? 0 : bit == 2 ? 1 : bit == 4 ? 2 : 3;
        keys.hash ^= keyTables().castle[index];
    }
}

// Moves king and rook together; both start squares are emptied first, as either
// may land on the other's start square.
void moveCastlingPair(Board& b, int kingFrom, int rookFrom, int kingTo, int rookTo) {
    const std::uint8_t king = b.squares[kingFrom], rook = b.squares[rookFrom];
    PieceNode* kn = b.nodeAt[kingFrom];
    PieceNode* rn = b.nodeAt[rookFrom];
    b.squares[kingFrom] = b.squares[rookFrom] = kEmpty;
    b.nodeAt[kingFrom] = b.nodeAt[rookFrom] = nullptr;
    b.squares[kingTo] = king;
    b.squares[rookTo] = rook;
    kn->square = kingTo;
    rn->square = rookTo;
    b.nodeAt[kingTo] = kn;
    b.nodeAt[rookTo] = rn;
}

// Adds (sign 1) or removes (sign -1) a piece's piece-square values.
void addValues(PositionKeys& keys, int code, int sq, int sign) {
    keys.middlegame += sign * pieceSquareMiddle[pieceIndex(code)][toSquare64(sq)];
    keys.endgame += sign * pieceSquareEnd[pieceIndex(code)][toSquare64(sq)];
}

}  // namespace

void clear(Board& b) {
    for (int sq = 0; sq < 192; ++sq) b.squares[sq] = onBoard(sq) ? kEmpty : kOffBoard;
    for (auto& p : b.nodeAt) p = nullptr;
    for (int i = 0; i < 16; ++i) {
        PieceNode& h = b.heads[i];
        h.square = 0;
        h.nextColour = h.prevColour = h.nextKind = h.prevKind = &h;
        b.counts[i] = 0;
    }
    for (int i = 0; i < 32; ++i) {
        b.nodes[i] = PieceNode{};
        b.nodeAt[i] = &b.nodes[31 - i];
    }
    b.freeCount = 32;
    b.side = 0;
    b.epSquare = -1;
    b.halfmoveClock = 0;
    b.castling = 0;
    b.shortRookFile = b.longRookFile = b.kingFile = -1;
}

void addPiece(Board& b, int code, int square) {
    PieceNode* n = b.nodeAt[--b.freeCount];
    b.nodeAt[b.freeCount] = nullptr;
    n->square = square;
    // The king leads its colour list.
    linkColour(&b.heads[code & 8], n, typeOf(code) == kKing);
    linkKind(&b.heads[code], n);
    b.nodeAt[square] = n;
    b.squares[square] = static_cast<std::uint8_t>(code);
    ++b.counts[code];
    ++b.counts[code & 8];
}

namespace {

// Puts a captured piece back where it stood in both lists: its node is the one the
// capture pushed on the free stack, and its links still name its old neighbours,
// which every move made since has put back. (Appending it would reorder the lists
// and break a promoting pawn's saved links.)
void restorePiece(Board& b, int code, int square) {
    PieceNode* n = b.nodeAt[--b.freeCount];
    b.nodeAt[b.freeCount] = nullptr;
    n->square = square;
    n->prevColour->nextColour = n;
    n->nextColour->prevColour = n;
    n->prevKind->nextKind = n;
    n->nextKind->prevKind = n;
    b.nodeAt[square] = n;
    b.squares[square] = static_cast<std::uint8_t>(code);
    ++b.counts[code];
    ++b.counts[code & 8];
}

}  // namespace

void copy(Board& d, const Board& s) {
    auto tr = [&](PieceNode* p) -> PieceNode* {
        if (p == nullptr) return nullptr;
        if (p >= s.nodes && p < s.nodes + 32) return d.nodes + (p - s.nodes);
        return d.heads + (p - s.heads);
    };
    std::memcpy(d.squares, s.squares, sizeof d.squares);
    for (int i = 0; i < 160; ++i) d.nodeAt[i] = tr(s.nodeAt[i]);
    for (int i = 0; i < 16; ++i) {
        d.heads[i] = {s.heads[i].square, tr(s.heads[i].nextColour), tr(s.heads[i].prevColour),
                      tr(s.heads[i].nextKind), tr(s.heads[i].prevKind)};
        d.counts[i] = s.counts[i];
    }
    for (int i = 0; i < 32; ++i)
        d.nodes[i] = {s.nodes[i].square, tr(s.nodes[i].nextColour), tr(s.nodes[i].prevColour),
                      tr(s.nodes[i].nextKind), tr(s.nodes[i].prevKind)};
    d.side = s.side;
    d.epSquare = s.epSquare;
    d.halfmoveClock = s.halfmoveClock;
    d.castling = s.castling;
    d.shortRookFile = s.shortRookFile;
    d.longRookFile = s.longRookFile;
    d.kingFile = s.kingFile;
    d.freeCount = s.freeCount;
}

PositionKeys computeKeys(const Board& b) {
    const KeyTables& k = keyTables();
    PositionKeys keys{0, k.start, k.start, 0, 0};
    for (int sq = 0; sq < 192; ++sq) {
        int code = b.squares[sq];
        if (code >= 16) continue;
        keys.hash ^= k.piece[pieceIndex(code)][toSquare64(sq)];
        addValues(keys, code, sq, 1);
        if (typeOf(code) == kPawn) keys.pawn ^= k.piece[pieceIndex(code)][toSquare64(sq)];
    }
    for (int code = 0; code < 16; ++code) {
        if (typeOf(code) == 0 || typeOf(code) == 7) continue;
        for (int n = 1; n <= b.counts[code] && n < 64; ++n) keys.material ^= k.piece[pieceIndex(code)][n];
    }
    for (int i = 0; i < 4; ++i)
        if (b.castling & (1 << i)) keys.hash ^= k.castle[i];
    if (b.epSquare >= 0) keys.hash ^= k.enPassant[fileOf(b.epSquare)];
    if (b.side == kBlack) keys.hash ^= k.side;
    return keys;
}

void makeMove(PositionKeys& keys, Board& b, Move move, UndoRecord& undo) {
    const KeyTables& k = keyTables();
    const int us = b.side;
    const int from = moveFrom(move), to = moveTo(move);
    keys.hash ^= k.side;
    if (b.epSquare >= 0) {
        keys.hash ^= k.enPassant[fileOf(b.epSquare)];
        b.epSquare = -1;
    }
    undo.captured = kEmpty;
    const int shortBit = us == kWhite ? kWhiteShort : kBlackShort;
    const int longBit = us == kWhite ? kWhiteLong : kBlackLong;
    if (move & kCastle) {
        const bool isLong = (move & kCastleLong) != 0;
        const int base = us == kWhite ? 36 : 148;
        const int kingTo = base + (isLong ? 2 : 6), rookTo = base + (isLong ? 3 : 5);
        const int king = b.squares[from], rook = b.squares[to];
        moveCastlingPair(b, from, to, kingTo, rookTo);
        keys.hash ^= k.piece[pieceIndex(king)][toSquare64(from)] ^ k.piece[pieceIndex(king)][toSquare64(kingTo)];
        keys.hash ^= k.piece[pieceIndex(rook)][toSquare64(to)] ^ k.piece[pieceIndex(rook)][toSquare64(rookTo)];
        addValues(keys, king, from, -1);
        addValues(keys, king, kingTo, 1);
        addValues(keys, rook, to, -1);
        addValues(keys, rook, rookTo, 1);
        toggleRight(keys, b, shortBit);
        toggleRight(keys, b, longBit);
        ++b.halfmoveClock;
        b.side ^= 1;
        return;
    }
    const int piece = b.squares[from];
    const int pawnStep = us == kWhite ? 16 : -16;
    const int capSq = (move & kEnPassant) ? to - pawnStep : to;
    bool reset = typeOf(piece) == kPawn;
    if (b.squares[capSq] < 16) {
        const int cap = b.squares[capSq];
        undo.captured = cap;
        const int idx = pieceIndex(cap);
        keys.hash ^= k.piece[idx][toSquare64(capSq)];
        if (typeOf(cap) == kPawn) keys.pawn ^= k.piece[idx][toSquare64(capSq)];
        keys.material ^= k.piece[idx][b.counts[cap]];
        addValues(keys, cap, capSq, -1);
        removePiece(b, capSq);
        reset = true;
    }
    const int idx = pieceIndex(piece);
    keys.hash ^= k.piece[idx][toSquare64(from)] ^ k.piece[idx][toSquare64(to)];
    addValues(keys, piece, from, -1);
    addValues(keys, piece, to, 1);
    movePiece(b, from, to);
    const int promo = movePromotion(move);
    if (promo != 0) {
        const int newCode = (us << 3) | promo;
        PieceNode* n = b.nodeAt[to];
        undo.promotedNextKind = n->nextKind;
        undo.promotedPrevKind = n->prevKind;
        n->prevKind->nextKind = n->nextKind;
        n->nextKind->prevKind = n->prevKind;
        linkKind(&b.heads[newCode], n);
        keys.hash ^= k.piece[idx][toSquare64(to)] ^ k.piece[pieceIndex(newCode)][toSquare64(to)];
        keys.pawn ^= k.piece[idx][toSquare64(from)];
        keys.material ^= k.piece[idx][b.counts[piece]];
        --b.counts[piece];
        ++b.counts[newCode];
        keys.material ^= k.piece[pieceIndex(newCode)][b.counts[newCode]];
        addValues(keys, piece, to, -1);
        addValues(keys, newCode, to, 1);
        b.squares[to] = static_cast<std::uint8_t>(newCode);
    } else if (typeOf(piece) == kPawn) {
        keys.pawn ^= k.piece[idx][toSquare64(from)] ^ k.piece[idx][toSquare64(to)];
        if (to - from == 2 * pawnStep) {
            const int enemyPawn = ((us ^ 1) << 3) | kPawn;
            if (b.squares[to - 1] == enemyPawn || b.squares[to + 1] == enemyPawn) {
                b.epSquare = from + pawnStep;
                keys.hash ^= k.enPassant[fileOf(b.epSquare)];
            }
        }
    }
    // Castling rights.
    if (b.castling) {
        const int base = us == kWhite ? 36 : 148;
        const int enemyBase = us == kWhite ? 148 : 36;
        if (b.kingFile >= 0 && from == base + b.kingFile) {
            toggleRight(keys, b, shortBit);
            toggleRight(keys, b, longBit);
        }
        if (b.shortRookFile >= 0 && from == base + b.shortRookFile) toggleRight(keys, b, shortBit);
        if (b.longRookFile >= 0 && from == base + b.longRookFile) toggleRight(keys, b, longBit);
        if (b.shortRookFile >= 0 && to == enemyBase + b.shortRookFile)
            toggleRight(keys, b, us == kWhite ? kBlackShort : kWhiteShort);
        if (b.longRookFile >= 0 && to == enemyBase + b.longRookFile)
            toggleRight(keys, b, us == kWhite ? kBlackLong : kWhiteLong);
    }
    b.halfmoveClock = reset ? 0 : b.halfmoveClock + 1;
    b.side ^= 1;
}

void unmakeMove(Board& b, const UndoRecord& undo, Move move) {
    b.side ^= 1;
    b.epSquare = undo.epSquare;
    b.halfmoveClock = undo.halfmoveClock;
    b.castling = undo.castling;
    const int us = b.side;
    const int from = moveFrom(move), to = moveTo(move);
    if (move & kCastle) {
        const bool isLong = (move & kCastleLong) != 0;
        const int base = us == kWhite ? 36 : 148;
        const int kingTo = base + (isLong ? 2 : 6), rookTo = base + (isLong ? 3 : 5);
        moveCastlingPair(b, kingTo, rookTo, from, to);
        return;
    }
    const int promo = movePromotion(move);
    if (promo != 0) {
        const int pawn = (us << 3) | kPawn;
        const int code = b.squares[to];
        PieceNode* n = b.nodeAt[to];
        n->prevKind->nextKind = n->nextKind;
        n->nextKind->prevKind = n->prevKind;
        n->nextKind = undo.promotedNextKind;
        n->prevKind = undo.promotedPrevKind;
        undo.promotedPrevKind->nextKind = n;
        undo.promotedNextKind->prevKind = n;
        --b.counts[code];
        ++b.counts[pawn];
        b.squares[to] = static_cast<std::uint8_t>(pawn);
    }
    movePiece(b, to, from);
    if (undo.captured != kEmpty) {
        const int capSq = (move & kEnPassant) ? to - (us == kWhite ? 16 : -16) : to;
        restorePiece(b, undo.captured, capSq);
    }
}

void makeNullMove(NullMoveNode& node) {
    const KeyTables& k = keyTables();
    node.move = 0;
    node.captureSquare = 0;
    node.keys->hash ^= k.side;
    if (node.board->epSquare >= 0) {
        node.keys->hash ^= k.enPassant[fileOf(node.board->epSquare)];
        node.board->epSquare = -1;
    }
    node.board->side ^= 1;
}

}  // namespace bellowin
