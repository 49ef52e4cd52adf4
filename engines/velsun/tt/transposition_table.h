#pragma once
// The transposition table shared by all search threads: buckets of four
// 12-byte entries, replaced by age and depth, saved to and loaded from a file.
// Entries are read and written as relaxed atomic 32-bit words; a torn entry
// is possible and accepted.

#include <atomic>
#include <cstdint>

#include "board/move.h"

namespace velsun {

struct TTEntry {
    std::uint32_t key32;  // upper 32 bits of the key; 0 = empty slot
    std::int16_t value;
    std::uint16_t move;
    std::int16_t depth;
    std::uint8_t flags;  // bits 0-3 bound, 4-5 signed extra, 6-7 tag
    std::uint8_t age;

    int bound() const { return flags & 15; }
    int extra() const { return static_cast<std::int8_t>(static_cast<std::uint8_t>(flags << 2)) >> 6; }
    int tag() const { return flags >> 6; }
};

enum Bound : int { BoundNone = 0, BoundUpper = 1, BoundLower = 2, BoundExact = 3 };

constexpr int BucketEntries = 4;
constexpr int BucketBytes = 48;
constexpr int WordsPerEntry = 3;
constexpr int WordsPerBucket = BucketEntries * WordsPerEntry;

struct TranspositionTable {
    std::uint64_t bucketCount = 0;
    std::uint64_t mask = 0;
    std::uint8_t age = 0;
    std::atomic<std::uint64_t> used{0};
    std::uint32_t* table = nullptr;  // bucketCount * 12 words, 64-byte aligned
    void* block = nullptr;
    std::uint64_t byteSize = 0;
    bool analysisMode = false;
    bool searchedSinceClear = false;
};
extern TranspositionTable tt;

// Sizes (0.51 of the megabytes, next power of two of 48-byte buckets),
// allocates and clears the table; halves on failure; below 4 buckets the
// process ends. An allocation above the physical memory counts as failed.
void ttAllocate(std::uint64_t megabytes);
void ttRelease();
void ttClear();
void ttNewSearch();
bool ttProbe(std::uint64_t key, TTEntry& entry);
void ttStore(std::uint64_t key, int depth, int value, int bound, Move move, int extra);
void ttSetTag(std::uint64_t key, int tag);
int ttHashfull();
void ttPrefetch(std::uint64_t key);

// The entry in slot `slot` of bucket `bucket` (tests and the hash file).
TTEntry ttEntryAt(std::uint64_t bucket, int slot);

constexpr int MateScore = 32000;
constexpr int MateBound = 31799;
constexpr int mateIn(int ply) { return MateScore - ply; }
constexpr int matedIn(int ply) { return ply - MateScore; }
constexpr int scoreToTT(int score, int ply) { return score > MateBound ? score + ply : score < -MateBound ? score - ply : score; }
constexpr int scoreFromTT(int score, int ply) { return score > MateBound ? score - ply : score < -MateBound ? score + ply : score; }

// The "Hash", "Clear Hash", "Save Hash to File" and "Load Hash from File" hooks.
void hashOptionHook(std::int32_t megabytes);
void clearHashHook();
void saveHashFile();
void loadHashFile();
// The size the "Hash" hook allocated last (-5 until it first runs).
extern std::int32_t hashAllocatedMegabytes;

} // namespace velsun
