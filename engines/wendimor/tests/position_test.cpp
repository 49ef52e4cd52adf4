#include "fixture.h"

namespace wendimor::test {
namespace {

using PositionTest = WendimorTest;

TEST_F(PositionTest, StartPositionFields) {
  SetFen(kStartFen);
  EXPECT_EQ(position.ply, 0);
  EXPECT_EQ(position.castling, 15);
  EXPECT_EQ(position.ep_square, -1);
  // Two knights 600, two bishops 600, two rooks 1000, a queen 900.
  EXPECT_EQ(position.white_piece_material, 3100);
  EXPECT_EQ(position.black_piece_material, 3100);
  EXPECT_EQ(position.white_pawn_material, 800);
  EXPECT_EQ(position.black_pawn_material, 800);
  EXPECT_EQ(position.white_king_square, 4);
  EXPECT_EQ(position.black_king_square, 60);
  EXPECT_EQ(position.key, ComputeKey());
  EXPECT_EQ(Fen(), kStartFen);
}

// FEN in, FEN the engine then holds out ("start" for the start position).
TEST_F(PositionTest, FenReadingTable) {
  const std::string start = kStartFen;
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"8/8/8/8/8/8/8/K6k w - - 0 1", "8/8/8/8/8/8/8/K6k w - - 0 1"},
      {"8/8/8/8/8/8/8/K7 w - - 0 1", start},                          // black king missing
      {"P7/8/8/8/8/8/8/K6k w - - 0 1", start},                        // pawn on a8
      {"8/8/8/8/8/8/8/K5kp w - - 0 1", start},                        // pawn on h1
      {"k7/8/8/8/8/8/8/R3K3 w - - 0 1", start},                          // side not to move in check
      {"k7/8/8/8/8/8/8/R3K3 b - - 0 1", "k7/8/8/8/8/8/8/R3K3 b - - 0 1"},  // the side to move may be
      {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", start},  // nine squares
      {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", start},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", start},  // seven ranks
      {"K6k/8/8/8/8/8/8/7K w - - 0 1", start},                   // two white kings
      {"r3k2r/8/8/8/8/8/8/R3K2R w KK - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Q - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w Q - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b q - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R b q - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},  // no rooks
      {"4k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", "4k2r/8/8/8/8/8/8/R3K3 w Qk - 0 1"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - z9 0 1", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d3 0 1", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1"},  // wrong rank
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 3 0", "4k3/8/8/8/8/8/8/4K3 w - - 3 1"},  // fullmove 0
      {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},      // no clocks
      {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", "4k3/8/8/3Pn3/8/8/8/4K3 w - - 0 1"},  // no pawn passed e6
      {"4k3/4r3/8/3Pp3/8/8/8/4K3 w - e6 0 1", "4k3/4r3/8/3Pp3/8/8/8/4K3 w - - 0 1"},  // e7 taken
      {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", start},  // side neither "w" nor "b"
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 99999", "4k3/8/8/8/8/8/8/4K3 w - - 0 10000"},
      {"4k3/8/8/8/8/8/8/4K3 w - - -5 -3", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3", start},
      {"", start},
  };
  for (const Case& c : cases) {
    SetFen("8/8/8/8/8/8/8/K6k w - - 0 1");
    SetFen(c.in);
    EXPECT_EQ(Fen(), c.out) << c.in;
    EXPECT_EQ(position.key, ComputeKey()) << c.in;
  }
}

TEST_F(PositionTest, PlyFollowsFullmoveAndSide) {
  SetFen("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
  EXPECT_EQ(position.ply, 1);
  SetFen("4k3/8/8/8/8/8/8/4K3 w - - 0 20");
  EXPECT_EQ(position.ply, 38);
  SetFen("4k3/8/8/8/8/8/8/4K3 b - - 0 10000");
  EXPECT_EQ(position.ply, 19999);
  EXPECT_GE(PositionHistory.size(), 19999u + 1 + kSearchPlyRoom);
  EXPECT_EQ(PositionHistory[19999].position.key, position.key);
}

TEST_F(PositionTest, WordsAfterTheSixthFieldComeBackInTheBuffer) {
  EXPECT_EQ(SetFen(std::string(kStartFen) + " moves e2e4"), "moves e2e4");
  EXPECT_EQ(SetFen("4k3/8/8/8/8/8/8/4K3 w - - moves e1e2\n"), "moves e1e2");
  EXPECT_EQ(Fen(), "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  // Nothing behind the clocks: the buffer is left as it was.
  EXPECT_EQ(SetFen(kStartFen), kStartFen);
}

TEST_F(PositionTest, LongFieldsAreReadWhole) {
  std::string castling(500, 'K');  // an even count toggles the right off
  SetFen("r3k2r/8/8/8/8/8/8/R3K2R w " + castling + "q - 0 1");
  EXPECT_EQ(Fen(), "r3k2r/8/8/8/8/8/8/R3K2R w q - 0 1");
  SetFen(std::string(300, '/') + " w - - 0 1");
  EXPECT_EQ(Fen(), kStartFen);
}

TEST_F(PositionTest, SettingUpClearsTheHistoryTable) {
  HistoryTable[1][12][28] = 55;
  SetFen(kStartFen);
  EXPECT_EQ(HistoryTable[1][12][28], 0);
}

TEST_F(PositionTest, FlipTwiceRestoresFenAndKeys) {
  const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K1R1 b Qkq - 3 12";
  SetFen(fen);
  u64 key = position.key, pawn_key = position.pawn_key;
  FlipBoard();
  EXPECT_EQ(Fen(), "r3k1r1/pppbbppp/2n2q1P/1P2p3/3pn3/BN2PNP1/P1PPQPB1/R3K2R w KQq - 3 12");
  EXPECT_EQ(position.key, ComputeKey());
  EXPECT_EQ(position.pawn_key, ComputePawnKey());
  EXPECT_EQ(position.white_piece_material, 3100);
  FlipBoard();
  EXPECT_EQ(Fen(), fen);
  EXPECT_EQ(position.key, key);
  EXPECT_EQ(position.pawn_key, pawn_key);

  SetFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  FlipBoard();
  EXPECT_EQ(Fen(), "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1");
}

}  // namespace
}  // namespace wendimor::test
