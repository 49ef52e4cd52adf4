#include "book/pgn_reader.h"

#include <fstream>
#include <iostream>

#include "board/position.h"

namespace miret {

void PgnReader::ParseFile(Position& target, const std::string& fileName, GameWriter writeGame) {
  std::ifstream file(fileName);
  if (!file) return;
  ParseStream(target, file, std::move(writeGame));
}

int PgnReader::ParseStream(Position& target, std::istream& in, GameWriter writeGame) {
  position = &target;
  writer = std::move(writeGame);
  target.setUpStartPosition();
  sideToMove = target.white;
  // A fresh buffer on the new stream, so that a second file is read at all and
  // its errors are reported with its own line numbers.
  scanner.inputStream = &in;
  scanner.Restart(&in);
  scanner.lineNumber = 1;
  scanner.columnNumber = 1;
  int result = Parse();
  scanner.Restart(nullptr);
  return result;
}

int PgnReader::NextToken() {
  tokenPosition.firstLine = scanner.lineNumber;
  tokenPosition.firstColumn = scanner.columnNumber;
  int code = scanner.Scan(tokenValue);
  tokenPosition.lastLine = scanner.lineNumber;
  tokenPosition.lastColumn = scanner.columnNumber;
  tokenPosition.text = scanner.tokenText;
  return code;
}

void PgnReader::SyntaxError(const char* message) {
  std::cout.flush();
  std::cerr << scanner.lineNumber << ", " << scanner.columnNumber << ' ' << message << " : {" << tokenPosition.text
            << '}' << std::endl;
}

void PgnReader::GameFinished() {
  if (!position) return;
  if (game.result == GameResult::Unfinished) {
    int d = position->white->material - position->black->material;
    game.result = d > 2000 ? GameResult::WhiteWins : d < -2000 ? GameResult::BlackWins : GameResult::Draw;
  }
  game.Print(std::cout);
  if (writer) writer(game);
  position->setUpStartPosition();
  sideToMove = position->white;
  game.Clear();
}

}  // namespace miret
