// Evaluation: recognisers, draw rules, piece and pawn terms, symmetry.
#include <string>

#include "board/random15.h"
#include "eval/evaluate.h"
#include "fixture.h"
#include "protocol/engine.h"

namespace wendimor::test {
namespace {

class EvalTest : public WendimorTest {
 protected:
  void SetUp() override {
    WendimorTest::SetUp();
    egbb_enabled = 0;
  }
  static int Eval(const std::string& fen) {
    SetFen(fen);
    return Evaluate(-10000, 10000);
  }
  // White's positional term of a position.
  static int WhitePositional(const std::string& fen) {
    SetFen(fen);
    EvalTerms t;
    EvaluateTerms(t);
    return t.positional[1];
  }
  static int WhitePawnScore(const std::string& fen) {
    SetFen(fen);
    ClearPawnHashTable();
    EvaluatePawns(1);
    return pawn_info.white_pawn_score;
  }
};

TEST_F(EvalTest, ScoresOfKnownPositions) {
  struct Case {
    const char* fen;
    int score;
  };
  const Case cases[] = {
      {kStartFen, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 0},
      // Queen against bare king, kings in opposition with the defender in the corner.
      {"7k/8/7K/8/8/8/8/1Q6 w - - 0 1", 1798},
      {"7k/8/7K/8/8/8/8/1Q6 b - - 0 1", -1798},
      // King and pawn: the king two ranks ahead of the pawn.
      {"4k3/8/4K3/8/4P3/8/8/8 w - - 0 1", 315},
      {"4k3/8/4K3/8/4P3/8/8/8 b - - 0 1", -315},
      // Rook pawn with the defender next to the corner.
      {"8/1k6/8/P7/8/8/8/4K3 w - - 0 1", 0},
      // Knights cannot mate.
      {"8/8/4k3/8/8/8/8/4K1N1 w - - 0 1", 0},
      {"8/8/4k3/8/8/8/8/3NK1N1 w - - 0 1", 0},
      // Bishop and knight: the bare king in a corner of the bishop's colour.
      {"8/8/8/4K3/8/8/8/3BN2k w - - 0 1", 1200},
      {"k7/8/8/4K3/8/8/8/3BN3 w - - 0 1", 1200},
      // Queen against a pawn on a2 with its king in front.
      {"7Q/6K1/8/8/8/8/p7/1k6 w - - 0 1", 0},
      {"7Q/8/8/8/8/1K6/p7/1k6 w - - 0 1", 1555},
      // Rook against rook after eleven quiet moves.
      {"4k3/4r3/8/8/8/8/4R3/4K3 w - - 11 40", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.fen), c.score) << c.fen;
}

TEST_F(EvalTest, MaterialFarAboveTheWindowReturnsBeta) {
  SetFen("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(Evaluate(-50, 50), 50);
  SetFen("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_EQ(Evaluate(-50, 50), -50);
  EXPECT_LT(Evaluate(-10000, 10000), -800);
}

TEST_F(EvalTest, PieceTerms) {
  // Doubled rooks on an open file: the bonus once, on the lower rook.
  int doubled = WhitePositional("6k1/2p5/8/8/8/8/R4PPP/R5K1 w - - 0 1");
  int apart = WhitePositional("6k1/2p5/8/8/8/8/1R3PPP/R5K1 w - - 0 1");
  EXPECT_EQ(doubled - apart, 10);
  // A queen shut in on a7 by a pawn on b6.
  int trapped = WhitePositional("6k1/Q4ppp/1p6/8/8/8/5PPP/6K1 w - - 0 1");
  int free = WhitePositional("6k1/Q4ppp/2p5/8/8/8/5PPP/6K1 w - - 0 1");
  EXPECT_EQ(trapped - free, -210);
}

TEST_F(EvalTest, PawnSets) {
  SetFen("4k3/8/8/8/8/4P3/P3P3/4K3 w - - 0 1");
  PawnSets p = ComputePawnSets();
  EXPECT_EQ(p.white_doubled, SquareMask[12]);  // e2, not e3
  u64 a2 = SquareMask[8];
  EXPECT_TRUE(p.white_isolated & a2);
  EXPECT_FALSE(p.white_backward & a2);
  EXPECT_TRUE(p.white_passed & a2);
  SetFen("4k3/1p6/8/8/8/8/P7/4K3 w - - 0 1");
  EXPECT_FALSE(ComputePawnSets().white_passed & a2);
  SetFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  p = ComputePawnSets();
  EvaluatePawns(1);
  EXPECT_EQ(pawn_info.open_files, 0u);
  EXPECT_EQ(pawn_info.white_pawn_score, 0);
}

TEST_F(EvalTest, UnstoppablePawnBonusDependsOnTheTempo) {
  // Black king d6 catches the a6 pawn only with the move; from e6 it never does.
  EXPECT_EQ(WhitePawnScore("8/8/P2k4/8/8/8/8/7K w - - 0 1") - WhitePawnScore("8/8/P2k4/8/8/8/8/7K b - - 0 1"), 700);
  EXPECT_EQ(WhitePawnScore("8/8/P3k3/8/8/8/8/7K w - - 0 1"), WhitePawnScore("8/8/P3k3/8/8/8/8/7K b - - 0 1"));
  EXPECT_GT(WhitePawnScore("8/8/P3k3/8/8/8/8/7K b - - 0 1"), 700);
}

TEST_F(EvalTest, PawnTableHitGivesTheSameScores) {
  SetFen("r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2P1PN2/PP1N1PPP/R1BQKB1R w KQkq - 0 6");
  ClearPawnHashTable();
  int first = Evaluate(-10000, 10000);
  PawnInfo computed = pawn_info;
  std::uint64_t hits = hash_counters.pawn_hits;
  EXPECT_EQ(Evaluate(-10000, 10000), first);
  EXPECT_EQ(hash_counters.pawn_hits, hits + 1);
  EXPECT_EQ(pawn_info.white_pawn_score, computed.white_pawn_score);
  EXPECT_EQ(pawn_info.black_pawn_score, computed.black_pawn_score);
}

TEST_F(EvalTest, KingSafety) {
  // No attacked neighbour square.
  SetFen("4k3/8/8/q7/8/8/5PPP/6K1 w - - 0 1");
  EXPECT_EQ(WhiteKingSafety(), 0);
  // Each of f2, g2, h2 attacked by a single knight: 3 / 1 / 2 = 1 each, total 3.
  SetFen("4k3/8/8/8/7n/3n1n2/8/6K1 w - - 0 1");
  EXPECT_EQ(WhiteKingSafety(), -5);
}

TEST_F(EvalTest, MirroredPositionsScoreTheSame) {
  SeedRandom15(7);
  int checked = 0;
  for (int game = 0; game < 40; ++game) {
    SetFen(kStartFen);
    for (int ply = 0; ply < 120; ++ply) {
      std::vector<Move> legal;
      for (const Move& m : Generated()) {
        bool illegal = MakeMove(m);
        UnmakeMove();
        if (!illegal) legal.push_back(m);
      }
      if (legal.empty()) break;
      ASSERT_EQ(MakeMove(legal[static_cast<std::size_t>(Random15()) % legal.size()]), 0);
      const Position& p = position;
      bool queen_v_king = (p.white_pawns | p.black_pawns) == 0 &&
                          ((p.white_piece_material == 900 && p.white_queens && p.black_piece_material == 0) ||
                           (p.black_piece_material == 900 && p.black_queens && p.white_piece_material == 0));
      if (queen_v_king) continue;
      std::string fen = Fen();
      SetFen(fen);
      ClearPawnHashTable();
      int e1 = Evaluate(-10000, 10000);
      SetFen(fen);
      FlipBoard();
      std::string flipped = Fen();
      ClearPawnHashTable();
      int e2 = Evaluate(-10000, 10000);
      ASSERT_EQ(e1, e2) << fen << " / " << flipped;
      SetFen(fen);
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000);
}

}  // namespace
}  // namespace wendimor::test
