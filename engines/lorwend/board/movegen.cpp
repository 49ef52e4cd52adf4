#include "board/movegen.h"

#include "board/make_move.h"
#include "board/tables.h"

namespace lorwend {

namespace {

// The adders: each candidate is played on the bitboards, dropped when it
// leaves the own king attacked, marked when it attacks the enemy king.
class MoveAdder {
public:
    MoveAdder(PositionRecord& p, MoveWord* list)
        : p_(p), list_(list), off_(WhiteToMove(p) ? 0 : BlackOffset), enemy_(BlackOffset - off_) {}

    int offset() const { return off_; }
    int count() const { return count_; }

    void addPieceMoves(int piece, int from, Bitboard targets) {
        for (; targets; targets &= targets - 1) {
            int to = LowestSquare(targets);
            add(word(piece, from, to) | capturedOn(to));
        }
    }
    void addCaptureMoves(int piece, int from, Bitboard targets) { addPieceMoves(piece, from, targets); }

    void addPawnPushes(int pawn, Bitboard targets, int offset) {
        for (; targets; targets &= targets - 1) {
            int to = LowestSquare(targets);
            addPawnMove(pawn, to + offset, to, 0);
        }
    }
    void addPawnCaptures(int pawn, Bitboard targets, int offset) {
        for (; targets; targets &= targets - 1) {
            int to = LowestSquare(targets);
            addPawnMove(pawn, to + offset, to, capturedOn(to));
        }
    }

    // One given move; `lookUpCapture` asks for the captured piece on the target.
    void addSingleMove(int piece, int from, int to, MoveWord extra, bool lookUpCapture) {
        MoveWord m = word(piece, from, to) | extra;
        if (lookUpCapture) m |= capturedOn(to);
        add(m);
    }

private:
    static MoveWord word(int piece, int from, int to) {
        return static_cast<MoveWord>(from) | static_cast<MoveWord>(to) << 8 | static_cast<MoveWord>(piece) << 16;
    }

    MoveWord capturedOn(int to) const {
        Bitboard mask = Tables.squareMask[to];
        for (int code = WhiteQueen + enemy_; code <= WhitePawn + enemy_; ++code)
            if (p_.pieces[code] & mask) return static_cast<MoveWord>(code) << 20;
        return 0;
    }

    void addPawnMove(int pawn, int from, int to, MoveWord captured) {
        MoveWord m = word(pawn, from, to) | captured;
        if (Tables.squareMask[to] & (Rank1 | Rank8)) {
            for (int promotion : {WhiteKnight, WhiteBishop, WhiteRook, WhiteQueen})
                add(m | static_cast<MoveWord>(promotion + off_) << 24);
        } else {
            add(m);
        }
    }

    void add(MoveWord m) {
        detail::ToggleBitboards(p_, m, off_);
        if (!IsSquareAttacked(LowestSquare(p_.pieces[WhiteKing + off_]), enemy_, p_)) {
            if (IsSquareAttacked(LowestSquare(p_.pieces[WhiteKing + enemy_]), off_, p_)) m |= MoveGivesCheck;
            list_[count_++] = m;
        }
        detail::ToggleBitboards(p_, m & ~MoveGivesCheck, off_);
    }

    PositionRecord& p_;
    MoveWord* list_;
    int count_ = 0;
    const int off_;
    const int enemy_;
};

void AddPawnCaptures(MoveAdder& a, const PositionRecord& p) {
    const int off = a.offset(), pawn = WhitePawn + off;
    const Bitboard pawns = p.pieces[pawn], enemies = p.pieces[BlackMen - off];
    if (off == 0) {
        a.addPawnCaptures(pawn, ((pawns & ~FileA) << 7) & enemies, -7);
        a.addPawnCaptures(pawn, ((pawns & ~FileH) << 9) & enemies, -9);
    } else {
        a.addPawnCaptures(pawn, ((pawns & ~FileH) >> 7) & enemies, 7);
        a.addPawnCaptures(pawn, ((pawns & ~FileA) >> 9) & enemies, 9);
    }
}

void AddEnPassant(MoveAdder& a, const PositionRecord& p) {
    int fileFlag = p.flags & FlagEnPassantFile;
    if (!fileFlag) return;
    const int off = a.offset(), file = fileFlag - 1;
    const int pawnRank = off == 0 ? 4 : 3, targetRank = off == 0 ? 5 : 2;
    const int enemyPawnSquare = pawnRank * 8 + file, target = targetRank * 8 + file;
    // Only with an enemy pawn to take and the square behind it empty.
    if (!(p.pieces[BlackPawn - off] & Tables.squareMask[enemyPawnSquare])) return;
    if (Occupied(p) & Tables.squareMask[target]) return;
    const MoveWord extra = MoveEnPassant | static_cast<MoveWord>(BlackPawn - off) << 20;
    for (int f : {file - 1, file + 1}) {
        if (f < 0 || f > 7) continue;
        int from = pawnRank * 8 + f;
        if (p.pieces[WhitePawn + off] & Tables.squareMask[from]) a.addSingleMove(WhitePawn + off, from, target, extra, false);
    }
}

// Slider moves of one piece along the listed rays (-1 stands for the rank).
template <int Count>
void AddSliderMoves(MoveAdder& a, int piece, int from, const int (&rays)[Count], Bitboard occupied, Bitboard allowed) {
    for (int d : rays) {
        Bitboard attacks = d < 0 ? RankAttacksFrom(from, occupied) : RayAttacks(d, from, occupied);
        a.addPieceMoves(piece, from, attacks & allowed);
    }
}

constexpr int QueenRays[] = {NW, SE, N, S, NE, SW, -1};
constexpr int RookRays[] = {N, S, -1};
constexpr int BishopRays[] = {NW, SE, NE, SW};

template <int Count>
void AddSliders(MoveAdder& a, const PositionRecord& p, int piece, const int (&rays)[Count], Bitboard allowed) {
    const Bitboard occupied = Occupied(p);
    for (Bitboard b = p.pieces[piece]; b; b &= b - 1) AddSliderMoves(a, piece, LowestSquare(b), rays, occupied, allowed);
}

void AddKnights(MoveAdder& a, const PositionRecord& p, int knight, Bitboard allowed) {
    for (Bitboard b = p.pieces[knight]; b; b &= b - 1) {
        int from = LowestSquare(b);
        a.addPieceMoves(knight, from, Tables.knightAttacks[from] & allowed);
    }
}

void AddKing(MoveAdder& a, const PositionRecord& p, int king, Bitboard allowed) {
    int from = LowestSquare(p.pieces[king]);
    a.addPieceMoves(king, from, Tables.kingAttacks[from] & allowed);
}

void AddCastling(MoveAdder& a, const PositionRecord& p) {
    if (InCheck(p)) return;
    const int off = a.offset(), enemy = BlackOffset - off;
    const int base = off == 0 ? 0 : 56;
    if (!(p.pieces[WhiteKing + off] & Tables.squareMask[base + 4])) return;
    const Bitboard occupied = Occupied(p), rooks = p.pieces[WhiteRook + off];
    const std::uint32_t kingSide = off == 0 ? FlagWhiteKingSide : FlagBlackKingSide;
    const std::uint32_t queenSide = off == 0 ? FlagWhiteQueenSide : FlagBlackQueenSide;
    auto empty = [&](int file) { return !(occupied & Tables.squareMask[base + file]); };
    auto safe = [&](int file) { return !IsSquareAttacked(base + file, enemy, p); };
    if ((p.flags & kingSide) && (rooks & Tables.squareMask[base + 7]) && empty(5) && empty(6) && safe(5) && safe(6))
        a.addSingleMove(WhiteKing + off, base + 4, base + 6, MoveCastling, false);
    if ((p.flags & queenSide) && (rooks & Tables.squareMask[base]) && empty(1) && empty(2) && empty(3) && safe(3) &&
        safe(2))
        a.addSingleMove(WhiteKing + off, base + 4, base + 2, MoveCastling, false);
}

} // namespace

int GenerateLegalMoves(PositionRecord& p, MoveWord* list) {
    MoveAdder a(p, list);
    const int off = a.offset();
    const Bitboard notOwn = ~p.pieces[WhiteMen + off];
    AddKing(a, p, WhiteKing + off, notOwn);
    AddCastling(a, p);
    AddSliders(a, p, WhiteQueen + off, QueenRays, notOwn);
    AddSliders(a, p, WhiteRook + off, RookRays, notOwn);
    AddSliders(a, p, WhiteBishop + off, BishopRays, notOwn);
    AddKnights(a, p, WhiteKnight + off, notOwn);

    const int pawn = WhitePawn + off;
    const Bitboard pawns = p.pieces[pawn], empty = ~Occupied(p);
    AddPawnCaptures(a, p);
    if (off == 0) {
        Bitboard single = (pawns << 8) & empty;
        a.addPawnPushes(pawn, single, -8);
        a.addPawnPushes(pawn, ((single & Rank3) << 8) & empty, -16);
    } else {
        Bitboard single = (pawns >> 8) & empty;
        a.addPawnPushes(pawn, single, 8);
        a.addPawnPushes(pawn, ((single & Rank6) >> 8) & empty, 16);
    }
    AddEnPassant(a, p);
    return a.count();
}

int GenerateCaptures(PositionRecord& p, MoveWord* list) {
    MoveAdder a(p, list);
    const int off = a.offset();
    const Bitboard enemies = p.pieces[BlackMen - off];
    AddPawnCaptures(a, p);
    AddEnPassant(a, p);
    AddKnights(a, p, WhiteKnight + off, enemies);
    AddSliders(a, p, WhiteBishop + off, BishopRays, enemies);
    AddSliders(a, p, WhiteRook + off, RookRays, enemies);
    AddSliders(a, p, WhiteQueen + off, QueenRays, enemies);
    AddKing(a, p, WhiteKing + off, enemies);
    return a.count();
}

} // namespace lorwend
