#include "app/epd_record.h"

#include <sstream>

namespace miret {

void EpdRecord::parse(Position& position) {
  stream.clear();
  stream.str("");
  bestMoves.clear();
  id.clear();
  stream << fen;
  readPlacement(position);
  if (stream.eof()) return readOperations();
  readSideToMove(position);
  if (stream.eof()) return readOperations();
  readCastling(position);
  if (stream.eof()) return readOperations();
  readEnPassant(position);
  readOperations();
}

void EpdRecord::readOperations() {
  std::string operation;
  while (std::getline(stream, operation, ';')) {
    std::istringstream words(operation);
    std::string opcode, word;
    if (!(words >> opcode)) continue;
    if (opcode == "bm") {
      while (words >> word) bestMoves += " " + word;
    } else if (opcode == "ce") {
      int32_t value = 0;
      if (words >> value) centipawns = value;
    } else if (opcode == "id") {
      words >> id;
    } else if (opcode == "ptp") {
      if (words >> word && word == "Result" && words >> word) {
        if (word == "1-0") result = 1.0f;
        else if (word == "0-1") result = 0.0f;
        else if (word == "1/2-1/2") result = 0.5f;
      }
    }
  }
}

}  // namespace miret
