#pragma once
// The transposition table, the evaluation cache and the pawn cache.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace keltu {

struct Board;

struct TTEntry {
    std::uint32_t key1;
    std::uint32_t key2;
    std::uint8_t depth;
    std::uint8_t bound;  // 1 exact, 2 lower, 3 upper, 4 never stored
    std::int16_t score;
    std::int8_t moveFrom;
    std::int8_t moveTo;
    std::int8_t storedPly;  // 125 = none; counted from the root of `stamp`'s search
    std::uint8_t stamp;     // the table generation that last stored or found the entry
};
static_assert(sizeof(TTEntry) == 16);

struct EvalCacheEntry {
    std::uint32_t key1;
    std::uint32_t key2;
    std::int16_t bonus[2];
};
static_assert(sizeof(EvalCacheEntry) == 12);

struct PawnCacheEntry {
    std::uint32_t key;
    std::int16_t value[2];
};
static_assert(sizeof(PawnCacheEntry) == 8);

enum Bound : std::uint8_t { BOUND_EXACT = 1, BOUND_LOWER = 2, BOUND_UPPER = 3, BOUND_NONE = 4 };

constexpr std::size_t ttEntriesPerMb = 29735;
constexpr std::size_t evalEntriesPerMb = 46400;
constexpr std::size_t pawnEntriesPerMb = 2000;
constexpr std::size_t bytesPerMb = ttEntriesPerMb * sizeof(TTEntry) +
                                   evalEntriesPerMb * sizeof(EvalCacheEntry) +
                                   pawnEntriesPerMb * sizeof(PawnCacheEntry);
static_assert(bytesPerMb == 1048560);

// The largest size from `requested` down by halving whose tables take at most
// half of `physicalBytes` (at least 1).
std::size_t fittingHashMegabytes(std::size_t requested, std::uint64_t physicalBytes);
std::uint64_t physicalMemoryBytes();

// Scores beyond +-scoreLimit are mate scores. The table holds them relative
// to the node that stores them (distance from that node, not from the root),
// so that a position met at another ply, or after the root has moved, reads
// back its own distance to mate.
constexpr int scoreLimit = 19800;
int scoreToTable(int score, int ply);
int scoreFromTable(int stored, int ply);
// The entry's score for a node at `ply`.
inline int entryScore(const TTEntry& e, int ply) { return scoreFromTable(e.score, ply); }

// Writes an entry (`score` as the search at `ply` sees it) for the table
// generation `generation`; a lower and an upper bound of the same position,
// depth and score merge into an exact one.
void storeEntry(TTEntry& entry, const Board& board, int depth, int ply, int score, int bound,
                int from, int to, std::uint8_t generation);

class HashTables {
public:
    // Allocates for `megabytes`, halving while it does not fit; initialises.
    void allocate(std::size_t megabytes, std::uint64_t physicalBytes = physicalMemoryBytes());
    void release();
    void initialise();
    void clearTransposition();
    // The root moved from `lastRootPly` to `rootPly`: every entry counts as
    // old, its stored ply is shifted by the move of the root, and one whose
    // ply leaves 1..125 has none (125).
    void age(int lastRootPly, int rootPly);
    // Every transposition entry counts as old.
    void markOld();
    int hashFull() const;

    // Aging costs nothing per search: each entry keeps the generation that
    // last wrote or found it, and the table the root ply of each generation
    // and the range the root went through since, so an entry's state is
    // worked out when it is read.
    std::uint8_t generation() const { return generation_; }
    bool isCurrent(const TTEntry& e) const { return e.stamp == generation_; }
    // The entry's ply counted from the current root (125: none).
    int storedPly(const TTEntry& e) const;
    // A probe found the entry: it belongs to the current search.
    void touch(TTEntry& e) {
        e.storedPly = static_cast<std::int8_t>(storedPly(e));
        e.stamp = generation_;
    }

    std::size_t megabytes() const { return megabytes_; }
    std::size_t ttCount() const { return ttCount_; }
    std::size_t evalCount() const { return evalCount_; }
    std::size_t pawnCount() const { return pawnCount_; }
    TTEntry& ttSlot(std::uint32_t key0) { return tt_[key0 % ttCount_]; }
    EvalCacheEntry& evalSlot(std::uint32_t key0) { return eval_[key0 % evalCount_]; }
    PawnCacheEntry& pawnSlot(std::uint32_t key0) { return pawn_[key0 % pawnCount_]; }
    TTEntry* tt() { return tt_.get(); }

private:
    static constexpr int generations = 256;
    void advance(int rootFrame, bool shifted);
    void restartGenerations();
    // Rewrites every entry in the current root's terms, leaving stamps 0 (old)
    // and 1 (current), before the stamps wrap.
    void renumber();

    std::uint8_t generation_ = 1;
    int rootFrame_ = 0;  // the current root ply on the table's own scale
    int frameAt_[generations] = {};
    int highSince_[generations] = {}, lowSince_[generations] = {};
    std::unique_ptr<TTEntry[]> tt_;
    std::unique_ptr<EvalCacheEntry[]> eval_;
    std::unique_ptr<PawnCacheEntry[]> pawn_;
    std::size_t megabytes_ = 0;
    std::size_t ttCount_ = 0, evalCount_ = 0, pawnCount_ = 0;
};

} // namespace keltu
