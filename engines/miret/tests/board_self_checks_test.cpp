// Board self-checks and spare board routines.
#include <gtest/gtest.h>

#include <sstream>

#include "board/move_text.h"
#include "board/self_checks.h"
#include "test_util.h"

namespace miret {
namespace {

using test::setUp;
using test::sq;

Move mv(const char* from, const char* to, int piece, int captured = 0) {
  return composeMove(sq(from), sq(to), piece, captured);
}

TEST(VerifyMove, LegalMoveExpectedSafeReturnsQuietly) {
  Position& p = setUp(StartFen);
  uint64_t key = p.top().key;
  GameState* top = p.history.top;
  std::ostringstream out;
  verifyMove(*p.white, mv("e2", "e4", Pawn), 0, false, out);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(p.history.top, top);
  EXPECT_EQ(p.top().key, key);
  EXPECT_EQ(p.board[sq("e2")], Pawn);
  EXPECT_EQ(p.board[sq("e4")], NoPiece);
}

TEST(VerifyMoveDeathTest, MismatchEndsTheProgramWithADiagnosis) {
  // The king steps onto the file of the rook on e8.
  Position& p = setUp("4r1k1/8/8/8/8/8/8/3K4 w - - 0 1");
  Move intoCheck = mv("d1", "e1", King);
  EXPECT_EXIT(verifyMove(*p.white, intoCheck, 0, false, std::cerr), testing::ExitedWithCode(0),
              "\nInCheck error\nKe1.*White Material.*Num elements = 0");
  EXPECT_EXIT(verifyMove(*p.white, intoCheck, 0, true, std::cerr), testing::ExitedWithCode(0),
              "Check evasions generator error \nKe1");
}

TEST(SelfChecks, GivesCheckByMaking) {
  Position& p = setUp("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  EXPECT_TRUE(givesCheckByMaking(*p.white, mv("a1", "a8", Rook), 0));
  EXPECT_FALSE(givesCheckByMaking(*p.white, mv("a1", "a7", Rook), 0));
  EXPECT_EQ(p.board[sq("a1")], Rook);
}

TEST(SelfChecks, PawnStructureTests) {
  struct Case {
    const char* fen;
    bool passed, protectedPassed, isolated, doubled;
  } cases[] = {
      {"4k3/8/8/8/8/8/PP6/4K3 w - - 0 1", true, false, false, false},
      {"4k3/8/8/8/8/8/P1P5/4K3 w - - 0 1", true, false, true, false},
      {"4k3/8/8/8/2P5/8/2P5/4K3 w - - 0 1", true, false, true, true},
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", false, false, false, false},
      {"4k3/p7/8/8/3P4/2P5/8/4K3 w - - 0 1", true, true, false, false},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", false, false, false, false},
  };
  for (const Case& c : cases) {
    Position& p = setUp(c.fen);
    EXPECT_EQ(hasPassedPawn(*p.white), c.passed) << c.fen;
    EXPECT_EQ(hasProtectedPassedPawn(*p.white), c.protectedPassed) << c.fen;
    EXPECT_EQ(p.white->pawnAttacks, p.white->pawns->pawnAttackSet()) << c.fen;
    EXPECT_EQ(hasIsolatedPawn(*p.white), c.isolated) << c.fen;
    EXPECT_EQ(hasDoubledPawn(*p.white), c.doubled) << c.fen;
  }
  // Black's pawns on the same files, seen from Black.
  Position& p = setUp("4k3/2p5/8/2p5/8/8/8/4K3 b - - 0 1");
  EXPECT_TRUE(hasDoubledPawn(*p.black));
  EXPECT_TRUE(hasIsolatedPawn(*p.black));
}

TEST(SelfChecks, KeyFromScratchMatchesTheSetUpKey) {
  for (const char* fen : {StartFen.c_str(), "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"}) {
    Position& p = setUp(fen);
    GameState fresh = p.top();
    fresh.key = fresh.pawnKey = 0;
    keyFromScratch(*p.sideToMove, fresh);
    EXPECT_EQ(fresh.key, p.top().key) << fen;
    EXPECT_EQ(fresh.pawnKey, p.top().pawnKey) << fen;
  }
}

TEST(SelfChecks, FenSetUpWithoutKey) {
  Position& p = test::position();
  setUpFromFenText(p, "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
  EXPECT_EQ(p.top().key, 0u);
  EXPECT_EQ(p.top().pawnKey, 0u);
  EXPECT_EQ(p.board[sq("e2")], Pawn);
  EXPECT_EQ(p.sideToMove, p.black);
  EXPECT_EQ(p.white->kingSquare, sq("e1"));
}

TEST(SelfChecks, PawnAttackTableRefill) {
  Position& p = setUp(StartFen);
  for (PawnPiece* pawn : {p.white->pawns, p.black->pawns}) {
    Bitboard saved[64];
    std::copy(std::begin(pawn->attackTable), std::end(pawn->attackTable), saved);
    std::fill(std::begin(pawn->attackTable), std::end(pawn->attackTable), Bitboard(0));
    pawn->fillPawnAttackTable();
    EXPECT_TRUE(std::equal(std::begin(saved), std::end(saved), std::begin(pawn->attackTable)));
  }
  EXPECT_EQ(p.white->pawns->attackTable[sq("e4")], test::squares({"d5", "f5"}));
  EXPECT_EQ(p.black->pawns->attackTable[sq("a5")], test::squares({"b4"}));
}

TEST(SelfChecks, Prints) {
  struct Case {
    uint8_t rights;
    const char* text;
  } cases[] = {{0, "cks 0 cqs 0\n"}, {1, "cks 1 cqs 0\n"}, {2, "cks 0 cqs 1\n"}, {3, "cks 1 cqs 1\n"}, {7, "cks 1 cqs 1\n"}};
  for (const Case& c : cases) {
    std::ostringstream out;
    printCastleRights(c.rights, out);
    EXPECT_EQ(out.str(), c.text);
  }
  Position& p = setUp(StartFen);
  std::ostringstream out;
  printSan(*p.white, mv("g1", "f3", Knight), out);
  printSan(*p.white, 0, out);
  EXPECT_EQ(out.str(), "Nf3???");
}

}  // namespace
}  // namespace miret
