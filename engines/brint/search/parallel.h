#pragma once
// Sharing one search tree between CPUs: the frame pool, the idle list, the
// tree of shared frames, splitting, leaving a shared frame, cut-offs at
// shared frames and abandoning work.

#include <atomic>
#include <cstdint>

#include "search/search_types.h"

namespace brint {

// Frame fields that other CPUs read or write while the frame is shared.
inline std::int32_t shared_load(const std::int32_t& field)
{
    return std::atomic_ref<const std::int32_t>(field).load(std::memory_order_relaxed);
}
inline void shared_store(std::int32_t& field, std::int32_t value)
{
    std::atomic_ref<std::int32_t>(field).store(value, std::memory_order_relaxed);
}
inline void shared_add(std::int32_t& field, std::int32_t n)
{
    std::atomic_ref<std::int32_t>(field).fetch_add(n, std::memory_order_relaxed);
}

// A spin lock on a 32-bit word, taken by exchange.
void spin_acquire(std::uint32_t& word);
inline void spin_release(std::uint32_t& word)
{
    std::atomic_ref<std::uint32_t>(word).store(0, std::memory_order_release);
}

// Frame pool. A frame from the pool is out of the tree with cpus 1.
SearchFrame* get_free_frame(CpuContext& cpu);
// Returns a frame to its owner's pool (the owner's returned list when the owner is another CPU).
void give_back_frame(SearchFrame* frame, CpuContext& cpu);
// Gives back every frame attached to the CPU's stack; it must use them alone.
void give_back_all_frames(CpuContext& cpu);

// Idle list, under its spin lock (which also guards the tree of shared frames).
void idle_push(CpuContext& cpu);
CpuContext* idle_pop();
void idle_remove(CpuContext& cpu);
bool idle_list_empty();
// A quick look without the lock.
bool idle_cpu_waiting();

// Sets the stop flag under the idle-list lock.
void set_stop_flag(bool stop);

// The level of the CPU's stack worth sharing; 0 when none.
int choose_split_level(const CpuContext& cpu);
// Hands every idle CPU a copy of the stack down to `level`; true when the CPU must abandon its work.
bool split(CpuContext& cpu, int level);
// The picker has no move left at the CPU's shared frame: the last CPU there
// finishes the node, every other one gives up its work (left set).
void leave_shared_frame(CpuContext& cpu);
// The CPU's shared frame failed high: stops every CPU below it, waits for
// them, and returns false when this CPU finishes the node; true when it must abandon.
bool shared_cutoff(CpuContext& cpu);
// Gives up all work of the CPU: the board back at the root, the stack empty, left set.
void abandon_work(CpuContext& cpu);

// The joining CPU makes the moves down to its shared frame.
void replay_joined_stack(CpuContext& cpu);

} // namespace brint
