#pragma once
// Zeroed arrays for the hash tables, sized from a setting in megabytes.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/memory.h"

namespace torvek {

// The smallest power of two N with entrySize * N > megabytes * 524288.
inline std::uint64_t EntryCount(std::uint64_t entrySize, std::uint64_t megabytes)
{
    const std::uint64_t half = megabytes * 524288;
    std::uint64_t n = 1;
    while (entrySize * n <= half) n *= 2;
    return n;
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// `count` zeroed entries, or an empty pointer when the memory cannot be had.
// Every page is mapped before a search uses it.
template <typename T>
std::unique_ptr<T[], FreeDeleter> ZeroedArray(std::uint64_t count)
{
    std::unique_ptr<T[], FreeDeleter> table(static_cast<T*>(std::calloc(count, sizeof(T))));
    if (table)
        platform::prefaultPages(table.get(), count * sizeof(T));
    return table;
}

} // namespace torvek
