#include "pg_show.h"

#include "board.h"
#include "hash.h"
#include "option.h"
#include "protocol.h"

namespace posket {

const entry_t entry_none = {0, 0, 0, 0};

namespace {

constexpr long ENTRY_BYTES = 16;

// Whole entries in the file; a trailing fragment is no entry.
long entry_count(std::FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0) return 0;
    const long size = std::ftell(file);
    return size < 0 ? 0 : size / ENTRY_BYTES;
}

bool read_entry(std::FILE* file, long index, entry_t* entry)
{
    return std::fseek(file, index * ENTRY_BYTES, SEEK_SET) == 0 && entry_from_file(file, entry) == 0;
}

} // namespace

bool int_from_file(std::FILE* file, int length, std::uint64_t* value)
{
    std::uint64_t v = 0;
    for (int i = 0; i < length; ++i) {
        const int c = std::fgetc(file);
        if (c == EOF) return false;
        v = (v << 8) | static_cast<std::uint64_t>(c);
    }
    *value = v;
    return true;
}

int entry_from_file(std::FILE* file, entry_t* entry)
{
    std::uint64_t key, mv, weight, learn;
    if (!int_from_file(file, 8, &key) || !int_from_file(file, 2, &mv) || !int_from_file(file, 2, &weight) ||
        !int_from_file(file, 4, &learn))
        return 1;
    entry->key = key;
    entry->move = static_cast<std::uint16_t>(mv);
    entry->weight = static_cast<std::uint16_t>(weight);
    entry->learn = static_cast<std::uint32_t>(learn);
    return 0;
}

long find_key(std::FILE* file, std::uint64_t key, entry_t* entry)
{
    const long count = entry_count(file);
    entry_t candidate;
    if (count == 0 || !read_entry(file, count - 1, &candidate)) {
        *entry = entry_none;
        entry->key = key + 1;
        return -1;
    }
    long lo = -1, hi = count - 1;
    while (hi - lo > 1) {
        const long mid = (lo + hi) / 2;
        entry_t e;
        if (!read_entry(file, mid, &e)) {
            *entry = entry_none;
            entry->key = key + 1;
            return -1;
        }
        if (e.key < key) {
            lo = mid;
        } else {
            hi = mid;
            candidate = e;
        }
    }
    *entry = candidate;
    return hi;
}

void move_to_string(char text[6], std::uint16_t mv)
{
    const int to_file = mv & 7, to_row = (mv >> 3) & 7, from_file = (mv >> 6) & 7, from_row = (mv >> 9) & 7;
    const int promotion = (mv >> 12) & 7;
    text[0] = static_cast<char>('a' + from_file);
    text[1] = static_cast<char>('1' + from_row);
    text[2] = static_cast<char>('a' + to_file);
    text[3] = static_cast<char>('1' + to_row);
    text[4] = promotion >= 1 && promotion <= 4 ? " nbrq"[promotion] : '\0';
    text[5] = '\0';
    // The layout writes castling as the king taking its rook; a rook on e1/e8 keeps its move.
    const int from = from_file + 8 * (7 - from_row);
    if (text[0] == 'e' && (text[1] == '1' || text[1] == '8') && text[1] == text[3] && piece[from] == KING) {
        if (text[2] == 'h') text[2] = 'g';
        else if (text[2] == 'a') text[2] = 'c';
    }
}

int pg_show(std::uint64_t key, char text[6])
{
    std::FILE* file = std::fopen(OptionUci.book_file.c_str(), "rb");
    if (!file) {
        Print("info string " + OptionUci.book_file + " book is not found\n");
        return 0;
    }
    entry_t entry;
    const long first = find_key(file, key, &entry);
    int found = 0;
    if (first >= 0 && entry.key == key) {
        const long count = entry_count(file);
        entry_t moves[MAX_BOOK_MOVES];
        int n = 0;
        long sum = 0;
        bool too_many = false, short_read = false;
        for (long i = first; i < count; ++i) {
            entry_t e;
            if (!read_entry(file, i, &e)) {
                short_read = true;
                break;
            }
            if (e.key != key) break;
            if (n == MAX_BOOK_MOVES) {
                too_many = true;
                break;
            }
            moves[n++] = e;
            sum += e.weight;
        }
        if (!too_many && !short_read && n > 0 && sum > 0) {
            // Every entry has the same chance; the weights only rule out a position.
            move_to_string(text, moves[rand15() % n].move);
            found = 1;
        }
    }
    std::fclose(file);
    return found;
}

} // namespace posket
