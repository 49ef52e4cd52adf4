// Spare generators and list filters agree with the main generators; history halving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "moves/spare_routines.h"
#include "search/search_statistics.h"
#include "test_util.h"

namespace miret {
namespace {

using test::setUp;

const char* const Fixtures[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",  // White in check
    "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",                                 // en passant takes the checker
    "4k3/8/8/3r4/8/4n3/2n1p3/3K4 w - - 0 1",                             // triple check
    "r3k3/1P6/8/8/8/8/8/K7 w - - 0 1",                                   // promotion takes the checker
    "4k3/8/8/8/1b6/8/3N4/4Kr2 w - - 0 1",                                // pinned knight may not take
    "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",     // mated
};

std::vector<Move> moves(const MoveList& list) {
  std::vector<Move> out;
  for (int i = 0; i < list.count; ++i) out.push_back(list.entries[i].move);
  return out;
}

std::vector<Move> pseudoLegal(const Side& side) {
  MoveList list;
  side.generateCaptures(list);
  side.generateCastles(list);
  side.generateQuiet(list);
  return moves(list);
}

TEST(SpareGenerators, CaptureEvasionsAreTheCapturingEvasions) {
  for (const char* fen : Fixtures) {
    Position& p = setUp(fen);
    Side& side = *p.sideToMove;
    MoveList evasions, captures;
    generateCaptureEvasions(side, captures);
    std::vector<Move> expected;
    if (side.inCheck()) {
      side.generateEvasions(evasions);
      for (Move m : moves(evasions))
        if (moveCaptured(m)) expected.push_back(m);
    }
    EXPECT_EQ(moves(captures), expected) << fen;
  }
  // Each check fixture has capturing replies, so every branch is compared.
  for (const char* fen : {Fixtures[4], Fixtures[5], Fixtures[6], Fixtures[7]}) {
    Position& p = setUp(fen);
    MoveList list;
    generateCaptureEvasions(*p.sideToMove, list);
    EXPECT_GT(list.count, 0) << fen;
  }
}

TEST(SpareGenerators, LiftedKingCapturesRestoreTheBoard) {
  for (const char* fen : Fixtures) {
    Position& p = setUp(fen);
    Side& side = *p.sideToMove;
    uint8_t board[64];
    std::memcpy(board, p.board, sizeof board);
    Bitboard occupancy = p.occupancy;
    MoveList lifted;
    generateKingCapturesLifted(side, lifted);
    EXPECT_EQ(std::memcmp(board, p.board, sizeof board), 0) << fen;
    EXPECT_EQ(p.occupancy, occupancy) << fen;
    // The legal king captures, in ascending order of target.
    MoveList legal;
    side.generateLegal(legal);
    std::vector<Move> expected;
    for (Move m : moves(legal))
      if (movePiece(m) == King && moveCaptured(m)) expected.push_back(m);
    std::sort(expected.begin(), expected.end(), [](Move a, Move b) { return moveTo(a) < moveTo(b); });
    EXPECT_EQ(moves(lifted), expected) << fen;
  }
}

TEST(SpareGenerators, QuietKingStepsAreTheKingPartOfTheQuietGenerator) {
  for (const char* fen : Fixtures) {
    Position& p = setUp(fen);
    MoveList quiet, king;
    p.sideToMove->generateQuiet(quiet);
    generateKingQuiet(*p.sideToMove, king);
    std::vector<Move> expected;
    for (Move m : moves(quiet))
      if (movePiece(m) == King) expected.push_back(m);
    EXPECT_EQ(moves(king), expected) << fen;
  }
}

TEST(LegalityFilters, BothFiltersKeepTheLegalMoves) {
  for (const char* fen : Fixtures) {
    Position& p = setUp(fen);
    Side& side = *p.sideToMove;
    uint64_t key = p.top().key;
    MoveList list;
    // The legality test assumes the side is not in check; evasions are already legal.
    if (side.inCheck()) side.generateEvasions(list);
    else for (Move m : pseudoLegal(side)) list.append(m);
    MoveList byTest = list, byMaking = list;
    keepLegalByTest(byTest, side);
    keepLegalByMaking(byMaking, side);
    EXPECT_EQ(moves(byTest), moves(byMaking)) << fen;
    MoveList legal;
    side.generateLegal(legal);
    EXPECT_EQ(moves(byMaking), moves(legal)) << fen;
    EXPECT_EQ(p.top().key, key);
  }
}

TEST(HistoryHalving, HalvesEveryCounterAndSetsTheChosenOne) {
  auto table = std::make_unique<HistoryTable>();
  std::fill(std::begin(table->counters), std::end(table->counters), 7);
  halveAll(*table, 100, 21);
  for (int i = 0; i < HistoryTable::Size; ++i) ASSERT_EQ(table->counters[i], i == 100 ? 10 : 3) << i;
  table->counters[5] = -7;
  halveAll(*table, 0, -9);
  EXPECT_EQ(table->counters[5], -4);  // arithmetic shift
  EXPECT_EQ(table->counters[0], -5);

  searchStatistics.historyHalvingEnabled = false;
  std::fill(std::begin(table->counters), std::end(table->counters), 7);
  halveAll(*table, 100, 21);
  searchStatistics.historyHalvingEnabled = true;
  EXPECT_EQ(table->counters[100], 7);
  EXPECT_EQ(table->counters[0], 7);
}

}  // namespace
}  // namespace miret
