#pragma once
// Tables of the tree search: extensions, history counters, late-move
// reductions and pruning, and the preparation of child ply records.

#include <atomic>
#include <cstdint>

#include "board/board.h"

namespace tarno {

class Search;

inline constexpr int kExtensionCap = 4;

// Base extensions per node class (0 PV, 1 other) and flag bit 0..5, and
// their capped sums per flag set.
struct Extensions {
    std::int32_t base[2][6];
    std::int32_t table[2][64];
};
extern Extensions extensions;
void SetExtensionBases();
void RebuildExtensionTable();

// One counter per value of bits 8-21 of a move word, shared by all search
// threads; updates are relaxed and may be lost.
extern std::atomic<std::int32_t> HistoryTable[16384];
inline int HistoryIndex(BoardMove move) { return static_cast<int>((move >> 8) & 0x3fff); }
inline int HistoryValue(BoardMove move) { return HistoryTable[HistoryIndex(move)].load(std::memory_order_relaxed); }
inline void SetHistoryValue(BoardMove move, int v)
{
    HistoryTable[HistoryIndex(move)].store(v, std::memory_order_relaxed);
}

// The deepest ply any search thread reached (a statistic).
extern std::atomic<std::int32_t> deepestPly;
void AgeHistoryTable();
void ClearHistoryTable();

extern std::int32_t ReductionTablePV[64][40];
extern std::int32_t ReductionTable[64][40];
void BuildReductionTables();
int GetReduction(const Board& board, const PlyState& ply, BoardMove move);

inline constexpr int LateMoveCount[9] = {4, 5, 7, 11, 15, 19, 35, 67, 111};
bool IsQuietNonCheckingMove(const Board& board, BoardMove move);
bool CanPruneLateMove(const Board& board, const PlyState& ply, BoardMove move);

// The fields every child starts with (entryAlpha from its alpha, both permissions).
void PrepareChild(PlyState& child);
void PrepareChildFullWindow(PlyState& child, const PlyState& parent);
void PrepareChildZeroWindow(PlyState& child, const PlyState& parent);

} // namespace tarno
