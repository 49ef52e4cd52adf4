#include "search/workers.h"

#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "app/engine_state.h"
#include "app/log.h"
#include "app/main_loop.h"
#include "hash/hash_tables.h"
#include "platform/sync.h"
#include "search/parallel.h"
#include "search/search.h"
#include "search/search_state.h"

namespace brint {

namespace {

platform::Event cpus_wait(platform::Event::Reset::Manual, true);
platform::Event cpus_wait_inv(platform::Event::Reset::Manual, false);
platform::Event search_start(platform::Event::Reset::Manual, false);
platform::RecursiveCriticalSection worker_count_lock;
platform::RecursiveCriticalSection wake_lock;
int workers = 0;  // guarded by worker_count_lock; written by the main thread
int arrived = 0;  // guarded by worker_count_lock
int departed = 0; // guarded by worker_count_lock
std::thread threads[kMaxCpus];

// Spins politely: a pause, and now and then a yield so that more workers than
// cores do not starve the searching ones.
void spin_pause(std::uint64_t& spins)
{
    platform::SpinLock::pause();
    if ((++spins & 255) == 0)
        std::this_thread::yield();
}

} // namespace

int worker_count()
{
    std::lock_guard<platform::RecursiveCriticalSection> guard(worker_count_lock);
    return workers;
}

void worker_cpu(int id)
{
    CpuContext* cpu = nullptr;
    {
        std::lock_guard<platform::RecursiveCriticalSection> guard(g_shared_lock);
        cpu = new (std::nothrow) CpuContext();
        if (cpu == nullptr) {
            log_printf("worker_cpu(): couldn't allocate the data of CPU%d. Exiting.\n", id);
            terminate_process(1);
        }
        cpu_init(*cpu, id);
        cpu_table[id] = cpu;
        cpu_hash_resize(*cpu);
        log_printf("worker_cpu(): CPU%d starting.\n", id);
    }
    std::uint64_t spins = 0;
    for (;;) {
        if (!cpu->idle.load(std::memory_order_acquire)) {
            // Only the CPU that completed the last root still holds frames, and it holds them alone.
            give_back_all_frames(*cpu);
            idle_push(*cpu);
        }
        {
            std::lock_guard<platform::RecursiveCriticalSection> guard(worker_count_lock);
            if (++arrived == workers) {
                cpus_wait_inv.reset();
                cpus_wait.set();
            }
        }
        search_start.wait();
        {
            std::lock_guard<platform::RecursiveCriticalSection> guard(worker_count_lock);
            if (++departed == workers) {
                cpus_wait.reset();
                cpus_wait_inv.set();
            }
        }
        wake_lock.enter();
        wake_lock.leave();
        if (cpu->exit.load())
            break;
        // Work handed over before the search was stopped is taken up (and at once
        // given up again), so the shared frames it counts in are left properly.
        if (!g_search.searching.load() && !cpu->work_assigned.load()) {
            while (!g_search.stop.load())
                spin_pause(spins);
            continue;
        }
        for (;;) {
            while (cpu->idle.load(std::memory_order_acquire) && !g_search.stop.load()) {
                ++cpu->stats.idle_spins;
                spin_pause(spins);
            }
            if (g_search.stop.load() && !cpu->work_assigned.load())
                break;
            const std::int32_t v = negascout(*cpu);
            if (g_search.stop.load())
                break;
            if (cpu->left.load()) {
                idle_push(*cpu);
                continue;
            }
            cpu->work_assigned.store(false);
            if (!finish_iteration(*cpu, v))
                break;
            cpu->work_assigned.store(true);
        }
    }
    log_printf("worker_cpu(): CPU%d exiting.\n", id);
    {
        std::lock_guard<platform::RecursiveCriticalSection> guard(g_shared_lock);
        cpu_table[id] = nullptr;
    }
    idle_remove(*cpu);
    cpu_hash_free(*cpu);
    delete cpu;
}

void wake_workers()
{
    if (worker_count() == 0)
        return;
    {
        std::lock_guard<platform::RecursiveCriticalSection> guard(worker_count_lock);
        arrived = 0;
        departed = 0;
    }
    wake_lock.enter();
    search_start.set();
    cpus_wait_inv.wait();
    search_start.reset();
    wake_lock.leave();
}

void wait_for_idle_workers()
{
    if (worker_count() > 0)
        cpus_wait.wait();
}

void game_start_thread(int index)
{
    if (g_search.searching.load()) {
        log_printf("game_start_thread(%d) called during a search.  This should not happen.\n", index);
        return;
    }
    wait_for_idle_workers();
    // The released workers spin until the stop flag is set again below.
    set_stop_flag(false);
    wake_workers();
    {
        std::lock_guard<platform::RecursiveCriticalSection> guard(worker_count_lock);
        ++workers;
        // The new worker is not at the barrier yet.
        cpus_wait.reset();
    }
    set_stop_flag(true);
    log_printf("game_start_thread(%d): spawning worker thread!\n", index);
    try {
        threads[index] = std::thread(worker_cpu, index);
    } catch (const std::system_error& error) {
        log_printf("error starting workers: %d\n", error.code().value());
        terminate_process(1);
    }
    platform::setThreadPriority(g_state.options.nice ? -2 : 0);
    wait_for_idle_workers();
}

void game_stop_thread(int index)
{
    if (g_search.searching.load()) {
        log_printf("game_stop_thread(%d) called during a search.  This should not happen.\n", index);
        return;
    }
    CpuContext* cpu = nullptr;
    {
        std::lock_guard<platform::RecursiveCriticalSection> guard(g_shared_lock);
        cpu = cpu_table[index];
    }
    if (cpu == nullptr || !threads[index].joinable()) {
        log_printf("blah!\n");
        return;
    }
    log_printf("game_stop_thread(): stopping CPU%d\n", index);
    wait_for_idle_workers();
    cpu->exit.store(true);
    set_stop_flag(false);
    wake_workers();
    {
        std::lock_guard<platform::RecursiveCriticalSection> guard(worker_count_lock);
        --workers;
    }
    set_stop_flag(true);
    wait_for_idle_workers();
    set_stop_flag(false);
    threads[index].join();
}

} // namespace brint
