#pragma once
// Position keys and the hash table block.

#include <cstdint>
#include "board.h"

namespace posket {

extern u64 hash_piece[12][64];
extern u64 hash_side;
extern u64 hash_ep[64];
extern u64 hash_castle[16];

constexpr int TT_ENTRY_BYTES = 96;
extern unsigned char* hashREC;
extern std::uint32_t TT_size;
extern std::uint16_t hash_gen;
// Test hook: the next block allocation fails.
extern bool tt_fail_next_alloc;

// The 15-bit generator (0..32767) that keys and book draw from; never seeded.
int rand15();
void rand15_seed(std::uint32_t s);

void init_hash();
void init_ttable(int mb);
void clearHash();
void free_tt();
void age_hash();
u64 rand64();
u64 scratch_hash();

} // namespace posket
