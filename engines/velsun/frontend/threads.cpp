#include "frontend/threads.h"

#include <cstdio>

#include "frontend/options.h"
#include "platform/console.h"
#include "platform/memory.h"
#include "search/root_search.h"

namespace velsun {

ThreadBlock threadBlocks[MaxThreads];
std::uint64_t evalCacheMask = 0;
std::uint64_t pawnHashMask = 0;
std::uint64_t materialHashMask = 0;

std::int32_t requestedThreads = 1;
int activeThreads = 1;
std::int32_t appliedTableMemory = 128;

std::atomic<std::uint8_t> stopFlags[MaxThreads];
std::atomic<bool> helpersExit{false};
std::mutex helperMutex;
std::condition_variable helperCondition;
SearchLatch searchLatch;

namespace {

std::atomic<int> helpersRunning{0};

template <typename T>
TablePtr<T> allocateTable(std::uint64_t entries)
{
    TablePtr<T> table(static_cast<T*>(std::calloc(entries, sizeof(T))));
    if (!table) {
        std::printf("info string Cannot allocate %llu bytes for the thread tables\n",
                    static_cast<unsigned long long>(entries * sizeof(T)));
        platform::flushOutput();
        std::exit(1);
    }
    // The zeroed pages are mapped now, not during the first search.
    platform::prefaultPages(table.get(), entries * sizeof(T));
    return table;
}

} // namespace

void SearchLatch::arm(int n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    count_ = n;
}

void SearchLatch::countDown()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ > 0 && --count_ == 0)
        opened_.notify_all();
}

void SearchLatch::wait()
{
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait(lock, [this] { return count_ == 0; });
}

int SearchLatch::count()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

std::uint64_t tableEntries(std::uint64_t x)
{
    std::uint64_t half = x / 2;
    std::uint64_t n = 1;
    while (n < half)
        n <<= 1;
    return n;
}

void allocateTablesAndStartHelpers()
{
    for (ThreadBlock& block : threadBlocks) {
        block.evalCacheTable.reset();
        block.pawnHashTable.reset();
        block.materialHashTable.reset();
        block.depthRequest = 0;
        block.wake = false;
    }
    const double bytes = static_cast<double>(options.tableMemory) * (1 << 20);
    const int threads = activeThreads;
    for (int k = 0; k < threads; ++k) {
        std::uint64_t m = tableEntries(static_cast<std::uint64_t>(bytes * 0.03 / threads) / 24);
        if (k == 0)
            threadBlocks[0].materialHashTable = allocateTable<MaterialEntry>(m);
        materialHashMask = m - 1;
        double rest = bytes - 24.0 * static_cast<double>(m);
        std::uint64_t p = tableEntries(static_cast<std::uint64_t>(rest * 0.45 / threads) / 40);
        threadBlocks[k].pawnHashTable = allocateTable<PawnEntry>(p);
        pawnHashMask = p - 1;
        double rest2 = rest - 40.0 * static_cast<double>(p);
        std::uint64_t e = tableEntries(static_cast<std::uint64_t>(rest2 / threads) / 16);
        threadBlocks[k].evalCacheTable = allocateTable<EvalCacheEntry>(e);
        evalCacheMask = e - 1;
    }
    for (int k = 1; k < threads; ++k) {
        helpersRunning.fetch_add(1);
        threadBlocks[k].thread = std::thread(helperThreadMain, k);
    }
}

void stopHelpers()
{
    searchLatch.arm(activeThreads);
    searchLatch.countDown();
    helpersExit = true;
    {
        std::lock_guard<std::mutex> lock(helperMutex);
        for (int k = 1; k < activeThreads; ++k) {
            threadBlocks[k].depthRequest = 0;
            threadBlocks[k].wake = true;
            stopFlags[k] = 1;
        }
        helperCondition.notify_all();
    }
    if (searchLatch.count() > 0)
        searchLatch.wait();
    for (int k = 1; k < activeThreads; ++k)
        if (threadBlocks[k].thread.joinable())
            threadBlocks[k].thread.join();
    helpersExit = false;
}

void resizeThreadPool()
{
    stopHelpers();
    activeThreads = requestedThreads;
    allocateTablesAndStartHelpers();
}

void helperThreadMain(int k)
{
    ThreadBlock& block = threadBlocks[k];
    for (;;) {
        // Whether this wake asks the helper to exit is read with the wake itself: a helper
        // that counted down for the last search must not take a later exit request as its own
        // before it has been woken for it (the caller waits for its count).
        bool exitRequested;
        {
            std::unique_lock<std::mutex> lock(helperMutex);
            helperCondition.wait(lock, [&] { return block.wake; });
            block.wake = false;
            exitRequested = helpersExit;
        }
        // A helper that finishes its depth before being stopped searches it again.
        while (!exitRequested && block.depthRequest > 0) {
            searchDepth(rootData[k].root, block.depthRequest);
            if (helpersExit || stopFlags[k])
                break;
        }
        block.depthRequest = 0;
        searchLatch.countDown();
        if (exitRequested)
            break;
    }
    helpersRunning.fetch_sub(1);
}

int runningHelpers() { return helpersRunning.load(); }

} // namespace velsun
