#include "eval/evaluate.h"

#include <bit>
#include <cstdlib>

#include "board/tables.h"

namespace lorwend {

// Rows from rank 1 (top line) to rank 8.
const int FileBonus[8] = {0, 2, 3, 5, 5, 3, 2, 0};
const int PstKnight[64] = {
    0, 1,  1,  1,  1,  1,  1,  0,  //
    1, 4,  5,  6,  6,  5,  4,  1,  //
    4, 10, 12, 14, 14, 12, 10, 4,  //
    3, 5,  9,  12, 12, 9,  5,  3,  //
    2, 5,  8,  8,  8,  8,  5,  2,  //
    2, 5,  7,  8,  8,  7,  5,  2,  //
    1, 3,  4,  5,  5,  4,  3,  1,  //
    0, 1,  1,  1,  1,  1,  1,  0,
};
const int PstBishop[64] = {
    0, 1,  2,  3,  3,  2,  1,  0,  //
    1, 5,  5,  6,  6,  5,  5,  1,  //
    2, 8,  8,  8,  8,  8,  8,  2,  //
    3, 10, 12, 14, 14, 12, 10, 3,  //
    3, 6,  9,  10, 10, 9,  6,  3,  //
    2, 3,  5,  5,  5,  5,  3,  2,  //
    1, 8,  5,  6,  6,  5,  8,  1,  //
    0, 1,  2,  3,  3,  2,  1,  0,
};
const int PstKing[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 1, 1, 1, 1, 1, 1, 0,  //
    0, 1, 2, 2, 2, 2, 1, 0,  //
    0, 1, 2, 3, 3, 2, 1, 0,  //
    0, 1, 2, 3, 3, 2, 1, 0,  //
    0, 1, 2, 2, 2, 2, 1, 0,  //
    0, 1, 1, 1, 1, 1, 1, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,
};

Bitboard CentreSquares = 0;
Bitboard ExtendedCentre = 0;

void InitCentreMasks() {
    CentreSquares = Tables.squareMask[27] | Tables.squareMask[28] | Tables.squareMask[35] | Tables.squareMask[36];
    ExtendedCentre = 0;
    for (int rank = 2; rank <= 5; ++rank)
        for (int file = 2; file <= 5; ++file) ExtendedCentre |= Tables.squareMask[rank * 8 + file];
}

namespace {

const bool CentreMasksReady = (InitCentreMasks(), true);

struct EvalMasks {
    Bitboard between[64][64];     // squares strictly between two squares on a line
    Bitboard kingZone[2][64];     // [0] white king, [1] black king
    Bitboard neighbours[2][64];   // own pawns beside or diagonally behind
    Bitboard frontSpan[2][64];    // own and neighbouring files in front
    Bitboard file[8];
    Bitboard darkSquares;
};

constexpr EvalMasks BuildEvalMasks() {
    EvalMasks m{};
    for (int f = 0; f < 8; ++f) m.file[f] = FileA << f;
    for (int s = 0; s < 64; ++s) {
        if (((s & 7) + (s >> 3)) % 2 == 0) m.darkSquares |= Bitboard{1} << s;
        for (int d = 0; d < 8; ++d) {
            Bitboard passed = 0;
            for (int t = s + DirectionStep[d], f = (s & 7) + DirectionFileStep[d];
                 t >= 0 && t < 64 && f >= 0 && f < 8; t += DirectionStep[d], f += DirectionFileStep[d]) {
                m.between[s][t] = passed;
                passed |= Bitboard{1} << t;
            }
        }
        const int file = s & 7, rank = s >> 3;
        for (int df = -1; df <= 1; ++df) {
            int f = file + df;
            if (f < 0 || f > 7) continue;
            if (rank <= 3)
                for (int r = rank + 1; r <= rank + 2; ++r) m.kingZone[0][s] |= Bitboard{1} << (r * 8 + f);
            if (rank >= 4)
                for (int r = rank - 2; r <= rank - 1; ++r) m.kingZone[1][s] |= Bitboard{1} << (r * 8 + f);
            for (int r = rank + 1; r < 8; ++r) m.frontSpan[0][s] |= Bitboard{1} << (r * 8 + f);
            for (int r = rank - 1; r >= 0; --r) m.frontSpan[1][s] |= Bitboard{1} << (r * 8 + f);
            if (df == 0) continue;
            m.neighbours[0][s] |= Bitboard{1} << (rank * 8 + f);
            m.neighbours[1][s] |= Bitboard{1} << (rank * 8 + f);
            if (rank > 0) m.neighbours[0][s] |= Bitboard{1} << ((rank - 1) * 8 + f);
            if (rank < 7) m.neighbours[1][s] |= Bitboard{1} << ((rank + 1) * 8 + f);
        }
    }
    return m;
}

constexpr EvalMasks Masks = BuildEvalMasks();

int Distance(int a, int b) {
    int df = std::abs((a & 7) - (b & 7)), dr = std::abs((a >> 3) - (b >> 3));
    return df > dr ? df : dr;
}

int Count(Bitboard b) { return std::popcount(b); }

} // namespace

namespace evalterms {

bool DrawnMaterial(const PositionRecord& p) {
    const Bitboard* pc = p.pieces;
    const int n = p.whiteCount + p.blackCount;
    auto minorOrRook = [&](int off) { return (pc[WhiteKnight + off] | pc[WhiteBishop + off] | pc[WhiteRook + off]) != 0; };
    switch (n) {
    case 0: case 1: case 2: return true;
    case 3: return (pc[WhiteKnight] | pc[WhiteBishop] | pc[BlackKnight] | pc[BlackBishop]) != 0;
    case 4:
        return (pc[WhiteQueen] && pc[BlackQueen]) || (minorOrRook(0) && minorOrRook(BlackOffset)) ||
               Count(pc[WhiteKnight]) == 2 || Count(pc[BlackKnight]) == 2;
    case 5:
        return pc[WhiteRook] && pc[BlackRook] &&
               (pc[WhiteKnight] | pc[WhiteBishop] | pc[BlackKnight] | pc[BlackBishop]) != 0;
    default: return false;
    }
}

int MaterialTerm(const PositionRecord& p) {
    int score = p.material;
    if (p.material > 100) score += 16 - p.blackCount;
    else if (p.material < -100) score += p.whiteCount - 16;
    return score;
}

} // namespace evalterms

namespace {

// Pins and x-rays of one side's sliders against the other side's king, from
// the view of the king's side (negative terms are bad for it).
int LineTerms(const PositionRecord& p, int kingSide) {
    const int attacker = BlackOffset - kingSide;
    const int king = LowestSquare(p.pieces[WhiteKing + kingSide]);
    const Bitboard occupied = Occupied(p);
    const Bitboard groups[2] = {p.pieces[WhiteBishop + attacker] | p.pieces[WhiteQueen + attacker],
                                p.pieces[WhiteRook + attacker] | p.pieces[WhiteQueen + attacker]};
    const Bitboard lines[2] = {Tables.diagonalLines[king], Tables.straightLines[king]};
    int sum = 0;
    for (int g = 0; g < 2; ++g) {
        for (Bitboard b = groups[g] & lines[g]; b; b &= b - 1) {
            int square = LowestSquare(b);
            Bitboard between = Masks.between[king][square] & occupied;
            int weight = -3;
            if (between & groups[g]) {
                between &= ~groups[g];
                weight = -15;
            }
            if (between & p.pieces[WhiteMen + attacker]) continue;
            Bitboard own = between & p.pieces[WhiteMen + kingSide];
            if (Count(own) > 1) continue;
            sum += (own & p.pieces[WhitePawn + kingSide]) ? weight : 2 * weight;
        }
    }
    return sum;
}

} // namespace

namespace evalterms {

int PassedBonus(const PositionRecord& p, int square, int side) {
    const int enemy = BlackOffset - side;
    const int file = square & 7, rank = square >> 3;
    const int promotion = side == 0 ? 56 + file : file;
    const int d = side == 0 ? 7 - rank : rank;
    const Bitboard occupied = Occupied(p);
    const Bitboard enemyMen = p.pieces[WhiteMen + enemy];
    if (enemyMen == (p.pieces[WhiteKing + enemy] | p.pieces[WhitePawn + enemy])) {
        const bool enemyToMove = WhiteToMove(p) == (enemy == 0);
        if (d + (enemyToMove ? 1 : 0) < Distance(LowestSquare(p.pieces[WhiteKing + enemy]), promotion)) {
            const Bitboard front = Tables.rays[side == 0 ? N : S][square];
            return ((front & occupied) ? 6 << 6 : 10 << 6) >> d;
        }
    }
    int base = 2;
    const Bitboard behind = Tables.rays[side == 0 ? S : N][square] & occupied;
    if (behind) {
        int nearest = side == 0 ? HighestSquare(behind) : LowestSquare(behind);
        if (p.pieces[WhiteRook + side] & Tables.squareMask[nearest]) base = 3;
        else if (p.pieces[WhiteRook + enemy] & Tables.squareMask[nearest]) base = 1;
    }
    if (Masks.neighbours[side == 0 ? 0 : 1][square] & p.pieces[WhitePawn + side]) base += 2;
    return (base << 7) >> d;
}

// Pawn structure terms of one side, from its own view.
int PawnTerms(const PositionRecord& p, int side) {
    const int colour = side == 0 ? 0 : 1;
    const Bitboard own = p.pieces[WhitePawn + side], enemy = p.pieces[BlackPawn - side];
    int sum = 0;
    for (Bitboard b = own; b; b &= b - 1) {
        int s = LowestSquare(b), rank = s >> 3, file = s & 7;
        sum += (side == 0 ? rank : 7 - rank) + FileBonus[file];
        if (Masks.neighbours[colour][s] & own) sum += 9;
        if (!(Masks.frontSpan[colour][s] & enemy)) sum += PassedBonus(p, s, side);
    }
    return sum;
}

} // namespace evalterms

namespace {

using evalterms::PawnTerms;

int FileTerms(const PositionRecord& p) {
    const Bitboard whitePawns = p.pieces[WhitePawn], blackPawns = p.pieces[BlackPawn];
    const Bitboard whiteHeavy = p.pieces[WhiteRook] | p.pieces[WhiteQueen];
    const Bitboard blackHeavy = p.pieces[BlackRook] | p.pieces[BlackQueen];
    Bitboard open = 0, noWhitePawn = 0, noBlackPawn = 0;
    int openCount = 0, noWhiteCount = 0, noBlackCount = 0;
    for (int f = 0; f < 8; ++f) {
        const Bitboard file = Masks.file[f];
        if (!(file & whitePawns)) noWhitePawn |= file, ++noWhiteCount;
        if (!(file & blackPawns)) noBlackPawn |= file, ++noBlackCount;
        if (!(file & (whitePawns | blackPawns))) open |= file, ++openCount;
    }
    int sum = 0;
    if (openCount > 0) {
        if (openCount <= 3) sum += 9 * Count(whiteHeavy & open) - 9 * Count(blackHeavy & open);
    } else {
        if (noWhiteCount >= 1 && noWhiteCount <= 3) sum += 6 * Count(whiteHeavy & noWhitePawn);
        if (noBlackCount >= 1 && noBlackCount <= 3) sum -= 6 * Count(blackHeavy & noBlackPawn);
    }
    return sum;
}

// Bishop terms of one side, from its own view.
int BishopTerms(const PositionRecord& p, int side) {
    const Bitboard bishops = p.pieces[WhiteBishop + side], pawns = p.pieces[WhitePawn + side];
    if (!bishops) return 0;
    const int enemyKing = LowestSquare(p.pieces[BlackKing - side]);
    int sum = 0;
    for (Bitboard b = bishops; b; b &= b - 1) {
        int s = LowestSquare(b);
        sum += PstBishop[side == 0 ? 63 - s : s] - Distance(enemyKing, s);
        if (Tables.pawnAttacks[side == 0 ? 0 : 1][s] & pawns) sum -= 5;
    }
    const Bitboard dark = Masks.darkSquares, light = ~dark;
    if ((bishops & dark) && (bishops & light)) sum += 11;
    else if (bishops & dark) sum -= 6 * Count(pawns & dark & ExtendedCentre);
    else sum -= 6 * Count(pawns & light & ExtendedCentre);
    return sum;
}

int KnightTerms(const PositionRecord& p, int side) {
    const int enemyKing = LowestSquare(p.pieces[BlackKing - side]);
    int sum = 0;
    for (Bitboard b = p.pieces[WhiteKnight + side]; b; b &= b - 1) {
        int s = LowestSquare(b);
        sum += PstKnight[side == 0 ? 63 - s : s] - Distance(enemyKing, s);
    }
    return sum;
}

} // namespace

int Evaluate(const PositionRecord& p) {
    if (evalterms::DrawnMaterial(p)) return 0;
    const Bitboard* pc = p.pieces;
    const int W = p.whiteCount, B = p.blackCount;
    const int wK = LowestSquare(pc[WhiteKing]), bK = LowestSquare(pc[BlackKing]);

    int score = evalterms::MaterialTerm(p);

    const Bitboard wZone = Masks.kingZone[0][wK], bZone = Masks.kingZone[1][bK];
    score += 7 * Count(pc[WhiteMen] & wZone) - 18 * Count(pc[BlackMen] & wZone) + 18 * Count(pc[WhiteMen] & bZone) -
         7 * Count(pc[BlackMen] & bZone);

    if (Tables.rays[N][wK] & pc[WhitePawn]) score += 9;
    if (Tables.rays[S][bK] & pc[BlackPawn]) score -= 9;

    score += LineTerms(p, 0) - LineTerms(p, BlackOffset);
    score += PawnTerms(p, 0) - PawnTerms(p, BlackOffset);
    score += FileTerms(p);
    score += 7 * Count(pc[WhiteRook] & (Rank1 << 48)) - 7 * Count(pc[BlackRook] & (Rank1 << 8));
    score += BishopTerms(p, 0) - BishopTerms(p, BlackOffset);
    score += KnightTerms(p, 0) - KnightTerms(p, BlackOffset);

    if (W >= 12 && B >= 12) {
        score += 8 * Count(pc[WhitePawn] & CentreSquares) - 8 * Count(pc[BlackPawn] & CentreSquares);
        if (wK != 2 && wK != 6) score -= 18;
        if (bK != 58 && bK != 62) score += 18;
        constexpr Bitboard middleRanks = 0x0000ffffffff0000ull;
        if (pc[WhiteQueen] & middleRanks) score -= 9;
        if (pc[BlackQueen] & middleRanks) score += 9;
    } else if (W <= 8 && B <= 8) {
        if (!pc[BlackQueen]) score += PstKing[wK];
        if (!pc[WhiteQueen]) score -= PstKing[bK];
    }
    (void)CentreMasksReady;
    return WhiteToMove(p) ? score : -score;
}

} // namespace lorwend
