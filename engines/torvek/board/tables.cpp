#include "board/tables.h"

#include <algorithm>

namespace torvek {

Bitboard SquareMask[64];
Bitboard ClearMask[64];
Bitboard SetMask90[64], ClearMask90[64];
Bitboard SetMaskA1H8[64], ClearMaskA1H8[64];
Bitboard SetMaskA8H1[64], ClearMaskA8H1[64];
Bitboard FileMask[8];
Bitboard RowMask[8];
Bitboard LightSquares, DarkSquares;
int FlipSquare[64];
int DirectionTable[64][64];
const int DirectionStep[9] = {0, -7, 1, 9, 8, 7, -1, -9, -8};
Bitboard BetweenMask[64][64];
Bitboard KnightAttacks[64];
Bitboard KingAttacks[64];
Bitboard PawnAttacks[2][64];
Bitboard RankAttacks[64][64];
Bitboard FileAttacks[64][64];
Bitboard DiagAttacksA1H8[64][256];
Bitboard DiagAttacksA8H1[64][256];
std::uint8_t RankMobility[64][64];
std::uint8_t FileMobility[64][64];
Bitboard EmptyRookAttacks[64];
Bitboard EmptyBishopAttacks[64];
Bitboard EmptyQueenAttacks[64];
int DiagShiftA1H8[64], DiagMaskA1H8[64];
int DiagShiftA8H1[64], DiagMaskA8H1[64];
CastlingTables Castling;

namespace {

// Start bit of the k-th diagonal in both diagonal layouts.
constexpr int DiagonalStart[15] = {0, 1, 3, 6, 10, 15, 21, 28, 36, 43, 49, 54, 58, 61, 63};

int DiagonalLength(int k) { return k <= 7 ? k + 1 : 15 - k; }

int Bit90(int s) { return 8 * FileOf(s) + (7 - RowOf(s)); }

int BitA1H8(int s)
{
    int d = RowOf(s) + FileOf(s);
    return DiagonalStart[d] + (FileOf(s) - std::max(0, d - 7));
}

int BitA8H1(int s)
{
    int e = FileOf(s) - RowOf(s);
    return DiagonalStart[7 - e] + (RowOf(s) - std::max(0, -e));
}

int Map90[64], MapA1H8[64], MapA8H1[64];

Bitboard Rotate(Bitboard occupancy, const int* map)
{
    Bitboard out = 0;
    for (int i = 0; i < 64; ++i)
        if (occupancy & (Bitboard{1} << map[i])) out |= Bitboard{1} << i;
    return out;
}

// Positions reached on a line of `length` squares from `pos`, stopping after the
// first occupied one; occupied(q) tells whether position q holds a man.
template <typename Occupied, typename Reached>
void WalkLine(int pos, int length, Occupied occupied, Reached reached)
{
    for (int q = pos + 1; q < length; ++q) {
        reached(q);
        if (occupied(q)) break;
    }
    for (int q = pos - 1; q >= 0; --q) {
        reached(q);
        if (occupied(q)) break;
    }
}

void InitSliderTables()
{
    for (int s = 0; s < 64; ++s) {
        int row = RowOf(s), file = FileOf(s);
        for (int p = 0; p < 64; ++p) {
            // Pattern bit k stands for line position k + 1 (positions 1..6).
            auto inner = [p](int q) { return q >= 1 && q <= 6 && ((p >> (q - 1)) & 1); };
            Bitboard rank = 0;
            int rankCount = 0;
            WalkLine(file, 8, inner, [&](int q) { rank |= Bitboard{1} << (8 * row + q); ++rankCount; });
            RankAttacks[s][p] = rank;
            RankMobility[s][p] = static_cast<std::uint8_t>(rankCount);

            Bitboard fileSet = 0;
            int fileCount = 0;
            WalkLine(7 - row, 8, inner, [&](int q) {
                fileSet |= Bitboard{1} << (8 * (7 - q) + file);
                ++fileCount;
            });
            FileAttacks[s][p] = fileSet;
            FileMobility[s][p] = static_cast<std::uint8_t>(fileCount);
        }
        EmptyRookAttacks[s] = RankAttacks[s][0] | FileAttacks[s][0];
    }

    for (int s = 0; s < 64; ++s) {
        int row = RowOf(s), file = FileOf(s);
        // a1-h8: constant row + file; position = file - first file of the diagonal.
        int d = row + file;
        int lengthA = DiagonalLength(d);
        int firstA = d <= 7 ? 8 * d : 56 + (d - 7);
        int posA = file - std::max(0, d - 7);
        // a8-h1: constant file - row; position = row - first row of the diagonal.
        int e = file - row;
        int lengthB = DiagonalLength(7 - e);
        int firstB = e >= 0 ? e : 8 * (-e);
        int posB = row - std::max(0, -e);
        for (int p = 0; p < 256; ++p) {
            auto occupied = [p](int q) { return (p >> q) & 1; };
            Bitboard a = 0, b = 0;
            if (p < (1 << lengthA))
                WalkLine(posA, lengthA, occupied, [&](int q) { a |= Bitboard{1} << (firstA - 7 * q); });
            if (p < (1 << lengthB))
                WalkLine(posB, lengthB, occupied, [&](int q) { b |= Bitboard{1} << (firstB + 9 * q); });
            DiagAttacksA1H8[s][p] = a;
            DiagAttacksA8H1[s][p] = b;
        }
    }
}

void InitLineTables()
{
    static const int rowStep[9] = {0, -1, 0, 1, 1, 1, 0, -1, -1};
    static const int fileStep[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    for (int from = 0; from < 64; ++from)
        for (int to = 0; to < 64; ++to) {
            DirectionTable[from][to] = 0;
            BetweenMask[from][to] = 0;
        }
    for (int from = 0; from < 64; ++from)
        for (int dir = 1; dir <= 8; ++dir) {
            Bitboard passed = 0;
            int r = RowOf(from) + rowStep[dir], f = FileOf(from) + fileStep[dir];
            for (; r >= 0 && r < 8 && f >= 0 && f < 8; r += rowStep[dir], f += fileStep[dir]) {
                int to = 8 * r + f;
                DirectionTable[from][to] = dir;
                BetweenMask[from][to] = passed;
                passed |= Bitboard{1} << to;
            }
        }
}

Bitboard Leaper(int s, const int (*steps)[2], int count)
{
    Bitboard set = 0;
    for (int i = 0; i < count; ++i) {
        int r = RowOf(s) + steps[i][0], f = FileOf(s) + steps[i][1];
        if (r >= 0 && r < 8 && f >= 0 && f < 8) set |= Bitboard{1} << (8 * r + f);
    }
    return set;
}

Bitboard Range(int first, int last)
{
    Bitboard set = 0;
    for (int s = std::min(first, last); s <= std::max(first, last); ++s) set |= Bitboard{1} << s;
    return set;
}

// One castling of one colour on the back row starting at `base` (56 white, 0 black).
void SetupOneCastling(int index, int base, int king, int rook, int kingTo, int rookTo)
{
    Castling.emptySquares[index] = 0;
    Castling.kingPath[index] = 0;
    Castling.occupancy[index] = 0;
    if (king < 0 || rook < 0) {
        Castling.occupancy90[index] = Castling.occupancyA1H8[index] = Castling.occupancyA8H1[index] = 0;
        return;
    }
    kingTo += base;
    rookTo += base;
    // The squares the king crosses and lands on, its own square excluded.
    Bitboard kingPath = 0;
    if (king < kingTo) kingPath = Range(king + 1, kingTo);
    else if (king > kingTo) kingPath = Range(kingTo, king - 1);
    Bitboard rookPart = 0;
    if (rook < rookTo) rookPart = Range(rook + 1, rookTo);
    else if (rook > rookTo) rookPart = Range(rookTo, rook - 1);
    Bitboard own = (Bitboard{1} << king) | (Bitboard{1} << rook);
    Castling.kingPath[index] = kingPath;
    Castling.emptySquares[index] = (kingPath | rookPart) & ~own;
    Bitboard occ = (Bitboard{1} << king) ^ (Bitboard{1} << rook) ^ (Bitboard{1} << kingTo) ^
                   (Bitboard{1} << rookTo);
    Castling.occupancy[index] = occ;
    Castling.occupancy90[index] = RotateBoard90(occ);
    Castling.occupancyA1H8[index] = RotateBoardA1H8(occ);
    Castling.occupancyA8H1[index] = RotateBoardA8H1(occ);
}

} // namespace

const int* const Layout90 = Map90;
const int* const LayoutA1H8 = MapA1H8;
const int* const LayoutA8H1 = MapA8H1;

Bitboard RotateBoard90(Bitboard occupancy) { return Rotate(occupancy, Map90); }
Bitboard RotateBoardA1H8(Bitboard occupancy) { return Rotate(occupancy, MapA1H8); }
Bitboard RotateBoardA8H1(Bitboard occupancy) { return Rotate(occupancy, MapA8H1); }

void SetupCastling(int whiteLongRook, int whiteKing, int whiteShortRook,
                   int blackLongRook, int blackKing, int blackShortRook)
{
    for (int& m : Castling.rightsMask) m = 240;
    auto set = [](int s, int mask) {
        if (s >= 0) Castling.rightsMask[s] = mask;
    };
    set(whiteKing, 192);
    set(blackKing, 48);
    set(whiteShortRook, 224);
    set(blackShortRook, 176);
    set(whiteLongRook, 208);
    set(blackLongRook, 112);
    SetupOneCastling(CastlingIndex(0, 1), 56, whiteKing, whiteShortRook, 6, 5);
    SetupOneCastling(CastlingIndex(0, 2), 56, whiteKing, whiteLongRook, 2, 3);
    SetupOneCastling(CastlingIndex(1, 1), 0, blackKing, blackShortRook, 6, 5);
    SetupOneCastling(CastlingIndex(1, 2), 0, blackKing, blackLongRook, 2, 3);
}

void InitTables()
{
    for (int s = 0; s < 64; ++s) {
        SquareMask[s] = Bitboard{1} << s;
        ClearMask[s] = ~SquareMask[s];
    }
    for (int i = 0; i < 8; ++i) {
        FileMask[i] = 0;
        for (int r = 0; r < 8; ++r) FileMask[i] |= SquareMask[8 * r + i];
        RowMask[i] = Bitboard{255} << (8 * i);
    }
    LightSquares = DarkSquares = 0;
    for (int s = 0; s < 64; ++s) {
        if ((RowOf(s) + FileOf(s)) % 2 == 0) LightSquares |= SquareMask[s];
        else DarkSquares |= SquareMask[s];
        FlipSquare[s] = FileOf(s) + 8 * (7 - RowOf(s));
    }
    // The castling masks are also kept in the rotated layouts, so the layout
    // maps are filled before them.
    for (int s = 0; s < 64; ++s) {
        Map90[Bit90(s)] = s;
        MapA1H8[BitA1H8(s)] = s;
        MapA8H1[BitA8H1(s)] = s;
    }
    SetupCastling(56, 60, 63, 0, 4, 7);
    InitLineTables();
    static const int knightSteps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
    static const int kingSteps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    for (int s = 0; s < 64; ++s) {
        KnightAttacks[s] = Leaper(s, knightSteps, 8);
        KingAttacks[s] = Leaper(s, kingSteps, 8);
    }
    for (int s = 0; s < 64; ++s) {
        Bitboard w = 0, b = 0;
        if (s >= 8) {
            if (FileOf(s) > 0) w |= SquareMask[s - 9];
            if (FileOf(s) < 7) w |= SquareMask[s - 7];
        }
        if (RowOf(s) < 7) {
            if (FileOf(s) > 0) b |= SquareMask[s + 7];
            if (FileOf(s) < 7) b |= SquareMask[s + 9];
        }
        PawnAttacks[0][s] = w;
        PawnAttacks[1][s] = b;
    }
    InitSliderTables();
    for (int s = 0; s < 64; ++s) {
        EmptyBishopAttacks[s] = DiagAttacksA1H8[s][0] | DiagAttacksA8H1[s][0];
        EmptyQueenAttacks[s] = EmptyBishopAttacks[s] | EmptyRookAttacks[s];
    }
    for (int s = 0; s < 64; ++s) {
        int d = RowOf(s) + FileOf(s);
        DiagShiftA1H8[s] = DiagonalStart[d];
        DiagMaskA1H8[s] = (1 << DiagonalLength(d)) - 1;
        int k = 7 - (FileOf(s) - RowOf(s));
        DiagShiftA8H1[s] = DiagonalStart[k];
        DiagMaskA8H1[s] = (1 << DiagonalLength(k)) - 1;
        SetMask90[s] = Bitboard{1} << Bit90(s);
        SetMaskA1H8[s] = Bitboard{1} << BitA1H8(s);
        SetMaskA8H1[s] = Bitboard{1} << BitA8H1(s);
        ClearMask90[s] = ~SetMask90[s];
        ClearMaskA1H8[s] = ~SetMaskA1H8[s];
        ClearMaskA8H1[s] = ~SetMaskA8H1[s];
    }
}

} // namespace torvek
