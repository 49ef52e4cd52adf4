#pragma once
// One line of an EPD test file: the four position fields and the operations after them.
#include <cstdint>
#include <string>

#include "board/fen_reader.h"

namespace miret {

class EpdRecord : public FenReader {
 public:
  EpdRecord() = default;
  explicit EpdRecord(std::string text) : FenReader(std::move(text)) {}

  // Replaces the text read by the next parse.
  void setText(std::string text) { fen = std::move(text); }
  // Placement, side to move, castling and en passant (no move counters), then the operations.
  void parse(Position& position) override;
  void readOperations();

  std::string id;
  std::string bestMoves;  // each move preceded by one blank, as written
  int32_t centipawns = 0;
  float result = 0;
};

}  // namespace miret
