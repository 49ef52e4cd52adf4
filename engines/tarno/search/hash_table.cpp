#include "search/hash_table.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "board/attack_tests.h"
#include "search/search.h"

namespace tarno {

HashTable hashTable;

void HashTable::Resize(int megabytes) { ResizeSlots(static_cast<std::int64_t>(megabytes) * 65536); }

void HashTable::ResizeSlots(std::int64_t n)
{
    n &= ~std::int64_t{1};
    if (n < 2)
        n = 2;
    if (n == slotCount_)
        return;
    slots_.reset();
    slotCount_ = 0;
    while (!(slots_ = std::unique_ptr<HashSlot[]>(new (std::nothrow) HashSlot[n])) && n > 2)
        n = std::max<std::int64_t>(n / 2 & ~std::int64_t{1}, 2);
    if (!slots_)
        slots_.reset(new HashSlot[n]);
    slotCount_ = n;
    Clear();
}

void HashTable::Clear()
{
    for (std::int64_t i = 0; i < slotCount_; ++i)
        slots_[i].data.store(0, std::memory_order_relaxed);
    newEntries_.store(0, std::memory_order_relaxed);
    generation_ = 0;
}

void HashTable::NextGeneration()
{
    generation_ = (generation_ + 0x1000) & 0xf000;
    newEntries_.store(0, std::memory_order_relaxed);
}

void HashTable::Write(std::int64_t index, std::uint32_t keyHigh, std::uint32_t keyLow, std::uint32_t data,
                      BoardMove move)
{
    HashSlot& s = slots_[index];
    s.data.store(data, std::memory_order_relaxed);
    s.move.store(move, std::memory_order_relaxed);
    s.check0.store(keyHigh ^ data, std::memory_order_relaxed);
    s.check1.store(keyLow ^ move, std::memory_order_relaxed);
}

std::uint32_t HashTable::Match(std::int64_t index, std::uint32_t keyHigh, std::uint32_t keyLow, BoardMove& move) const
{
    const HashSlot& s = slots_[index];
    std::uint32_t data = s.data.load(std::memory_order_relaxed);
    move = s.move.load(std::memory_order_relaxed);
    if (data == 0)
        return 0;
    bool matches = s.check0.load(std::memory_order_relaxed) == (data ^ keyHigh) &&
                   s.check1.load(std::memory_order_relaxed) == (move ^ keyLow);
    return matches ? data : 0;
}

int ScoreToHash(int score, int ply)
{
    if (score > kMateBound)
        return score + ply;
    if (score < -kMateBound)
        return score - ply;
    return score;
}

int ScoreFromHash(int stored, int ply)
{
    if (stored > kMateBound)
        return stored - ply;
    if (stored < -kMateBound)
        return stored + ply;
    return stored;
}

namespace {

std::uint32_t BoundOf(int score, int alpha, int beta)
{
    return score <= alpha ? kBoundUpper : score < beta ? kBoundExact : kBoundLower;
}

std::uint32_t ScoreBits(int score) { return static_cast<std::uint32_t>(static_cast<std::uint16_t>(score)) << 16; }

bool GenerationOf(std::uint32_t data, std::uint32_t generation) { return (data & 0xf000) == generation; }

} // namespace

bool HashMoveFits(const Board& b, BoardMove m)
{
    int from = MoveFrom(m), to = MoveTo(m), piece = MovePiece(m), kind = MoveKind(m);
    if (!IsOnBoard(from) || !IsOnBoard(to) || b.codes[from] != piece || piece == kEmpty)
        return false;
    if (IsWhiteCode(piece) != (b.whiteToMove != 0))
        return false;
    if (IsCastlingMove(m)) {
        bool white = piece == kWhiteKing;
        bool kingSide = kind == kWhiteShortCastling || kind == kBlackShortCastling;
        const CastlingSetup& c = castlingSetup;
        int rook = white ? (kingSide ? c.whiteShortRookHome : c.whiteLongRookHome)
                         : (kingSide ? c.blackShortRookHome : c.blackLongRookHome);
        if (from != (white ? c.whiteKingHome : c.blackKingHome) || b.codes[rook] != (white ? kWhiteRook : kBlackRook))
            return false;
        return CanCastle(b, white, kingSide) && (b.attacks[from] & (white ? 0xff00u : 0xffu)) == 0;
    }
    int target = b.codes[to];
    if (target != MoveCaptured(m))
        return false;
    if (kind == kWhiteEnPassant)
        return b.codes[to - 16] == kBlackPawn;
    if (kind == kBlackEnPassant)
        return b.codes[to + 16] == kWhitePawn;
    bool slider = piece >= kWhiteBishop && piece <= kBlackQueen;
    bool pawnPush = (piece == kWhitePawn || piece == kBlackPawn) && FileOf(from) == FileOf(to);
    if (slider || pawnPush) {
        int step = RayStep(from, to);
        if (!IsStep(step))
            return !slider && std::abs(to - from) == 16; // a single pawn step
        for (int s = from + step; s != to; s += step)
            if (b.codes[s] != kEmpty)
                return false;
        if (pawnPush && target != kEmpty)
            return false;
    }
    return true;
}

bool ProbeHashTable(Search& search)
{
    Board& b = search.board;
    PlyState& st = b.Current();
    if (st.excludedMove != 0)
        return false;
    b.CompleteKey();
    std::int64_t bucket = hashTable.BucketOf(st.fullKeyHigh);
    BoardMove move = 0;
    std::uint32_t data = 0;
    HashSlot& first = hashTable.Slot(bucket);
    if (first.data.load(std::memory_order_relaxed) != 0) {
        data = hashTable.Match(bucket, st.fullKeyHigh, st.fullKeyLow, move);
        st.hashMove = move;
        if (data == 0) {
            data = hashTable.Match(bucket + 1, st.fullKeyHigh, st.fullKeyLow, move);
            st.hashMove = data != 0 ? move : 0;
        }
    }
    st.hashEntry = data;
    if (st.hashMove != 0 && !HashMoveFits(b, st.hashMove))
        st.hashMove = 0;
    if (data == 0)
        return false;
    int ply = b.ply;
    if (HashDepth(data) >= st.depth) {
        st.value = ScoreFromHash(HashScore(data), ply);
        std::uint32_t bound = HashBound(data);
        bool cut = st.nodeKind != kPvNode &&
                   (bound == kBoundExact || (bound == kBoundLower && st.value >= st.beta) ||
                    (bound == kBoundUpper && st.value < st.beta && st.value <= st.alpha));
        if (cut) {
            if (ply + 1 < kPvPlies)
                search.pv.cells[search.pv.head[ply + 1]].move = 0;
            search.pv.RecordPvMove(ply, st.hashMove);
            // Refresh the generation of the entry that cut.
            std::int64_t index = bucket;
            BoardMove m;
            if (hashTable.Match(bucket, st.fullKeyHigh, st.fullKeyLow, m) != data)
                index = bucket + 1;
            HashSlot& slot = hashTable.Slot(index);
            std::uint32_t fresh = (data & ~0xf000u) | hashTable.Generation();
            slot.data.store(fresh, std::memory_order_relaxed);
            slot.check0.store(fresh ^ st.fullKeyHigh, std::memory_order_relaxed);
            return true;
        }
    }
    if (data & kThreatBit)
        st.mateThreat = true;
    return false;
}

void StoreHashEntry(Search& search)
{
    Board& b = search.board;
    const PlyState& st = b.Current();
    std::uint32_t gen = hashTable.Generation();
    std::uint32_t data = gen + (st.mateThreat ? kThreatBit : 0) + static_cast<std::uint32_t>(std::min(st.depth, 511)) +
                         BoundOf(st.bestScore, st.entryAlpha, st.beta) + ScoreBits(ScoreToHash(st.bestScore, b.ply));
    std::int64_t bucket = hashTable.BucketOf(st.fullKeyHigh);
    HashSlot& first = hashTable.Slot(bucket);
    HashSlot& second = hashTable.Slot(bucket + 1);
    std::uint32_t firstData = first.data.load(std::memory_order_relaxed);
    if (firstData == 0) {
        hashTable.Write(bucket, st.fullKeyHigh, st.fullKeyLow, data, st.bestMove);
        hashTable.CountNewEntry();
        return;
    }
    bool secondOld = !GenerationOf(second.data.load(std::memory_order_relaxed), gen);
    if (GenerationOf(firstData, gen) && HashDepth(firstData) > st.depth) {
        hashTable.Write(bucket + 1, st.fullKeyHigh, st.fullKeyLow, data, st.bestMove);
        if (secondOld)
            hashTable.CountNewEntry();
        return;
    }
    if (secondOld)
        hashTable.CountNewEntry();
    second.data.store(firstData, std::memory_order_relaxed);
    second.move.store(first.move.load(std::memory_order_relaxed), std::memory_order_relaxed);
    second.check0.store(first.check0.load(std::memory_order_relaxed), std::memory_order_relaxed);
    second.check1.store(first.check1.load(std::memory_order_relaxed), std::memory_order_relaxed);
    hashTable.Write(bucket, st.fullKeyHigh, st.fullKeyLow, data, st.bestMove);
}

void StoreQuiescenceEntry(Search& search)
{
    Board& b = search.board;
    const PlyState& st = b.Current();
    std::uint32_t gen = hashTable.Generation();
    std::uint32_t data = gen + BoundOf(st.bestScore, st.entryAlpha, st.beta) + ScoreBits(ScoreToHash(st.bestScore, b.ply));
    std::int64_t bucket = hashTable.BucketOf(st.fullKeyHigh);
    if (hashTable.Slot(bucket).data.load(std::memory_order_relaxed) == 0) {
        hashTable.Write(bucket, st.fullKeyHigh, st.fullKeyLow, data, st.bestMove);
        hashTable.CountNewEntry();
        return;
    }
    if (!GenerationOf(hashTable.Slot(bucket + 1).data.load(std::memory_order_relaxed), gen))
        hashTable.CountNewEntry();
    hashTable.Write(bucket + 1, st.fullKeyHigh, st.fullKeyLow, data, st.bestMove);
}

void StorePvEntry(std::uint32_t keyHigh, std::uint32_t keyLow, int ply, BoardMove move, int score, int alpha, int beta,
                  int depth)
{
    std::uint32_t gen = hashTable.Generation();
    std::uint32_t data = gen + static_cast<std::uint32_t>(std::min(depth, 511)) + BoundOf(score, alpha, beta) +
                         ScoreBits(ScoreToHash(score, ply));
    std::int64_t bucket = hashTable.BucketOf(keyHigh);
    if (!GenerationOf(hashTable.Slot(bucket).data.load(std::memory_order_relaxed), gen))
        hashTable.CountNewEntry();
    hashTable.Write(bucket, keyHigh, keyLow, data, move);
}

BoardMove ProbeRootHashMove(std::uint32_t keyHigh, std::uint32_t keyLow)
{
    std::int64_t bucket = hashTable.BucketOf(keyHigh);
    BoardMove move = 0;
    if (hashTable.Match(bucket, keyHigh, keyLow, move) != 0)
        return move;
    if (hashTable.Match(bucket + 1, keyHigh, keyLow, move) != 0)
        return move;
    return 0;
}

} // namespace tarno
