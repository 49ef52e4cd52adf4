#pragma once
// Reads a PGN file game by game for the book builder: scans and parses it, plays
// each game on the book's position, adjudicates unfinished games by material,
// prints each game and sets the board up again for the next one.
#include <functional>
#include <istream>
#include <string>

#include "book/pgn_parser.h"
#include "book/pgn_scanner.h"

namespace miret {

class Position;

class PgnReader : public PgnParser {
 public:
  // Called for each finished game after its adjudication, while its moves are
  // still on the board.
  using GameWriter = std::function<void(const GameRecord&)>;

  PgnReader() = default;

  // Plays the file's games on `position`; a file that cannot be opened is skipped
  // without a report. Each file is scanned from its own start.
  void ParseFile(Position& position, const std::string& fileName, GameWriter writeGame = nullptr);
  // The same for an open stream; returns the result of Parse.
  int ParseStream(Position& position, std::istream& in, GameWriter writeGame = nullptr);

  int NextToken() override;
  // "<line>, <column> <message> : {<last token>}" on the error stream.
  void SyntaxError(const char* message) override;
  void GameFinished() override;

  YY_PgnScanner_CLASS scanner;

 private:
  Position* position = nullptr;  // the book's position; not owned
  GameWriter writer;
};

}  // namespace miret
