#pragma once
// The opening book: the B-tree file the engine reads its book moves from, the
// book choice and listing, the diagnostic dump and the builder that fills the
// tree from a PGN collection.
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "book/btree.h"
#include "book/pgn_reader.h"

namespace miret {

class Position;
class Side;

class Book {
 public:
  // Opens (or creates) the book file, then the reader the builder uses.
  Book(Position& position, const std::string& fileName);
  ~Book();
  Book(const Book&) = delete;
  Book& operator=(const Book&) = delete;

  // A weighted random choice among the position's book moves: true with the move
  // and 0 in the second word; false with both 0 when the book has none.
  bool chooseMove(uint64_t key, Move& move, uint32_t& secondWord);
  // Replaces `out` with the table of the position's book moves for `side`.
  void listMoves(uint64_t key, std::string& out, const Side& side);

  // Diagnostics: the whole tree of a named book file, and the build summary.
  void dumpBook(const std::string& fileName);
  void printSummary();

  // The builder: PGN file -> "<pgn>.txt" -> "sorted.txt" -> tree records.
  void BuildFromPgn(const std::string& pgnFileName, int32_t minimumGames, int32_t minimumScore);
  // One line per move of the game on the book's position; counts the game.
  void WriteGameLines(const GameRecord& game);
  void BuildFromSortedFile(const std::string& fileName, int32_t minimumGames, int32_t minimumScore);

  uint32_t games = 0;  // written by the builder
  uint32_t moves = 0;
  std::unique_ptr<std::ofstream> textStream;  // only during a build
  std::unique_ptr<BTree> tree;
  std::unique_ptr<PgnReader> reader;
  Position* position;

 private:
  // The control thread's choice and the reader thread's listing share the tree.
  std::mutex treeLock;
};

// The move of one of the records, with chances in proportion to their games; 0
// when no record has games. The second form takes the random number drawn.
Move pickWeighted(const std::vector<BookRecord>& candidates);
Move pickWeighted(const std::vector<BookRecord>& candidates, uint32_t drawn);

// The book's choice for the side to move in the game position, as the generator's
// legal move word; 0 when the book has none or gives a move that is not legal here.
Move legalBookMove(Book& book, Side& side);

}  // namespace miret
