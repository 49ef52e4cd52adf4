#include "search/parallel.h"

#include <cstring>
#include <mutex>
#include <thread>

#include "app/log.h"
#include "app/main_loop.h"
#include "board/make_move.h"
#include "platform/sync.h"
#include "search/search_state.h"

namespace brint {

namespace {

// Guards the idle list, the links of the tree of shared frames, the frames'
// cpus and child_count, and the choice to split.
platform::SpinLock idle_lock;
std::atomic<CpuContext*> idle_head{nullptr};

std::int32_t cpus_of(const SearchFrame& f) { return shared_load(f.cpus); }
void add_cpus(SearchFrame& f, std::int32_t n) { shared_add(f.cpus, n); }
bool stopped(const SearchFrame& f)
{
    return std::atomic_ref<const std::uint32_t>(f.stop).load(std::memory_order_relaxed) != 0;
}
void set_stop(SearchFrame& f, bool on)
{
    std::atomic_ref<std::uint32_t>(f.stop).store(on ? 1 : 0, std::memory_order_relaxed);
}

void push_idle_locked(CpuContext& cpu)
{
    cpu.work_assigned.store(false, std::memory_order_relaxed);
    cpu.left.store(false, std::memory_order_relaxed);
    cpu.idle_next = idle_head.load(std::memory_order_relaxed);
    idle_head.store(&cpu, std::memory_order_relaxed);
    cpu.idle.store(true, std::memory_order_release);
}

CpuContext* pop_idle_locked()
{
    CpuContext* cpu = idle_head.load(std::memory_order_relaxed);
    if (cpu != nullptr) {
        idle_head.store(cpu->idle_next, std::memory_order_relaxed);
        cpu->idle_next = nullptr;
    }
    return cpu;
}

// Child slots are searched from 15 down.
int free_slot(const SearchFrame& parent)
{
    for (int i = 15; i >= 0; --i)
        if (parent.children[i] == nullptr)
            return i;
    log_printf("shared frame tree: no free child slot!\n");
    terminate_process(1);
}

int slot_of(const SearchFrame& parent, const SearchFrame* child)
{
    for (int i = 15; i >= 0; --i)
        if (parent.children[i] == child)
            return i;
    return -1;
}

void add_child(SearchFrame& parent, SearchFrame& child)
{
    parent.children[free_slot(parent)] = &child;
    ++parent.child_count;
    child.parent = &parent;
}

// Takes a frame out of the tree; its children move up to its parent.
void remove_from_tree(SearchFrame& f)
{
    SearchFrame* parent = f.parent;
    if (parent != nullptr) {
        const int slot = slot_of(*parent, &f);
        if (slot >= 0) {
            parent->children[slot] = nullptr;
            --parent->child_count;
        }
    }
    for (SearchFrame*& child : f.children) {
        if (child == nullptr)
            continue;
        if (parent != nullptr)
            add_child(*parent, *child);
        else
            child->parent = nullptr;
        child = nullptr;
    }
    f.child_count = 0;
    f.parent = nullptr;
}

void stop_subtree(SearchFrame& f)
{
    set_stop(f, true);
    for (SearchFrame* child : f.children)
        if (child != nullptr)
            stop_subtree(*child);
}

// Ends the CPU's part of the search: the frames of levels below `keep_level`
// go back to their pools, the levels down to it are left to the CPUs that
// still use them; the board goes back to the root.
void drop_work(CpuContext& cpu, int keep_level)
{
    for (int level = 0; level < kStackLevels; ++level) {
        SearchFrame*& frame = cpu.stack[level].frame;
        if (frame != nullptr && level > keep_level)
            give_back_frame(frame, cpu);
        frame = nullptr;
    }
    while (cpu.board.stack_pos > cpu.root_stack_pos)
        unmake_move(cpu.board);
    cpu.stack_index = -1;
    cpu.shared_frame = nullptr;
    cpu.left.store(true);
}

int level_of(const CpuContext& cpu, const SearchFrame* frame)
{
    for (int level = cpu.stack_index; level >= 0; --level)
        if (cpu.stack[level].frame == frame)
            return level;
    // Not in this stack: keep every level rather than free a frame in use.
    return kStackLevels;
}

// Nothing is left to come from the main picker of a frame.
bool picker_exhausted(const SearchFrame& f)
{
    switch (f.phase) {
    case 4:
        return f.move_count - f.next_index + f.bad_count == 0;
    case 5:
        return f.bad_count - f.next_index == 0;
    case 7:
        return f.move_count - f.next_index == 0;
    default:
        return false;
    }
}

// With the idle-list lock held: when the frame is stopped, releases the lock
// and gives up the CPU's work.
bool given_up_at(CpuContext& cpu, const SearchFrame* f)
{
    if (f == nullptr || !stopped(*f))
        return false;
    idle_lock.unlock();
    abandon_work(cpu);
    return true;
}

} // namespace

void spin_acquire(std::uint32_t& word)
{
    std::atomic_ref<std::uint32_t> lock(word);
    while (lock.exchange(1, std::memory_order_acquire) != 0) {
        while (lock.load(std::memory_order_relaxed) != 0)
            platform::SpinLock::pause();
    }
}

SearchFrame* get_free_frame(CpuContext& cpu)
{
    if (cpu.free_list == nullptr) {
        spin_acquire(cpu.returned_lock);
        cpu.free_list = cpu.returned_list;
        cpu.returned_list = nullptr;
        spin_release(cpu.returned_lock);
    }
    SearchFrame* f = cpu.free_list;
    if (f == nullptr) {
        log_printf("get_free_frame(): free list empty!\n");
        terminate_process(1);
    }
    cpu.free_list = f->next;
    f->next = nullptr;
    for (SearchFrame*& child : f->children)
        child = nullptr;
    f->parent = nullptr;
    f->child_count = 0;
    set_stop(*f, false);
    shared_store(f->cpus, 1);
    return f;
}

void give_back_frame(SearchFrame* frame, CpuContext& cpu)
{
    CpuContext* owner = frame->owner;
    if (owner == &cpu) {
        frame->next = cpu.free_list;
        cpu.free_list = frame;
        return;
    }
    spin_acquire(owner->returned_lock);
    frame->next = owner->returned_list;
    owner->returned_list = frame;
    spin_release(owner->returned_lock);
}

void give_back_all_frames(CpuContext& cpu)
{
    for (PlyEntry& entry : cpu.stack) {
        if (entry.frame != nullptr)
            give_back_frame(entry.frame, cpu);
        entry.frame = nullptr;
    }
}

void idle_push(CpuContext& cpu)
{
    std::lock_guard<platform::SpinLock> guard(idle_lock);
    push_idle_locked(cpu);
}

CpuContext* idle_pop()
{
    std::lock_guard<platform::SpinLock> guard(idle_lock);
    return pop_idle_locked();
}

void idle_remove(CpuContext& cpu)
{
    std::lock_guard<platform::SpinLock> guard(idle_lock);
    CpuContext* previous = nullptr;
    for (CpuContext* c = idle_head.load(std::memory_order_relaxed); c != nullptr; previous = c, c = c->idle_next) {
        if (c != &cpu)
            continue;
        if (previous == nullptr)
            idle_head.store(c->idle_next, std::memory_order_relaxed);
        else
            previous->idle_next = c->idle_next;
        c->idle_next = nullptr;
        return;
    }
}

bool idle_list_empty()
{
    std::lock_guard<platform::SpinLock> guard(idle_lock);
    return idle_head.load(std::memory_order_relaxed) == nullptr;
}

bool idle_cpu_waiting() { return idle_head.load(std::memory_order_relaxed) != nullptr; }

void set_stop_flag(bool stop)
{
    std::lock_guard<platform::SpinLock> guard(idle_lock);
    g_search.stop.store(stop);
}

int choose_split_level(const CpuContext& cpu)
{
    int best_level = 0;
    int best_value = 999;
    for (int level = 1; level <= cpu.stack_index; ++level) {
        SearchFrame& f = *cpu.stack[level].frame;
        if (f.depth < 16)
            break;
        spin_acquire(f.lock);
        const bool exhausted = picker_exhausted(f);
        spin_release(f.lock);
        const std::int32_t legal = shared_load(f.legal_count);
        int value;
        if (exhausted || legal <= 1)
            value = 1000;
        else if (f.tt_bound == 1 || legal >= 5)
            value = f.ply;
        else
            value = f.ply + 100;
        if (value < best_value) {
            best_value = value;
            best_level = level;
        }
    }
    return best_level;
}

bool split(CpuContext& cpu, int level)
{
    idle_lock.lock();
    if (g_search.stop.load()) {
        idle_lock.unlock();
        abandon_work(cpu);
        return true;
    }
    if (given_up_at(cpu, cpu.shared_frame))
        return true;
    if (idle_head.load(std::memory_order_relaxed) == nullptr) {
        idle_lock.unlock();
        return false;
    }
    SearchFrame& f = *cpu.stack[level].frame;
    if (f.parent == nullptr && f.child_count == 0 && cpus_of(f) <= 1) {
        SearchFrame* s = cpu.shared_frame;
        if (s == nullptr) {
            cpu.shared_frame = &f;
        } else if (s->ply < f.ply) {
            add_child(*s, f);
            cpu.shared_frame = &f;
        } else if (s->ply > f.ply) {
            // f takes the place of the highest frame above s that is still deeper than f.
            SearchFrame* t = s;
            while (t->parent != nullptr && t->parent->ply > f.ply)
                t = t->parent;
            SearchFrame* parent = t->parent;
            f.parent = parent;
            if (parent != nullptr)
                parent->children[slot_of(*parent, t)] = &f;
            t->parent = &f;
            f.children[0] = t;
            f.child_count = 1;
        }
    }
    const int killer_levels = cpu.stack_index > 8 ? (cpu.stack_index < kStackLevels ? cpu.stack_index : kStackLevels) : 8;
    while (CpuContext* helper = pop_idle_locked()) {
        helper->stack_index = level;
        std::memcpy(static_cast<void*>(helper->stack), cpu.stack, static_cast<std::size_t>(level + 1) * sizeof(PlyEntry));
        std::memcpy(static_cast<void*>(helper->killers), cpu.killers,
                    static_cast<std::size_t>(killer_levels) * sizeof cpu.killers[0]);
        helper->root_stack_pos = cpu.root_stack_pos;
        helper->shared_frame = &f;
        helper->join_pending = true;
        helper->work_assigned.store(true, std::memory_order_relaxed);
        add_cpus(f, 1);
        helper->idle.store(false, std::memory_order_release);
    }
    idle_lock.unlock();
    ++cpu.stats.splits;
    return false;
}

void replay_joined_stack(CpuContext& cpu)
{
    cpu.join_pending = false;
    for (int level = 0; level < cpu.stack_index; ++level)
        make_move(cpu.board, cpu.stack[level].move);
}

void leave_shared_frame(CpuContext& cpu)
{
    SearchFrame& f = *cpu.shared_frame;
    idle_lock.lock();
    if (given_up_at(cpu, &f))
        return;
    if (cpus_of(f) == 1) {
        // The last CPU here finishes the node.
        SearchFrame* parent = f.parent;
        remove_from_tree(f);
        cpu.shared_frame = parent;
        idle_lock.unlock();
        return;
    }
    add_cpus(f, -1);
    if (cpus_of(f) == 1 && f.child_count == 1)
        remove_from_tree(f);
    idle_lock.unlock();
    drop_work(cpu, cpu.stack_index);
}

bool shared_cutoff(CpuContext& cpu)
{
    SearchFrame& f = *cpu.shared_frame;
    idle_lock.lock();
    if (given_up_at(cpu, &f))
        return true;
    stop_subtree(f);
    cpu.stats.aborts += static_cast<std::uint64_t>(cpus_of(f) - 1);
    idle_lock.unlock();
    // The others see the stop flag at their next node and give up.
    std::uint64_t spins = 0;
    while (std::atomic_ref<const std::int32_t>(f.cpus).load(std::memory_order_acquire) > 1) {
        platform::SpinLock::pause();
        if ((++spins & 255) == 0)
            std::this_thread::yield();
    }
    idle_lock.lock();
    SearchFrame* parent = f.parent;
    // Out of the tree before anything else: an abandoned frame must not stay linked.
    remove_from_tree(f);
    set_stop(f, false);
    cpu.shared_frame = parent;
    if (given_up_at(cpu, parent))
        return true;
    idle_lock.unlock();
    return false;
}

void abandon_work(CpuContext& cpu)
{
    // The lowest frame that other CPUs still work at keeps its levels.
    const SearchFrame* still_used = nullptr;
    {
        std::lock_guard<platform::SpinLock> guard(idle_lock);
        SearchFrame* s = cpu.shared_frame;
        while (s != nullptr) {
            add_cpus(*s, -1);
            if (cpus_of(*s) > 0) {
                still_used = s;
                break;
            }
            SearchFrame* parent = s->parent;
            remove_from_tree(*s);
            s = parent;
        }
    }
    drop_work(cpu, still_used != nullptr ? level_of(cpu, still_used) : -1);
}

} // namespace brint
