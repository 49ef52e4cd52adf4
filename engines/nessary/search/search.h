#pragma once
// The search below the root: alpha-beta and quiescence nodes for each colour.
// Scores are from White's point of view; depth counts quarter plies.

#include "board/board.h"
#include "moves/generate.h"

#include <cstdint>

namespace nessary {

inline constexpr int kMateScore = 32767;
// A node at this ply returns the static evaluation: the tables below hold no deeper line.
inline constexpr int kPlyLimit = kMaxSearchPly - 2;
inline constexpr int kPvRowSize = kMaxSearchPly + 2;

struct SearchState {
    uint32_t nodes = 0;
    uint32_t quiesceNodes = 0;
    uint64_t nodeLimit = 0;  // 0: none
    int followPv = 0;
};
extern SearchState search;

extern Move MoveStack[kMaxSearchPly + 2];
extern Move KillerTable[kMaxSearchPly + 2][2];
extern Move PvTable[kMaxSearchPly + 2][kPvRowSize];

// Men other than the kings the loaded tablebases cover (-2: none loaded).
extern int32_t TablebasePieceLimit;
// The tablebase probe, when tablebases are loaded (32768: no result).
using TablebaseProbe = int (*)(int ply, int epSquare, int side);
extern TablebaseProbe tablebaseProbe;

int SearchWhite(int ply, int depth, int alpha, int beta, int epSquare, int inCheck);
int SearchBlack(int ply, int depth, int alpha, int beta, int epSquare, int inCheck);
int QuiesceWhite(int ply, int qdepth, int alpha, int beta);
int QuiesceBlack(int ply, int qdepth, int alpha, int beta);
int QuiesceEvasionsWhite(int ply, int qdepth, int alpha, int beta);
int QuiesceEvasionsBlack(int ply, int qdepth, int alpha, int beta);
void OrderMovesWhite(ScoredMove* first, ScoredMove* last, int ply, Move hashMove1, Move hashMove2);
void OrderMovesBlack(ScoredMove* first, ScoredMove* last, int ply, Move hashMove1, Move hashMove2);
void PickBestMove(ScoredMove* first, ScoredMove* last);
void UpdatePv(int ply, Move move);
void HalveHistory();
void PollDuringSearch();
// The move word is one the full generator produces for side C here.
bool IsGeneratedMove(int side, Move move, int epSquare);
// A repetition (or the fifty-move horizon) of the position at `ply`.
bool IsRepetition(int ply);
// Killers emptied (tests; the engine itself never clears them).
void ClearKillers();

} // namespace nessary
