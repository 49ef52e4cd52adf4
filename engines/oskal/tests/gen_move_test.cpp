#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "gen_move.h"
#include "perft.h"
#include "test_util.h"

namespace oskal {
namespace {

using testing::Fen;
using testing::Legal;
using testing::Position;
using testing::Texts;

std::set<std::string> TextSet(const std::vector<std::uint32_t>& moves) {
  auto t = Texts(moves);
  return {t.begin(), t.end()};
}

TEST(OskalGenerate, StartPositionOrder) {
  Position p = Fen(kStartFen);
  auto texts = Texts(Legal(p));
  std::vector<std::string> expected = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3", "b2b4",
                                       "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4", "f2f3", "f2f4",
                                       "g2g3", "g2g4", "h2h3", "h2h4"};
  EXPECT_EQ(texts, expected);
}

TEST(OskalGenerate, SituationsByCase) {
  struct Case {
    const char* fen;
    std::set<std::string> expected;
  } cases[] = {
      // Pinned knight: only king moves.
      {"4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", {"e1d1", "e1f1", "e1d2", "e1f2"}},
      // Pinned rook moves along the pin line only.
      {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1",
       {"e2e3", "e2e4", "e2e5", "e2e6", "e2e7", "e2e8", "e1d1", "e1f1", "e1d2", "e1f2"}},
      // Knight check: capture the knight or move the king.
      {"6k1/8/8/8/8/3n4/8/RB2K3 w - - 0 1", {"b1d3", "e1d1", "e1e2", "e1f1", "e1d2"}},
      // Double check: king moves only.
      {"4r1k1/8/8/8/8/3n4/8/RB2K2R w - - 0 1", {"e1d1", "e1f1", "e1d2"}},
      // En passant that would open a diagonal onto the own king.
      {"7k/5b2/8/3pP3/8/1K6/8/8 w - d6 0 1", {"e5e6", "b3a2", "b3a3", "b3a4", "b3b2", "b3b4", "b3c2", "b3c3"}},
      // En passant along the rank of the king.
      {"8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", {"e5e6", "a5a4", "a5a6", "a5b4", "a5b5", "a5b6"}},
  };
  for (auto& c : cases) {
    Position p = Fen(c.fen);
    EXPECT_EQ(TextSet(Legal(p)), c.expected) << c.fen;
  }
}

TEST(OskalGenerate, Castling) {
  struct Case {
    const char* fen;
    bool shortCastle, longCastle;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
      {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", false, true},   // f1 attacked
      {"r3k2r/8/8/8/8/8/3r4/R3K2R w KQkq - 0 1", true, false},   // d1 attacked
      {"r3k2r/8/8/8/8/8/1r6/R3K2R w KQkq - 0 1", true, true},    // only b1 attacked
      {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", false, false},  // in check
      {"r3k2r/8/8/8/8/8/8/RN2K1NR w KQkq - 0 1", false, false},  // blocked
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", false, false},       // no rights
  };
  for (auto& c : cases) {
    Position p = Fen(c.fen);
    auto set = TextSet(Legal(p));
    EXPECT_EQ(set.count("e1g1") == 1, c.shortCastle) << c.fen;
    EXPECT_EQ(set.count("e1c1") == 1, c.longCastle) << c.fen;
    // The black form, on the colour mirror.
    MirrorBoard(p.board);
    p.black = true;
    auto mirrored = TextSet(Legal(p));
    EXPECT_EQ(mirrored.count("e8g8") == 1, c.shortCastle) << c.fen;
    EXPECT_EQ(mirrored.count("e8c8") == 1, c.longCastle) << c.fen;
  }
}

TEST(OskalGenerate, MateAndStalemateCounts) {
  Position mate = Fen("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
  EXPECT_EQ(LegalMoveCount(mate.board, true), -1);
  Position stale = Fen("7k/8/6Q1/8/8/8/8/6K1 b - - 0 1");
  EXPECT_EQ(LegalMoveCount(stale.board, true), -2);
  Position many = Fen("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
  EXPECT_EQ(LegalMoveCount(many.board, false), 218);
}

TEST(OskalGenerate, IsLegalMoveMatchesSquares) {
  Position p = Fen(kStartFen);
  EXPECT_TRUE(IsLegalMove(p.board, static_cast<std::uint32_t>(ParseMoveText("e2e4")), false));
  EXPECT_FALSE(IsLegalMove(p.board, static_cast<std::uint32_t>(ParseMoveText("e2e5")), false));
  EXPECT_FALSE(IsLegalMove(p.board, static_cast<std::uint32_t>(ParseMoveText("e7e5")), false));
  EXPECT_TRUE(IsLegalMove(p.board, static_cast<std::uint32_t>(ParseMoveText("e7e5")), true));
}

TEST(OskalGenerate, KingMovesUntestedCarryTheirBit) {
  Position p = Fen("4k3/8/8/8/8/8/3r4/4K3 w - - 0 1");
  std::uint32_t list[kMaxMoves];
  // Not in check is claimed: king moves come out untested and marked.
  int n = GenerateMoves(p.board, list, 0, true, false, false);
  int marked = 0;
  for (int i = 0; i < n; ++i) marked += (list[i] & kMoveKingUntested) != 0;
  EXPECT_EQ(marked, 5);  // d1 f1 d2 e2 f2, none tested
  n = GenerateMoves(p.board, list, 0, true, true, false);
  EXPECT_EQ(Texts(std::vector<std::uint32_t>(list, list + n)), (std::vector<std::string>{"e1f1", "e1d2"}));
}

struct PerftCase {
  const char* fen;
  std::vector<std::uint64_t> counts;
};

TEST(OskalPerft, KnownCountsThroughCheckInformation) {
  const PerftCase cases[] = {
      {kStartFen, {20, 400, 8902, 197281, 4865609}},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862, 4085603}},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624}},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467, 422333}},
      {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", {6, 264, 9467, 422333}},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487}},
  };
  for (const auto& c : cases) {
    for (std::size_t d = 0; d < c.counts.size(); ++d) {
      EXPECT_EQ(testing::PerftFromFen(c.fen, static_cast<int>(d + 1)), c.counts[d]) << c.fen << " depth " << d + 1;
    }
  }
}

TEST(OskalPerft, EvasionsOnlyWhenBlackIsInCheck) {
  EXPECT_EQ(testing::PerftFromFen("4k3/8/8/8/8/8/8/4R1K1 b - - 0 1", 1), 4u);
  EXPECT_EQ(testing::PerftFromFen("4k3/8/8/8/8/8/1b6/4R1K1 b - - 0 1", 1), 5u);
}

// Does the man on `from` attack `target` (no x-ray)?
bool ManAttacks(const TBoard& b, int from, int target) {
  std::uint8_t p = b.at(from);
  int diff = target - from;
  int cls = LineClass(from, target);
  switch (Kind(p)) {
    case kPawn: return IsWhite(p) ? (diff == 15 || diff == 17) : (diff == -15 || diff == -17);
    case kKnight: return cls == kLineKnight;
    case kBishop:
    case kRook:
    case kQueen: {
      bool ok = Kind(p) == kQueen ? (cls != 0 && cls != kLineKnight)
                : Kind(p) == kBishop ? (cls == kLineDiag17 || cls == kLineDiag15)
                                     : (cls == kLineFile || cls == kLineRank);
      if (!ok) return false;
      int step = LineStep(cls) * (diff > 0 ? 1 : -1);
      int q = from + step;
      while (q != target && b.at(q) == kEmpty) q += step;
      return q == target;
    }
    default: return false;
  }
}

TEST(OskalChecks, GivesCheckAgreesWithAttackAfterTheMove) {
  int checks = 0, kinds[4] = {0, 0, 0, 0};
  testing::RandomGames(60, 100, [&](const Position&, std::uint32_t m, const Position& after) {
    TBoard b = after.board;
    int v = GivesCheck(b, m, after.black);
    bool attacked = InCheck(after.board, after.black) != 0;
    ASSERT_EQ(v != 0, attacked) << MoveText(m);
    if (v >= 256) {
      ASSERT_EQ(CheckerSquare(v), MoveTo(m));
      ++kinds[0];
    } else if (v == kCheckUnknown) {
      ++kinds[1];
    } else if (v != 0) {
      ++kinds[2];
    }
    if (v) ++checks;
    // The child generation with this information equals the full one.
    std::uint32_t a[kMaxMoves], c[kMaxMoves];
    int na = GenerateMoves(b, a, v, true, true, after.black);
    int nc = GenerateMoves(b, c, InCheck(b, after.black), true, true, after.black);
    ASSERT_EQ(na, nc) << MoveText(m);
  });
  EXPECT_GT(checks, 100);
  EXPECT_GT(kinds[0], 0);
  EXPECT_GT(kinds[2], 0);
}

TEST(OskalChecks, DiscoveredEnPassantCastlingAndPromotionChecks) {
  struct Case {
    const char* fen;
    const char* move;
    bool check;
  } cases[] = {
      {"4k3/8/8/8/8/8/4N3/4R1K1 w - - 0 1", "e2c3", true},    // discovered along the file
      {"4k3/8/8/8/8/8/4N3/4R1K1 w - - 0 1", "e2g3", true},
      {"7k/8/8/8/8/8/1K6/B7 w - - 0 1", "b2c2", true},        // the king uncovers the diagonal
      {"7k/8/8/8/8/8/1K6/B7 w - - 0 1", "b2c3", false},
      {"k7/8/8/8/8/4B3/8/K7 w - - 0 1", "a1b2", false},
      {"8/8/8/2k5/8/8/8/K3B3 w - - 0 1", "e1b4", true},       // distant diagonal
      {"k7/8/8/1pP5/8/8/8/5B1K w - b6 0 1", "c5b6", false},
      {"8/8/8/k1pP4/8/8/8/K7 w - c6 0 1", "d5c6", false},
      {"8/8/8/1k1pP3/8/8/8/K6B w - d6 0 1", "e5d6", false},
      {"8/k7/8/2pP4/8/8/8/6BK w - c6 0 1", "d5c6", true},     // en passant opens the diagonal
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},       // castling rook checks
      {"3k4/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", true},
      {"3k4/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", false},
  };
  for (const auto& c : cases) {
    Position p = Fen(c.fen);
    std::uint32_t move = 0;
    for (auto m : Legal(p)) {
      if (MoveText(m) == c.move) move = m;
    }
    ASSERT_NE(move, 0u) << c.fen << " " << c.move;
    TBoard after = p.board;
    MakeMove(after, move);
    EXPECT_EQ(GivesCheck(after, move, !p.black) != 0, c.check) << c.fen << " " << c.move;
  }
}

TEST(OskalChecks, QuietChecksEqualBruteForce) {
  int positions = 0, total = 0;
  testing::RandomGames(40, 80, [&](const Position& before, std::uint32_t, const Position&) {
    if (InCheck(before.board, before.black)) return;
    Position p = before;
    std::set<int> brute;
    int enemyKing = p.black ? p.board.whiteKing : p.board.blackKing;
    for (auto m : Legal(p)) {
      int f = MoveFrom(m), t = MoveTo(m);
      std::uint8_t piece = p.board.at(f);
      if ((m & (kMoveCapture | kMovePromotion | kMoveCastle)) || Kind(piece) == kKing) continue;
      if (Kind(piece) == kPawn && (t - f == 32 || f - t == 32)) continue;  // double steps are not generated
      TBoard after = p.board;
      MakeMove(after, m);
      if (ManAttacks(after, t, enemyKing)) brute.insert(static_cast<int>(m & 0x3FFF));
    }
    std::uint32_t list[kMaxMoves];
    int n = GenerateQuietChecks(p.board, list, p.black);
    std::set<int> generated;
    for (int i = 0; i < n; ++i) generated.insert(static_cast<int>(list[i] & 0x3FFF));
    ASSERT_EQ(generated, brute);
    ++positions;
    total += n;
  });
  EXPECT_GT(positions, 500);
  EXPECT_GT(total, 100);
}

TEST(OskalChecks, MatedAfterCheckEqualsNoLegalReply) {
  int checks = 0;
  testing::RandomGames(80, 120, [&](const Position&, std::uint32_t m, const Position& after) {
    if (!InCheck(after.board, after.black)) return;
    TBoard b = after.board;
    bool mated = IsMatedAfterCheck(b, m, after.black);
    EXPECT_EQ(std::memcmp(&b, &after.board, sizeof b), 0);
    TBoard c = after.board;
    ASSERT_EQ(mated, LegalMoveCount(c, after.black) == -1) << MoveText(m);
    ++checks;
  });
  EXPECT_GT(checks, 100);
  // A back-rank mate, and a check with an escape.
  Position p = Fen("6k1/5ppp/8/8/8/8/8/3R2K1 w - - 0 1");
  ASSERT_TRUE(testing::Play(p, "d1d8"));
  std::uint32_t mate = static_cast<std::uint32_t>(ParseMoveText("d1d8"));
  EXPECT_TRUE(IsMatedAfterCheck(p.board, mate, true));
  Position q = Fen("6k1/5p1p/8/8/8/8/8/3R2K1 w - - 0 1");
  ASSERT_TRUE(testing::Play(q, "d1d8"));
  EXPECT_FALSE(IsMatedAfterCheck(q.board, mate, true));
}

}  // namespace
}  // namespace oskal
