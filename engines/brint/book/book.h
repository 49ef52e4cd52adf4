#pragma once
// The opening book: a file of positions found through a 65536-bucket index on
// the position's hash key, each with its moves, their game statistics and two
// flags. The engine only reads books.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "board/board.h"

namespace brint {

inline constexpr int kBookBuckets = 65536;
inline constexpr int kMaxBookMoves = 100;
// The two tables of bucket sizes and offsets in front of the buckets.
inline constexpr std::uint64_t kBookIndexBytes = 2ull * kBookBuckets * 4;
inline constexpr int kBookMoveRecordBytes = 20;

enum BookFlag : std::uint32_t { BOOK_AVOID = 1, BOOK_PREFERRED = 2 }; // "??" and "!!"

// One move record of a book position.
struct BookMove {
    std::uint32_t flags = 0;
    std::int32_t wins = 0; // games won by the side that plays the move
    std::int32_t draws = 0;
    std::int32_t losses = 0;
    Move move = 0;
};

struct Book {
    Book() = default;
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;
    ~Book();

    bool usable() const { return file != nullptr; }

    std::uint32_t sizes[kBookBuckets] = {};
    std::uint32_t offsets[kBookBuckets] = {};
    std::FILE* file = nullptr; // null: the book is unusable
    std::uint64_t file_size = 0;
};

// A book, usable when the file opens and its whole index can be read.
std::unique_ptr<Book> book_open(const char* name);

// The moves of the position (at most kMaxBookMoves), in file order; 0 when it
// has none, the book is unusable or its bucket does not fit the file.
// `bucket_size` gets the stored size of the position's bucket.
int book_probe(const Book* book, const Board& board, BookMove* moves, std::uint32_t* bucket_size);

// A candidate move being weighed.
struct BookEntry {
    BookMove record;
    double weight = 0.0;
};

// Weighs the entries for `board` by the options and the avoidlines; logs a
// move flagged both "!!" and "??". Returns the total weight.
double book_weigh(const Board& board, BookEntry* entries, int count);

// The book move for the game board (booklines first, then the book), or 0.
Move book_choose_move();

// The book of the run, opened after the options file.
extern std::unique_ptr<Book> g_book;

} // namespace brint
