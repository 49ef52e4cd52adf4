#pragma once
// The transposition table shared by all CPUs, and each CPU's pawn and king
// tables of 80-byte evaluation entries.

#include <cstdint>

#include "search/search_types.h"

namespace brint {

inline constexpr int kTtEntryWords = 4;
inline constexpr int kTtBucketEntries = 4;
inline constexpr int kEvalEntryWords = 20;

struct TranspositionTable {
    std::uint32_t* words = nullptr; // 16 words a bucket
    std::uint32_t bucket_count = 0;
    std::uint32_t mask = 0;
    std::uint32_t age = 0; // 3 bits, advanced at every search start
};

extern TranspositionTable g_trans_table;

// Allocates a zeroed, 64-byte aligned table of `size` bytes rounded down to a
// power of two, frees the old one, writes the entry count and mask.
void* hash_reallocate(std::int64_t size, void* old_table, int entry_size, const char* name, std::uint32_t* count,
                      std::uint32_t* mask);
void hash_free(void* table);

// Brings every table to the sizes of the options (contents of a resized table are lost).
void hash_resize();
void cpu_hash_resize(CpuContext& cpu);
void cpu_hash_free(CpuContext& cpu);

// The check word K and the data word D of the top frame of a CPU.
void trans_table_compress(const CpuContext& cpu, const SearchFrame& frame, std::uint64_t* check,
                          std::uint64_t* data);

// Fills the table fields of the top frame; true when the entry ends the node.
bool tt_probe(CpuContext& cpu);
void tt_store(CpuContext& cpu);

// The principal variation out of the table from the CPU's position.
int pv_walk(CpuContext& cpu, IterationRecord& record);

std::uint64_t king_key(const Board& board);
std::uint32_t eval_table_index(std::uint64_t key, std::uint32_t mask);

// Copy the entry of the position into the buffer (20 words); true on a match.
bool pawn_probe(CpuContext& cpu, std::uint32_t* buffer);
bool king_probe(CpuContext& cpu, std::uint32_t* buffer);

// Stores an evaluation entry: words 0 and 1 become the key XOR words 2 and 3.
void eval_table_store(EvalTable& table, std::uint64_t key, std::uint32_t* buffer);

} // namespace brint
