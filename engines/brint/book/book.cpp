#include "book/book.h"

#include <algorithm>
#include <vector>

#include "app/engine_state.h"
#include "app/log.h"
#include "board/movegen.h"
#include "board/text.h"
#include "platform/clock.h"

namespace brint {

std::unique_ptr<Book> g_book;

namespace {

std::uint32_t le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::int32_t le32_signed(const unsigned char* p) { return static_cast<std::int32_t>(le32(p)); }

bool read_table(std::FILE* file, std::uint32_t* table)
{
    std::vector<unsigned char> bytes(kBookBuckets * 4);
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return false;
    for (int i = 0; i < kBookBuckets; ++i)
        table[i] = le32(&bytes[4 * i]);
    return true;
}

std::int64_t games_of(const BookMove& m)
{
    return std::int64_t{m.wins} + m.draws + m.losses;
}

bool is_legal(const Move* legal, int count, Move move)
{
    return std::find(legal, legal + count, move) != legal + count;
}

} // namespace

Book::~Book()
{
    if (file != nullptr)
        std::fclose(file);
}

std::unique_ptr<Book> book_open(const char* name)
{
    auto book = std::make_unique<Book>();
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr)
        return book;
    if (!read_table(file, book->sizes) || !read_table(file, book->offsets) || std::fseek(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        return book;
    }
    const long end = std::ftell(file);
    book->file_size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    book->file = file;
    return book;
}

int book_probe(const Book* book, const Board& board, BookMove* moves, std::uint32_t* bucket_size)
{
    *bucket_size = 0;
    if (book == nullptr || !book->usable())
        return 0;
    const unsigned bucket = static_cast<unsigned>(board.hash_key & 0xffff);
    const std::uint32_t size = book->sizes[bucket];
    const std::uint64_t offset = book->offsets[bucket];
    *bucket_size = size;
    // The bucket must lie inside the file and hold at least its position count.
    if (size < 4 || offset + size > book->file_size)
        return 0;
    std::vector<unsigned char> bytes(size);
    if (std::fseek(book->file, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, size, book->file) != size)
        return 0;
    // Every position takes at least its key and move count.
    const std::int32_t count = le32_signed(bytes.data());
    if (count < 0 || 4 + std::uint64_t(count) * 12 > size)
        return 0;
    std::uint64_t at = 4;
    for (std::int32_t i = 0; i < count; ++i) {
        if (at + 12 > size)
            return 0;
        const std::uint64_t key = le32(&bytes[at]) | std::uint64_t{le32(&bytes[at + 4])} << 32;
        const std::int32_t n = le32_signed(&bytes[at + 8]);
        at += 12;
        if (n < 0 || at + std::uint64_t(n) * kBookMoveRecordBytes > size)
            return 0;
        if (key != board.hash_key) {
            at += std::uint64_t(n) * kBookMoveRecordBytes;
            continue;
        }
        if (n > kMaxBookMoves)
            return 0;
        for (std::int32_t j = 0; j < n; ++j) {
            const unsigned char* r = &bytes[at + std::uint64_t(j) * kBookMoveRecordBytes];
            moves[j] = BookMove{le32(r), le32_signed(r + 4), le32_signed(r + 8), le32_signed(r + 12), le32(r + 16)};
        }
        return n;
    }
    return 0;
}

double book_weigh(const Board& board, BookEntry* entries, int count)
{
    const Options& options = g_state.options;
    bool preferred = false;
    for (int i = 0; i < count; ++i)
        preferred = preferred || (entries[i].record.flags & BOOK_PREFERRED) != 0;
    for (int i = 0; i < count; ++i)
        entries[i].weight = 0.0;
    if (!preferred && options.book_require_human_move)
        return 0.0;
    double total = 0.0;
    for (int i = 0; i < count; ++i) {
        BookEntry& e = entries[i];
        const BookMove& m = e.record;
        if ((m.flags & BOOK_AVOID) != 0) {
            if ((m.flags & BOOK_PREFERRED) != 0)
                log_printf("Move %s is marked with both !! and ?? flags.  I will avoid this move.  You probably ought "
                           "to fix this.\n",
                           move_text(m.move));
            continue;
        }
        const bool human = (m.flags & BOOK_PREFERRED) != 0;
        std::int64_t wins = m.wins;
        if (preferred) {
            if (!human)
                continue;
            wins = std::max<std::int64_t>(wins, 1);
        } else if (games_of(m) < options.book_min_count || m.wins <= 0) {
            continue;
        }
        const double games = static_cast<double>(wins + m.draws + m.losses);
        double p = (2.0 * static_cast<double>(wins) + m.draws) / std::max(1.0, 2.0 * games);
        for (int k = 0; k < options.avoidline_count; ++k)
            if (options.avoidlines[k].key == board.hash_key && options.avoidlines[k].move == m.move)
                p = 0.0;
        if (!preferred && p < options.book_min_win_percent / 100.0)
            continue;
        e.weight = p * p * games;
        total += e.weight;
    }
    return total;
}

Move book_choose_move()
{
    Board& board = g_state.board;
    const Options& options = g_state.options;
    const std::uint64_t start = platform::monotonicMs();
    auto elapsed = [&] { return static_cast<int>(platform::monotonicMs() - start); };
    // A move that is not legal here (a broken book, a key shared by two
    // positions) is never offered.
    Move legal[kMaxMoves];
    const int legal_count = legal_moves(board, legal);

    BookEntry entries[kMaxBookMoves];
    int count = 0;
    for (int i = 0; i < options.bookline_count && count < kMaxBookMoves; ++i) {
        const LineOfPlay& line = options.booklines[i];
        if (line.key == board.hash_key && is_legal(legal, legal_count, line.move))
            entries[count++] = BookEntry{BookMove{BOOK_PREFERRED, 1, 0, 0, line.move}, 1.0};
    }
    const bool from_booklines = count > 0;
    std::uint32_t bucket_size = 0;
    double total = static_cast<double>(count);
    if (!from_booklines) {
        BookMove moves[kMaxBookMoves];
        const int found = book_probe(g_book.get(), board, moves, &bucket_size);
        for (int i = 0; i < found; ++i)
            if (is_legal(legal, legal_count, moves[i].move))
                entries[count++] = BookEntry{moves[i], 0.0};
        if (count == 0) {
            log_printf("Book Lookup failed (0 entries / %d bytes / %d ms)\n\n", static_cast<int>(bucket_size),
                       elapsed());
            return 0;
        }
        total = book_weigh(board, entries, count);
    }

    Move chosen = 0;
    if (total > 0.0) {
        const int r = g_random.next();
        double x = r * total / platform::Rand15::kMax;
        // Moves without weight are never chosen; rounding can leave x above 0
        // after the last one, which then takes the last weighted move.
        for (int i = 0; i < count; ++i) {
            if (entries[i].weight <= 0.0)
                continue;
            chosen = entries[i].record.move;
            x -= entries[i].weight;
            if (x <= 0.0)
                break;
        }
        if (from_booklines)
            log_printf("Found %d booklines.  Selected %s\n", count, move_text(chosen));
        else
            log_printf("Probed book successfully (%d entries / %d bytes / %d ms). Selected move %s\n", count,
                       static_cast<int>(bucket_size), elapsed(), move_text(chosen));
    } else {
        log_printf("Probed book successfully (%d entries / %d bytes / %d ms) but limits removed all moves.\n", count,
                   static_cast<int>(bucket_size), elapsed());
    }

    const double base = total > 0.0 ? total : 1e9;
    for (int i = 0; i < count; ++i) {
        const BookMove& m = entries[i].record;
        const char* mark = (m.flags & BOOK_AVOID) ? "??" : (m.flags & BOOK_PREFERRED) ? "!!" : "  ";
        const double games = static_cast<double>(games_of(m));
        const float score =
            static_cast<float>((200.0 * m.wins + 100.0 * m.draws) / std::max(1.0, 2.0 * games));
        log_printf("%-6s %5.1f%% %s [%5.1f%%, +%d, -%d, =%d]\n", move_text(m.move), 100.0 * entries[i].weight / base,
                   mark, static_cast<double>(score), m.wins, m.losses, m.draws);
    }
    log_printf("\n");
    return chosen;
}

} // namespace brint
