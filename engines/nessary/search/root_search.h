#pragma once
// Thinking driver: the root search with iterative deepening, the engine's move
// and its announcement, the thinking and UCI information lines, and pondering.

#include "board/board.h"

#include <string>

namespace nessary {

// Limits a UCI "go" adds (0: none). Set before a search starts; read only by it.
struct SearchLimits {
    int depth = 0;
    uint64_t nodes = 0;
};
extern SearchLimits searchLimits;

Move RootSearchWhite();
Move RootSearchBlack();
inline Move RootSearchForSide(int side) { return side == 0 ? RootSearchWhite() : RootSearchBlack(); }
int SearchRootMoveWhite(int alpha, int beta, Move move, int index, int length);
int SearchRootMoveBlack(int alpha, int beta, Move move, int index, int length);

void PlayEngineMove();
void AnnounceMove(Move move);
void PostThinking(int score, int index, int count, Move move);
void ReportDepth();
void ReportCurrentMove(int index, Move move);
// A UCI line of the score and the root line; `lowerBound`: the position is at least `score`.
void ReportScoreUci(int score, bool lowerBound = false);
void CheckResign();
int Ponder();
// The ponder move for `best` (a move of the position on the board): the reply
// of the line this search found for it, when legal after it; else 0.
Move PonderReply(Move best);
std::string GuessOpponentMove();

// Move text as the current protocol writes it (UCI: lower-case promotion letter).
std::string ProtocolMoveText(Move move);
// A real number in the general format with up to six significant digits.
std::string FormatReal(double value);
// The principal variation from entry `first` on, each move followed by a blank.
std::string PvText(int first);

} // namespace nessary
