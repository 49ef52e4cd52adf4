#pragma once
// The PGN game grammar and its actions. A file is one or more games; a game is
// one or more tag pairs, then move text (numbered moves, optional suffixes, engine
// comments and NAGs between move pairs) or at most one comment, then a result.
// There are no variations. Moves are read and made on the board as they come.
#include <cstdint>
#include <string>

#include "book/pgn_game_record.h"
#include "book/pgn_scanner.h"

namespace miret {

class Side;

struct TokenPosition {
  int32_t firstLine = 0, firstColumn = 0, lastLine = 0, lastColumn = 0;
  std::string text;
};

// Score and depth of an engine comment such as "{-1.25/14 3s}" into the record:
// both 0 unless the text holds a "/".
void readCommentValues(const std::string& comment, PgnMoveRecord& record);

class PgnParser {
 public:
  virtual ~PgnParser() = default;

  // 0: the whole input was accepted; 1: syntax error. Requires a side to move.
  int Parse();

  // Called on a syntax error; the base does nothing.
  virtual void SyntaxError(const char* message) { (void)message; }
  // Next token code (0 at the end) with its value in `tokenValue`.
  virtual int NextToken() = 0;
  // Called after every game that has move text; the base does nothing.
  virtual void GameFinished() {}

  TokenValue tokenValue;
  TokenPosition tokenPosition;
  int32_t errorCount = 0;
  int32_t lookahead = -2;  // -2: none read
  PgnMoveRecord currentMove;
  GameRecord game;
  Side* sideToMove = nullptr;  // not owned

 private:
  int peek();
  TokenValue shift();
  bool expect(int code);
  bool fail();
  bool parseGame();
  bool parseTag();
  bool parseMovePairOrSingle();
  bool parseAnnotatedMove();
  void parseOptionalComment();
  bool parseResult();
  void readMove(int code, const std::string& text);
  void playMove(const std::string& text);
};

}  // namespace miret
