#pragma once
// The engine's use of the endgame tablebases: registration, cache, probes
// of the Board, and the root move filter.

#include <cstdint>

#include "board/board.h"

namespace tarno {

class Search;

struct TablebaseState {
    int maxPieces = 0;      // largest registered table, kings included; 0 probes nothing
    int cacheMegabytes = 0; // the size asked for
    std::int64_t cacheBytes = 0; // the size allocated (kept after a failure)
    bool probing = true;    // the running search may probe
};
extern TablebaseState tablebaseState;

void InitTablebaseAccess(const char* pathList);
void AllocTablebaseCache(int megabytes);
void ReleaseTablebaseCache();

int EpSquareToTablebaseSquare(int square);
int TablebaseScoreToSearchScore(int value, int ply);

// The table value of the Board's position as a search score.
bool ProbeBoardTablebase(const Board& board, int& score);
// The node prologue's probe; true when the table settles the node.
bool ProbeTablebaseInSearch(Search& search);
// Generates the root moves and, with tablebases, keeps the right ones;
// false when the search should run without probes.
bool PrepareRootMoves(Board& board, bool useTablebases);
// Keeps only the root moves of an active searchmoves restriction.
void FilterSearchMoves(Board& board);

} // namespace tarno
