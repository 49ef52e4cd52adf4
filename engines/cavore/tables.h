#pragma once
// Fixed tables indexed by square or square difference, attack and pin tests,
// static exchange and small helpers.

#include <cstdint>
#include <string>

#include "board.h"

namespace cavore {

// Tables indexed by a square difference -119..119 (index difference + 119).
extern int attackBitsTable[239];
extern int stepOfTable[239];
extern int sliderStepTable[239];
extern int kingDistanceTable[239];
extern int stepBitsTable[35];  // steps -17..17
inline int attackBits(int d) { return attackBitsTable[d + 119]; }
inline int stepOf(int d) { return stepOfTable[d + 119]; }
inline int sliderStep(int d) { return sliderStepTable[d + 119]; }
inline int kingDistance(int d) { return kingDistanceTable[d + 119]; }
inline int dist(int a, int b) { return kingDistanceTable[a - b + 119]; }
inline int stepBits(int step) { return stepBitsTable[step + 17]; }

extern int toSquare64[256];
extern int lastRank[256];
extern int typeIndex[256];
extern int kindIndex[256];
extern const int* stepList[256];
extern int pieceValue[256];

extern const int knightSteps[9], bishopSteps[5], rookSteps[5], kingSteps[9];

// Pawn-file tables over board rows 4..11 and 8-bit rank masks.
extern int rankBit[16], ranksBelow[16], ranksUpTo[16], ranksAbove[16], ranksFrom[16];
extern int nextRank[16], nextTwoRanks[16], nextThreeRanks[16];
extern int lowestRow[256], highestRow[256], pawnCountOf[256], flippedMask[256];

void initSquareTables();
void initPieceTables();
void initPawnFileTables();
void initPieceValues();
void initKingDistance();
void initAttackTables();
// All fixed tables and the castling masks, in start-up order (idempotent).
void initStartupTables();

struct CheckerList {
    int count;
    int square[3];
    int dir[3];
};

bool isAttacked(int side, const Board& b, int target);
void findCheckers(CheckerList& list, const Board& b);
bool isPinned(int side, const Board& b, int from);
bool pathClear(const Board& b, int from, int to);
int see(Move m, const Board& b);

inline int sideOf(int code) { return (code & 3) - 1; }  // 0 White, 1 Black, -1 none
inline bool isPawnCode(int code) { return code == WP || code == BP; }

bool isRankDigit(int ch);
bool isFileLetter(int ch);
int parseSquare(const std::string& text);
bool squareText(int sq, int size, char* buffer);
std::string squareName(int sq);
bool isPieceLetter(int ch);
int codeOfLetter(int ch);
bool isPieceCode(int code);
void splitSeconds(double& seconds, unsigned& days, unsigned& hours, unsigned& minutes);

} // namespace cavore
