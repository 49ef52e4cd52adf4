#pragma once
// The principal variations of the search: a chain of cells per ply.

#include <cstdint>

#include "board/board.h"

namespace tarno {

inline constexpr int kPvPlies = 99;
inline constexpr int kPvCells = 4950;
inline constexpr int kPvNode = 1, kCutNode = 4, kAllNode = 0, kVerifyNode = 2;

struct PvPool {
    struct Cell {
        BoardMove move;
        std::int32_t link; // next cell, -1 at the end
    };
    Cell cells[kPvCells];
    std::int32_t head[kPvPlies];

    PvPool() { Reset(); }
    // Ply p gets a chain of 99 - p cells linked in order.
    void Reset();
    // The move at the head of ply's chain; the child's chain follows it.
    void RecordPvMove(int ply, BoardMove move);
    // The variation of ply: moves from its head up to the first move 0.
    int Read(int ply, BoardMove* out, int most) const;
};

} // namespace tarno
