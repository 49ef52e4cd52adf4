// Developer tool: builds a book file from a PGN collection, or dumps a book file.
// Not part of the engine's command line.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "board/position.h"
#include "book/book.h"

namespace {

int usage() {
  std::cerr << "usage: miret_build_book <pgn-file> [minimum-games [minimum-score [book-file]]]\n"
               "       miret_build_book -dump [book-file]\n"
               "Builds the book file (default \"book.dat\") from the games of the PGN file, keeping the\n"
               "moves played in at least minimum-games games (default 1) that scored at least\n"
               "minimum-score percent for the side that played them (default 0). The text file\n"
               "\"<pgn-file>.txt\" and \"sorted.txt\" in the working folder are written on the way.\n";
  return 2;
}

bool readNumber(const char* text, int32_t& value) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > INT32_MAX) return false;
  value = int32_t(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace miret;
  if (argc < 2) return usage();
  std::string first = argv[1];
  // The position comes first, so that its keys are the engine's.
  Position position;
  if (first == "-dump") {
    if (argc > 3) return usage();
    std::string name = argc == 3 ? argv[2] : "book.dat";
    Book book(position, name);
    book.dumpBook(name);
    std::cout << std::endl;
    return 0;
  }
  if (argc > 5) return usage();
  int32_t minimumGames = 1, minimumScore = 0;
  if (argc > 2 && !readNumber(argv[2], minimumGames)) return usage();
  if (argc > 3 && !readNumber(argv[3], minimumScore)) return usage();
  std::string bookName = argc > 4 ? argv[4] : "book.dat";
  Book book(position, bookName);
  if (book.tree->recordCount != 0 || book.tree->damaged()) {
    // Records of a second build would meet their own keys in the tree.
    std::cerr << bookName << " is not an empty book; build into a new file." << std::endl;
    return 1;
  }
  book.BuildFromPgn(first, minimumGames, minimumScore);
  book.printSummary();
  return 0;
}
