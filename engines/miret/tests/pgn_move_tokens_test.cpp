// Readers of the PGN move tokens against set-up positions.
#include <gtest/gtest.h>

#include "board/pgn_move_tokens.h"
#include "test_util.h"

namespace miret {
namespace {

using test::setUp;
using test::sq;

Move mv(const char* from, const char* to, int piece, int captured = 0, int promotion = 0, Move flags = 0) {
  return composeMove(sq(from), sq(to), piece, captured, promotion, flags);
}

TEST(PgnMoveTokens, PawnPushFindsTheSingleOrDoubleStep) {
  Position& p = setUp("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  EXPECT_EQ(readPawnPush(*p.white, "e4"), mv("e2", "e4", Pawn));
  EXPECT_EQ(readPawnPush(*p.white, "e3+"), mv("e2", "e3", Pawn, 0, 0, CheckFlag));
  setUp("4k3/8/8/8/8/4P3/8/4K3 w - - 0 1");
  EXPECT_EQ(readPawnPush(*p.white, "e4#"), mv("e3", "e4", Pawn, 0, 0, MateFlag));
  setUp("4k3/3p4/8/8/8/8/8/4K3 b - - 0 1");
  EXPECT_EQ(readPawnPush(*p.black, "d5"), mv("d7", "d5", Pawn));
}

TEST(PgnMoveTokens, PawnPushBehindTheFirstRankIsNoMove) {
  Position& p = setUp("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(readPawnPush(*p.white, "g1"), 0u);
  EXPECT_EQ(readPawnPush(*p.black, "a8"), 0u);
  EXPECT_EQ(readPawnPromotion(*p.white, "a1=Q"), 0u);
  EXPECT_EQ(readPawnCapture(*p.white, "bxa1"), 0u);
}

TEST(PgnMoveTokens, PawnCaptures) {
  Position& p = setUp("4k3/8/3p4/4P3/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(readPawnCapture(*p.white, "exd6"), mv("e5", "d6", Pawn, Pawn));
  setUp("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  EXPECT_EQ(readPawnCapture(*p.white, "exd6"), mv("e5", "d6", Pawn, Pawn, 0, EnPassantFlag));
  EXPECT_EQ(readPawnCapture(*p.white, "exd6ep+"), mv("e5", "d6", Pawn, Pawn, 0, EnPassantFlag | CheckFlag));
  setUp("4k3/8/8/8/3p4/2N5/8/4K3 b - - 0 1");
  EXPECT_EQ(readPawnCapture(*p.black, "dxc3+"), mv("d4", "c3", Pawn, Knight, 0, CheckFlag));
}

TEST(PgnMoveTokens, Promotions) {
  Position& p = setUp("3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(readPawnPromotion(*p.white, "e8=Q+"), mv("e7", "e8", Pawn, 0, Queen, CheckFlag));
  EXPECT_EQ(readPawnCapturePromotion(*p.white, "exd8=N"), mv("e7", "d8", Pawn, Rook, Knight));
  setUp("4k3/8/8/8/8/8/p7/1R2K3 b - - 0 1");
  EXPECT_EQ(readPawnCapturePromotion(*p.black, "axb1=R#"), mv("a2", "b1", Pawn, Rook, Rook, MateFlag));
}

TEST(PgnMoveTokens, Castles) {
  Position& p = setUp("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
  EXPECT_EQ(readShortCastle(*p.black, "O-O"), mv("e8", "g8", King, 0, 0, KingCastleFlag));
  EXPECT_EQ(readShortCastle(*p.white, "O-O+"), mv("e1", "g1", King, 0, 0, KingCastleFlag | CheckFlag));
  EXPECT_EQ(readLongCastle(*p.white, "O-O-O#"), mv("e1", "c1", King, 0, 0, QueenCastleFlag | MateFlag));
  EXPECT_EQ(readLongCastle(*p.black, "O-O-O"), mv("e8", "c8", King, 0, 0, QueenCastleFlag));
}

TEST(PgnMoveTokens, PieceCaptureSkipsAPinnedCandidate) {
  // Knights on c3 and g5 both reach e4; the a5 bishop pins c3 against the e1 king.
  Position& p = setUp("4k3/8/8/b5N1/4p3/2N5/8/4K3 w - - 0 1");
  EXPECT_EQ(readPieceCapture(*p.white, "Nxe4"), mv("g5", "e4", Knight, Pawn));
  setUp("4k3/8/8/6N1/4p3/2N5/8/4K3 w - - 0 1");
  EXPECT_EQ(readPieceCapture(*p.white, "Nxe4+"), mv("c3", "e4", Knight, Pawn, 0, CheckFlag));
}

TEST(PgnMoveTokens, PieceCaptureWithDisambiguation) {
  Position& p = setUp("4k3/8/8/6N1/4p3/2N5/8/4K3 w - - 0 1");
  EXPECT_EQ(readPieceCapture(*p.white, "Ngxe4"), mv("g5", "e4", Knight, Pawn));
  EXPECT_EQ(readPieceCapture(*p.white, "N5xe4"), mv("g5", "e4", Knight, Pawn));
  EXPECT_EQ(readPieceCapture(*p.white, "N3xe4#"), mv("c3", "e4", Knight, Pawn, 0, MateFlag));
  setUp("4k3/8/8/8/7Q/8/8/1Q2rK1Q w - - 0 1");
  EXPECT_EQ(readPieceCapture(*p.white, "Qh4xe1"), mv("h4", "e1", Queen, Rook));
}

TEST(PgnMoveTokens, MalformedPieceCaptureIsReported) {
  Position& p = setUp("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  testing::internal::CaptureStdout();
  Move m = readPieceCapture(*p.white, "Ne4");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error SetCapture Ne4\n");
  EXPECT_EQ(moveFrom(m), 0);
  EXPECT_EQ(moveTo(m), 0);
  EXPECT_EQ(movePiece(m), Knight);
}

}  // namespace
}  // namespace miret
