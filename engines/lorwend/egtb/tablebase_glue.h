#pragma once
// The engine's side of the endgame tablebase library: the folder list and
// cache options, the square lists of a position and the probe at a node.

#include <cstddef>
#include <cstdint>

#include "board/position.h"
#include "tablebase/signature.h"
#include "tablebase/square_list.h"

namespace lorwend {

// Largest number of men of the registered tables (3..6), 0 when none.
extern int MaxTablebaseMen;

struct TablebaseCacheMemory {
    std::uint8_t* buffer = nullptr;
    std::uint32_t bytes = 0;
};
extern TablebaseCacheMemory TablebaseCacheBuffer;

// Allocation of the cache memory; tests replace it to simulate no memory.
extern void* (*TablebaseCacheAllocate)(std::size_t bytes);

// Registers the tables of a folder list (cut at its first newline). No search may run.
void SetTablebasePath(const char* text);
// Replaces the cache by one of `megabytes`. No search may run.
void AllocateTablebaseCache(std::uint32_t megabytes);

// Fills the two square lists and adds to the counts of a zeroed signature.
void GatherTablebaseSquares(const PositionRecord& p, tablebase::TablebaseSquareList& white,
                            tablebase::TablebaseSquareList& black, tablebase::TablebaseSignature& signature);

// The tablebase score of the side to move at `ply`; false when there is none.
bool ProbeTablebaseAtNode(const PositionRecord& p, int ply, int& score);

} // namespace lorwend
