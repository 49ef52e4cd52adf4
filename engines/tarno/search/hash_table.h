#pragma once
// The transposition table: 16-byte slots in buckets of two, shared by all
// search threads without locks; check words reject torn or foreign slots.

#include <atomic>
#include <cstdint>
#include <memory>

#include "board/board.h"

namespace tarno {

class Search;
struct PvPool;

inline constexpr int kMateBound = 19488;
// Table sizes in megabytes that the UCI option offers and the configuration file may give.
inline constexpr int kHashMinMegabytes = 2, kHashMaxMegabytes = 1024;
inline constexpr std::uint32_t kBoundExact = 0x400, kBoundUpper = 0x800, kBoundLower = 0xc00;
inline constexpr std::uint32_t kThreatBit = 0x200;

struct HashSlot {
    std::atomic<std::uint32_t> data{0};
    std::atomic<std::uint32_t> move{0};
    std::atomic<std::uint32_t> check0{0};
    std::atomic<std::uint32_t> check1{0};
};

class HashTable {
public:
    void Resize(int megabytes);
    // A table of n slots (made even, at least 2); when the memory cannot be had,
    // the largest of n / 2, n / 4, ... that can (see SlotCount).
    void ResizeSlots(std::int64_t n);
    void Clear();
    void NextGeneration();

    std::int64_t SlotCount() const { return slotCount_; }
    std::uint32_t Generation() const { return generation_; }
    std::int64_t NewEntries() const { return newEntries_.load(std::memory_order_relaxed); }
    HashSlot& Slot(std::int64_t i) { return slots_[i]; }
    std::int64_t BucketOf(std::uint32_t keyHigh) const
    {
        return static_cast<std::int64_t>(keyHigh % static_cast<std::uint64_t>(slotCount_)) & ~std::int64_t{1};
    }
    // Writes all four words of a slot.
    void Write(std::int64_t index, std::uint32_t keyHigh, std::uint32_t keyLow, std::uint32_t data, BoardMove move);
    // The slot's data when its check words match the key, else 0.
    std::uint32_t Match(std::int64_t index, std::uint32_t keyHigh, std::uint32_t keyLow, BoardMove& move) const;
    void CountNewEntry() { newEntries_.fetch_add(1, std::memory_order_relaxed); }

private:
    std::unique_ptr<HashSlot[]> slots_;
    std::int64_t slotCount_ = 0;
    std::uint32_t generation_ = 0;
    std::atomic<std::int64_t> newEntries_{0};
};

extern HashTable hashTable;

int ScoreToHash(int score, int ply);
int ScoreFromHash(int stored, int ply);
inline int HashDepth(std::uint32_t data) { return static_cast<int>(data & 0x1ff); }
inline std::uint32_t HashBound(std::uint32_t data) { return data & 0xc00; }
inline int HashScore(std::uint32_t data) { return static_cast<std::int16_t>(data >> 16); }

// Node prologue probe of the current ply record; true on a cutoff.
bool ProbeHashTable(Search& search);
void StoreHashEntry(Search& search);
void StoreQuiescenceEntry(Search& search);
void StorePvEntry(std::uint32_t keyHigh, std::uint32_t keyLow, int ply, BoardMove move, int score, int alpha,
                  int beta, int depth);
BoardMove ProbeRootHashMove(std::uint32_t keyHigh, std::uint32_t keyLow);
// Is the move still pseudo-legal on the board (origin, destination and path)?
bool HashMoveFits(const Board& board, BoardMove move);

} // namespace tarno
