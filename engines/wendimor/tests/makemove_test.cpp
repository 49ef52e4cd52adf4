#include <cstring>

#include "board/attacks.h"
#include "fixture.h"

namespace wendimor::test {
namespace {

using MakeMoveTest = WendimorTest;

bool SamePosition(const Position& a, const Position& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(MakeMoveTest, PawnStepsAndClocks) {
  Play("e2e4");
  EXPECT_EQ(position.ep_square, 20);
  EXPECT_EQ(position.halfmove_clock, 0);
  EXPECT_EQ(position.side_to_move, 0);
  EXPECT_EQ(position.fullmove_number, 1);
  EXPECT_EQ(position.ply, 1);
  Play("e7e5");
  EXPECT_EQ(position.fullmove_number, 2);
  EXPECT_EQ(position.ply, 2);
  EXPECT_EQ(position.ep_square, 44);
  Play("g1f3");
  EXPECT_EQ(position.halfmove_clock, 1);
  EXPECT_EQ(position.ep_square, -1);
  EXPECT_EQ(Fen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
}

TEST_F(MakeMoveTest, CastlingMovesTheRookAndDropsRights) {
  SetFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 4 10");
  Play("e1g1");
  EXPECT_EQ(position.board[6], kKing);
  EXPECT_EQ(position.board[5], kRook);
  EXPECT_EQ(position.board[7], 0);
  EXPECT_EQ(position.castling, kBlackKingSide | kBlackQueenSide);
  EXPECT_EQ(position.halfmove_clock, 5);
  EXPECT_EQ(position.white_king_square, 6);
  Play("e8c8");
  EXPECT_EQ(Fen(), "2kr3r/8/8/8/8/8/8/R4RK1 w - - 6 11");
}

TEST_F(MakeMoveTest, CaptureOnACornerDropsTheRight) {
  SetFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  Play("h1h8");
  EXPECT_EQ(position.castling, kWhiteQueenSide | kBlackQueenSide);
  EXPECT_EQ(position.black_piece_material, 500);
  EXPECT_EQ(position.halfmove_clock, 0);
}

TEST_F(MakeMoveTest, EnPassantEmptiesTheTakenPawnsSquare) {
  SetFen("4k3/4p3/8/3P4/8/8/8/4K3 b - - 0 1");
  Play("e7e5");
  Play("d5e6");
  EXPECT_EQ(position.board[36], 0);
  EXPECT_EQ(position.black_pawn_material, 0);
  EXPECT_EQ(position.black_pawns, 0u);
  EXPECT_EQ(position.pawn_key, ComputePawnKey());
  EXPECT_EQ(Fen(), "4k3/8/4P3/8/8/8/8/4K3 b - - 0 2");
}

TEST_F(MakeMoveTest, PromotionWithCapture) {
  SetFen("3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1");
  Play("e7d8q");
  EXPECT_EQ(position.white_pawn_material, 0);
  EXPECT_EQ(position.white_piece_material, 900);
  EXPECT_EQ(position.black_piece_material, 0);
  EXPECT_EQ(position.white_queens, SquareMask[59]);
  EXPECT_EQ(position.white_pawns, 0u);
  EXPECT_EQ(position.diagonal_sliders, SquareMask[59]);
  EXPECT_EQ(position.straight_sliders, SquareMask[59]);
  EXPECT_EQ(position.pawn_key, ComputePawnKey());
}

TEST_F(MakeMoveTest, UnmakeRestoresEveryMoveOfThePerftPositions) {
  const char* fens[] = {
      kStartFen,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
  };
  for (const char* fen : fens) {
    SetFen(fen);
    Position before = position;
    for (const Move& m : Generated()) {
      MakeMove(m);
      EXPECT_EQ(position.key, ComputeKey()) << fen << " " << Text(m);
      EXPECT_EQ(position.pawn_key, ComputePawnKey()) << fen << " " << Text(m);
      UnmakeMove();
      EXPECT_TRUE(SamePosition(position, before)) << fen << " " << Text(m);
    }
  }
}

TEST_F(MakeMoveTest, UnmakeStopsAtTheSetUpPosition) {
  SetFen("4k3/8/8/8/8/8/8/4K3 w - - 0 30");
  UnmakeMove();
  EXPECT_EQ(Fen(), "4k3/8/8/8/8/8/8/4K3 w - - 0 30");
}

// Bitboards, material and king squares agree with the mailbox.
void ExpectConsistent() {
  Position copy = position;
  RebuildBitboards();
  EXPECT_TRUE(std::memcmp(&copy, &position, sizeof copy) == 0);
  int material[4] = {0, 0, 0, 0};
  for (int s = 0; s < 64; ++s) {
    int code = position.board[s], kind = code < 0 ? -code : code;
    if (kind == 0 || kind == kKing) continue;
    material[(code > 0 ? 0 : 2) + (kind == kPawn ? 0 : 1)] += kMaterialValue[kind];
  }
  EXPECT_EQ(material[0], position.white_pawn_material);
  EXPECT_EQ(material[1], position.white_piece_material);
  EXPECT_EQ(material[2], position.black_pawn_material);
  EXPECT_EQ(material[3], position.black_piece_material);
  position = copy;
}

TEST_F(MakeMoveTest, KeysStayEqualAlongRandomPlies) {
  SeedRandom15(12345);
  SetFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  int played = 0;
  while (played < 2000) {
    std::vector<Move> legal;
    for (const Move& m : Generated()) {
      if (MakeMove(m) == 0) legal.push_back(m);
      UnmakeMove();
    }
    if (legal.empty() || position.halfmove_clock > 100) {
      SetFen(played % 2 ? kStartFen : "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1");
      continue;
    }
    ASSERT_EQ(MakeMove(legal[Random15() % legal.size()]), 0);
    ++played;
    ASSERT_EQ(position.key, ComputeKey()) << "ply " << played << " " << Fen();
    ASSERT_EQ(position.pawn_key, ComputePawnKey()) << "ply " << played << " " << Fen();
    ExpectConsistent();
    if (HasFailure()) return;
  }
}

TEST_F(MakeMoveTest, LongGamesGrowTheHistory) {
  for (int i = 0; i < 300; ++i) {
    Play("g1f3");
    Play("g8f6");
    Play("f3g1");
    Play("f6g8");
  }
  EXPECT_EQ(position.ply, 1200);
  EXPECT_GE(PositionHistory.size(), 1200u + 1 + kSearchPlyRoom);
  EXPECT_EQ(position.key, PositionHistory[0].position.key);  // the start again
}

}  // namespace
}  // namespace wendimor::test
