#pragma once
// The search threads: one record per search object, woken for each search by
// its start event and reporting the end of each search by its done event.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tarno_support/sync.h"

namespace tarno {

class PonderSearch;

// A what-if run handed to the main search thread (see Search::WhatIf).
struct WhatIfRun {
    std::string text;
    bool hash = false;
    bool restore = false;
    int cpuCountAfter = 0; // the CPU count set when the run ends; 0 keeps it
};

struct SearchThread {
    SearchThread() : start(false, false), done(false, false) {}
    tarno_support::Event start;
    tarno_support::Event done;
    std::atomic<bool> stopRequested{false};
    bool running = false; // written by the input thread only
    PonderSearch* search = nullptr;
    std::unique_ptr<std::thread> thread;
    // Set by the input thread before the main thread is woken: this wake runs
    // a what-if instead of a think.
    std::optional<WhatIfRun> whatIf;
};

inline constexpr int kSearchThreadCount = 12;
SearchThread& SearchThreadRecord(int index);

// Binds record i to search object i.
void BindSearchThreads();
// Wakes (or first creates) the thread of the main search for one search, or
// for one what-if run.
void StartSearchThreads(std::optional<WhatIfRun> whatIf = std::nullopt);
// Wakes the worker threads 1 .. cpuCount - 1; answers how many threads run, main included.
int StartWorkerThreads();
void StopSearchThread(SearchThread& record);
// Ends the record's thread for good and joins it.
void EndSearchThread(SearchThread& record);

} // namespace tarno
