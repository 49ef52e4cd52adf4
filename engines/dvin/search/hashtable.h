#pragma once
// Transposition table: buckets of an always-replace and a depth-preferred slot.

#include <cstdint>

#include "board/position.h"
#include "search/limits.h"

namespace dvin {

struct HashEntry {
    u64 key;
    std::uint32_t data;  // bound 0-1, depth 2-7, age 8-13, score + 65535 14-30, threat 31
    Move move;
};

struct HashBucket {
    HashEntry always;
    HashEntry deep;
};

extern HashBucket* hashTable;
extern u64 hashMask;
extern int hashAge;

constexpr int MATE_BOUND = 63488;

// Buckets for a size in megabytes (clamped to 1..4096).
u64 hashtable_bucketCount(std::int64_t megabytes);
void hashtable_init();
void hashtable_resize(std::int64_t megabytes);
void hashtable_clear();
// Probe with the recogniser fallback; false on a miss (depth -256, move 0).
bool hashtable_probe(const Position& p, Move& move, int& score, int& bound, int& depth, int ply, int& threat,
                     SearchStats& stats);
void hashtable_store(const Position& p, int bound, int depth, int score, Move move, int threat, int ply);

inline HashBucket& hashtable_bucket(u64 key) { return hashTable[std::uint32_t(key) & std::uint32_t(hashMask)]; }
inline void hashtable_prefetch(u64 key) { __builtin_prefetch(&hashtable_bucket(key)); }

// Reads a slot: true when its key matches; the score moved to the probing ply.
bool hashtable_read(const HashEntry& e, u64 key, int ply, Move& move, int& score, int& bound, int& depth, int& threat);
// A mate score moved from the storing node's view to search ply `ply`.
inline int hashtable_scoreFromTable(int s, int ply)
{
    if (s > MATE_BOUND || s < -MATE_BOUND)
        return s > 0 ? s - (ply - 1) : s + (ply - 1);
    return s;
}

} // namespace dvin
