#pragma once
// Test helpers over the Board: an invariant checker that recomputes every
// incremental structure from scratch, a snapshot for bit-for-bit comparisons,
// and a small placement reader for hand-built positions.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/gen_position.h"

namespace tarno::test {

// Empty when every AttackWord, key, signature, sum, count and list matches a
// from-scratch recomputation; otherwise one line per mismatch.
std::string CheckBoardInvariants(const Board& board);

// The piece-level arrays and the current ply's board fields.
struct BoardSnapshot {
    std::vector<std::uint32_t> words;
    static BoardSnapshot Of(const Board& board);
    bool operator==(const BoardSnapshot& other) const { return words == other.words; }
};

// A record from a FEN-like placement ("4k3/8/.../4K3"), White to move, no
// rights and standard castling files; callers adjust fields.
GenPosition PositionFromPlacement(const char* placement);

// A board on the heap (boards are too large for the stack), tables set up.
std::unique_ptr<Board> NewBoard();

// The process-wide position values reset around each test, a fresh board,
// and positions set from FEN in a chosen notation variant.
class BoardFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Sets the position (asserting that the text is accepted) and answers the board.
    Board& Set(const char* fen, int variant = 1);

    std::unique_ptr<Board> board;
};

// The game-model record of the board's current position.
GenPosition GenPositionOf(const Board& board);

} // namespace tarno::test
