#pragma once
// The opening book: 16-byte big-endian records sorted by position key, the
// probe and move choice, the displays, and the in-memory table that book
// building fills.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "board.h"
#include "platform/rand15.h"

namespace cavore {

struct BookEntry {
    std::uint64_t key = 0;
    std::uint16_t move = 0;
    std::uint16_t score = 0;
    std::uint16_t games = 0;
    std::uint16_t side = 0;
};

constexpr std::uint16_t ClassBest = 16485;    // "!!"
constexpr std::uint16_t ClassStrong = 16484;  // "!"
constexpr std::uint16_t ClassedGames = 32766;

struct OpeningBook {
    std::string fileName;
    std::FILE* file = nullptr;
    std::int64_t entryCount = 0;
    bool ownBook = true;
    int minGames = 3;
    int maxPly = 256;
    double minScore = 0;
    bool blackOnly = false, whiteOnly = false;
    int useScore = 1;
    std::int64_t capacity = 0;
    std::vector<BookEntry> entries;
    std::int64_t indexMask = 0;
    std::vector<std::int32_t> index;

    OpeningBook();
    ~OpeningBook();
    OpeningBook(const OpeningBook&) = delete;
    OpeningBook& operator=(const OpeningBook&) = delete;
};

extern OpeningBook book;
extern platform::Rand15 bookRandom;

constexpr const char* DefaultBookFile = "QX_Cavore_3.book";

bool book_open(OpeningBook& b, const char* mode);
void book_close(OpeningBook& b);
std::uint64_t read_integer(int n, std::FILE* file, bool& ok);
void write_integer(int n, std::uint64_t value, std::FILE* file);
bool read_entry(OpeningBook& b, std::int64_t n, BookEntry& e);
void write_entry(OpeningBook& b, std::int64_t n, const BookEntry& e);
std::int64_t findEntry(OpeningBook& b, std::uint64_t key);
bool isClassed(const BookEntry& e);
int entryPercent(const BookEntry& e);

struct BookMove {
    Move move;
    int value;
    std::uint16_t score;  // raw score: tells the classes apart
};
int collectBookMoves(OpeningBook& b, Board& position, std::vector<BookMove>& list);
Move chooseBookMove(OpeningBook& b, Board& position, int play);
void showBookMoves(OpeningBook& b, Board& position);
void bookDrawTest(OpeningBook& b, Board& position);
void bookDrawOnce(OpeningBook& b, Board& position);

void book_alloc(OpeningBook& b);
void resize(OpeningBook& b);
std::int64_t findOrAddEntry(OpeningBook& b, const Board& position, Move move);
void halvePosition(OpeningBook& b, std::uint64_t key);
void book_save(OpeningBook& b, const std::string& fileName);

// Book building and merging (console "makebook", "mergebooks", "help book").
void makebook(OpeningBook& b, const std::string& text);
void mergebooks(const std::string& text);
void showBookHelp();

} // namespace cavore
