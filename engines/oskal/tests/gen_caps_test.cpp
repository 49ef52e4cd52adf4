#include <gtest/gtest.h>

#include <set>

#include "gen_caps.h"
#include "test_util.h"

namespace oskal {
namespace {

using testing::Fen;
using testing::Position;

std::uint32_t Find(Position& p, const char* text) {
  for (auto m : testing::Legal(p)) {
    if (MoveText(m) == text) return m;
  }
  ADD_FAILURE() << "no move " << text;
  return 0;
}

TEST(OskalExchange, ValuesByCase) {
  struct Case {
    const char* fen;
    const char* move;
    int value;
  } cases[] = {
      {"4k3/8/8/3r4/4P3/8/8/4K3 w - - 0 1", "e4d5", 512},               // pawn takes an undefended rook
      {"4k3/8/2p1p3/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", -236},          // knight into two pawn defenders
      {"4k3/8/2p5/3n4/8/8/8/3QK3 w - - 0 1", "d1d5", -622},             // queen takes a pawn-defended knight
      {"4k3/8/8/3n4/8/2n5/8/3QK3 w - - 0 1", "d1d5", -672},             // defended by a knight only
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1d5", 47},                   // empty target
      {"3r2k1/8/3q4/3r4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 496},          // the rook behind the queen comes last
      {"4k3/8/8/3r4/8/8/8/3RK3 w - - 0 1", "d1d5", 512},                // undefended
      {"4k3/8/4p3/3r4/8/8/8/3RK3 w - - 0 1", "d1d5", 0},                // rook for rook
      {"4k3/8/8/8/4p3/3P4/8/4K3 b - - 0 1", "e4d3", 95},                // black pawn takes
      {"4k3/8/8/8/8/8/1p6/1R2K3 w - - 0 1", "b1b2", 195},                // pawn on its seventh rank
  };
  for (const auto& c : cases) {
    Position p = Fen(c.fen);
    std::uint32_t m = Find(p, c.move);
    TBoard before = p.board;
    EXPECT_EQ(StaticExchange(p.board, m, p.black), c.value) << c.fen << " " << c.move;
    EXPECT_EQ(std::memcmp(&before, &p.board, sizeof before), 0) << c.fen;
    // The colour mirror gives the same value to the other side.
    TBoard mirrored = before;
    MirrorBoard(mirrored);
    int f = MoveFrom(m), t = MoveTo(m);
    std::uint32_t mm = static_cast<std::uint32_t>((7 - (t >> 4)) * 16 + (t & 7) + ((7 - (f >> 4)) * 16 + (f & 7)) * 128);
    EXPECT_EQ(StaticExchange(mirrored, mm, !p.black), c.value) << "mirror of " << c.fen;
  }
}

TEST(OskalCaptures, OrderAndFlags) {
  Position p = Fen("1n2k3/P7/8/3pP3/8/8/8/4K3 w - d6 0 1");
  std::uint32_t list[kMaxMoves];
  int n = GenerateCaptures(p.board, list, false);
  ASSERT_GE(n, 3);
  EXPECT_EQ(MoveText(list[0]), "e5d6");
  EXPECT_TRUE(list[0] & kMoveEnPassant);
  std::set<std::string> texts;
  for (int i = 0; i < n; ++i) {
    texts.insert(MoveText(list[i]));
    if (Kind(p.board.at(MoveFrom(list[i]))) == kPawn) {
      EXPECT_TRUE(list[i] & kMoveCapturePawn) << MoveText(list[i]);
    }
    if (MoveText(list[i]) == "a7a8q") {
      EXPECT_FALSE(list[i] & kMoveCapture);
    } else {
      EXPECT_TRUE(list[i] & kMoveCapture) << MoveText(list[i]);
    }
  }
  EXPECT_EQ(texts, (std::set<std::string>{"e5d6", "a7a8q", "a7b8q"}));
}

TEST(OskalCaptures, HoldEveryLegalCaptureForBothSides) {
  int checked = 0;
  testing::RandomGames(40, 100, [&](const Position& before, std::uint32_t, const Position&) {
    Position p = before;
    std::uint32_t list[kMaxMoves];
    int n = GenerateCaptures(p.board, list, p.black);
    std::set<int> generated;
    for (int i = 0; i < n; ++i) {
      generated.insert(static_cast<int>(list[i] & 0x3BFFF));
      std::uint8_t target = p.board.at(MoveTo(list[i]));
      if (!(list[i] & kMoveEnPassant) && (list[i] & kMoveCapture)) {
        ASSERT_TRUE(p.black ? IsWhite(target) : IsBlack(target)) << MoveText(list[i]);
      }
    }
    for (auto m : testing::Legal(p)) {
      bool queenPromotion = (m & kMovePromotion) && ((m >> 16) & 3) == 3;
      if ((m & kMoveCapture) && !(m & kMovePromotion)) {
        ASSERT_TRUE(generated.count(static_cast<int>(m & 0x3BFFF))) << MoveText(m);
      } else if (queenPromotion) {
        ASSERT_TRUE(generated.count(static_cast<int>(m & 0x3BFFF))) << MoveText(m);
      }
    }
    ++checked;
  });
  EXPECT_GT(checked, 1000);
}

}  // namespace
}  // namespace oskal
