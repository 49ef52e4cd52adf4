// The evaluator: entry, terms, pawn hash agreement, colour symmetry and endgame profiles.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <sstream>

#include "eval/endgame_profiles.h"
#include "eval/evaluator.h"
#include "search/search_statistics.h"
#include "test_util.h"

namespace miret {
namespace {

using test::setUp;

Evaluator& evaluator() {
  static Evaluator* e = [] {
    auto* ev = new Evaluator;
    ev->initialise();
    return ev;
  }();
  return *e;
}

int32_t evaluateFen(const std::string& fen) {
  Position& p = setUp(fen);
  return evaluator().evaluate(*p.sideToMove);
}

// The same position with colours exchanged and the board turned upside down.
std::string mirrored(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling, ep, rest;
  in >> placement >> side >> castling >> ep;
  std::getline(in, rest);
  std::vector<std::string> ranks;
  std::string rank;
  for (char c : placement + "/") {
    if (c == '/') {
      ranks.insert(ranks.begin(), rank);
      rank.clear();
    } else {
      rank += std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c));
    }
  }
  std::string out;
  for (size_t i = 0; i < ranks.size(); ++i) out += (i ? "/" : "") + ranks[i];
  std::string swapped;
  for (char c : castling)
    swapped += c == '-' ? c : std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c));
  if (ep != "-") ep[1] = char('1' + ('8' - ep[1]));
  return out + (side == "w" ? " b " : " w ") + swapped + " " + ep + rest;
}

const char* const Positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",
    "2kr3r/ppp2ppp/2n5/3q4/3P4/2P2N2/P4PPP/R2Q1RK1 b - - 0 12",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
};

TEST(Evaluator, StartPositionAndBareKings) {
  EXPECT_EQ(evaluateFen(StartFen), 0);
  EXPECT_EQ(evaluateFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), 0);
  EXPECT_EQ(evaluateFen("4k3/8/8/8/8/8/8/2N1K3 w - - 0 1"), 0);
  EXPECT_EQ(Evaluator::phase(*setUp(StartFen).white), 0);
  EXPECT_EQ(Evaluator::phase(*setUp("4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1").white), 254);
}

// Colour symmetry: every table of Black mirrors White's, so the mirrored position
// scores the same from its side to move (the trapped-rook squares, which are not a
// mirror, play no part in these positions).
TEST(Evaluator, MirrorSymmetry) {
  for (const char* fen : Positions) EXPECT_EQ(evaluateFen(fen), evaluateFen(mirrored(fen))) << fen;
}

TEST(Evaluator, PawnHashAgreesWithDirectEvaluation) {
  std::mt19937 random(12345);
  Position& p = test::position();
  int checked = 0;
  for (const char* fen : Positions) {
    setUp(fen);
    for (int ply = 0; ply < 40; ++ply) {
      Side& side = *p.sideToMove;
      MoveList legal;
      side.generateLegal(legal);
      if (!legal.count) break;
      searchStatistics.pawnHashEnabled = false;
      int32_t direct = evaluator().evaluate(side);
      searchStatistics.pawnHashEnabled = true;
      int32_t first = evaluator().evaluate(side);
      int32_t cached = evaluator().evaluate(side);
      EXPECT_EQ(direct, first);
      EXPECT_EQ(direct, cached);
      ++checked;
      Move m = legal.entries[random() % unsigned(legal.count)].move;
      side.makeMove(m);
      p.history.root = p.history.top;
      p.switchSide();
    }
  }
  EXPECT_GT(checked, 200);
}

TEST(Evaluator, TermsOfTheBaseProfile) {
  EvalProfile& base = *evaluator().profiles[0];
  // A passed pawn blocked by an own knight loses 80/80; by an enemy knight a third of its bonus.
  Position& p = setUp("4k3/8/4N3/4P3/8/8/8/4K3 w - - 0 1");
  p.white->passedPawnSet = test::squares({"e5"});
  p.white->scoreMg = p.white->scoreEg = 0;
  base.passedPawns(*p.white);
  EXPECT_EQ(p.white->scoreMg, -80);
  EXPECT_EQ(p.white->scoreEg, -80);
  setUp("4k3/8/4n3/4P3/8/8/8/4K3 w - - 0 1");
  p.white->passedPawnSet = test::squares({"e5"});
  p.white->scoreMg = p.white->scoreEg = 0;
  base.passedPawns(*p.white);
  EXPECT_EQ(p.white->scoreMg, -160 / 3);  // bonus of e5: 160/517
  EXPECT_EQ(p.white->scoreEg, -517 / 3);
  // The same rook mobility on an open and on a half-open a-file.
  auto rookTerms = [&](const char* fen) {
    setUp(fen);
    p.white->pawnAttacks = p.white->pawns->pawnAttackSet();
    p.black->pawnAttacks = p.black->pawns->pawnAttackSet();
    p.white->scoreMg = p.white->scoreEg = 0;
    int flag = 0;
    base.pieceActivity(*p.white, flag);
    return std::pair<int, int>(p.white->scoreMg, p.white->scoreEg);
  };
  auto open = rookTerms("4k3/n7/8/8/8/8/8/RK6 w - - 0 1");
  auto halfOpen = rookTerms("4k3/p7/8/8/8/8/8/RK6 w - - 0 1");
  EXPECT_EQ(open.first - halfOpen.first, 144 - -7);
  EXPECT_EQ(open.second - halfOpen.second, -17 - 301);
}

TEST(Evaluator, KingDangerIndexIsClamped) {
  EXPECT_EQ(kingDangerPenalty(-15), 0);
  EXPECT_EQ(kingDangerPenalty(0), 0);
  EXPECT_EQ(kingDangerPenalty(129), 140);
  EXPECT_EQ(kingDangerPenalty(499), 5000);
  EXPECT_EQ(kingDangerPenalty(100000), 5000);
}

TEST(EndgameProfiles, KingAndPawn) {
  // Pawn side to move, defending king outside the square: a win wherever the own king is.
  int32_t outside = evaluateFen("8/8/8/8/7k/8/P7/K7 w - - 0 1");
  EXPECT_GT(outside, 5000);
  // The defending king inside the square, in front of the pawn: a draw.
  EXPECT_EQ(evaluateFen("8/8/8/k7/8/8/P7/K7 w - - 0 1"), 0);
  // Rook pawn with the defender in the corner.
  EXPECT_EQ(evaluateFen("k7/8/8/8/8/P7/8/K7 w - - 0 1"), 0);
  EXPECT_EQ(evaluator().material[MaterialTable::index({1, 0, 0, 0, 0}, {}, 0)].profile, 11);
}

TEST(EndgameProfiles, WrongBishopAndBishopKnight) {
  // h-pawns with a light-squared bishop (h8 is dark), defender on h8: draw.
  EXPECT_EQ(evaluateFen("7k/8/8/8/8/7P/8/3BK3 w - - 0 1"), 0);
  // With the right bishop the ending is not drawn by the rule.
  EXPECT_NE(evaluateFen("7k/8/8/8/8/7P/8/2B1K3 w - - 0 1"), 0);
  // KBNK: the losing king in the wrong-colour corner scores lower for the winner.
  int32_t rightCorner = evaluateFen("7k/8/8/8/8/8/8/2B1KN2 w - - 0 1");  // dark bishop: a1/h8 corners
  int32_t wrongCorner = evaluateFen("k7/8/8/8/8/8/8/2B1KN2 w - - 0 1");
  EXPECT_LT(wrongCorner, rightCorner);
}

TEST(EndgameProfiles, PawnEndingRookFile) {
  EXPECT_EQ(evaluator().material[MaterialTable::index({2, 0, 0, 0, 0}, {}, 0)].profile, 2);
  EXPECT_NE(evaluateFen("7k/8/8/8/P7/8/P7/4K3 w - - 0 1"), 0);
  EXPECT_EQ(evaluateFen("8/1k6/8/8/P7/8/P7/4K3 w - - 0 1"), 0);  // king next to a8
}

TEST(Evaluator, Printouts) {
  std::ostringstream out;
  Evaluator& e = evaluator();
  e.evaluationCount = 42;
  e.printStatistics(out);
  EXPECT_EQ(out.str().substr(0, out.str().find("# PAWN")), "# EVALUATION\n#  evaluations          42\n");
  EXPECT_NE(out.str().find("# PAWN TTABLE ACCESS\n#  size            174762\n"), std::string::npos);
}

}  // namespace
}  // namespace miret
