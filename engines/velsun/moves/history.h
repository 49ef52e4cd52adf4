#pragma once
// Move histories read by the move ordering: the two continuation tables
// shared by all threads (rows by continuation index, columns type*64 + to)
// and each thread's own history table (in its position records).

#include <atomic>
#include <cstdint>

#include "board/position.h"

namespace velsun {

constexpr int ContinuationRows = 896;
constexpr int ContinuationColumns = 448;
extern std::uint16_t continuationHistory[ContinuationRows][ContinuationColumns];
extern std::uint16_t followupHistory[ContinuationRows][ContinuationColumns];

// Relaxed access to a shared entry: updates of other threads may be lost, never undefined.
inline std::uint16_t loadShared(const std::uint16_t& entry)
{
    return std::atomic_ref<std::uint16_t>(const_cast<std::uint16_t&>(entry)).load(std::memory_order_relaxed);
}
inline void storeShared(std::uint16_t& entry, std::uint16_t value)
{
    std::atomic_ref<std::uint16_t>(entry).store(value, std::memory_order_relaxed);
}

// Sets every entry of both continuation tables to `value`.
void fillContinuationTables(std::uint16_t value);

// (continuation + own history + follow-up) >> shift, cut to 16 bits, for a
// quiet move of a `type` piece to `to` by the side to move.
inline int historyScore(const Position& pos, int type, int to, int shift = 2)
{
    const int column = type * 64 + to;
    std::int32_t sum = loadShared(continuationHistory[pos.contIndex][column]) +
                       pos.historyTable[pos.sideToMove() * 512 + column] +
                       loadShared(followupHistory[pos.prevContIndex][column]);
    return static_cast<std::int16_t>(sum >> shift);
}

} // namespace velsun
