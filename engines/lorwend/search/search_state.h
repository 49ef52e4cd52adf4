#pragma once
// State shared by the search and the command loop: statistics, signals, the
// transposition table, the per-ply move slots and the principal variations.

#include <atomic>
#include <cstdint>

#include "board/position.h"

namespace lorwend {

// Milliseconds of a monotonic clock since the process started.
std::int32_t NowMs();

struct SearchStats {
    std::uint64_t nodes = 0;
    std::uint32_t tbHits = 0;
    unsigned selDepth = 0;
    unsigned iterationDepth = 0;
    unsigned extensionCap = 0;  // 8 x iterationDepth: extensions stay below it
    std::int32_t startTime = 0;
    std::int32_t softDeadline = 0;
    std::int32_t hardDeadline = 0;
    std::int32_t ponderBudget = 0;
};
extern SearchStats Stats;

// Written by the command thread, read by the search thread.
enum PonderState : int { NotPondering = 0, Pondering = 1, PonderHitReceived = 2 };
extern std::atomic<int> stopFlag;
extern std::atomic<int> ponderState;

// Turns the pondering deadline into a real one, counted from `now`.
void ApplyPonderHit(std::int32_t now);

struct HashEntry {
    std::uint32_t keyLow;
    std::uint32_t keyHigh;
    std::uint16_t depthBound;  // bits 0-11 depth, bits 12-13 bound
    std::int16_t score;
    MoveWord move;
};
static_assert(sizeof(HashEntry) == 16);

inline constexpr std::uint16_t UpperBound = 0x1000;
inline constexpr std::uint16_t LowerBound = 0x2000;
inline constexpr std::uint16_t ExactBound = 0x3000;
inline constexpr int MateDepth = 128;

struct TranspositionTable {
    HashEntry* entries = nullptr;
    std::uint32_t hashBytes = 0;
    std::uint32_t hashMask = 0;  // hashBytes / 16 - 1
};
extern TranspositionTable HashTable;

inline constexpr int MoveSlotCount = 128;
extern MoveWord KillerMoves[MoveSlotCount];
extern MoveWord HashMoves[MoveSlotCount];

// Principal variation from each ply 0..10, as move texts of six characters.
inline constexpr int PvSlots = 11;
inline constexpr int PvTextSize = 80;
extern char PvText[PvSlots][PvTextSize];

// PvText[slot] := the move's text with its trailing blank, then `rest`.
void SetPvText(int slot, MoveWord move, const char* rest);

} // namespace lorwend
