#pragma once
// Thread pool: per-thread blocks with their tables, helper threads and the
// latch through which the main thread waits for the end of an iteration.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "eval/table_entries.h"

namespace velsun {

constexpr int MaxThreads = 64;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using TablePtr = std::unique_ptr<T[], FreeDeleter>;

struct ThreadBlock {
    std::thread thread;
    std::atomic<std::int32_t> depthRequest{0};
    bool wake = false;  // guarded by helperMutex
    TablePtr<EvalCacheEntry> evalCacheTable;
    TablePtr<PawnEntry> pawnHashTable;
    TablePtr<MaterialEntry> materialHashTable;  // block 0 only, shared
    std::atomic<std::uint64_t> nodes{0};
    std::int32_t historyTable[2 * 512] = {};  // colour*512 + type*64 + to
};

extern ThreadBlock threadBlocks[MaxThreads];
extern std::uint64_t evalCacheMask;
extern std::uint64_t pawnHashMask;
extern std::uint64_t materialHashMask;

extern std::int32_t requestedThreads;  // the "Threads" option
extern int activeThreads;
extern std::int32_t appliedTableMemory;

extern std::atomic<std::uint8_t> stopFlags[MaxThreads];
extern std::atomic<bool> helpersExit;
extern std::mutex helperMutex;
extern std::condition_variable helperCondition;

class SearchLatch {
public:
    void arm(int n);
    void countDown();
    void wait();
    int count();

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    int count_ = 1;
};
extern SearchLatch searchLatch;

// Smallest power of two not below x / 2 (1 for x below 2).
std::uint64_t tableEntries(std::uint64_t x);

void allocateTablesAndStartHelpers();
void stopHelpers();
void resizeThreadPool();

// Body of helper thread k (1..63).
void helperThreadMain(int k);

// Number of helper threads currently started (for tests).
int runningHelpers();

} // namespace velsun
