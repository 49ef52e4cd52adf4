#include "engine/hash_tables.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <new>

#include "board/board.h"
#include "platform/memory.h"

namespace keltu {

std::uint64_t physicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return UINT64_MAX;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::size_t fittingHashMegabytes(std::size_t requested, std::uint64_t physicalBytes) {
    std::size_t mb = requested < 1 ? 1 : requested;
    while (mb > 1 && static_cast<std::uint64_t>(mb) * bytesPerMb > physicalBytes / 2) mb /= 2;
    return mb;
}

int scoreToTable(int score, int ply) {
    if (score > scoreLimit) return score + ply;
    if (score < -scoreLimit) return score - ply;
    return score;
}

int scoreFromTable(int stored, int ply) {
    if (stored > scoreLimit) return stored - ply;
    if (stored < -scoreLimit) return stored + ply;
    return stored;
}

void storeEntry(TTEntry& entry, const Board& board, int depth, int ply, int score, int bound,
                int from, int to, std::uint8_t generation) {
    score = scoreToTable(score, ply);
    if (entry.key1 == board.hashKey[1] && entry.key2 == board.hashKey[2] &&
        entry.depth == static_cast<std::uint8_t>(depth) &&
        entry.score == static_cast<std::int16_t>(score) &&
        ((entry.bound == BOUND_LOWER && bound == BOUND_UPPER) ||
         (entry.bound == BOUND_UPPER && bound == BOUND_LOWER)))
        bound = BOUND_EXACT;
    entry.key1 = board.hashKey[1];
    entry.key2 = board.hashKey[2];
    entry.bound = static_cast<std::uint8_t>(bound);
    entry.depth = static_cast<std::uint8_t>(depth);
    entry.score = static_cast<std::int16_t>(score);
    entry.moveFrom = static_cast<std::int8_t>(from);
    entry.moveTo = static_cast<std::int8_t>(to);
    entry.storedPly = static_cast<std::int8_t>(ply);
    entry.stamp = generation;
}

void HashTables::allocate(std::size_t megabytes, std::uint64_t physicalBytes) {
    release();
    std::size_t mb = fittingHashMegabytes(megabytes, physicalBytes);
    for (;;) {
        tt_.reset(new (std::nothrow) TTEntry[ttEntriesPerMb * mb]);
        eval_.reset(new (std::nothrow) EvalCacheEntry[evalEntriesPerMb * mb]);
        pawn_.reset(new (std::nothrow) PawnCacheEntry[pawnEntriesPerMb * mb]);
        if ((tt_ && eval_ && pawn_) || mb == 1) break;
        release();
        mb /= 2;
    }
    if (!tt_ || !eval_ || !pawn_) throw std::bad_alloc();
    megabytes_ = mb;
    ttCount_ = ttEntriesPerMb * mb;
    evalCount_ = evalEntriesPerMb * mb;
    pawnCount_ = pawnEntriesPerMb * mb;
    // Every page mapped at once, not one fault per page while the entries are
    // set or during the first search; then one pass sets the entries.
    platform::prefaultPages(tt_.get(), ttCount_ * sizeof(TTEntry));
    platform::prefaultPages(eval_.get(), evalCount_ * sizeof(EvalCacheEntry));
    platform::prefaultPages(pawn_.get(), pawnCount_ * sizeof(PawnCacheEntry));
    initialise();
}

void HashTables::release() {
    tt_.reset();
    eval_.reset();
    pawn_.reset();
    ttCount_ = evalCount_ = pawnCount_ = 0;
}

void HashTables::initialise() {
    for (std::size_t i = 0; i < ttCount_; ++i)
        tt_[i] = TTEntry{0xFFFFFFFFu, 0xFFFFFFFFu, 0, BOUND_NONE, 1, 0, 0, 125, 0};
    for (std::size_t i = 0; i < evalCount_; ++i) eval_[i] = EvalCacheEntry{0xFFFFFFFFu, 0, {-1, -1}};
    for (std::size_t i = 0; i < pawnCount_; ++i) pawn_[i] = PawnCacheEntry{0xFFFFFFFFu, {-1, -1}};
    restartGenerations();
}

void HashTables::clearTransposition() {
    for (std::size_t i = 0; i < ttCount_; ++i) {
        tt_[i].key1 = 0xFFFFFFFFu;
        tt_[i].storedPly = 125;
        tt_[i].stamp = 0;
    }
    restartGenerations();
}

void HashTables::restartGenerations() {
    generation_ = 1;
    for (int g = 0; g < generations; ++g) {
        frameAt_[g] = rootFrame_;
        highSince_[g] = INT_MIN;
        lowSince_[g] = INT_MAX;
    }
}

int HashTables::storedPly(const TTEntry& e) const {
    const int ply = e.storedPly;
    if (ply == 125 || e.stamp == generation_) return ply;
    const int atStore = ply + frameAt_[e.stamp];
    // Each shift of the root since the store took the ply out of 1..125.
    if (highSince_[e.stamp] != INT_MIN && (atStore - highSince_[e.stamp] < 1 || atStore - lowSince_[e.stamp] > 125))
        return 125;
    return atStore - rootFrame_;
}

void HashTables::advance(int rootFrame, bool shifted) {
    if (generation_ == generations - 1) renumber();
    const int next = generation_ + 1;
    if (shifted)
        for (int g = 0; g < generations; ++g) {
            highSince_[g] = std::max(highSince_[g], rootFrame);
            lowSince_[g] = std::min(lowSince_[g], rootFrame);
        }
    frameAt_[next] = rootFrame;
    highSince_[next] = INT_MIN;
    lowSince_[next] = INT_MAX;
    generation_ = static_cast<std::uint8_t>(next);
    rootFrame_ = rootFrame;
}

void HashTables::renumber() {
    for (std::size_t i = 0; i < ttCount_; ++i) {
        TTEntry& e = tt_[i];
        e.storedPly = static_cast<std::int8_t>(storedPly(e));
        e.stamp = e.stamp == generation_ ? 1 : 0;
    }
    restartGenerations();
}

void HashTables::age(int lastRootPly, int rootPly) { advance(rootFrame_ + rootPly - lastRootPly, true); }

void HashTables::markOld() { advance(rootFrame_, false); }

int HashTables::hashFull() const {
    if (ttCount_ == 0) return 0;
    std::size_t used = 0;
    for (std::size_t i = 0; i < ttCount_; ++i)
        if (static_cast<std::int32_t>(tt_[i].key1) >= 0) ++used;
    return static_cast<int>(used * 1000 / ttCount_);
}

} // namespace keltu
