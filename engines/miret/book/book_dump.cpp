// Diagnostic printouts of book files; no command of the engine calls them.
#include <iostream>

#include "book/book.h"

namespace miret {

void Book::dumpBook(const std::string& fileName) {
  BTree other(fileName);
  std::cout << "Book to dump " << fileName << std::endl;
  other.readHeader();
  std::cout << "Root node " << other.root << std::endl;
  if (other.root != -1) other.dumpTree(other.root, std::cout);
}

void Book::printSummary() {
  std::cout << "Build from a database with " << games << " games." << std::endl;
  std::cout << "Number of moves in this games " << moves << std::endl;
  std::cout << "Number of moves in the book " << tree->recordCount << std::endl;
  std::cout << "Root node " << tree->root << std::endl;
  std::cout << "Number of nodes " << tree->nodeCount << std::endl;
}

}  // namespace miret
