#pragma once
// Legality of the coordinate moves a program prints, judged by the engine's own generator.
#include <string>
#include <vector>

#include "board/move_text.h"
#include "board/position.h"
#include "test_util.h"

namespace miret::test {

// The legal moves of the side to move in coordinate text ("e2e4", "e7e8q").
inline std::vector<std::string> legalMoveTexts(const Position& board) {
  MoveList legal;
  board.sideToMove->generateLegal(legal);
  std::vector<std::string> texts;
  for (int i = 0; i < legal.count; ++i) texts.push_back(coordinateText(legal.entries[i].move));
  return texts;
}

inline bool isLegalText(const Position& board, const std::string& text) {
  for (const std::string& legal : legalMoveTexts(board))
    if (legal == text) return true;
  return false;
}

// Is `text` a legal move of the side to move of the FEN?
inline bool isLegalIn(const std::string& fen, const std::string& text) { return isLegalText(setUp(fen), text); }

}  // namespace miret::test
