#pragma once
// Memory of a bitbase cache: a pool of 512-byte blocks, chains by (file name, block key),
// a list of spare blocks and a use clock for choosing the block to give up.

#include <atomic>
#include <cstdint>
#include <memory>

namespace pelgrave {

constexpr int BitbaseBlockBytes = 512;
constexpr std::uint32_t BlockcacheMinimum = 1632;

struct BitbaseBlock_t {
    std::uint64_t schluessel;      // byte offset of the block in the bit array (a multiple of 512)
    BitbaseBlock_t* naechster;     // next block of the chain or of the spare list
    std::uint32_t zeit;            // clock value of the last use
    char name[7];                  // bitbase name, zero-terminated
    std::uint8_t daten[BitbaseBlockBytes];
};

struct Blockcache_t {
    std::unique_ptr<BitbaseBlock_t*[]> fach;
    std::unique_ptr<BitbaseBlock_t[]> bloecke;
    BitbaseBlock_t* freiListe = nullptr;
    std::uint32_t groesse = 0;
    std::uint32_t anzahl = 0;  // buckets, a power of two (or 0)
    std::uint32_t blockAnzahl = 0;
    // Largest piece count probed through this cache; lowered by a missing file (any thread).
    std::atomic<int> maxSteine{0};
    std::uint32_t uhr = 0;
};

// Sets the size in bytes (0: no cache; 1..1631 become 1632); nothing happens when it is unchanged.
// False when the memory cannot be had (the cache is then empty).
bool BlockcacheGroesse(Blockcache_t& c, std::uint32_t bytes);
void BlockcacheLeeren(Blockcache_t& c);
std::uint32_t BlockcacheFach(const Blockcache_t& c, std::uint64_t schluessel, const char* name);
// A block detached from every chain: a spare one, else the oldest of the chain tails of the next
// seven non-empty buckets after `fach` (fewer when one round of the buckets finds fewer).
BitbaseBlock_t* BlockcacheNehmen(Blockcache_t& c, std::uint32_t fach);

struct CacheTeile_t {
    std::uint64_t gemeinsam; // the shared cache
    std::uint64_t jeThread;  // each search thread's own cache
};
// Split of M bytes of bitbase cache over n search threads.
CacheTeile_t CacheAufteilung(std::uint64_t bytes, int prozessoren);

} // namespace pelgrave
