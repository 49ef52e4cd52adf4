#include "hash/hash_tables.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "app/engine_state.h"
#include "app/log.h"
#include "app/main_loop.h"
#include "app/options.h"
#include "board/attacks.h"
#include "board/keys.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/text.h"
#include "platform/memory.h"

namespace brint {

TranspositionTable g_trans_table;
CpuContext* cpu_table[kMaxCpus];

namespace {

std::uint32_t load(const std::uint32_t& word)
{
    return std::atomic_ref<const std::uint32_t>(word).load(std::memory_order_relaxed);
}

void store(std::uint32_t& word, std::uint32_t value)
{
    std::atomic_ref<std::uint32_t>(word).store(value, std::memory_order_relaxed);
}

std::int64_t power_of_two_below(std::int64_t n)
{
    if (n <= 0)
        return 0;
    std::int64_t p = 1;
    while (p <= n / 2)
        p *= 2;
    return p;
}

// Entry count of a table of `size` bytes; at least one entry.
std::uint32_t entries_for(std::int64_t size, int entry_size)
{
    const std::int64_t count = power_of_two_below(power_of_two_below(size) / entry_size);
    return static_cast<std::uint32_t>(count < 1 ? 1 : count);
}

bool matches(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2, std::uint32_t w3, std::uint64_t key)
{
    const std::uint32_t low = static_cast<std::uint32_t>(key);
    const std::uint32_t high = static_cast<std::uint32_t>(key >> 32);
    return (w1 ^ w3) == high && ((w0 ^ w2) & 0xFFFF0000u) == (low & 0xFFFF0000u);
}

std::uint32_t* bucket_of(std::uint64_t key)
{
    return g_trans_table.words +
           static_cast<std::size_t>(static_cast<std::uint32_t>(key) & g_trans_table.mask) * kTtBucketEntries *
               kTtEntryWords;
}

SearchFrame& top_frame(CpuContext& cpu) { return *cpu.stack[cpu.stack_index].frame; }

// The matching entry of a position: its check and data words; false when none.
bool find_entry(std::uint64_t key, std::uint64_t* check, std::uint64_t* data)
{
    if (g_trans_table.words == nullptr)
        return false;
    std::uint32_t* bucket = bucket_of(key);
    for (int i = 0; i < kTtBucketEntries; ++i) {
        std::uint32_t* e = bucket + i * kTtEntryWords;
        const std::uint32_t w0 = load(e[0]), w1 = load(e[1]), w2 = load(e[2]), w3 = load(e[3]);
        if (matches(w0, w1, w2, w3, key)) {
            *data = w2 | (std::uint64_t{w3} << 32);
            *check = (w0 ^ w2) | (std::uint64_t{w1 ^ w3} << 32);
            return true;
        }
    }
    return false;
}

Move unpack_move(std::uint64_t data) { return static_cast<Move>(data >> 44) & 0xFFFFFu; }

void write_entry(std::uint32_t* e, std::uint64_t check, std::uint64_t data)
{
    const std::uint32_t d_low = static_cast<std::uint32_t>(data), d_high = static_cast<std::uint32_t>(data >> 32);
    store(e[0], static_cast<std::uint32_t>(check) ^ d_low);
    store(e[1], static_cast<std::uint32_t>(check >> 32) ^ d_high);
    store(e[2], d_low);
    store(e[3], d_high);
}

std::int64_t clamp(std::int64_t v, std::int64_t low, std::int64_t high) { return v < low ? low : (v > high ? high : v); }

bool eval_probe(EvalTable& table, std::uint64_t key, std::uint32_t* buffer)
{
    if (table.words == nullptr) {
        std::memset(buffer, 0, kEvalEntryWords * sizeof(std::uint32_t));
        return false;
    }
    const std::uint32_t* entry = table.words + static_cast<std::size_t>(eval_table_index(key, table.mask)) * kEvalEntryWords;
    std::memcpy(buffer, entry, kEvalEntryWords * sizeof(std::uint32_t));
    return (buffer[0] ^ buffer[2]) == static_cast<std::uint32_t>(key) &&
           (buffer[1] ^ buffer[3]) == static_cast<std::uint32_t>(key >> 32);
}

} // namespace

void* hash_reallocate(std::int64_t size, void* old_table, int entry_size, const char* name, std::uint32_t* count,
                      std::uint32_t* mask)
{
    std::int64_t bytes = power_of_two_below(size);
    if (bytes != size)
        log_printf("hash_reallocate(): trimming bytes to power of two (%s -> %s)\n", unit_text(size).c_str(),
                   unit_text(bytes).c_str());
    *count = entries_for(size, entry_size);
    *mask = *count - 1;
    hash_free(old_table);
    // Never less than one entry: a tiny size still gives a usable table.
    if (bytes < entry_size)
        bytes = entry_size;
    const std::int64_t rounded = (bytes + 63) / 64 * 64;
    // The block is aligned by hand and the raw pointer kept just before it.
    const std::size_t raw_bytes = static_cast<std::size_t>(rounded) + 64 + sizeof(void*);
    void* raw = std::calloc(1, raw_bytes);
    if (raw == nullptr) {
        log_printf("hash_reallocate(): Couldn't allocate %lld bytes for the %s table. Fatal error. Exiting.\n",
                   static_cast<long long>(bytes), name);
        terminate_process(-1);
    }
    // The zeroed pages are mapped now, not during the first search.
    platform::prefaultPages(raw, raw_bytes);
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
    void* table = reinterpret_cast<void*>((start + 63) & ~std::uintptr_t{63});
    static_cast<void**>(table)[-1] = raw;
    log_printf("hash_reallocate(): Allocated %s table: %s\n", name, unit_text(bytes).c_str());
    return table;
}

void hash_free(void* table)
{
    if (table != nullptr)
        std::free(static_cast<void**>(table)[-1]);
}

void cpu_hash_resize(CpuContext& cpu)
{
    const Options& options = g_state.options;
    if (cpu.pawn_table.words == nullptr || entries_for(options.phash, kEvalEntryWords * 4) != cpu.pawn_table.count)
        cpu.pawn_table.words = static_cast<std::uint32_t*>(hash_reallocate(
            options.phash, cpu.pawn_table.words, kEvalEntryWords * 4, "pawn hash", &cpu.pawn_table.count,
            &cpu.pawn_table.mask));
    if (cpu.king_table.words == nullptr || entries_for(options.khash, kEvalEntryWords * 4) != cpu.king_table.count)
        cpu.king_table.words = static_cast<std::uint32_t*>(hash_reallocate(
            options.khash, cpu.king_table.words, kEvalEntryWords * 4, "king hash", &cpu.king_table.count,
            &cpu.king_table.mask));
}

void cpu_hash_free(CpuContext& cpu)
{
    hash_free(cpu.pawn_table.words);
    hash_free(cpu.king_table.words);
    cpu.pawn_table = EvalTable{};
    cpu.king_table = EvalTable{};
}

void hash_resize()
{
    std::lock_guard<platform::RecursiveCriticalSection> guard(g_shared_lock);
    const int bucket_bytes = kTtBucketEntries * kTtEntryWords * 4;
    if (g_trans_table.words == nullptr || entries_for(g_state.options.hash, bucket_bytes) != g_trans_table.bucket_count)
        g_trans_table.words = static_cast<std::uint32_t*>(hash_reallocate(g_state.options.hash, g_trans_table.words,
                                                                          bucket_bytes, "transposition",
                                                                          &g_trans_table.bucket_count,
                                                                          &g_trans_table.mask));
    for (CpuContext* cpu : cpu_table)
        if (cpu != nullptr)
            cpu_hash_resize(*cpu);
}

void trans_table_compress(const CpuContext& cpu, const SearchFrame& frame, std::uint64_t* check,
                          std::uint64_t* data)
{
    const std::int32_t bound = frame.best_score <= frame.alpha ? 1 : (frame.best_score >= frame.beta ? 2 : 3);
    if (frame.best_move != 0 && !pseudo_legal(cpu.board, frame.best_move)) {
        const std::string board = board_sprint(cpu.board, false);
        log_printf("%s\nCPU%d: trying to store illegal best move! (%s)\n", board.c_str(), cpu.id,
                   move_text(frame.best_move));
        stack_dump(&cpu, "trans_table_compress", "b_trans_table", 587);
        terminate_process(1);
    }
    const std::int32_t ply = frame.ply;
    std::int64_t score = clamp(frame.best_score, ply - 10000, 10000 - ply);
    if (score > 9500)
        score += ply;
    else if (score < -9500)
        score -= ply;
    const std::int64_t depth_field = clamp(frame.depth + 12, 0, 511);
    const std::int64_t eval_field = clamp(frame.static_eval, -10000, 10000) + 10000;
    const std::int64_t score_field = clamp(score + 10000, 0, 32767);
    *data = (std::uint64_t{frame.best_move & 0xFFFFFu} << 44) | (static_cast<std::uint64_t>(eval_field) << 29) |
            (static_cast<std::uint64_t>(score_field) << 14) | (static_cast<std::uint64_t>(depth_field) << 5) |
            (std::uint64_t{frame.one_reply ? 1u : 0u} << 4) | (std::uint64_t{frame.mate_threat ? 1u : 0u} << 3) |
            (g_trans_table.age & 7);
    const std::uint64_t key = cpu.board.hash_key;
    *check = (key & 0xFFFFFFFF00000000ULL) | (key & 0xFFFF0000ULL) | (std::uint64_t{frame.singular ? 1u : 0u} << 2) |
             static_cast<std::uint64_t>(bound);
}

bool tt_probe(CpuContext& cpu)
{
    SearchFrame& f = top_frame(cpu);
    ++cpu.counters.tt_probes;
    std::uint64_t check = 0, data = 0;
    if (!find_entry(cpu.board.hash_key, &check, &data)) {
        f.static_eval = -10000;
        f.tt_depth = -12;
        f.tt_bound = 0;
        f.tt_move = 0;
        f.singular = f.one_reply = f.mate_threat = 0;
        return false;
    }
    ++cpu.counters.tt_hits;
    f.tt_bound = static_cast<std::int32_t>(check & 3);
    f.singular = static_cast<std::int32_t>((check >> 2) & 1);
    f.mate_threat = static_cast<std::int32_t>((data >> 3) & 1);
    f.one_reply = static_cast<std::int32_t>((data >> 4) & 1);
    f.tt_depth = static_cast<std::int32_t>((data >> 5) & 511) - 12;
    f.tt_score = static_cast<std::int32_t>((data >> 14) & 32767) - 10000;
    f.static_eval = static_cast<std::int32_t>((data >> 29) & 32767) - 10000;
    f.tt_move = unpack_move(data);
    if (f.tt_move != 0)
        f.tt_move |= static_cast<Move>(cpu.board.square[move_to(f.tt_move)]) << 20;
    if (f.tt_score > 9500)
        f.tt_score -= f.ply;
    else if (f.tt_score < -9500)
        f.tt_score += f.ply;
    if (f.no_cutoff || (f.ply == 0 && (f.tt_move == 0 || !pseudo_legal(cpu.board, f.tt_move))))
        return false;
    const bool cutoff = (f.tt_bound == 3 && f.tt_depth >= f.depth) ||
                        (f.tt_bound == 2 && f.tt_score >= f.beta && (f.tt_depth >= f.depth || f.tt_score >= 9500)) ||
                        (f.tt_bound == 1 && f.tt_depth >= f.depth && f.tt_score <= f.alpha);
    if (!cutoff)
        return false;
    ++cpu.counters.tt_cutoffs;
    f.best_score = f.tt_score;
    return true;
}

void tt_store(CpuContext& cpu)
{
    if (g_trans_table.words == nullptr)
        return;
    const SearchFrame& f = top_frame(cpu);
    std::uint64_t check = 0, data = 0;
    trans_table_compress(cpu, f, &check, &data);
    const std::uint64_t key = cpu.board.hash_key;
    std::uint32_t* bucket = bucket_of(key);
    for (int i = 0; i < kTtBucketEntries; ++i) {
        std::uint32_t* e = bucket + i * kTtEntryWords;
        const std::uint32_t w0 = load(e[0]), w1 = load(e[1]), w2 = load(e[2]), w3 = load(e[3]);
        if (!matches(w0, w1, w2, w3, key))
            continue;
        const std::int32_t stored_depth = static_cast<std::int32_t>((w2 >> 5) & 511) - 12;
        if (stored_depth > f.depth && f.ply > 0) {
            const std::uint32_t new_w2 = (w2 & ~7u) | (g_trans_table.age & 7);
            store(e[0], w0 ^ w2 ^ new_w2);
            store(e[2], new_w2);
        } else {
            write_entry(e, check, data);
        }
        return;
    }
    int victim = 0;
    int lowest = 1000;
    for (int i = 0; i < kTtBucketEntries; ++i) {
        const std::uint32_t w2 = load(bucket[i * kTtEntryWords + 2]);
        const int value = (w2 & 7) == (g_trans_table.age & 7) ? static_cast<int>((w2 >> 5) & 511) - 12 : -500;
        if (value < lowest) {
            lowest = value;
            victim = i;
        }
    }
    write_entry(bucket + victim * kTtEntryWords, check, data);
}

int pv_walk(CpuContext& cpu, IterationRecord& record)
{
    Board& board = cpu.board;
    std::uint64_t seen[kMaxPv];
    int count = 0;
    int made = 0;
    while (count < kMaxPv) {
        std::uint64_t check = 0, data = 0;
        if (!find_entry(board.hash_key, &check, &data))
            break;
        Move move = unpack_move(data);
        if (move == 0)
            break;
        move |= static_cast<Move>(board.square[move_to(move)]) << 20;
        Move word = move;
        if (check & 4)
            word |= 1u << 31;
        if (data & 8)
            word |= 1u << 30;
        record.pv[count] = word;
        bool cycle = false;
        for (int i = 0; i < count; ++i)
            cycle = cycle || seen[i] == board.hash_key;
        if (cycle)
            break;
        seen[count] = board.hash_key;
        // A colliding entry may hold a move that does not fit this position.
        if (!pseudo_legal(board, move))
            break;
        const int mover = board.turn;
        make_move(board, move);
        ++made;
        if (in_check(board, mover))
            break;
        ++count;
    }
    while (made-- > 0)
        unmake_move(board);
    record.pv_length = count;
    return count;
}

std::uint64_t king_key(const Board& b)
{
    return b.pawn_key ^ PieceKey[b.king_square[BLACK]][BKING] ^ PieceKey[b.king_square[WHITE]][WKING];
}

std::uint32_t eval_table_index(std::uint64_t key, std::uint32_t mask)
{
    const std::uint32_t lo = static_cast<std::uint32_t>(key), hi = static_cast<std::uint32_t>(key >> 32);
    return (((hi << 10) | (lo >> 22)) ^ (hi >> 12) ^ lo) & mask;
}

bool pawn_probe(CpuContext& cpu, std::uint32_t* buffer)
{
    ++cpu.counters.pawn_probes;
    const bool hit = eval_probe(cpu.pawn_table, cpu.board.pawn_key, buffer);
    cpu.counters.pawn_hits += hit;
    return hit;
}

bool king_probe(CpuContext& cpu, std::uint32_t* buffer)
{
    ++cpu.counters.king_probes;
    const bool hit = eval_probe(cpu.king_table, king_key(cpu.board), buffer);
    cpu.counters.king_hits += hit;
    return hit;
}

void eval_table_store(EvalTable& table, std::uint64_t key, std::uint32_t* buffer)
{
    if (table.words == nullptr)
        return;
    buffer[0] = static_cast<std::uint32_t>(key) ^ buffer[2];
    buffer[1] = static_cast<std::uint32_t>(key >> 32) ^ buffer[3];
    std::memcpy(table.words + static_cast<std::size_t>(eval_table_index(key, table.mask)) * kEvalEntryWords, buffer,
                kEvalEntryWords * sizeof(std::uint32_t));
}

} // namespace brint
