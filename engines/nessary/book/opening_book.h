#pragma once
// The main book "Nessary.book" and the style book "NVstyle.book": one file format of
// 40-byte records keyed by the whole board and the side to move, searched in the
// open file. The style book is built from annotated move text by "convert".

#include "moves/generate.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace nessary {

inline constexpr size_t kBookRecordBytes = 40;
inline constexpr size_t kBookKeyBytes = 33;
inline constexpr char kBookHeaderText[] = "Book for chess engine Nessary";
inline constexpr char kMainBookFile[] = "Nessary.book";
inline constexpr char kStyleBookFile[] = "NVstyle.book";

// Style-book categories (of the position reached by the annotated move).
enum BookCategory : uint8_t {
    GoodForWhite = 0, GoodForBlack = 1, Neutral = 2, Excellent = 4, NotInBook = 255
};

struct BookRecord {
    // a1, b1, ..., h8 two to a byte: first square in the low nibble.
    std::array<uint8_t, 32> squares{};
    uint8_t side = 0;
    uint8_t category = 0;
    std::array<uint8_t, 2> reserved{};
    int32_t weight = 0;
};

// Field by field, the weight little-endian.
void EncodeBookRecord(const BookRecord& record, unsigned char out[kBookRecordBytes]);
BookRecord DecodeBookRecord(const unsigned char in[kBookRecordBytes]);
BookRecord BookHeaderRecord();
// The key of the current position and side to move (category and weight 0).
BookRecord CurrentBookKey();
// Signed difference of the first differing key bytes read as signed 8-bit values.
int CompareBookKeys(const BookRecord& a, const BookRecord& b);
inline bool IsNotFound(const BookRecord& r) { return r.category == NotInBook && r.weight == -1; }

// The open books, kept for the whole run.
extern std::ifstream mainBookStream, styleBookStream;

// Opens the book and returns its record-area size (0 when missing or damaged); prints
// the result unless `quiet`.
uint32_t LoadBook(const std::string& fileName, std::ifstream& stream, bool quiet = false);
// The record of the current position, or a not-found record (category 255, weight -1).
BookRecord LookUpBookPosition(std::ifstream& stream, uint32_t areaBytes);

// Filters and weights the root moves by the books; returns the new end. When a book
// move was chosen it stands in `first` and the result is first + 1.
ScoredMove* ChooseBookMoveWhite(ScoredMove* first, ScoredMove* end);
ScoredMove* ChooseBookMoveBlack(ScoredMove* first, ScoredMove* end);
inline ScoredMove* ChooseBookMoveForSide(int side, ScoredMove* first, ScoredMove* end) {
    return side == 0 ? ChooseBookMoveWhite(first, end) : ChooseBookMoveBlack(first, end);
}

// "convert FILE": builds and saves "NVstyle.book" from annotated move text.
void ConvertStyleBook(const std::string& fileName);
// Adds the current position (the mover's opponent to move) with category k to the
// records of a conversion, kept in key order after the header record 0.
void AddBookPosition(std::vector<BookRecord>& records, int category);
// Writes the count and the records through a temporary file; false (and no file
// changed) on failure.
bool SaveBook(const std::string& fileName, const std::vector<BookRecord>& records);

// The book's draws: a 15-bit generator (0..32767) seeded at start-up.
void SeedBookRandom(uint32_t seed);
int32_t BookRandom();

} // namespace nessary
