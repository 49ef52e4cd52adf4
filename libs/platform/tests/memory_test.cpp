#include "platform/memory.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

std::size_t pageSize() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

// Pages of [block, block + bytes) the system holds in memory now.
std::size_t residentPages(void* block, std::size_t bytes)
{
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block) / pageSize() * pageSize();
    const std::size_t length = reinterpret_cast<std::uintptr_t>(block) + bytes - start;
    std::vector<unsigned char> flags((length + pageSize() - 1) / pageSize());
    EXPECT_EQ(::mincore(reinterpret_cast<void*>(start), length, flags.data()), 0);
    std::size_t n = 0;
    for (unsigned char f : flags)
        n += f & 1;
    return n;
}

TEST(PrefaultPages, MapsEveryPageOfAFreshBlockAndKeepsItsContents)
{
    const std::size_t bytes = 64u << 20;
    auto* block = static_cast<unsigned char*>(std::calloc(1, bytes));
    ASSERT_NE(block, nullptr);
    const std::size_t pages = bytes / pageSize();
    EXPECT_LT(residentPages(block, bytes), pages / 2) << "a fresh large calloc block is not mapped yet";
    block[12345] = 7;
    platform::prefaultPages(block, bytes);
    EXPECT_GE(residentPages(block, bytes), pages);
    EXPECT_EQ(block[12345], 7);
    EXPECT_EQ(block[0] | block[bytes / 2] | block[bytes - 1], 0);
    std::free(block);
}

TEST(PrefaultPages, AcceptsSmallUnalignedAndEmptyBlocks)
{
    std::vector<unsigned char> bytes(100, 0xAB);
    platform::prefaultPages(bytes.data() + 3, 50);
    for (unsigned char b : bytes)
        EXPECT_EQ(b, 0xAB);
    platform::prefaultPages(nullptr, 0);
}

} // namespace
