#pragma once
// Static evaluation with its evaluation and pawn caches.

#include <cstdint>
#include <memory>

#include "board/position.h"
#include "search/table_memory.h"

namespace torvek {

struct EvalCacheEntry {
    std::uint64_t key;
    std::int16_t score; // side to move's view
};
static_assert(sizeof(EvalCacheEntry) == 16);

// Per-file tables are indexed file + 1, with always-empty files beside a and h.
struct PawnCacheEntry {
    std::uint64_t key;
    std::int16_t score; // white minus black
    std::uint8_t blackCount[10];
    std::uint8_t whiteCount[10];
    std::uint8_t whiteRearmost[10]; // largest row of a white pawn, 1 for none
    std::uint8_t blackRearmost[10]; // smallest row of a black pawn, 6 for none
    Bitboard whiteAttacks;
    Bitboard blackAttacks;
};
static_assert(sizeof(PawnCacheEntry) == 72);

// A cache of N entries reached by the low 32 bits of the key modulo N - 1.
template <typename Entry>
class KeyedCache {
public:
    // (Re)builds the cache for `megabytes`; ends the process (after `failure`
    // in the log) when the memory cannot be had.
    void Allocate(std::uint32_t megabytes, const char* name, const char* failure);
    Entry& Slot(std::uint64_t key) { return entries_[(key & 0xffffffffULL) % (count_ - 1)]; }
    void Clear();
    std::uint64_t count() const { return count_; }
    const Entry& at(std::uint64_t i) const { return entries_[i]; }

private:
    std::unique_ptr<Entry[], FreeDeleter> entries_;
    std::uint64_t count_ = 0;
};

extern KeyedCache<EvalCacheEntry> EvalCache;
extern KeyedCache<PawnCacheEntry> PawnCache;
void AllocateEvalCache();
void AllocatePawnCache();

// Margin of the lazy rule: the largest |material difference - full score|
// seen since the search started (the search resets it).
extern int LargestPositionalDifference;

// Score of the position from the side to move's view.
int Evaluate(Position& position, int alpha, int beta);

// Terms, each in its owner's points (white terms for white, black for black).
int MaterialImbalance(const Position& position); // white minus black
int EvaluateDevelopment(const Position& position, bool white);
void EvaluatePawns(const Position& position, PawnCacheEntry& entry);
int KingSafety(const Position& position, const PawnCacheEntry& entry, bool endgame, bool white);
int BishopMobility(const Position& position, int square);
// White minus black: rooks (and queens) on the seventh, trapped bishops,
// the bishop pair or a bishop's own pawns on its colour.
int SeventhRankTerms(const Position& position);
int TrappedBishopTerms(const Position& position);
int BishopTerms(const Position& position);

// The masks of outpost squares' enemy pawn files (filled by InitEvalTables).
extern Bitboard WhiteOutpostMask[64];
extern Bitboard BlackOutpostMask[64];
void InitEvalTables();

} // namespace torvek
