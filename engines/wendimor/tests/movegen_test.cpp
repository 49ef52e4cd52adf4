#include <algorithm>

#include "board/attacks.h"
#include "board/perft.h"
#include "fixture.h"

namespace wendimor::test {
namespace {

using MovegenTest = WendimorTest;

TEST_F(MovegenTest, StartPositionOrder) {
  std::vector<std::string> expected;
  for (char f = 'a'; f <= 'h'; ++f) {
    expected.push_back(std::string{f, '2', f, '3'});
    expected.push_back(std::string{f, '2', f, '4'});
  }
  for (const char* m : {"b1a3", "b1c3", "g1f3", "g1h3"}) expected.push_back(m);
  EXPECT_EQ(Texts(Generated()), expected);
}

TEST_F(MovegenTest, GenerationScores) {
  struct Case {
    const char* move;
    int score;
  } cases[] = {{"d2d3", 15 + 15}, {"e2e4", 25 + 15}, {"a2a3", -15}, {"b1c3", 5 + 30}, {"g1h3", -10 + 30}};
  std::vector<Move> moves = Generated();
  for (const Case& c : cases) {
    auto it = std::find_if(moves.begin(), moves.end(), [&](const Move& m) { return Text(m) == c.move; });
    ASSERT_NE(it, moves.end()) << c.move;
    EXPECT_EQ(it->score, c.score) << c.move;
  }
  SetFen("r3k3/8/8/8/8/8/8/4K2R w K - 0 1");
  EXPECT_EQ(Find("e1g1").score, 100);
  EXPECT_EQ(MoveFlag(Find("e1g1")), kFlagWhiteCastleKing);
  EXPECT_EQ(Find("h1h5").score, 0);
  SetFen("4k3/8/8/8/8/8/8/2B1K3 w - - 0 1");
  EXPECT_EQ(Find("c1e3").score, 8 - 5);
  // Black reads the tables unmirrored: e7e5 scores like e2e4.
  SetFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_EQ(Find("e7e5").score, 40);
}

TEST_F(MovegenTest, PromotionsInTargetOrder) {
  SetFen("3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1");
  Move list[kMoveListSize];
  std::vector<Move> moves(list, GenerateCaptures(list));
  EXPECT_EQ(moves.size(), 8u);
  std::vector<std::string> promotions;
  for (const Move& m : moves)
    if (IsPromotionFlag(MoveFlag(m))) {
      promotions.push_back(Text(m));
      EXPECT_EQ(m.score, 500);
    }
  EXPECT_EQ(promotions, (std::vector<std::string>{"e7d8q", "e7d8r", "e7d8b", "e7d8n", "e7e8q", "e7e8r", "e7e8b",
                                                  "e7e8n"}));
  Move d8q = Find("e7d8q");
  EXPECT_EQ(MoveCaptured(d8q), -kRook);
  EXPECT_EQ(MoveFlag(d8q), 5);
  SetFen("4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1");
  Move b2a1n = Find("b2a1n");
  EXPECT_EQ(MoveFlag(b2a1n), -2);
  EXPECT_EQ(MovePiece(b2a1n), -kPawn);
  EXPECT_EQ(MoveCaptured(b2a1n), kRook);
  EXPECT_EQ(b2a1n.word >> 16 & 31, 31u);  // black pawn as five-bit two's complement
}

TEST_F(MovegenTest, EnPassantCapture) {
  SetFen("4k3/4p3/8/3P4/8/8/8/4K3 b - - 0 1");
  Play("e7e5");
  Move list[kMoveListSize];
  std::vector<Move> captures(list, GenerateCaptures(list));
  ASSERT_EQ(Texts(captures), std::vector<std::string>{"d5e6"});
  EXPECT_EQ(MoveFlag(captures[0]), kFlagWhiteEnPassant);
  EXPECT_EQ(MoveCaptured(captures[0]), 0);
}

TEST_F(MovegenTest, KingStepsAlongACheckingLineAreDropped) {
  SetFen("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
  std::vector<std::string> texts = Texts(Generated());
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "e1f1"), 0);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "e1d1"), 0);
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"e1d2", "e1e2", "e1f2"}));
}

TEST_F(MovegenTest, DoubleCheckGivesKingMovesOnly) {
  SetFen("4k3/8/8/8/1b6/3n4/8/R3K2R w KQ - 0 1");
  ASSERT_EQ(PopCount(AttackersOf(4) & position.black_pieces), 2);
  std::vector<Move> moves = Generated();
  ASSERT_FALSE(moves.empty());
  for (const Move& m : moves) {
    EXPECT_EQ(MovePiece(m), kKing) << Text(m);
    EXPECT_FALSE(IsAttacked(MoveTo(m), 0)) << Text(m);
  }
}

TEST_F(MovegenTest, PinnedPieceMovesAreGeneratedAndRefused) {
  SetFen("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
  Move m = Find("e2c3");
  EXPECT_EQ(MakeMove(m), 1);
  UnmakeMove();
  EXPECT_EQ(Fen(), "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
}

TEST_F(MovegenTest, MoveText) {
  SetFen("r3k3/8/8/8/8/8/1p6/R3K2R w K - 0 1");
  testing::internal::CaptureStdout();
  PrintMove(Find("e1g1"));
  Move none{};
  none.word = PackMove(12, 12, 1, 0, 0);
  PrintMove(none);
  SetFen("4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1");
  PrintMove(Find("b2a1n"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "e1g1 b2a1n ");
}

struct PerftCase {
  const char* fen;
  std::vector<std::uint64_t> counts;  // depth 1, 2, ...
  int from_depth;
};

TEST_F(MovegenTest, PerftCounts) {
  const PerftCase cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281}, 1},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862}, 1},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238}, 1},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467}, 1},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379}, 1},
      {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", {1134888}, 6},
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", {661072}, 6},
      {"8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", {23527}, 4},
  };
  for (const PerftCase& c : cases) {
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
      SetFen(c.fen);
      int depth = c.from_depth + static_cast<int>(i);
      EXPECT_EQ(Perft(depth), c.counts[i]) << c.fen << " depth " << depth;
      EXPECT_EQ(Fen(), c.fen);
    }
  }
}

}  // namespace
}  // namespace wendimor::test
