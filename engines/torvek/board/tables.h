#pragma once
// Precomputed attack, geometry and castling tables over rotated bitboards.
//
// Squares: 0 = a8 ... 7 = h8, 8 = a7 ... 63 = h1; row = square / 8 (row 0 is
// rank 8), file = square % 8. An unrotated bitboard holds square s on bit s.
// Three rotated copies of the occupancy put the squares of one file or one
// diagonal side by side:
//   rot-90:  bit 8*file + (7 - row)           (file by file, rank 1 first)
//   a1-h8:   diagonals of constant row + file (a8 first, h1 last)
//   a8-h1:   diagonals of constant file - row (h8 first, a1 last)

#include <cstdint>

namespace torvek {

using Bitboard = std::uint64_t;

inline int RowOf(int s) { return s >> 3; }
inline int FileOf(int s) { return s & 7; }

extern Bitboard SquareMask[64];
extern Bitboard ClearMask[64];
extern Bitboard SetMask90[64], ClearMask90[64];
extern Bitboard SetMaskA1H8[64], ClearMaskA1H8[64];
extern Bitboard SetMaskA8H1[64], ClearMaskA8H1[64];
extern Bitboard FileMask[8];
extern Bitboard RowMask[8];
extern Bitboard LightSquares, DarkSquares;
extern int FlipSquare[64];

// Direction from one square to another: 0 when equal or not on a line;
// 1 up-right (-7), 2 right (+1), 3 down-right (+9), 4 down (+8),
// 5 down-left (+7), 6 left (-1), 7 up-left (-9), 8 up (-8).
extern int DirectionTable[64][64];
extern const int DirectionStep[9];
extern Bitboard BetweenMask[64][64];

extern Bitboard KnightAttacks[64];
extern Bitboard KingAttacks[64];
// [0] white pawn attacks, [1] black pawn attacks.
extern Bitboard PawnAttacks[2][64];

extern Bitboard RankAttacks[64][64];
extern Bitboard FileAttacks[64][64];
extern Bitboard DiagAttacksA1H8[64][256];
extern Bitboard DiagAttacksA8H1[64][256];
extern std::uint8_t RankMobility[64][64];
extern std::uint8_t FileMobility[64][64];

extern Bitboard EmptyRookAttacks[64];
extern Bitboard EmptyBishopAttacks[64];
extern Bitboard EmptyQueenAttacks[64];

extern int DiagShiftA1H8[64], DiagMaskA1H8[64];
extern int DiagShiftA8H1[64], DiagMaskA8H1[64];

// Layout bit -> square.
extern const int* const Layout90;
extern const int* const LayoutA1H8;
extern const int* const LayoutA8H1;

Bitboard RotateBoard90(Bitboard occupancy);
Bitboard RotateBoardA1H8(Bitboard occupancy);
Bitboard RotateBoardA8H1(Bitboard occupancy);

// Castling index: 0 white short, 1 white long, 2 black short, 3 black long.
inline int CastlingIndex(int colour, int kind) { return colour * 2 + (kind - 1); }

struct CastlingTables {
    int rightsMask[64];
    Bitboard emptySquares[4];
    Bitboard kingPath[4];
    Bitboard occupancy[4];
    Bitboard occupancy90[4];
    Bitboard occupancyA1H8[4];
    Bitboard occupancyA8H1[4];
};
extern CastlingTables Castling;

// Fills every table; runs once before any position is set up.
void InitTables();

// Castling masks for the given king and rook squares (-1 for none).
void SetupCastling(int whiteLongRook, int whiteKing, int whiteShortRook,
                   int blackLongRook, int blackKing, int blackShortRook);

} // namespace torvek
