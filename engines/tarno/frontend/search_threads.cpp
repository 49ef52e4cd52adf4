#include "frontend/search_threads.h"

#include <array>
#include <string>
#include <system_error>
#include <utility>

#include "frontend/output.h"
#include "search/search.h"
#include "search/search_settings.h"

namespace tarno {

namespace {

void MainSearchThreadProc(SearchThread* record)
{
    while (!record->stopRequested.load()) {
        record->start.Wait();
        if (record->stopRequested.load())
            return;
        if (record->whatIf) {
            WhatIfRun run = std::move(*record->whatIf);
            record->whatIf.reset();
            record->search->WhatIf(run.text.c_str(), run.hash, run.restore);
            if (run.cpuCountAfter > 0)
                searchSettings.cpuCount = run.cpuCountAfter;
        } else {
            tarno_support::String move;
            record->search->GetBestMove(move);
        }
        searchSettings.workersPaused = true;
        record->done.Set();
    }
}

void SearchThreadProc(SearchThread* record)
{
    while (!record->stopRequested.load()) {
        record->start.Wait();
        if (record->stopRequested.load())
            return;
        record->search->HelpSearch();
        record->done.Set();
    }
}

// Creates the thread on first use and wakes it; false (record left idle)
// when the system refuses a thread.
bool Wake(SearchThread& record, void (*procedure)(SearchThread*))
{
    if (!record.thread) {
        try {
            record.thread = std::make_unique<std::thread>(procedure, &record);
        } catch (const std::system_error& e) {
            SendOutput(tarno_support::String((std::string("Error: cannot start a search thread: ") + e.what()).c_str()));
            return false;
        }
    }
    record.running = true;
    record.start.Set();
    return true;
}

} // namespace

SearchThread& SearchThreadRecord(int index)
{
    static std::array<SearchThread, kSearchThreadCount>* table = new std::array<SearchThread, kSearchThreadCount>;
    return (*table)[index];
}

void BindSearchThreads()
{
    for (int i = 0; i < kSearchThreadCount; ++i)
        SearchThreadRecord(i).search = &SearchPool(i);
}

void StartSearchThreads(std::optional<WhatIfRun> whatIf)
{
    SearchThread& record = SearchThreadRecord(0);
    if (record.search == nullptr)
        return;
    record.whatIf = std::move(whatIf);
    searchSettings.stopFlag.store(0);
    // Before the main search starts: a search that ends at once pauses the
    // workers for good, even when they are woken after it.
    searchSettings.workersPaused = false;
    record.done.Reset();
    Wake(record, MainSearchThreadProc);
}

int StartWorkerThreads()
{
    if (SearchPool(0).IsStrengthLimited())
        return 0;
    if (!SearchThreadRecord(0).running)
        searchSettings.workersPaused = false; // workers for a run on the calling thread
    int count = 1;
    for (int i = 1; i < searchSettings.cpuCount && i < kSearchThreadCount; ++i) {
        SearchThread& record = SearchThreadRecord(i);
        if (record.search == nullptr)
            continue;
        if (Wake(record, SearchThreadProc))
            count = i + 1;
        else
            break;
    }
    return count;
}

void StopSearchThread(SearchThread& record)
{
    if (record.search == nullptr || !record.running)
        return;
    record.running = false;
    bool ponder = record.search->IsPonderEnabled();
    record.search->DisablePonder();
    record.search->StopSearch();
    searchSettings.workersPaused = true;
    record.done.Wait();
    if (ponder)
        record.search->EnablePonder();
    else
        record.search->DisablePonder();
}

void EndSearchThread(SearchThread& record)
{
    if (record.search == nullptr)
        return;
    record.stopRequested.store(true);
    StopSearchThread(record);
    record.start.Set();
    if (record.thread) {
        record.thread->join();
        record.thread.reset();
    }
}

} // namespace tarno
