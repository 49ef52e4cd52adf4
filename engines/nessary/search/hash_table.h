#pragma once
// Transposition table: 16-byte entries in buckets of two, indexed by the full key
// (and the side key when White is to move), locked by the key's high half.

#include "board/board.h"

#include <cstdint>

namespace nessary {

struct HashEntry {
    uint32_t lock;
    Move move1;
    Move move2;
    int16_t score;
    int8_t depth;
    uint8_t flags;  // bits 0-2 generation, then the bound flags
};
static_assert(sizeof(HashEntry) == 16);

inline constexpr uint8_t kUpperBound = 0x08;
inline constexpr uint8_t kLowerBound = 0x10;
inline constexpr uint8_t kExactScore = 0x20;

struct HashTableState {
    HashEntry* entries = nullptr;
    uint64_t count = 0;  // a power of two
    uint64_t mask = 0;   // count - 2: every index addresses a bucket's first entry
    int generation = 0;  // 0..7
};
extern HashTableState hashTable;

// Megabytes are clamped to 1..1024; prints "Hash size N Mbytes". When the new
// table cannot be allocated the previous one stays (and its size is printed).
void SizeHashTable(int64_t megabytes);
void ClearHashTable();
void AdvanceHashGeneration();

// Index of the bucket of the current position for the side to move.
inline uint64_t hashIndex(int side) {
    uint32_t low = static_cast<uint32_t>(board.fullKey);
    if (side == 0) low ^= static_cast<uint32_t>(sideKey);
    return low & hashTable.mask;
}
// The entry of the current position, or null.
HashEntry* ProbeHash(int side);
// A stored score as seen at `ply` (mate scores are kept relative to the node).
inline int hashScoreAtPly(int stored, int ply) {
    if (stored >= 16384) return stored - ply + 1;
    if (stored < -16384) return stored + ply - 1;
    return stored;
}

void StoreHashWhite(int score, int depth, int boundFlag, int ply, Move move);
void StoreHashBlack(int score, int depth, int boundFlag, int ply, Move move);

} // namespace nessary
