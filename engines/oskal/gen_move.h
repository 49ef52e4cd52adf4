// Legal move generation, attack tests and check information. Every routine
// has a white and a black form (mirror images); the `black` argument picks one.
#pragma once

#include <cstdint>

#include "board.h"

namespace oskal {

// Candidates the generator keeps; every move list handed to it holds this many.
constexpr int kMaxMoves = 256;

// Line classes: 1 same file, 2 same rank, 4 diagonal by 17, 8 diagonal by 15, 16 knight step.
enum : int { kLineFile = 1, kLineRank = 2, kLineDiag17 = 4, kLineDiag15 = 8, kLineKnight = 16 };
extern const std::uint8_t* const kLineClass;  // indexed by difference of squares, -119..119
inline int LineClass(int from, int to) { return kLineClass[to - from]; }
int LineStep(int lineClass);

// Check information.
constexpr int kCheckUnknown = 31;
inline int CheckerSquare(int info) { return info >> 10; }

// `black`: the side whose square, king or moves are meant.
bool IsAttacked(const TBoard& board, int square, bool slidersOnly, bool black);
// Lines through the own king (line-class bits) along which a man may be pinned.
int PinMask(const TBoard& board, bool black);
bool IsLegal(TBoard& board, std::uint32_t move, bool fullTest, bool black);
int InCheck(const TBoard& board, bool black);
bool IsLegalMove(TBoard& board, std::uint32_t move, bool black);
int LegalMoveCount(TBoard& board, bool black);
int GenerateMoves(TBoard& board, std::uint32_t* list, int checkInfo, bool withKingMoves, bool testKingMoves,
                  bool black);

// Board after the move; `black`: the side now to move.
int GivesCheck(TBoard& board, std::uint32_t move, bool black);
int GenerateQuietChecks(TBoard& board, std::uint32_t* list, bool black);
bool IsMatedAfterCheck(TBoard& board, std::uint32_t move, bool black);

}  // namespace oskal
