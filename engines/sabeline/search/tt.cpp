#include "search/tt.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "io/io.h"
#include "platform/memory.h"
#include "search/control.h"

namespace sabeline {

HashEntry* tt_table = nullptr;
std::uint64_t tt_entries = 0;
std::uint64_t tt_mask = 0;
int tt_megabytes = 4;
std::uint16_t tt_age = 0;

EvalCacheEntry* eval_cache = nullptr;
std::uint64_t eval_cache_hits = 0;

std::uint64_t tt_entries_for(int megabytes)
{
    std::uint64_t n = static_cast<std::uint64_t>(megabytes) * (1u << 20) / sizeof(HashEntry);
    int k = n == 0 ? 0 : std::bit_width(n) - 1;
    if (k == 0)
        return 2048;
    return std::uint64_t{1} << (k + 1);
}

void tt_allocate(std::uint64_t entries)
{
    std::free(tt_table);
    tt_table = nullptr;
    tt_table = static_cast<HashEntry*>(std::calloc(entries, sizeof(HashEntry)));
    if (!tt_table)
        fatal("not enough memory for a transposition table of %llu entries\n",
              static_cast<unsigned long long>(entries));
    // The zeroed pages are mapped now, not during the first search.
    platform::prefaultPages(tt_table, entries * sizeof(HashEntry));
    tt_entries = entries;
    tt_mask = entries - 1;
    tt_age = 0;
}

void tt_resize(int megabytes)
{
    tt_megabytes = megabytes;
    tt_allocate(tt_entries_for(megabytes));
}

void tt_clear()
{
    std::memset(static_cast<void*>(tt_table), 0, tt_entries * sizeof(HashEntry));
    tt_age = 0;
}

void tt_new_search()
{
    ++tt_age;
}

namespace {

std::uint64_t home_of(std::uint64_t key) { return (key >> 32) & tt_mask; }
std::uint64_t window_end(std::uint64_t home) { return home + 4 < tt_entries ? home + 4 : tt_entries; }

} // namespace

HashEntry* tt_probe(std::uint64_t key)
{
    std::uint32_t check = static_cast<std::uint32_t>(key);
    std::uint64_t home = home_of(key);
    for (std::uint64_t i = home; i < window_end(home); ++i) {
        if (tt_table[i].check == check) {
            tt_table[i].age = tt_age;
            return &tt_table[i];
        }
    }
    return nullptr;
}

int score_to_tt(int value, int ply)
{
    if (is_winning_mate(value))
        return value + ply;
    if (is_losing_mate(value))
        return value - ply;
    return value;
}

int score_from_tt(int value, int ply)
{
    if (is_winning_mate(value))
        return value - ply;
    if (is_losing_mate(value))
        return value + ply;
    return value;
}

void tt_store(std::uint64_t key, int depth, int value, Move move, Bound bound, int ply)
{
    value = score_to_tt(value, ply);
    move = move_low(move);
    std::uint32_t check = static_cast<std::uint32_t>(key);
    std::uint64_t home = home_of(key);
    std::uint64_t end = window_end(home);
    for (std::uint64_t i = home; i < end; ++i) {
        HashEntry& e = tt_table[i];
        if (e.check != check)
            continue;
        e.age = tt_age;
        switch (bound) {
        case BOUND_UPPER:
            if (depth < e.upper_depth)
                return;
            e.upper_depth = static_cast<std::uint8_t>(depth);
            e.upper = value;
            if (e.lower_depth != 0 && depth >= e.lower_depth && value < e.lower)
                e.lower = value;
            return;
        case BOUND_LOWER:
            if (depth < e.lower_depth)
                return;
            e.lower = value;
            e.lower_depth = static_cast<std::uint8_t>(depth);
            if (move != 0)
                e.move = move;
            if (depth != 0 && depth >= e.upper_depth && value > e.upper)
                e.upper = value;
            return;
        case BOUND_EXACT:
            if (depth < e.upper_depth)
                return;
            if (move != 0)
                e.move = move;
            e.upper = e.lower = value;
            e.upper_depth = e.lower_depth = static_cast<std::uint8_t>(depth);
            return;
        }
    }

    // No slot holds the key: replace the one worth least keeping.
    std::uint64_t victim = home;
    int best_worth = 0;
    for (std::uint64_t i = home; i < end; ++i) {
        const HashEntry& e = tt_table[i];
        int worth = 32 * static_cast<std::uint16_t>(tt_age - e.age);
        int deepest = e.upper_depth > e.lower_depth ? e.upper_depth : e.lower_depth;
        if (depth > deepest)
            worth += depth - deepest;
        if (i == home)
            best_worth = worth > 0 ? worth : 0;
        else if (worth > best_worth) {
            best_worth = worth;
            victim = i;
        }
    }
    HashEntry& e = tt_table[victim];
    e.check = check;
    e.move = move;
    e.age = tt_age;
    switch (bound) {
    case BOUND_UPPER:
        e.upper = value;
        e.upper_depth = static_cast<std::uint8_t>(depth);
        e.lower = -INFINITE_SCORE;
        e.lower_depth = 0;
        break;
    case BOUND_LOWER:
        e.lower = value;
        e.lower_depth = static_cast<std::uint8_t>(depth);
        e.upper = INFINITE_SCORE;
        e.upper_depth = 0;
        break;
    case BOUND_EXACT:
        e.upper = e.lower = value;
        e.upper_depth = e.lower_depth = static_cast<std::uint8_t>(depth);
        break;
    }
}

void eval_cache_allocate()
{
    if (eval_cache)
        return;
    // One entry more than the mask covers: the last bucket's second slot.
    eval_cache = static_cast<EvalCacheEntry*>(std::calloc(EVAL_CACHE_MASK + 2, sizeof(EvalCacheEntry)));
    if (!eval_cache)
        fatal("not enough memory for the evaluation cache\n");
    platform::prefaultPages(eval_cache, (EVAL_CACHE_MASK + 2) * sizeof(EvalCacheEntry));
}

void eval_cache_reset()
{
    eval_cache_allocate();
    std::memset(static_cast<void*>(eval_cache), 0, (EVAL_CACHE_MASK + 2) * sizeof(EvalCacheEntry));
    eval_cache_hits = 0;
}

EvalCacheEntry* eval_cache_probe(std::uint64_t key)
{
    std::uint32_t home = static_cast<std::uint32_t>(key >> 32) & EVAL_CACHE_MASK;
    if (eval_cache[home].key == key)
        return &eval_cache[home];
    if (eval_cache[home + 1].key == key)
        return &eval_cache[home + 1];
    return nullptr;
}

void eval_cache_store(std::uint64_t key, int value, std::uint64_t info)
{
    std::uint32_t slot = static_cast<std::uint32_t>(key >> 32) & EVAL_CACHE_MASK;
    EvalCacheEntry& home = eval_cache[slot];
    EvalCacheEntry& next = eval_cache[slot + 1];
    if (home.key != key && home.key != 0 && (next.key == key || next.key == 0))
        ++slot;
    eval_cache[slot].key = key;
    eval_cache[slot].value = value;
    eval_cache[slot].info = info;
}

} // namespace sabeline
