#pragma once
// The search's transposition table: 32-byte buckets of two slots, slot A kept
// by depth and age, slot B always replaced.

#include <cstdint>
#include <memory>

#include "board/position.h"
#include "search/table_memory.h"

namespace torvek {

// Bound kinds; Probe also returns TableMiss and TableTooShallow.
enum TableKind : int { TableMiss = 0, UpperBound = 1, LowerBound = 2, ExactScore = 3, TableTooShallow = 4 };

struct TableBucket {
    std::uint64_t keyA;
    std::uint64_t keyB;
    Move moveA;
    std::uint32_t infoA;
    Move moveB;
    std::uint32_t infoB;
};
static_assert(sizeof(TableBucket) == 32);

// Info word: bound bits 0-1, mate threat bit 2, age bits 3-5 (slot A),
// depth in sixteenths bits 6-15, score bits 16-31 (signed).
inline std::uint32_t TableInfo(int kind, bool threat, int age, int depth, int score)
{
    return static_cast<std::uint32_t>(kind & 3) | (threat ? 4u : 0u) | static_cast<std::uint32_t>((age & 7) << 3) |
           static_cast<std::uint32_t>((depth & 1023) << 6) |
           (static_cast<std::uint32_t>(static_cast<std::uint16_t>(score)) << 16);
}
inline int InfoKind(std::uint32_t info) { return info & 3; }
inline bool InfoThreat(std::uint32_t info) { return (info >> 2) & 1; }
inline int InfoAge(std::uint32_t info) { return (info >> 3) & 7; }
inline int InfoDepth(std::uint32_t info) { return (info >> 6) & 1023; }
inline int InfoScore(std::uint32_t info) { return static_cast<std::int16_t>(info >> 16); }

class TranspositionTable {
public:
    // (Re)builds the table from the HashMB setting; ends the process when
    // the memory cannot be had.
    void Allocate();
    int Probe(std::uint64_t key, int ply, int beta, int depth, Move& move, int& score, bool& threat,
              bool& nullAllowed);
    void Store(std::uint64_t key, int ply, int score, int kind, Move move, bool threat, int depth);
    void Clear();
    void AdvanceAge() { age_ = age_ >= 7 ? 1 : age_ + 1; }
    Move BestMove(const Position& position) const;
    unsigned FillPermille() const;

    std::uint64_t bucketCount() const { return count_; }
    int age() const { return age_; }
    const TableBucket& bucket(std::uint64_t key) const { return buckets_[Index(key)]; }

private:
    std::uint64_t Index(std::uint64_t key) const { return (count_ - 1) & (key & 0xffffffffULL); }

    std::unique_ptr<TableBucket[], FreeDeleter> buckets_;
    std::uint64_t count_ = 0;
    std::uint8_t age_ = 0;
    std::uint32_t used_ = 0;
    std::uint32_t ageCount_[8] = {};
};

extern TranspositionTable HashTable;

} // namespace torvek
