#include "search/transposition.h"

#include <cstring>

#include "app/console_io.h"
#include "app/exit_engine.h"
#include "app/settings.h"
#include "search/statistics.h"

namespace torvek {

TranspositionTable HashTable;

namespace {

constexpr int MateBound = 32267;

constexpr int MateScore = 32767;

// A mate score counted from this node. A bound past a mate at the node itself
// (a window edge, not a score) is weakened to the widest mate, which is
// always true and fits the table's 16 bits.
int ToStored(int score, int ply)
{
    if (score > MateBound) score += ply;
    else if (score < -MateBound) score -= ply;
    return score > MateScore ? MateScore : score < -MateScore ? -MateScore : score;
}

int FromStored(int score, int ply)
{
    if (score > MateBound) return score - ply;
    if (score < -MateBound) return score + ply;
    return score;
}

} // namespace

void TranspositionTable::Allocate()
{
    buckets_.reset();
    count_ = 0;
    const std::uint64_t n = EntryCount(sizeof(TableBucket), Settings.HashMB);
    buckets_ = ZeroedArray<TableBucket>(n);
    if (!buckets_) {
        LogOnly("Problem creating main hash table!\n");
        ExitEngine(1);
    }
    count_ = n;
    LogOnly("Allocated %u hash entries = %u bytes\n", static_cast<unsigned>(2 * n),
            static_cast<unsigned>(sizeof(TableBucket) * n));
    used_ = 0;
    std::memset(ageCount_, 0, sizeof ageCount_);
}

int TranspositionTable::Probe(std::uint64_t key, int ply, int beta, int depth, Move& move, int& score,
                              bool& threat, bool& nullAllowed)
{
    ++Stats.hashProbes;
    move = 0;
    threat = false;
    const TableBucket& b = buckets_[Index(key)];
    std::uint32_t info;
    if (b.keyA == key && InfoAge(b.infoA) == age_) {
        info = b.infoA;
        move = b.moveA;
    } else if (b.keyB == key) {
        info = b.infoB;
        move = b.moveB;
    } else {
        return TableMiss;
    }
    ++Stats.hashHits;
    threat = InfoThreat(info);
    const int kind = InfoKind(info);
    if (kind == UpperBound && InfoDepth(info) >= depth - 48 && InfoScore(info) < beta) nullAllowed = false;
    if (InfoDepth(info) < depth) return TableTooShallow;
    score = FromStored(InfoScore(info), ply);
    return kind;
}

void TranspositionTable::Store(std::uint64_t key, int ply, int score, int kind, Move move, bool threat, int depth)
{
    ++Stats.hashStores;
    score = ToStored(score, ply);
    TableBucket& b = buckets_[Index(key)];
    if (InfoDepth(b.infoA) > depth && InfoAge(b.infoA) == age_) {
        if (b.keyB == 0) ++used_;
        b.keyB = key;
        b.moveB = move;
        b.infoB = TableInfo(kind, threat, 0, depth, score);
        return;
    }
    const int oldAge = InfoAge(b.infoA);
    if (oldAge != age_) {
        if (oldAge != 0) --ageCount_[oldAge];
        ++ageCount_[age_];
    }
    b.keyA = key;
    b.moveA = move;
    b.infoA = TableInfo(kind, threat, age_, depth, score);
}

void TranspositionTable::Clear()
{
    if (buckets_) std::memset(static_cast<void*>(buckets_.get()), 0, sizeof(TableBucket) * count_);
    used_ = 0;
    std::memset(ageCount_, 0, sizeof ageCount_);
}

Move TranspositionTable::BestMove(const Position& position) const
{
    const TableBucket& b = buckets_[Index(position.key)];
    if (b.keyA == position.key) return (b.moveA == 0 || position.IsValidHashMove(b.moveA)) ? b.moveA : 0;
    if (b.keyB == position.key && b.moveB != 0 && position.IsValidHashMove(b.moveB)) return b.moveB;
    return 0;
}

unsigned TranspositionTable::FillPermille() const
{
    const double slots = static_cast<double>(count_ + 1);
    const unsigned a = static_cast<unsigned>(1000.0 * used_ / slots);
    const unsigned b = static_cast<unsigned>(1000.0 * ageCount_[age_] / slots);
    return static_cast<unsigned>((a + b) * 0.5);
}

} // namespace torvek
