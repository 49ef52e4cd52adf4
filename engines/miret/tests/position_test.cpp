// Position and Side set-up, keys, FEN reading, board picture and the game vector.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "board/display.h"
#include "board/keys.h"
#include "board/random.h"
#include "test_util.h"

namespace miret {
namespace {

using test::setUp;
using test::sq;
using test::squares;

// Keys of the first Position of a process, re-derived from a fresh generator in the
// documented draw order: 8 en-passant file keys, side to move, then Black's and
// White's castling and piece-square keys.
struct HandKeys {
  uint64_t ep[8], stm, castle[2][2], piece[2][7][64];
  HandKeys() {
    RandomGenerator g;
    for (uint64_t& k : ep) k = g.random64();
    stm = g.random64();
    for (int colour : {Black, White}) {
      castle[colour][0] = g.random64();
      castle[colour][1] = g.random64();
      for (int type = 1; type <= 6; ++type)
        for (int s = 0; s < 64; ++s) piece[colour][type][s] = g.random64();
    }
  }
};

TEST(Keys, StartPositionDerivedByHand) {
  HandKeys h;
  uint64_t key = h.stm, pawnKey = 0;
  const char* back = "RNBQKBNR";
  for (int f = 0; f < 8; ++f) {
    int type = int(std::string(" PNBRQK").find(back[f]));
    key ^= h.piece[White][type][f] ^ h.piece[Black][type][56 + f];
    key ^= h.piece[White][Pawn][8 + f] ^ h.piece[Black][Pawn][48 + f];
    pawnKey ^= h.piece[White][Pawn][8 + f] ^ h.piece[Black][Pawn][48 + f];
  }
  pawnKey ^= h.piece[White][King][4] ^ h.piece[Black][King][60];
  key ^= h.castle[White][0] ^ h.castle[White][1] ^ h.castle[Black][0] ^ h.castle[Black][1];
  EXPECT_EQ(key, 0x28E9D8FF588DA258ULL);
  EXPECT_EQ(pawnKey, 0x9AFF555C704FA021ULL);

}

// The first Position of a process draws the keys above. The check runs in a
// new process of this program (the threadsafe death-test style re-executes
// it), so it holds whatever other tests drew before.
TEST(KeysDeathTest, FirstPositionOfAProcessDrawsTheKeysDerivedByHand) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        HandKeys h;
        bool fresh = !processRandom().used();
        Position& p = test::position();
        bool same = p.top().key == 0x28E9D8FF588DA258ULL && p.top().pawnKey == 0x9AFF555C704FA021ULL &&
                    SideToMoveKey == h.stm && p.black->kingSideCastleKey == h.castle[Black][0];
        std::fprintf(stderr, "fresh %d same %d\n", int(fresh), int(same));
        std::exit(fresh && same ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "fresh 1 same 1");
}

TEST(Keys, SetUpIsRepeatableAndEnPassantKeyed) {
  Position& p = setUp(StartFen);
  uint64_t start = p.top().key;
  setUp("8/8/8/8/8/8/8/K6k w - - 0 1");
  EXPECT_EQ(setUp(StartFen).top().key, start);
  EXPECT_EQ(p.sideToMove, p.white);

  uint64_t without = setUp("4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1").top().key;
  uint64_t with = setUp("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1").top().key;
  EXPECT_EQ(p.top().enPassantSquare, sq("e4"));
  EXPECT_EQ(with ^ without, EnPassantFileKeys[4]);
  // A side without pawns still keys its king into the pawn key.
  Position& kings = setUp("8/8/8/8/8/8/8/K6k w - - 0 1");
  uint64_t k = 0, pk = 0;
  kings.white->addKeys(k, pk, 0);
  EXPECT_EQ(pk, kings.white->pieceSquareKeys[King][0]);
}

TEST(PositionSetUp, StartPosition) {
  Position& p = setUp(StartFen);
  EXPECT_EQ(p.white->material, 40750);
  EXPECT_EQ(p.black->material, 40750);
  EXPECT_EQ(p.white->pieceCount, 16);
  EXPECT_EQ(p.white->kingSquare, sq("e1"));
  EXPECT_EQ(p.black->kingSquare, sq("e8"));
  EXPECT_EQ(p.occupancy, RankMask[0] | RankMask[1] | RankMask[6] | RankMask[7]);
  EXPECT_EQ(p.board[sq("d8")], Queen);
  EXPECT_EQ(p.top().castling[White], 3);
  EXPECT_EQ(p.top().castling[Black], 3);
  EXPECT_EQ(p.white->pieces[0], nullptr);
  EXPECT_EQ(p.white->pawns, p.white->pieces[Pawn]);
  EXPECT_EQ(p.white->opponent, p.black);
}

TEST(PositionSetUp, SideTables) {
  Position& p = setUp(StartFen);
  const Side& w = *p.white;
  const Side& b = *p.black;
  EXPECT_EQ(w.passedPawnMask[sq("a2")], (FileMask[0] | FileMask[1]) & ~(RankMask[0] | RankMask[1]));
  EXPECT_EQ(b.passedPawnMask[sq("h7")], (FileMask[6] | FileMask[7]) & ~(RankMask[6] | RankMask[7]));
  Bitboard ranks3To8 = ~(RankMask[0] | RankMask[1]);
  EXPECT_EQ(w.squareOfPawn[sq("b2")], ranks3To8 & ~FileMask[7]);
  Bitboard ranks1To6 = ~(RankMask[6] | RankMask[7]);
  EXPECT_EQ(b.squareOfPawn[sq("g7")], ranks1To6);
  EXPECT_EQ(b.squareOfPawn[sq("g6")], ranks1To6 & ~FileMask[0]);
  EXPECT_EQ(w.enPassantNeighbours[sq("e5")], squares({"d5", "f5"}));
  EXPECT_EQ(w.enPassantNeighbours[sq("e4")], 0u);
  EXPECT_EQ(b.enPassantNeighbours[sq("a4")], squares({"b4"}));
  EXPECT_EQ(w.frontSpan[sq("e2")], FileMask[4] & ~(RankMask[0] | RankMask[1]));
  EXPECT_EQ(w.supportMask[sq("e3")], (FileMask[3] | FileMask[5]) & (RankMask[0] | RankMask[1] | RankMask[2]));
  EXPECT_EQ(w.kingSideCastlePath, squares({"f1", "g1"}));
  EXPECT_EQ(b.queenSideCastlePath, squares({"b8", "c8", "d8"}));
  EXPECT_EQ(b.trappedRookSquares[5], squares({"g8", "h8", "d7", "f7", "g7", "h7"}));
  EXPECT_EQ(w.leadingSquare(squares({"a2", "c5"})), sq("c5"));
  EXPECT_EQ(b.leadingSquare(squares({"a2", "c5"})), sq("a2"));
  EXPECT_EQ(w.trailingSquare(0), 255);
  // Black's tables are the vertical mirror of White's.
  EXPECT_EQ(b.pieces[Knight]->pieceSquareTable[test::sq("d5")][0], w.pieces[Knight]->pieceSquareTable[test::sq("d4")][0]);
  EXPECT_EQ(w.pieces[Rook]->pieceSquareTable[test::sq("b7")][1], 281);
  EXPECT_EQ(b.pieces[Rook]->pieceSquareTable[test::sq("b2")][1], 281);
}

TEST(PositionSetUp, PawnFrontier) {
  Position& p = setUp("4k3/8/8/8/8/3p4/2P5/4K3 w - - 0 1");
  p.white->pawnAttacks = p.white->pawns->pawnAttackSet();
  // Ahead of or beside c2 in White's half, no pawn there and not attacked by White's pawns.
  EXPECT_EQ(p.white->pawnFrontier(), squares({"c3", "b2", "d2"}));
}

TEST(PositionSetUp, ClearAndPawnSets) {
  Position& p = setUp("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  p.white->pawnAttacks = 0;
  EXPECT_EQ(p.white->pawns->pawnPushSet(p.occupancy), squares({"e3", "e4"}));
  setUp("4k3/8/8/8/4p3/8/4P3/4K3 w - - 0 1");
  EXPECT_EQ(p.white->pawns->pawnPushSet(p.occupancy), squares({"e3"}));
  setUp("4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1");
  EXPECT_EQ(p.white->pawns->pawnPushSet(p.occupancy), 0u);
  setUp("4k3/8/8/8/8/8/P3P2P/4K3 w - - 0 1");
  EXPECT_EQ(p.white->pawns->pawnAttackSet(), squares({"b3", "d3", "f3", "g3"}));
  p.clear();
  for (int type = Pawn; type <= King; ++type) {
    EXPECT_EQ(p.white->pieces[type]->count, 0);
    EXPECT_EQ(p.black->pieces[type]->squares, 0u);
  }
  EXPECT_EQ(p.white->material, 0);
  EXPECT_EQ(p.occupancy, 0u);
}

TEST(BoardPicture, StartPositionAndEmptyBoard) {
  Position& p = setUp(StartFen);
  std::ostringstream out;
  out << p;
  std::istringstream lines(out.str());
  std::vector<std::string> picture;
  for (std::string line; std::getline(lines, line);) picture.push_back(line);
  ASSERT_EQ(picture.size(), 20u);
  EXPECT_EQ(picture[0], "  +---+---+---+---+---+---+---+---+");
  EXPECT_EQ(picture[1], " 8| #R| #N| #B| #Q| #K| #B| #N| #R|");
  EXPECT_EQ(picture[3], " 7| #P| #P| #P| #P| #P| #P| #P| #P|");
  EXPECT_EQ(picture[5], " 6|   |   |   |   |   |   |   |   |");
  EXPECT_EQ(picture[15], " 1| ^R| ^N| ^B| ^Q| ^K| ^B| ^N| ^R|");
  EXPECT_EQ(picture[16], picture[0]);
  EXPECT_EQ(picture[17], "    a   b   c   d   e   f   g   h");
  EXPECT_EQ(picture[18], "  White Material = 40750");
  EXPECT_EQ(picture[19], "  Black Material = 40750");

  p.clear();
  std::ostringstream empty;
  empty << p;
  const std::string emptyPicture = empty.str();
  EXPECT_EQ(std::count(emptyPicture.begin(), emptyPicture.end(), '^'), 0);
  EXPECT_NE(emptyPicture.find(" 1|   |   |   |   |   |   |   |   |\n"), std::string::npos);
  EXPECT_NE(emptyPicture.find("  White Material = 0\n  Black Material = 0\n"), std::string::npos);
  // A piece in neither side's set shows "#".
  p.board[0] = Rook;
  std::ostringstream odd;
  odd << p;
  EXPECT_NE(odd.str().find(" 1| #R|"), std::string::npos);
}

TEST(FenReading, Fields) {
  Position& p = setUp("4k3/8/8/8/3pP3/8/8/4K3 b - e3");
  EXPECT_EQ(p.top().enPassantSquare, sq("e4"));
  EXPECT_EQ(p.top().fiftyMoveClock, 0);
  setUp("4k3/8/8/3Pp3/8/8/8/4K3 w - e6 12 40");
  EXPECT_EQ(p.top().enPassantSquare, sq("e5"));
  EXPECT_EQ(p.top().fiftyMoveClock, 12);
  // Not a possible target: no pawn of the side to move beside it.
  setUp("4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1");
  EXPECT_EQ(p.top().enPassantSquare, 0);
  setUp("4k3/8/8/8/8/8/8/4K3 w - e1 0 1");
  EXPECT_EQ(p.top().enPassantSquare, 0);
  setUp("r3k2r/8/8/8/8/8/8/R3K2R w KQxq - 0 1");
  EXPECT_EQ(p.top().castling[White], 3);
  EXPECT_EQ(p.top().castling[Black], 2);
  setUp("r3k2r/8/8/8/8/8/8/R3K2R b - - 0 1");
  EXPECT_EQ(p.top().castling[White], 0);
  EXPECT_EQ(p.sideToMove, p.black);
}

TEST(FenReading, BadSideFieldKeepsSideToMove) {
  Position& p = setUp("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
  testing::internal::CaptureStderr();
  setUp("4k3/8/8/8/8/8/8/4K3 x - - 0 1");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error, unknown turn of play\n");
  EXPECT_EQ(p.sideToMove, p.black);
}

struct BadPlacement {
  const char* fen;
  const char* message;
};

class FenPlacementErrors : public ::testing::TestWithParam<BadPlacement> {};

TEST_P(FenPlacementErrors, PrintAndExit) {
  const BadPlacement& c = GetParam();
  // Standard output is sent to standard error, where the death test looks.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        setUp(c.fen);
      },
      ::testing::ExitedWithCode(255), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FenPlacementErrors,
    ::testing::Values(BadPlacement{"4k3/pppppppppp/8/8/8/8/8/4K3 w - - 0 1", "Error, too much rows"},
                      BadPlacement{"4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", "Error, too much ranks"},
                      BadPlacement{"4k3/8/8/8/8/8/8/4K3p w - - 0 1", "Error, too much rows"},
                      BadPlacement{"4k3/8/9/8/8/8/8/4K3 w - - 0 1", "Error, bad file number."},
                      BadPlacement{"4k3/8/8/8/8/8/8/4Kx2 w - - 0 1", "Error, unknown piecex"},
                      BadPlacement{"4k3/8/8/8/8/8/8/8 w - - 0 1", "Error, unknown piecek"},
                      BadPlacement{"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "Error, unknown piecek"}));

TEST(GameVector, RepetitionAndFiftyMoves) {
  Position& p = setUp("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1");
  GameVector& h = p.history;
  Side* w = p.white;
  Side* b = p.black;
  Move out = composeMove(sq("g1"), sq("f3"), Knight), back = composeMove(sq("f3"), sq("g1"), Knight);
  Move kOut = composeMove(sq("e8"), sq("d8"), King), kBack = composeMove(sq("d8"), sq("e8"), King);
  w->makeMove(out);
  b->makeMove(kOut);
  w->makeMove(back);
  EXPECT_EQ(h.top->repetitionPlies, 3);
  EXPECT_FALSE(h.isRepetition());
  b->makeMove(kBack);
  EXPECT_EQ(h.top->repetitionPlies, 4);
  EXPECT_EQ(h.top->key, h.begin->key);
  EXPECT_TRUE(h.isRepetition());
  EXPECT_FALSE(h.isThreefoldRepetition());
  for (Move m : {out, kOut, back, kBack}) (m == out || m == back ? w : b)->makeMove(m);
  EXPECT_TRUE(h.isThreefoldRepetition());
  EXPECT_FALSE(h.isFiftyMoveDraw());
  h.top->fiftyMoveClock = 100;
  EXPECT_TRUE(h.isFiftyMoveDraw());
  // A null move resets the counters, so nothing before it repeats.
  w->makeNullMove();
  EXPECT_FALSE(h.isRepetition());
  EXPECT_EQ(h.top->move, 0u);
}

TEST(GameVector, GrowsPastInitialCapacity) {
  // A position of its own: the shared one may have grown in earlier tests.
  Position p;
  FenReader reader("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1");
  p.setUpFrom(reader);
  GameVector& h = p.history;
  EXPECT_EQ(h.capacity, 512);
  Move out = composeMove(sq("g1"), sq("f3"), Knight), back = composeMove(sq("f3"), sq("g1"), Knight);
  for (int i = 0; i < 511; ++i) h.pushMove(i % 2 ? back : out);
  EXPECT_EQ(h.capacity, 512);
  uint64_t key = h.top->key;
  h.root = h.begin + 100;
  h.pushMove(out);  // the 512th push
  EXPECT_EQ(h.capacity, 1024);
  EXPECT_EQ(h.top - h.begin, 512);
  EXPECT_EQ(h.root - h.begin, 100);
  EXPECT_EQ(h.top[-1].key, key);
  std::ostringstream dump;
  h.root = h.begin + 1;
  h.top = h.begin + 2;
  h.dump(dump);
  EXPECT_EQ(dump.str().substr(0, dump.str().find('\n')), "Num elements = 1");
  EXPECT_EQ(dump.str().substr(dump.str().find('\n') + 1, 6), "P ??? ");
}

}  // namespace
}  // namespace miret
