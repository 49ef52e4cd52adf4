// Transposition table, history counters, move pickers and time allotment.
#include <gtest/gtest.h>

#include <set>

#include "app/uci.h"
#include "board/move_text.h"
#include "moves/move_picker.h"
#include "moves/transposition_table.h"
#include "platform/clock.h"
#include "search/search_statistics.h"
#include "search/search_worker.h"
#include "test_util.h"

namespace miret {
namespace {

using test::sq;

// A key whose check bits (32-55) and bucket word are given.
uint64_t keyOf(uint32_t check, uint32_t low) { return (uint64_t(check) << 32) | low; }

TEST(TranspositionTable, SizesAndClearedEntries) {
  TranspositionTable big(64);
  EXPECT_EQ(big.entryCount, 4194304u);
  EXPECT_EQ(big.bucketCount, 1048576u);
  TranspositionTable table(1);
  EXPECT_EQ(table.entryCount, 65536u);
  EXPECT_EQ(table.probe(keyOf(5, 77)), nullptr);
  // A key whose check bits are 0 matches a cleared entry.
  HashEntry* e = table.probe(keyOf(0, 77));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->move(), 0u);
  EXPECT_EQ(e->score(), NoScore);
  EXPECT_EQ(e->secondValue(), NoScore);
}

TEST(TranspositionTable, MateScoresAreStoredRelativeToTheNode) {
  TranspositionTable table(1);
  uint64_t key = keyOf(0x123456, 9);
  table.store(nullptr, key, 0, 8, MateScore - 5, 17, ExactBound, 3);
  HashEntry* e = table.probe(key);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->score(), 999998);
  EXPECT_EQ(e->scoreAt(7), 999991);
  table.store(e, key, 0, 8, -(MateScore - 5), 17, UpperBound, 3);
  EXPECT_EQ(e->score(), -999998);
  EXPECT_EQ(e->scoreAt(7), -999991);
  // A mate more than 64 plies from the root (reached through the table) keeps its
  // distance from the node too.
  table.store(e, key, 0, 8, MateScore - 80, 17, LowerBound, 30);
  EXPECT_EQ(e->score(), MateScore - 50);
  EXPECT_EQ(e->scoreAt(40), MateScore - 90);
  table.store(e, key, 0, 8, -(MateScore - 80), 17, UpperBound, 30);
  EXPECT_EQ(e->scoreAt(2), -(MateScore - 52));
  table.store(e, key, composeMove(12, 28, Pawn) | CheckFlag, 300, 250, 17, LowerBound, 3);
  EXPECT_EQ(e->score(), 250);
  EXPECT_EQ(e->depth(), 300 & 255);
  EXPECT_EQ(e->bound(), LowerBound);
  EXPECT_EQ(e->move(), composeMove(12, 28, Pawn) | CheckFlag);
  EXPECT_EQ(e->keyCheck(), 0x123456u);
}

TEST(TranspositionTable, ReplacementRule) {
  TranspositionTable table(1);
  auto bucket = [&](uint32_t check) { return table.probe(keyOf(check, 40)); };
  // Fill one bucket at age 0: stamps are (0 + 3) & 3 = 3, so no entry has the current age.
  for (uint32_t c = 1; c <= 4; ++c) table.store(nullptr, keyOf(c, 40), 0, int(10 * c), 0, 0, ExactBound, 0);
  HashEntry* first = bucket(1);
  ASSERT_NE(first, nullptr);
  // The same key again overwrites its own entry and leaves the others alone.
  table.store(nullptr, keyOf(3, 40), 0, 99, 7, 0, ExactBound, 0);
  EXPECT_EQ(bucket(3)->score(), 7);
  EXPECT_EQ(bucket(3), first + 2);
  EXPECT_EQ(bucket(1)->depth(), 10);
  // A new key takes the shallowest entry (depth 10, the first one).
  table.store(nullptr, keyOf(5, 40), 0, 50, 0, 0, ExactBound, 0);
  EXPECT_EQ(bucket(1), nullptr);
  EXPECT_EQ(bucket(5), first);
  // At age 1 an entry written at age 2 (stamp 1) is the preferred victim, not one of age 0.
  table.advanceAge();
  table.advanceAge();
  table.store(nullptr, keyOf(2, 40), 0, 20, 0, 0, ExactBound, 0);  // rewritten at age 2: stamp 1
  table.advanceAge();
  table.advanceAge();
  table.advanceAge();
  EXPECT_EQ(table.age, 1);
  table.store(nullptr, keyOf(6, 40), 0, 200, 0, 0, ExactBound, 0);
  EXPECT_EQ(bucket(2), nullptr);
  EXPECT_NE(bucket(4), nullptr);
  EXPECT_EQ(bucket(6), first + 1);
}

TEST(TranspositionTable, HashFullCountsStoredEntries) {
  TranspositionTable table(1);
  for (uint32_t i = 0; i < 6554; ++i) table.store(nullptr, keyOf(1, i), 0, 1, 0, 0, ExactBound, 0);
  EXPECT_EQ(table.storedCount, 6554u);
  EXPECT_EQ(table.hashFull(), 100);
  table.store(nullptr, keyOf(1, 0), 0, 2, 0, 0, ExactBound, 0);  // same slot again
  EXPECT_EQ(table.storedCount, 6554u);
  table.clear();
  EXPECT_EQ(table.hashFull(), 0);
}

// Every size the Hash option offers is a table of that size: its entry count, the byte
// size of the array and the last bucket's first index fit their types.
TEST(TranspositionTable, EverySizeTheOptionOffersFitsTheTable) {
  struct Case {
    int megabytes;
    uint64_t entries;
  };
  const Case cases[] = {{1, 65536}, {64, 4194304}, {2047, 134152192}, {2048, 134217728}, {4096, 268435456}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.megabytes);
    uint64_t entries = TranspositionTable::entriesFor(c.megabytes);
    EXPECT_EQ(entries, c.entries);
    EXPECT_TRUE(TranspositionTable::countFits(entries));
    EXPECT_EQ(uint64_t(uint32_t(entries) * sizeof(HashEntry)), uint64_t(c.megabytes) << 20);
    uint32_t buckets = uint32_t(entries) / 4;
    // The highest key word lands in a bucket inside the table, the last one among them.
    EXPECT_LE(TranspositionTable::bucketStart(0xFFFFFFFFu, buckets, 4) + 4, entries);
    EXPECT_EQ(TranspositionTable::bucketStart(buckets - 1, buckets, 4) + 4, entries);
  }
  EXPECT_EQ(TranspositionTable::entriesFor(0), 65536u);
  // Beyond what 32-bit counts hold a table is refused (the 16 MB fallback follows).
  EXPECT_TRUE(TranspositionTable::countFits(TranspositionTable::entriesFor(65535)));
  EXPECT_FALSE(TranspositionTable::countFits(TranspositionTable::entriesFor(65536)));
}

TEST(TranspositionTable, RefusedRequestFallsBack) {
  TranspositionTable table(1);
  testing::internal::CaptureStderr();
  table.resize(70000);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Insuficient memory allocating 4587520000 positions\n");
  EXPECT_EQ(table.entryCount, 1048576u);
  EXPECT_EQ(table.probe(keyOf(9, 9)), nullptr);
}

TEST(TranspositionTable, PrincipalVariationWalkStopsAtCyclesAndRestores) {
  Position& pos = test::setUp(StartFen);
  TranspositionTable table(1);
  Side& white = *pos.white;
  Side& black = *pos.black;
  uint64_t start = pos.top().key;
  Move nf3 = readCoordinateMove(pos, "g1f3");
  Move nf6 = composeMove(sq("g8"), sq("f6"), Knight);
  Move ng1 = composeMove(sq("f3"), sq("g1"), Knight);
  Move ng8 = composeMove(sq("f6"), sq("g8"), Knight);
  std::vector<Move> line = {nf3, nf6, ng1, ng8};
  Side* mover = &white;
  for (Move m : line) {
    table.store(nullptr, pos.top().key, m, 4, 0, 0, ExactBound, 0);
    mover->makeMove(m);
    mover = mover->opponent;
  }
  // Back at the start the stored move repeats the first one: the walk ends there.
  for (int i = 3; i >= 0; --i) {
    mover = mover->opponent;
    mover->unmakeMove(line[size_t(i)]);
  }
  MoveList pv;
  table.principalVariation(white, pv);
  ASSERT_EQ(pv.count, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pv.entries[i].move, line[size_t(i)]);
  EXPECT_EQ(pos.top().key, start);
  EXPECT_EQ(pos.board[sq("g1")], Knight);
  // A stored move that is not possible ends the line.
  table.clear();
  table.store(nullptr, pos.top().key, composeMove(sq("e2"), sq("e5"), Pawn), 4, 0, 0, ExactBound, 0);
  table.principalVariation(black, pv);
  EXPECT_EQ(pv.count, 0);
}

TEST(HistoryTable, RewardsPenaltiesAndHalving) {
  HistoryTable h;
  h.clear();
  Move knight = composeMove(sq("g1"), sq("f3"), Knight);
  Move queen = composeMove(sq("g1"), sq("f3"), Queen);
  h.counters[HistoryTable::indexOf(knight)] = 8000;
  h.reward(knight | CheckFlag, 10);  // 8100 stays below the limit
  EXPECT_EQ(h.valueOf(knight), 8100);
  EXPECT_EQ(h.valueOf(queen), 0);
  h.counters[HistoryTable::indexOf(queen)] = -8191;
  h.penalise(queen);
  EXPECT_EQ(h.valueOf(queen), -4096);
  h.counters[HistoryTable::indexOf(queen)] = -8190;
  h.penalise(queen);
  EXPECT_EQ(h.valueOf(queen), -8191);
  h.counters[HistoryTable::indexOf(knight)] = 8000;
  h.reward(knight, 20);  // 8400 halves to 4200
  EXPECT_EQ(h.valueOf(knight), 4200);
}

// Pickers need the shared stage objects.
class Picker : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { createPickerStages(); }
  static void TearDownTestSuite() { destroyPickerStages(); }

  std::vector<Move> drain(MovePicker& p) {
    std::vector<Move> out;
    for (MoveEntry e = p.next(); e.move; e = p.next()) out.push_back(e.move);
    EXPECT_EQ(p.next().move, 0u);  // it keeps answering 0
    return out;
  }
  static std::set<Move> stripped(const std::vector<Move>& moves) {
    std::set<Move> s;
    for (Move m : moves) s.insert(m & WithoutCheckFlags);
    return s;
  }
  static std::set<Move> legalSet(Side& side) {
    MoveList legal;
    side.generateLegal(legal);
    std::set<Move> s;
    for (int i = 0; i < legal.count; ++i) s.insert(legal.entries[i].move);
    return s;
  }
  MovePicker picker;
};

TEST_F(Picker, FullWidthYieldsEveryLegalMoveOnce) {
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 b kq - 0 1",
  };
  for (const char* fen : fens) {
    Position& pos = test::setUp(fen);
    Side& side = *pos.sideToMove;
    picker.clearKillers();
    picker.initFullWidth(&side, 0, 0);
    std::vector<Move> got = drain(picker);
    EXPECT_EQ(got.size(), stripped(got).size()) << fen;
    EXPECT_EQ(stripped(got), legalSet(side)) << fen;
    for (Move m : got) EXPECT_EQ(bool(m & CheckFlag), side.pieces[movePiece(m)]->givesCheck(m & WithoutCheckFlags));
  }
}

TEST_F(Picker, StageOrderHashCapturesKillersCastlesQuietLosing) {
  // Nb5xc7 wins the queen, e5xd6 a knight, Nb5xd6 trades, Rh1xh6 loses the rook.
  Position& pos = test::setUp("4k3/2q3p1/3n3p/1N2P3/8/2N5/8/R3K2R w KQ - 0 1");
  Side& side = *pos.sideToMove;
  Move hash = readCoordinateMove(pos, "a1a7");
  Move pawnTakesKnight = readCoordinateMove(pos, "e5d6");
  Move knightTakesQueen = readCoordinateMove(pos, "b5c7");
  Move knightTakesKnight = readCoordinateMove(pos, "b5d6");
  Move rookTakesPawn = readCoordinateMove(pos, "h1h6");
  Move killer = readCoordinateMove(pos, "c3e4");
  Move castle = readCoordinateMove(pos, "e1g1");
  picker.clearKillers();
  picker.addKiller(killer, 0);
  picker.initFullWidth(&side, hash, 0);
  std::vector<Move> got = drain(picker);
  ASSERT_GE(got.size(), 6u);
  EXPECT_EQ(got[0], hash);
  EXPECT_EQ(got[1] & WithoutCheckFlags, knightTakesQueen);
  EXPECT_EQ(got[2] & WithoutCheckFlags, pawnTakesKnight);
  auto at = [&](Move m) {
    for (size_t i = 0; i < got.size(); ++i)
      if ((got[i] & WithoutCheckFlags) == m) return int(i);
    return -1;
  };
  EXPECT_EQ(at(knightTakesKnight), 3);
  EXPECT_EQ(at(killer), 4);
  EXPECT_EQ(at(rookTakesPawn), int(got.size()) - 1);
  EXPECT_LT(at(killer), at(castle));
  EXPECT_EQ(at(castle), at(killer) + 1);
  EXPECT_EQ(stripped(got).size(), got.size());
  EXPECT_EQ(stripped(got), legalSet(side));
}

TEST_F(Picker, InvalidHashMoveAndKillersAreSkipped) {
  Position& pos = test::setUp(StartFen);
  Side& side = *pos.sideToMove;
  picker.clearKillers();
  picker.addKiller(composeMove(sq("e2"), sq("e5"), Pawn), 0);  // not possible here
  picker.initFullWidth(&side, composeMove(sq("d1"), sq("d5"), Queen), 0);
  std::vector<Move> got = drain(picker);
  EXPECT_EQ(got.size(), 20u);
  EXPECT_EQ(stripped(got), legalSet(side));
  // All history counters 0: the quiet moves come in generation order.
  MoveList quiet;
  side.generateQuiet(quiet);
  for (int i = 0; i < quiet.count; ++i) EXPECT_EQ(got[size_t(i)], quiet.entries[i].move);
}

TEST_F(Picker, KillerUpdates) {
  Move a = composeMove(1, 18, Knight), b = composeMove(6, 21, Knight);
  picker.clearKillers();
  picker.addKiller(a | CheckFlag | MateFlag, 5);
  EXPECT_EQ(picker.killers[0].move, a);
  picker.addKiller(a, 9);
  EXPECT_EQ(picker.killers[0].score, 5);
  EXPECT_EQ(picker.killers[1].move, 0u);
  picker.addKiller(b, 1);
  EXPECT_EQ(picker.killers[0].move, b);
  EXPECT_EQ(picker.killers[1].move, a);
}

TEST_F(Picker, InCheckSequence) {
  // Mated: the first call answers 0.
  Position& mated = test::setUp("6k1/5ppp/8/8/8/8/5PPP/3r2K1 w - - 0 1");
  picker.initInCheck(mated.sideToMove, 0, 0);
  EXPECT_EQ(picker.next().move, 0u);
  EXPECT_EQ(picker.next().move, 0u);
  Position& pos = test::setUp("4k3/8/8/8/1b6/8/8/1N2K2R w K - 0 1");
  Side& side = *pos.sideToMove;
  ASSERT_TRUE(side.inCheck());
  Move hash = readCoordinateMove(pos, "b1d2");
  picker.initInCheck(&side, hash, 0);
  std::vector<Move> got = drain(picker);
  EXPECT_EQ(got[0], hash);
  EXPECT_EQ(stripped(got), legalSet(side));
  EXPECT_EQ(stripped(got).size(), got.size());
}

TEST_F(Picker, QuiescenceCapturesAndQuietChecksByPly) {
  // White can take a pawn with the rook, and check with the queen.
  Position& pos = test::setUp("4k3/8/8/3p4/8/8/1Q6/3RK3 w - - 0 1");
  Side& side = *pos.sideToMove;
  Move capture = readCoordinateMove(pos, "d1d5");
  auto run = [&](int qsPly) {
    picker.initQuiescence(&side, 0, 0, -100000, 0, qsPly);
    return drain(picker);
  };
  std::vector<Move> deep = run(2);
  ASSERT_EQ(deep.size(), 1u);
  EXPECT_EQ(deep[0], capture);
  std::vector<Move> early = run(1);
  ASSERT_GT(early.size(), 1u);
  EXPECT_EQ(early[0], capture);
  for (size_t i = 1; i < early.size(); ++i) {
    EXPECT_TRUE(early[i] & CheckFlag);
    EXPECT_TRUE(side.pieces[movePiece(early[i])]->givesCheck(early[i] & WithoutCheckFlags));
  }
  // A threshold above every gain drops the capture.
  picker.initQuiescence(&side, 0, 0, 50000, 0, 2);
  EXPECT_EQ(picker.next().move, 0u);
}

TEST(TimeControl, Allotment) {
  UciEngine engine;
  SearchWorker& w = *engine.mainWorker;
  w.moveTime = 0;
  w.increment = 2000;
  w.clockTime = 3000;
  EXPECT_EQ(w.allotTime(0), 1500u);
  w.clockTime = 100000;
  EXPECT_EQ(w.allotTime(0), 6250u);
  w.clockTime = 1000;  // too little left for three quarters of the increment
  EXPECT_EQ(w.allotTime(0), 500u);
  w.increment = 0;
  w.movesToGo = 40;
  w.clockTime = 60000;
  EXPECT_EQ(w.allotTime(0), 1450u);
  w.clockTime = 1500;
  EXPECT_EQ(w.allotTime(0), 35u);
  w.movesToGo = 0;
  w.clockTime = 60000;
  EXPECT_EQ(w.allotTime(0), 59000u / 30);
  w.clockTime = 1000;
  EXPECT_EQ(w.allotTime(0), 500u / 30);
  EXPECT_EQ(w.allotTime(5000), 0u);  // more used than the clock holds: no wrap
  w.moveTime = 700;
  EXPECT_EQ(w.allotTime(0), 700u);
}

TEST(TimeControl, ClockChecksStopsAndExtensions) {
  UciEngine engine;
  SearchWorker& w = *engine.mainWorker;
  searchStatistics.iterationDepth = 5;
  searchStatistics.rootFailing = false;
  searchStatistics.nodeLimit = 0;
  w.moveTime = 0;
  w.increment = 0;
  w.movesToGo = 40;
  w.reserveUnit = 1000;
  w.clockTime = 60000;
  w.nodes = 5000;
  auto reset = [&](uint64_t elapsed, int32_t current, int32_t previous) {
    w.stopRequested = false;
    w.startTime = platform::monotonicMs() - elapsed;
    w.allotted = 1000;
    w.nextCheck = 1000;
    w.checkInterval = 1000;
    w.extensionCount = 0;
    w.currentScore = current;
    w.previousScore = previous;
    w.expectedReply = 0;
    searchStatistics.bestMove = 0;
  };
  // Inside the allotment: go on.
  reset(100, 0, 0);
  EXPECT_FALSE(w.pollAbort());
  EXPECT_EQ(w.nextCheck, 2000u);
  // Past it with an unchanged score: stop.
  reset(1500, 0, 0);
  EXPECT_TRUE(w.pollAbort());
  EXPECT_TRUE(w.stopRequested);
  // Past it with a score that fell by 250: a quarter of a fresh allotment
  // more, from the elapsed time the check read (between `early` and `late`).
  reset(1500, -250, 0);
  const uint64_t early = platform::monotonicMs() - w.startTime;
  EXPECT_FALSE(w.pollAbort());
  const uint64_t late = platform::monotonicMs() - w.startTime;
  EXPECT_EQ(w.extensionCount, 1);
  EXPECT_GE(w.allotted, early + w.allotTime(late) / 4);
  EXPECT_LE(w.allotted, late + w.allotTime(early) / 4);
  // No extension when at most eight reserve units remain.
  reset(1500, -250, 0);
  w.clockTime = 9000;
  EXPECT_TRUE(w.pollAbort());
  w.clockTime = 60000;
  // A depth limit switches the clock off; a node limit ends the search.
  reset(5000, 0, 0);
  w.depthLimit = 6;
  EXPECT_FALSE(w.pollAbort());
  searchStatistics.nodeLimit = 4000;
  EXPECT_TRUE(w.pollAbort());
  searchStatistics.nodeLimit = 0;
  w.depthLimit = 62;
  // Infinite searches never stop by the clock; fixed times stop at the time.
  reset(5000, 0, 0);
  w.infinite = true;
  EXPECT_FALSE(w.pollAbort());
  w.infinite = false;
  w.moveTime = 6000;
  EXPECT_FALSE(w.pollAbort());
  reset(6000, 0, 0);
  EXPECT_TRUE(w.pollAbort());
  w.moveTime = 0;
  // Moves to go of a level control.
  w.movesPerTimeControl = 40;
  w.movesToGo = 1;
  w.countDownMovesToGo();
  EXPECT_EQ(w.movesToGo, 40);
  w.countUpMovesToGo();
  EXPECT_EQ(w.movesToGo, 1);
}

}  // namespace
}  // namespace miret
