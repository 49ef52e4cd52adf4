#pragma once
// The search threads: one record per search object, woken for each search by
// its start event and reporting the end of each search by its done event.

#include <atomic>
#include <memory>
#include <thread>

#include "tarno_support/sync.h"

namespace tarno {

class PonderSearch;

struct SearchThread {
    SearchThread() : start(false, false), done(false, false) {}
    tarno_support::Event start;
    tarno_support::Event done;
    std::atomic<bool> stopRequested{false};
    bool running = false; // written by the input thread only
    PonderSearch* search = nullptr;
    std::unique_ptr<std::thread> thread;
};

inline constexpr int kSearchThreadCount = 12;
SearchThread& SearchThreadRecord(int index);

// Binds record i to search object i.
void BindSearchThreads();
// Wakes (or first creates) the thread of the main search for one search.
void StartSearchThreads();
// Wakes the worker threads 1 .. cpuCount - 1; answers how many threads run, main included.
int StartWorkerThreads();
void StopSearchThread(SearchThread& record);
// Ends the record's thread for good and joins it.
void EndSearchThread(SearchThread& record);

} // namespace tarno
