#pragma once
// The two-bound transposition table and the evaluation cache.

#include <cstdint>

#include "board/types.h"

namespace sabeline {

struct HashEntry {
    std::uint32_t check; // low half of the key
    std::uint32_t move;
    std::uint8_t upper_depth;
    std::uint8_t lower_depth;
    std::int32_t upper;
    std::int32_t lower;
    std::uint16_t age;
};
static_assert(sizeof(HashEntry) == 24);

enum Bound { BOUND_UPPER = 0, BOUND_LOWER = 1, BOUND_EXACT = 2 };

extern HashEntry* tt_table;
extern std::uint64_t tt_entries;
extern std::uint64_t tt_mask;
extern int tt_megabytes;
extern std::uint16_t tt_age;

// Entries for a Hash value in megabytes: the power of two above M * 2^20 / 24.
std::uint64_t tt_entries_for(int megabytes);
void tt_resize(int megabytes);
// Allocates `entries` (a power of two) directly; start-up's built-in default.
void tt_allocate(std::uint64_t entries);
void tt_clear();
void tt_new_search();
// The entry of `key` among its home slot and the three after it, or null;
// a found entry takes the current age.
HashEntry* tt_probe(std::uint64_t key);
// `value` as seen at `ply` plies from the root; mate scores are stored
// relative to the node.
void tt_store(std::uint64_t key, int depth, int value, Move move, Bound bound, int ply);

// Mate scores relative to the node (stored) and to the root (read).
int score_to_tt(int value, int ply);
int score_from_tt(int value, int ply);

struct EvalCacheEntry {
    std::int32_t value;
    std::uint64_t key;
    std::uint64_t info;
};
constexpr std::uint32_t EVAL_CACHE_MASK = 524287;
extern EvalCacheEntry* eval_cache;
extern std::uint64_t eval_cache_hits;
void eval_cache_allocate();
// Empties the cache (tests only: the engine never clears it).
void eval_cache_reset();
EvalCacheEntry* eval_cache_probe(std::uint64_t key);
void eval_cache_store(std::uint64_t key, int value, std::uint64_t info);

} // namespace sabeline
