#include "hash.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/rand15.h"

namespace posket {

u64 hash_piece[12][64];
u64 hash_side;
u64 hash_ep[64];
u64 hash_castle[16];
unsigned char* hashREC = nullptr;
std::uint32_t TT_size = 0;
std::uint16_t hash_gen = 0;
bool tt_fail_next_alloc = false;

namespace {
platform::Rand15 generator;
}

int rand15() { return generator.next(); }
void rand15_seed(std::uint32_t s) { generator.seed(s); }

u64 rand64()
{
    const u64 r1 = static_cast<u64>(rand15()), r2 = static_cast<u64>(rand15()), r3 = static_cast<u64>(rand15());
    const u64 r4 = static_cast<u64>(rand15()), r5 = static_cast<u64>(rand15());
    return r1 ^ (r2 << 15) ^ (r3 << 30) ^ (r4 << 45) ^ (r5 << 60);
}

void init_hash()
{
    for (auto& row : hash_piece)
        for (auto& k : row) k = rand64();
    hash_side = rand64();
    for (auto& k : hash_ep) k = rand64();
    for (auto& k : hash_castle) k = rand64();
}

void init_ttable(int mb)
{
    const u64 bytes = static_cast<u64>(mb > 0 ? mb : 0) << 20;
    u64 count = 512;
    if (bytes >= 96 * 1024) {
        count = 1024;
        while (count * 2 * TT_ENTRY_BYTES <= bytes) count *= 2;
    }
    void* block = tt_fail_next_alloc ? nullptr : std::malloc(count * TT_ENTRY_BYTES);
    tt_fail_next_alloc = false;
    if (!block) {
        std::printf("info string main memory was not successfully allocated\n");
        std::fflush(stdout);
        std::exit(1);
    }
    std::memset(block, 0, count * TT_ENTRY_BYTES);
    hashREC = static_cast<unsigned char*>(block);
    TT_size = static_cast<std::uint32_t>(count);
}

void clearHash()
{
    if (hashREC) std::memset(hashREC, 0, static_cast<std::size_t>(TT_size) * TT_ENTRY_BYTES);
}

void free_tt()
{
    std::free(hashREC);
    hashREC = nullptr;
    TT_size = 0;
}

void age_hash() { ++hash_gen; }

u64 scratch_hash()
{
    u64 k = 0;
    for (int l = 0; l < 12; ++l)
        for (int i = 0; i < plc[l]; ++i) k ^= hash_piece[l][pl[l][i]];
    k ^= hash_castle[castle];
    if (side == BLACK) k ^= hash_side;
    if (ep != -1) k ^= hash_ep[ep];
    return k;
}

} // namespace posket
