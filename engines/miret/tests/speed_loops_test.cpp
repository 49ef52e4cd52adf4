// Generation and make/unmake loops count pseudo-legal moves and leave the game as it was.
#include <gtest/gtest.h>

#include <cstring>

#include "search/speed_loops.h"
#include "test_util.h"

namespace miret {
namespace {

TEST(SpeedLoops, CountsAndLeavesThePositionUntouched) {
  struct Case {
    const char* fen;
    int pseudoLegal;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 20},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 48},
      {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", 5},  // in check: moves that stay in check count too
  };
  for (const Case& c : cases) {
    Position& p = test::setUp(c.fen);
    Side& side = *p.sideToMove;
    GameState before = p.top();
    GameState* top = p.history.top;
    uint8_t board[64];
    std::memcpy(board, p.board, sizeof board);
    Bitboard occupancy = p.occupancy;
    int pieces = side.pieceCount;
    for (int count : {0, 1, 50}) {
      EXPECT_EQ(moveGenerationSpeedLoop(side, count), count > 0 ? c.pseudoLegal : 0) << c.fen;
      EXPECT_EQ(makeUnmakeSpeedLoop(side, count), c.pseudoLegal) << c.fen;
      EXPECT_EQ(p.history.top, top);
      EXPECT_EQ(p.top().key, before.key);
      EXPECT_EQ(p.top().pawnKey, before.pawnKey);
      EXPECT_EQ(p.occupancy, occupancy);
      EXPECT_EQ(std::memcmp(board, p.board, sizeof board), 0);
      EXPECT_EQ(side.pieceCount, pieces);
    }
  }
}

}  // namespace
}  // namespace miret
