#include "tablebase/tablebase.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "app/engine_state.h"
#include "app/log.h"
#include "board/bitboard.h"
#include "search/search_types.h"
#include "tablebase/cache.h"
#include "tablebase/catalogue.h"
#include "tablebase/datacomp/file_info.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"
#include "tablebase/signature.h"
#include "tablebase/square_list.h"

namespace brint {

namespace tb = ::tablebase_brint;

namespace {

// The buffer handed to the library and the size last configured.
std::unique_ptr<std::uint8_t[]> cache_buffer;
std::int32_t cache_size = 0;
// Written between searches, read by every CPU.
std::atomic<std::int32_t> max_men{0};

constexpr std::size_t kMaxPath = sizeof(Options::tbpath) - 1;

void log_memory_line()
{
    const std::uint64_t bytes = tb::decompressionBytes;
    log_printf("tablebase_init(): TB indices & decompression using %dkb of memory\n",
               static_cast<int>((bytes + 1023) / 1024));
}

// Turns the library's cache off before the buffer goes.
void release_cache()
{
    tb::CloseTablebaseFiles();
    tb::InitTablebaseCache(nullptr, 0);
    cache_buffer.reset();
}

// One colour's men as the index functions read them: words 1-5 the pawns to
// queens, each square shifted in at the bottom, lowest square first; word 6
// the king.
tb::PackedSideSquares packed_squares(const Board& b, int colour)
{
    tb::PackedSideSquares side{};
    for (int type = PAWN; type <= QUEEN; ++type) {
        Bitboard set = b.pieces[make_piece(type, colour)];
        std::int32_t list = 0;
        for (int n = 0; set != 0 && n < 5; ++n)
            list = list * 64 + pop_lowest(set);
        side.entry[type] = list;
    }
    side.entry[tb::kPackedKingEntry] = b.king_square[colour];
    return side;
}

} // namespace

void tablebase_reset()
{
    tb::CloseTablebaseFiles();
    tb::InitTablebaseCache(nullptr, 0);
    cache_buffer.reset();
    cache_size = 0;
    max_men.store(0, std::memory_order_relaxed);
}

std::int32_t tablebase_max_men() { return max_men.load(std::memory_order_relaxed); }

void tablebase_init(std::int32_t enable, const char* path, std::int32_t size)
{
    Options& options = g_state.options;
    options.usetb = enable;
    if (!enable) {
        log_printf("tablebase_init(): Nalimov tablebases disabled.\n");
        if (cache_buffer) {
            log_printf("tablebase_init(): Freeing %d previously allocated bytes\n", cache_size);
            release_cache();
        }
        options.tbpath[0] = '\0';
        max_men.store(tb::InitTablebases(""), std::memory_order_relaxed);
        log_memory_line();
        return;
    }
    // File names are case-sensitive here: two folders may differ only by case.
    // A path beyond the buffer is compared as it would be kept.
    std::size_t length = std::strlen(path);
    if (length > kMaxPath)
        length = kMaxPath;
    if (length != std::strlen(options.tbpath) || std::memcmp(path, options.tbpath, length) != 0) {
        std::memmove(options.tbpath, path, length);
        options.tbpath[length] = '\0';
        log_printf("tablebase_init(): searching for Nalimov tablebases at path \"%s\"\n", options.tbpath);
        max_men.store(tb::InitTablebases(options.tbpath), std::memory_order_relaxed);
        log_printf("tablebase_init(): found TBs with up to %d pieces.\n", tablebase_max_men());
        log_memory_line();
    }
    if (size == cache_size && !(size > 0 && !cache_buffer))
        return;
    if (size != cache_size && cache_buffer) {
        release_cache();
        log_printf("tablebase_init(): freed %d bytes of old TB cache\n", cache_size);
    }
    cache_size = size;
    if (size <= 0)
        return;
    cache_buffer.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]);
    if (!cache_buffer) {
        log_printf("tablebase_init(): couldn't allocate %d bytes for the tablebase cache (%s).\n", size,
                   std::strerror(ENOMEM));
        return;
    }
    tb::InitTablebaseCache(cache_buffer.get(), static_cast<std::uint32_t>(size));
    log_printf("tablebase_init(): allocated %d bytes for the tablebase cache.\n", size);
}

namespace {

// The library's value of the position; `read` tells whether a table was read.
std::int32_t probe_position(const Board& b, bool* read)
{
    *read = false;
    tb::TablebaseSignature counts{};
    for (int type = PAWN; type <= QUEEN; ++type) {
        counts.count[type - 1] = population_count(b.pieces[make_piece(type, WHITE)]);
        counts.count[type + 4] = population_count(b.pieces[make_piece(type, BLACK)]);
    }
    int table = tb::LookupTablebase(counts);
    if (table == 0)
        return kTablebaseNoValue;
    tb::PackedSideSquares first = packed_squares(b, WHITE);
    tb::PackedSideSquares second = packed_squares(b, BLACK);
    int side = b.turn == BLACK ? 1 : 0;
    int reversed = 0;
    if (table < 0) {
        table = -table;
        std::swap(first, second);
        side = b.turn == WHITE ? 1 : 0;
        reversed = 1;
    }
    if (!tb::TablebaseRegistered(table, side))
        return kTablebaseNoValue;
    const std::int32_t ep = b.ep_square != 0 ? b.ep_square : tb::kNoEnPassant;
    const std::uint64_t index = tb::TablebaseDescriptors[table].indexFunction[side](&first, &second, ep, reversed);
    *read = true;
    return tb::ProbeTablebase(table, side, index);
}

} // namespace

std::int32_t tablebase_value(const Board& board)
{
    bool read = false;
    return probe_position(board, &read);
}

bool tablebase_score(std::int32_t v, std::int32_t ply, std::int32_t* score)
{
    if (v == kTablebaseNoValue)
        return false;
    *score = v > 0 ? 2 * v - ply - 55533 : v < 0 ? 2 * v + ply + 55532 : 0;
    return true;
}

int tb_probe(CpuContext& cpu)
{
    SearchFrame& f = *cpu.stack[cpu.stack_index].frame;
    const Board& b = cpu.board;
    const Options& options = g_state.options;
    const std::int32_t men =
        b.pawn_count[WHITE] + b.pawn_count[BLACK] + b.piece_count[WHITE] + b.piece_count[BLACK] + 2;
    if (!options.usetb || f.depth < options.tb_min_depth || men > tablebase_max_men() || f.ply < 4 ||
        b.castle != 0)
        return 0;
    ++cpu.stats.tb_probes;
    bool read = false;
    const std::int32_t v = probe_position(b, &read);
    if (read)
        ++cpu.stats.tb_hits;
    return tablebase_score(v, f.ply, &f.best_score) ? 1 : 0;
}

} // namespace brint
