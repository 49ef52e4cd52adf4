// Opening books: lines of moves replayed on a small board of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wendimor {

inline constexpr int kBookKeyCount = 1120;
inline constexpr int kMaxBookLine = 200;
inline constexpr int kMaxBookCandidates = 100;

struct BookState {
  std::uint32_t keys1[kBookKeyCount];
  std::uint32_t keys2[kBookKeyCount];
  std::vector<std::uint8_t> main_book;
  std::vector<std::uint8_t> tournament_book;  // empty when none
  int board[80];
  std::uint32_t key1, key2;
};

extern BookState book;
extern int book_available;

// 0 all loaded, 1 no tournament book, 2 a key file missing, 3 main book missing, 4 main book empty.
int LoadBooks(const std::string& tournament_name, const std::string& main_name);
void InitBooks();

struct BookProbe {
  int status = 0;  // 3 for a FEN the book board cannot take
  std::string from, to;
  int candidates = 0;
};
// r is the random draw; ProbeBook draws it from the 15-bit generator.
BookProbe ProbeBookWith(const std::string& fen, int r);
BookProbe ProbeBook(const std::string& fen);

void SetBookStartBoard();
void ComputeBookKey();
void PlayBookMove(int from, int to);
// Cell of a book square number (a1 = 0).
inline int BookCell(int square) { return 10 * (square % 8) + square / 8 + 1; }

}  // namespace wendimor
