#pragma once
// Fixed square tables, Zobrist keys and protocol flags, built once by initGlobals().

#include <cstdint>

namespace keltu {

enum PieceType { EMPTY = 0, PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6 };
enum Colour { WHITE = 0, BLACK = 1 };

constexpr int pawnStep[2] = {10, -10};
constexpr int pieceValue[16] = {0, 220, 766, 808, 1201, 2270, 4000, 0,
                                0, 220, 766, 808, 1201, 2270, 4000, 0};
constexpr int piecePointsOf[7] = {0, 0, 3, 3, 5, 10, 0};
constexpr std::uint32_t blackToMoveMask = 0x7fffffffu;

// Square numbers: 10 * rank + file; off-board slots have rank or file 0 or 9.
// onBoard covers a step of up to 11 past h8 (index 99).
extern int onBoard[100];
extern int fileOf[89];
extern int rankOf[89];
extern int relativeRank[2][89];
extern int knightJump[89][89];
extern int kingAdjacent[89][89];
extern int diagonalLine[89][89];   // the diagonal step from a towards b, 0 if none
extern int straightLine[89][89];   // the rank/file step from a towards b, 0 if none
extern int lineStep[89][89];
extern int lineOrKnight[89][89];
extern int slidesAlong[16][23];    // [code][step + 11]
extern int diagonalSlider[16];
extern std::uint64_t squareBit[89];
extern std::uint64_t betweenMask[89][89];
extern std::uint64_t supportMask[2][89];
extern std::uint64_t frontSpan[2][89];
extern std::uint32_t zobrist1[2][7][89];
extern std::uint32_t zobrist2[2][7][89];
extern std::uint32_t zobrist3[2][7][89];

// Protocol flags shared by the command loops and the search.
extern int uciMode;
extern int analyzeMode;
extern int pondering;
extern int opponentNamed;
extern int ponderHit;
extern int commandPending;
extern int moveCommitted;

inline bool slides(int code, int step) { return slidesAlong[code][step + 11] != 0; }
inline int squareOf(int file, int rank) { return 10 * rank + file; }
inline bool onBoardSquare(int sq) { return sq >= 0 && sq < 100 && onBoard[sq] != 0; }

// Builds every table above; idempotent.
void initGlobals();

} // namespace keltu
