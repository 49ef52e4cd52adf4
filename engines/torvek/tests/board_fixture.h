#pragma once
// Test set-up of positions straight into the mailbox, and a fixture that
// resets the engine's global tables and variant.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/position.h"

namespace torvek::test {

// Fills the tables and keys once per process.
void InitOnce();

// Board field in FEN letters ("r3k2r/8/..."), side 'w' or 'b', castling word,
// en-passant square. Kings found become the initial king squares; rooks on
// the kings' back rows become castling rooks as the FEN reader finds them for K,
// Q, k, q in Fischer random (the outermost one on each wing).
void Place(Position& p, const std::string& placement, char side = 'w', int castling = 0,
           int enPassant = NoSquare);

// Square from its text ("e4").
int Sq(const char* text);

// The knights out and back from the start, `plies` moves long
// (g1f3 g8f6 f3g1 f6g8 g1f3 ...).
std::vector<std::string> KnightShuffle(int plies);

// Whether `text` is a legal move after the game `moves` from the start
// position, or from `fen` when one is given (normal chess).
bool LegalAfter(const std::vector<std::string>& moves, const std::string& text, const std::string& fen = "");

// The coordinate text of the legal move whose SAN is `san` after the game
// `moves` from the start position, or "" when there is none.
std::string CoordinatesOfSan(const std::vector<std::string>& moves, const std::string& san);

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<Position> position_ = std::make_unique<Position>();
    Position& p = *position_;
};

} // namespace torvek::test
