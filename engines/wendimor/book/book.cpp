#include "book/book.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "board/random15.h"
#include "protocol/engine.h"

namespace wendimor {

BookState book;
int book_available = 0;

namespace {

bool ReadKeys(const std::string& name, std::uint32_t* keys) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  for (int i = 0; i < kBookKeyCount; ++i) keys[i] = 0;
  for (int i = 0; i < kBookKeyCount; ++i) {
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4)) break;
    keys[i] = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }
  return true;
}

// Empty when the file is missing or holds no byte.
bool ReadBytes(const std::string& name, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

void XorEntry(int code, int cell) {
  book.key1 ^= book.keys1[80 * code + cell];
  book.key2 ^= book.keys2[80 * code + cell];
}

struct Candidate {
  int from, to;
};

// Scans one book; adds the candidates of the target key.
void ScanBook(const std::vector<std::uint8_t>& bytes, bool tournament, std::uint32_t t1, std::uint32_t t2, int side,
              std::vector<Candidate>& found) {
  std::uint8_t line[kMaxBookLine][2];
  int i = 0;
  for (std::size_t pos = 0; pos + 1 < bytes.size(); pos += 2) {
    std::uint8_t b0 = bytes[pos], b1 = bytes[pos + 1];
    if (b0 == 0xFF && b1 == 0xFF) return;
    if (tournament && b1 == 0xFF && pos + 2 < bytes.size() && bytes[pos + 2] == 0xFF) return;
    if (i >= kMaxBookLine) return;
    line[i][0] = b0;
    line[i][1] = b1;
    if ((b0 & 0x80) == 0) {
      ++i;
      continue;
    }
    SetBookStartBoard();
    ComputeBookKey();
    for (int j = 0; j <= i; ++j) {
      if (book.key1 == t1 && book.key2 == t2) {
        if ((line[j][1] & 0x40) != 0 && j % 2 == side) {
          int from = line[j][0] & 63, to = line[j][1] & 63;
          bool known = false;
          for (const Candidate& c : found) known = known || (c.from == from && c.to == to);
          if (!known && static_cast<int>(found.size()) < kMaxBookCandidates) found.push_back({from, to});
        }
        break;
      }
      PlayBookMove(BookCell(line[j][0] & 63), BookCell(line[j][1] & 63));
    }
    if ((line[i][0] & 0x40) != 0) {
      --i;
      while (i >= 0 && (line[i][0] & 0x40) != 0) --i;
      if (i < 0) i = 0;
    }
  }
}

std::string CellText(int cell) {
  std::string t;
  t += static_cast<char>('A' + cell / 10);
  t += static_cast<char>('0' + cell % 10);
  return t;
}

}  // namespace

int LoadBooks(const std::string& tournament_name, const std::string& main_name) {
  int status = 0;
  SeedRandom15(static_cast<std::uint32_t>(std::time(nullptr)));
  book.main_book.clear();
  book.tournament_book.clear();
  if (!ReadKeys("random1.bin", book.keys1) || !ReadKeys("random2.bin", book.keys2)) return 2;
  if (!ReadBytes(main_name, book.main_book)) return 3;
  if (book.main_book.empty()) return 4;
  if (book.main_book.size() % 2 == 1) book.main_book.back() = 0xFF;
  book.main_book.push_back(0xFF);
  book.main_book.push_back(0xFF);
  if (!ReadBytes(tournament_name, book.tournament_book) || book.tournament_book.empty()) {
    book.tournament_book.clear();
    return 1;
  }
  if (book.tournament_book.size() < 2) book.tournament_book.assign(2, 0xFF);
  book.tournament_book[book.tournament_book.size() - 1] = 0xFF;
  book.tournament_book[book.tournament_book.size() - 2] = 0xFF;
  return status;
}

void InitBooks() {
  int status = LoadBooks("tourbook.bin", "mainbook.bin");
  if (status >= 2) {
    // In XBoard mode a comment, which interfaces do not take for an answer.
    std::printf(engine_mode == 2 ? "\n# Book Disabled. Missing obliged file(s) error:%d\n"
                                 : "\nBook Disabled. Missing obliged file(s) error:%d\n",
                status);
    book_enabled = 0;
    book_available = 0;
  } else {
    book_available = 1;
    std::printf("Book loaded and enabled.\n");
  }
}

void SetBookStartBoard() {
  for (int cell = 0; cell < 80; ++cell) {
    int rank = cell % 10;
    book.board[cell] = rank == 0 || rank == 9 ? 0 : 1;
  }
  static constexpr int kBackRank[8] = {5, 3, 4, 6, 7, 4, 3, 5};
  for (int file = 0; file < 8; ++file) {
    book.board[10 * file + 1] = kBackRank[file];
    book.board[10 * file + 2] = 2;
    book.board[10 * file + 7] = 8;
    book.board[10 * file + 8] = kBackRank[file] + 6;
  }
}

void ComputeBookKey() {
  book.key1 = book.key2 = 0;
  for (int cell = 1; cell <= 78; ++cell)
    if (book.board[cell] >= 2) XorEntry(book.board[cell], cell);
}

void PlayBookMove(int from, int to) {
  int captured = book.board[to], mover = book.board[from];
  XorEntry(mover, from);
  XorEntry(mover, to);
  book.board[to] = mover;
  book.board[from] = 1;
  if (captured != 1) XorEntry(captured, to);
  if (mover == 7 || mover == 13) {
    if (to - from == 20) {
      book.board[to + 10] = 1;
      book.board[to - 10] = mover - 2;
      ComputeBookKey();
    } else if (to - from == -20) {
      book.board[to - 20] = 1;
      book.board[to + 10] = mover - 2;
      ComputeBookKey();
    }
  } else if (captured == 1 && ((mover == 2 && to - from != 1 && to - from != 2) ||
                               (mover == 8 && from - to != 1 && from - to != 2))) {
    book.board[mover == 2 ? to - 1 : to + 1] = 1;
    ComputeBookKey();
  }
}

BookProbe ProbeBookWith(const std::string& fen, int r) {
  BookProbe result;
  for (int cell = 1; cell <= 78; ++cell)
    if (book.board[cell] > 0) book.board[cell] = 1;
  static const char* kLetters = "??PNBRQKpnbrqk??";
  std::size_t c = 0;
  int q = 0;
  while (q < 64) {
    if (c >= fen.size()) {
      result.status = 3;
      return result;
    }
    char ch = fen[c++];
    if (ch == '/') continue;
    if (ch >= '1' && ch <= '8') {
      q += ch - '0';
      continue;
    }
    const char* p = ch == 0 ? nullptr : std::strchr(kLetters + 2, ch);
    if (p == nullptr || p - kLetters > 13) {
      result.status = 3;
      return result;
    }
    book.board[10 * (q % 8) + 8 - q / 8] = static_cast<int>(p - kLetters);
    ++q;
  }
  if (c + 1 >= fen.size() || fen[c] != ' ' || (fen[c + 1] != 'w' && fen[c + 1] != 'b')) {
    result.status = 3;
    return result;
  }
  int side = fen[c + 1] == 'w' ? 0 : 1;
  ComputeBookKey();
  std::uint32_t t1 = book.key1, t2 = book.key2;
  std::vector<Candidate> found;
  if (!book.tournament_book.empty()) ScanBook(book.tournament_book, true, t1, t2, side, found);
  if (found.empty()) ScanBook(book.main_book, false, t1, t2, side, found);
  result.candidates = static_cast<int>(found.size());
  if (found.empty()) return result;
  r %= 64;
  static constexpr auto Weight = [](int rank) { return rank == 0 ? 8 : rank == 1 ? 4 : rank == 2 ? 2 : rank < 13 ? 1 : 0; };
  std::size_t chosen = 0;
  for (std::size_t k = 0;; k = (k + 1) % found.size()) {
    r -= Weight(static_cast<int>(k));
    if (r <= 0) {
      chosen = k;
      break;
    }
  }
  result.from = CellText(BookCell(found[chosen].from));
  result.to = CellText(BookCell(found[chosen].to));
  return result;
}

BookProbe ProbeBook(const std::string& fen) { return ProbeBookWith(fen, Random15() % 9999); }

}  // namespace wendimor
