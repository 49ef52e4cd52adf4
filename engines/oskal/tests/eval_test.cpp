// Pawn structure, the caches and the evaluation.
#include <gtest/gtest.h>

#include <cstdlib>

#include "search_fixture.h"
#include "test_util.h"

namespace oskal::testing {
namespace {

class OskalPawns : public SearchTest {};
class OskalEvaluation : public SearchTest {};

TPawnRecord Record(const std::string& fen) { return ComputePawnRecord(Fen(fen).board); }

TEST_F(OskalPawns, LoneWhitePawnOnE4) {
  TPawnRecord r = Record("4k3/8/8/8/4P3/8/8/4K3 w - - 0 1");
  EXPECT_EQ(r.endgame, 98 + 6 - 18 / 4 + (28 - 16));
  EXPECT_EQ(r.middlegame, 98 - 22 + 18 + (28 - 16) / 2);
  EXPECT_EQ(r.whitePassers, static_cast<std::uint32_t>(Index64(0x34)));  // e4
  EXPECT_EQ(r.blackPassers, 0u);
  EXPECT_EQ(r.whiteFiles, 0x10u);
}

TEST_F(OskalPawns, DoubledIsolatedFrontPawnLoses28InTheEndgame) {
  // White c2, c3 against a black c7: all three isolated, none passed.
  TPawnRecord r = Record("4k3/2p5/8/8/8/2P5/2P5/4K3 w - - 0 1");
  int rear = 96 + 6 - 0 - 16;              // c2: rearmost, isolated 16
  int front = (96 - 6) + 6 - 4 / 4 - 28;   // c3: doubled, centre 4, isolated in front 28
  int black = 96 + 6 - 0 - 16;             // c7, seen from Black as c2
  EXPECT_EQ(r.endgame, rear + front - black);
}

TEST_F(OskalPawns, NoPawnsGiveTheEmptyRecordWithoutTheCache) {
  Position p = Fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  TPawnRecord r = EvaluatePawns(p.board);
  EXPECT_EQ(r, TPawnRecord{});
  EXPECT_EQ(r.spanFlags, 1);
  EXPECT_EQ(r.wingOpenness, 0x700u);
  TPawnRecord probe;
  EXPECT_FALSE(PawnCache().Probe(p.board.pawnKeyLow, p.board.pawnKeyHigh, probe));
}

TEST_F(OskalPawns, StartPositionWingOpenness) {
  TPawnRecord r = Record(kStartFen);
  EXPECT_EQ(r.wingOpenness, 0x72222u);  // every wing 5 - 3 pawns at home; files a + h = 7
  EXPECT_EQ(r.closedCentre, 1);         // both sides hold d and e pawns
  EXPECT_EQ(r.spanFlags, 2);
  EXPECT_EQ(r.endgame, 0);
  EXPECT_EQ(r.middlegame, 0);
}

TEST_F(OskalPawns, ClosedCentreCounts) {
  // d4/d5 rammed: two pawns counted, 2 becomes 3; both centre files rammed stays at 3.
  EXPECT_EQ(Record("4k3/8/8/3p4/3P4/8/8/4K3 w - - 0 1").closedCentre, 3);
  EXPECT_EQ(Record("4k3/8/8/3pp3/3PP3/8/8/4K3 w - - 0 1").closedCentre, 3);
  EXPECT_EQ(Record("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1").closedCentre, 0);
}

TEST_F(OskalPawns, CacheHitReturnsTheFreshRecord) {
  RandomGames(6, 40, [](const Position&, std::uint32_t, const Position& after) {
    TPawnRecord fresh = ComputePawnRecord(after.board);
    TPawnRecord first = EvaluatePawns(after.board);
    TPawnRecord second = EvaluatePawns(after.board);
    EXPECT_EQ(first, fresh);
    EXPECT_EQ(second, fresh);
  });
}

TEST_F(OskalPawns, ColourMirrorNegatesEveryScore) {
  RandomGames(6, 50, [](const Position&, std::uint32_t, const Position& after) {
    TBoard mirrored = after.board;
    MirrorBoard(mirrored);
    TPawnRecord a = ComputePawnRecord(after.board), b = ComputePawnRecord(mirrored);
    EXPECT_EQ(a.endgame, -b.endgame);
    EXPECT_EQ(a.middlegame, -b.middlegame);
    EXPECT_EQ(a.whiteFiles, b.blackFiles);
    EXPECT_EQ(a.closedCentre, b.closedCentre);
  });
}

TEST_F(OskalEvaluation, SmallEndings) {
  struct Case {
    const char* fen;
    int expected;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
      // King, bishop and knight: 620 + 3 x mate table, less the drawish 10.
      {"7k/8/8/8/8/8/8/4KBN1 w - - 0 1", 620 + 3 * 2 - 10},   // light bishop: h8 read as h1
      {"7k/8/8/8/8/8/8/2B1K1N1 w - - 0 1", 620 + 3 * 56 - 10},  // dark bishop: h8
      {"7K/8/8/8/8/8/8/4kbn1 b - - 0 1", 620 + 3 * 2 - 10},
  };
  for (const Case& c : cases) {
    Position p = Fen(c.fen);
    EXPECT_EQ(Evaluate(p.board, kNoLazyBound, p.black, p.black), c.expected) << c.fen;
  }
  Position knight = Fen("4k3/8/8/8/8/8/8/3NK3 w - - 0 1");
  EXPECT_EQ(std::abs(Evaluate(knight.board, kNoLazyBound, false, false)), 1);
}

TEST_F(OskalEvaluation, StartPositionSignFollowsTheSide) {
  Position p = Fen(kStartFen);
  int white = Evaluate(p.board, kNoLazyBound, false, false);
  EvalCache().Clear();
  int black = Evaluate(p.board, kNoLazyBound, true, true);
  EXPECT_EQ(white, -black);
}

TEST_F(OskalEvaluation, ClampedAt7000) {
  Position p = Fen("6k1/8/8/8/8/8/1QQQQQ2/QQQQQQK1 w - - 0 1");
  EXPECT_EQ(Evaluate(p.board, kNoLazyBound, false, false), 7000);
  EXPECT_EQ(Evaluate(p.board, kNoLazyBound, true, true), -7000);
}

TEST_F(OskalEvaluation, DrawishRows) {
  struct Case {
    const char* fen;
    int score, expected;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/2b1K2R w - - 0 1", 300, 300 - 120},     // rook against bishop
      {"2B1k3/8/8/8/8/8/8/4K2r w - - 0 1", -300, -300 + 120},   // the same for Black
      {"4k3/p7/8/8/8/8/8/2b1K2R w - - 0 1", 300, 300 - 90},      // one defending pawn
      {"4k3/8/8/8/8/8/8/3QK2r w - - 0 1", 500, 500 - 10},        // queen against rook
      {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", 260, 1},                 // lone knight: down to 1
      {"4k3/8/8/8/8/8/P7/2b1K2R w - - 0 1", 300, 300},            // the stronger side has a pawn
      {"4k3/8/8/8/8/8/8/R2QK2r w - - 0 1", 900, 900},             // no row
  };
  for (const Case& c : cases) {
    Position p = Fen(c.fen);
    EXPECT_EQ(DrawishMaterial(p.board, c.score), c.expected) << c.fen;
  }
}

TEST_F(OskalEvaluation, CacheHitEqualsTheFreshValue) {
  RandomGames(4, 30, [](const Position&, std::uint32_t, const Position& after) {
    EvalCache().Clear();
    int fresh = Evaluate(after.board, kNoLazyBound, after.black, after.black);
    int again = Evaluate(after.board, kNoLazyBound, after.black, after.black);
    EXPECT_EQ(again, fresh);
    int cached = 0;
    if (after.board.whiteMaterial + after.board.blackMaterial > 2200 && std::abs(fresh) <= 2000) {
      ASSERT_TRUE(EvalCache().Probe(after.board.keyLow ^ static_cast<std::uint32_t>(after.board.castling),
                                    after.board.keyHigh, cached));
      EXPECT_EQ(cached * (after.black ? -1 : 1), fresh);
    }
  });
}

TEST_F(OskalEvaluation, LazyExitReturnsTheQuickEstimate) {
  Position p = Fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  // Take the black queen off: White is far ahead on material.
  p.board.at(0x73) = kEmpty;
  ComputeBoardState(p.board);
  TPawnRecord pawns = ComputePawnRecord(p.board);
  int average = (p.board.whiteMaterial + p.board.blackMaterial) / 2;
  int w = average * 5 / 1024;
  int quick = (w * pawns.middlegame + (16 - w) * pawns.endgame) / 16 + p.board.whiteMaterial - p.board.blackMaterial;
  int full = Evaluate(p.board, kNoLazyBound, false, false);
  ASSERT_NE(full, quick);
  EXPECT_EQ(Evaluate(p.board, quick - 200, false, false), quick);
  EXPECT_EQ(Evaluate(p.board, quick - 199, false, false), full);
}

TEST_F(OskalEvaluation, RandomGamesStayInRangeAndMirror) {
  RandomGames(6, 60, [](const Position&, std::uint32_t, const Position& after) {
    int v = Evaluate(after.board, kNoLazyBound, after.black, after.black);
    EXPECT_LE(std::abs(v), 7000);
    TBoard mirrored = after.board;
    MirrorBoard(mirrored);
    EvalCache().Clear();
    EXPECT_EQ(Evaluate(mirrored, kNoLazyBound, !after.black, !after.black), v);
  });
}

}  // namespace
}  // namespace oskal::testing
