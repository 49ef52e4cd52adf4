#pragma once
// Opening book lookups in a file of 16-byte big-endian entries sorted by key.

#include <cstdint>
#include <cstdio>
#include <string>

namespace posket {

struct entry_t {
    std::uint64_t key;
    std::uint16_t move;
    std::uint16_t weight;
    std::uint32_t learn;
};
extern const entry_t entry_none;

// Most entries one position may have; a position with more gets no move.
constexpr int MAX_BOOK_MOVES = 100;

// 0 when an entry was read at the file's position, 1 at its end (a short read).
int entry_from_file(std::FILE* file, entry_t* entry);
// Index of the first entry whose key is not below `key` (the last entry when
// all are below) with that entry in `entry`; -1 and a non-matching entry when
// the file holds no whole entry.
long find_key(std::FILE* file, std::uint64_t key, entry_t* entry);
// Coordinate text of a book move; a king on e1/e8 taking its rook castles.
void move_to_string(char text[6], std::uint16_t move);
// 1 and the move text when the book has a move for the key, else 0.
int pg_show(std::uint64_t key, char text[6]);
// A big-endian integer of `length` bytes; false on a short read.
bool int_from_file(std::FILE* file, int length, std::uint64_t* value);

} // namespace posket
