#include "hash.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/clock.h"
#include "platform/memory.h"
#include "wbthink.h"

namespace zebb {

std::uint32_t ZobristKey[12][78];
std::uint32_t SideKey = 0;
bool HashEnabled = false;
int HashSizeMb = 0;
int HashBlockCount = 0;
std::uint32_t HashEntries = 0;
int HashAge = 0;
int HashWrites = 0;
std::uint32_t RandomSeed = 0;

namespace {

HashEntry** Blocks = nullptr;
HashEntry* Store = nullptr;

void PackBoard(std::uint32_t words[8]) {
    for (int f = 1; f <= 8; ++f) {
        std::uint32_t w = 0;
        for (int r = 1; r <= 8; ++r) w |= static_cast<std::uint32_t>(Board[10 * f + r] & 15) << (32 - 4 * r);
        words[f - 1] = w;
    }
}

std::uint8_t FlagsByte(int context) {
    return static_cast<std::uint8_t>((SideToMove << 5) | (QueenSideLost[kWhite] << 4) | (QueenSideLost[kBlack] << 3) |
                                     (KingSideLost[kWhite] << 2) | (KingSideLost[kBlack] << 1) | (context & 1));
}

std::uint32_t BucketIndex() { return (HashKey % HashEntries) & ~1u; }

void FillEntry(HashEntry& e, int context) {
    e.key = HashKey;
    std::uint32_t words[8];
    PackBoard(words);
    std::memcpy(e.board, words, sizeof words);
    e.flags = FlagsByte(context);
    e.ep = static_cast<std::uint8_t>(EpFile);
}

} // namespace

HashEntry& HashSlot(std::uint32_t index) { return Blocks[index / kBlockEntries][index % kBlockEntries]; }

std::uint32_t RandomStep() {
    RandomSeed = RandomSeed * 134775813u + 1u;
    return RandomSeed;
}

std::uint32_t RandomBelow(std::uint32_t n) {
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(RandomStep()) * n) >> 32);
}

void HashInit(int& sizeMb) {
    HashFree();
    if (sizeMb < 0) sizeMb = 0;
    if (sizeMb > 1023) sizeMb = 1023;
    HashEnabled = sizeMb != 0;
    std::int64_t blocks = static_cast<std::int64_t>(sizeMb) * 1048576 / 65520 + 1;
    Blocks = new HashEntry*[kMaxBlocks]();
    // All blocks in one allocation, mapped at once, then filled in one pass
    // with copies of an empty block. Fewer blocks when the memory is not there.
    int made = static_cast<int>(blocks);
    while (made > 0 && (Store = static_cast<HashEntry*>(
                            std::malloc(static_cast<std::size_t>(made) * kBlockEntries * sizeof(HashEntry)))) == nullptr)
        made /= 2;
    if (Store != nullptr) {
        constexpr std::size_t kBlockBytes = kBlockEntries * sizeof(HashEntry);
        platform::prefaultPages(Store, static_cast<std::size_t>(made) * kBlockBytes);
        static HashEntry empty[kBlockEntries];
        for (HashEntry& e : empty) {
            std::memset(&e, 0, sizeof e);
            e.age = kAgeEmpty;
        }
        for (int b = 0; b < made; ++b) {
            Blocks[b] = Store + static_cast<std::size_t>(b) * kBlockEntries;
            std::memcpy(Blocks[b], empty, kBlockBytes);
        }
    }
    if (made == 0) {
        // Not even one block: the table stays off.
        HashEnabled = false;
        sizeMb = 0;
    } else if (made < blocks) {
        sizeMb = static_cast<int>((static_cast<std::int64_t>(made - 1) * 65520) / 1048576);
        HashEnabled = sizeMb != 0;
    }
    HashSizeMb = sizeMb;
    HashBlockCount = made;
    HashEntries = static_cast<std::uint32_t>(made) * kBlockEntries;
    HashAge = 0;
    RandomSeed = 0;
    for (int code = 0; code < 12; ++code)
        for (int sq = 0; sq < 78; ++sq) ZobristKey[code][sq] = RandomStep() & 0x7fffffffu;
    SideKey = RandomStep() & 0x7fffffffu;
    // Reseeded from the UTC time of day in milliseconds.
    RandomSeed = static_cast<std::uint32_t>(platform::wallClockMs() % 86400000);
}

void HashFree() {
    if (Blocks == nullptr) return;
    std::free(Store);
    Store = nullptr;
    delete[] Blocks;
    Blocks = nullptr;
    HashEntries = 0;
    HashBlockCount = 0;
    HashEnabled = false;
}

void ComputeHashKey() {
    HashKey = 0;
    for (int sq = 11; sq <= 88; ++sq)
        if (OnBoard[sq] && Board[sq] != 0) HashKey ^= Key(Board[sq], sq);
    if (SideToMove == kBlack) HashKey ^= SideKey;
}

void HashAgeStep10() { HashAge = HashAge > 233 ? 0 : HashAge + 10; }
void HashAgeStep1() { HashAge = HashAge > 252 ? 0 : HashAge + 1; }
void HashAgeBack() { HashAge = HashAge <= 0 ? 253 : HashAge - 1; }

bool HashProbe(int context, int needed, int beta, int alpha, int& value, int& entryDepth) {
    if (!HashEnabled || WeakLevel != 0 || HashEntries == 0) return false;
    const std::uint32_t index = BucketIndex();
    HashEntry* e = nullptr;
    for (std::uint32_t k = 0; k < 2; ++k)
        if (HashSlot(index + k).key == HashKey) {
            e = &HashSlot(index + k);
            break;
        }
    if (e == nullptr) return false;
    if (e->age != kAgeLearned && !(e->age <= HashAge && e->age >= HashAge - 9)) return false;
    std::uint32_t words[8];
    PackBoard(words);
    if (std::memcmp(words, e->board, sizeof words) != 0 || e->flags != FlagsByte(context) || e->ep != EpFile)
        return false;
    if (e->age != kAgeLearned) e->age = static_cast<std::uint8_t>(HashAge);
    BestMoveHint[Ply][0] = e->hintFrom;
    BestMoveHint[Ply][1] = e->hintTo;
    if (e->hintFrom != 0) entryDepth = e->depth;
    const int stored = e->value;
    if (e->bound != BoundLower && stored < beta - 11) NullForbidden = true;
    StaticEval[Ply] = e->staticEval;
    if (IsPv[Ply]) return false;
    const int need = needed > 0 ? needed : (FullWidthQuiesce[Ply] ? 0 : -1);
    if (e->depth < need) return false;
    bool hit = false;
    if (e->bound == BoundExact) hit = true;
    else if (e->bound == BoundUpper) hit = stored <= alpha;
    else hit = stored >= beta;
    if (!hit) return false;
    if (e->bound != BoundLower && stored <= alpha && e->enteredDepth >= ChildDepth[Ply]) DrawStop[Ply] = 1;
    value = stored;
    return true;
}

void HashStore(int value, int alpha, int beta, int context, int depth) {
    if (!HashEnabled || HashEntries == 0) return;
    const std::uint32_t index = BucketIndex();
    for (std::uint32_t k = 0; k < 2; ++k) {
        HashEntry& e = HashSlot(index + k);
        const bool sameKey = e.key == HashKey;
        // A kept even slot passes to the odd one; the odd slot is overwritten.
        const bool even = k == 0;
        if (e.age == HashAge && depth < e.depth) {
            if (sameKey) return;
            if (even) continue;
        }
        if (e.age == kAgeLearned) {
            if (sameKey) return;
            if (even) continue;
        }
        const std::uint8_t bound = value <= alpha ? BoundUpper : (value >= beta ? BoundLower : BoundExact);
        if (e.age == HashAge && depth == e.depth && e.bound == BoundExact) {
            if (sameKey) return;
            if (even) continue;
        }
        if (e.age != HashAge) ++HashWrites;
        FillEntry(e, context);
        e.depth = static_cast<std::int16_t>(depth);
        e.enteredDepth = static_cast<std::int16_t>(DepthDone[Ply]);
        e.age = static_cast<std::uint8_t>(HashAge);
        e.hintFrom = BestMoveHint[Ply][0];
        e.hintTo = BestMoveHint[Ply][1];
        e.staticEval = StaticEval[Ply];
        int stored = bound == BoundUpper ? alpha : (bound == BoundLower ? beta : value);
        std::uint8_t b = bound;
        if (stored > 32000) {
            if (b == BoundUpper) stored = 32767;
            else {
                b = BoundLower;
                stored = 32000;
            }
        } else if (stored < -32000) {
            if (b == BoundLower) stored = -32768;
            else {
                b = BoundUpper;
                stored = -32000;
            }
        }
        e.bound = b;
        e.value = static_cast<std::int16_t>(stored);
        return;
    }
}

void StoreLearned(int value, int depth) {
    if (!HashEnabled || depth <= 0 || HashEntries == 0) return;
    HashEntry& e = HashSlot(BucketIndex());
    FillEntry(e, 0);
    e.depth = static_cast<std::int16_t>(depth);
    e.enteredDepth = static_cast<std::int16_t>(depth - 1);
    e.age = kAgeLearned;
    e.hintFrom = e.hintTo = 0;
    e.staticEval = 12345;
    e.bound = BoundExact;
    e.value = static_cast<std::int16_t>(value);
}

} // namespace zebb
