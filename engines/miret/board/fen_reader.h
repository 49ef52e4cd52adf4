#pragma once
// Reads a FEN text into a Position.
#include <sstream>
#include <string>

namespace miret {

class Position;

class FenReader {
 public:
  FenReader() = default;
  explicit FenReader(std::string text) : fen(std::move(text)) {}
  virtual ~FenReader() = default;

  // Loads the whole FEN; the position must have been cleared.
  virtual void parse(Position& position);

  // The message a malformed piece placement ends the process with; empty when it is sound
  // (eight ranks of eight files at most, known pieces, one king a side).
  static std::string placementFault(const std::string& placement);
  // Ends the process (-1) with that message when the placement is malformed.
  void readPlacement(Position& position);
  void readSideToMove(Position& position);
  void readCastling(Position& position);
  void readEnPassant(Position& position);
  void readHalfmoveClock(Position& position);
  void skipNumber();

  int32_t turn = 0;

 protected:
  std::string fen;
  std::stringstream stream;
};

}  // namespace miret
