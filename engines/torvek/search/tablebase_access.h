#pragma once
// The engine's side of the endgame tablebases: set-up on the tablebase path,
// the block cache, and probes of the board.

#include <cstdint>
#include <string>

#include "board/position.h"

namespace torvek {

struct TablebaseState {
    int largestMen = 0; // 0: no tablebases, the search never probes
    std::string path;
    std::uint32_t cacheBytes = 0;
    std::uint32_t probes = 0; // over the whole run
    std::uint32_t hits = 0;
    std::uint8_t* cache = nullptr;
};

extern TablebaseState Tablebases;

// Registers the tables on `path` (nothing when it equals the current
// non-empty path) and sets up the cache; logs what it found.
void InitTablebaseAccess(const std::string& path, std::uint32_t cacheBytes);
// Gives the library a cache of `bytes`; ends the process when it cannot be had.
void SetUpTablebaseCache(std::uint32_t bytes);

// The squares of one kind of man, in the library's numbering, into
// list[3 * slot + i]; count receives their number.
void BoardToSquareList(int& count, std::int32_t* list, int slot, Bitboard men);

// The tablebase score of the position at `ply` (mate distances from the
// side to move's view, 0 for a draw); false when no table answers.
bool ProbeTablebaseFromBoard(const Position& position, int ply, int& score);

// Score of a stored value (the library's score form) at `ply`.
int TablebaseValueToScore(int value, int ply);

} // namespace torvek
