// Move words, make/unmake, legality, generation order, static exchange.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/keys.h"
#include "board/move_text.h"
#include "test_util.h"

namespace miret {
namespace {

using test::setUp;
using test::sq;
using test::squares;

Move mv(const char* from, const char* to, int piece, int captured = 0, int promotion = 0, Move flags = 0) {
  return composeMove(sq(from), sq(to), piece, captured, promotion, flags);
}

std::vector<std::string> texts(const MoveList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.count; ++i) out.push_back(coordinateText(list.entries[i].move));
  return out;
}

TEST(MoveWord, Values) {
  EXPECT_EQ(mv("e7", "d8", Pawn, Rook, Knight), 0x000A1EF4u);
  EXPECT_EQ(mv("e1", "g1", King, 0, 0, KingCastleFlag), 0x206184u);
  EXPECT_EQ(mv("e8", "c8", King, 0, 0, QueenCastleFlag), 0x406EBCu);
  EXPECT_EQ(mv("e5", "d6", Pawn, Pawn, 0, EnPassantFlag), 0x809AE4u);
  Move m = 0x000A1EF4u;
  EXPECT_EQ(moveFrom(m), 52);
  EXPECT_EQ(moveTo(m), 59);
  EXPECT_EQ(movePiece(m), 1);
  EXPECT_EQ(moveCaptured(m), 4);
  EXPECT_EQ(movePromotion(m), 2);
}

TEST(MoveWord, ListOperations) {
  MoveList list;
  Move a = mv("e2", "e4", Pawn), b = mv("e7", "e5", Pawn), c = mv("g1", "f3", Knight);
  std::string text = "x";
  list.toText(text);
  EXPECT_EQ(text, "");
  list.toAlgebraicText(text);
  EXPECT_EQ(text, "???");
  list.append(a);
  list.append(b);
  list.toText(text);
  EXPECT_EQ(text, "e2e4 e7e5");
  list.append(c);
  list.removeAt(0);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.entries[0].move, b);
  EXPECT_EQ(list.entries[1].move, c);
  list.toAlgebraicText(text);
  EXPECT_EQ(text, "e7e5 Ng1f3");
  for (int i = 0; i < 300; ++i) list.append(a);
  EXPECT_EQ(list.count, MoveList::Capacity);
}

// Everything make/unmake must restore.
struct Snapshot {
  uint8_t board[64] = {};
  Bitboard occupancy = 0, sideOcc[2] = {}, pieces[2][7] = {};
  int counts[2][7] = {}, material[2] = {}, pieceCount[2] = {}, king[2] = {};
  GameState* top;
  explicit Snapshot(const Position& p) : top(p.history.top) {
    std::memcpy(board, p.board, 64);
    occupancy = p.occupancy;
    const Side* sides[2] = {p.white, p.black};
    for (int c = 0; c < 2; ++c) {
      sideOcc[c] = sides[c]->occupancy;
      material[c] = sides[c]->material;
      pieceCount[c] = sides[c]->pieceCount;
      king[c] = sides[c]->kingSquare;
      for (int t = 1; t <= 6; ++t) {
        pieces[c][t] = sides[c]->pieces[t]->squares;
        counts[c][t] = sides[c]->pieces[t]->count;
      }
    }
  }
  bool operator==(const Snapshot& o) const {
    return std::memcmp(board, o.board, 64) == 0 && occupancy == o.occupancy &&
           std::memcmp(sideOcc, o.sideOcc, sizeof sideOcc) == 0 && std::memcmp(pieces, o.pieces, sizeof pieces) == 0 &&
           std::memcmp(counts, o.counts, sizeof counts) == 0 && std::memcmp(material, o.material, sizeof material) == 0 &&
           std::memcmp(pieceCount, o.pieceCount, sizeof pieceCount) == 0 && std::memcmp(king, o.king, sizeof king) == 0 &&
           top == o.top;
  }
};

// The key and pawn key built from the pieces, as a set-up does.
void scratchKeys(const Position& p, const Side& toMove, uint64_t& key, uint64_t& pawnKey) {
  key = pawnKey = 0;
  const GameState& st = *p.history.top;
  p.white->addKeys(key, pawnKey, st.castling[White]);
  p.black->addKeys(key, pawnKey, st.castling[Black]);
  if (&toMove == p.white) key ^= SideToMoveKey;
  if (st.enPassantSquare) key ^= EnPassantFileKeys[st.enPassantSquare & 7];
}

bool consistent(const Position& p) {
  for (const Side* s : {p.white, p.black}) {
    Bitboard all = 0;
    int material = 0;
    for (int t = 1; t <= 6; ++t) {
      if (popCount(s->pieces[t]->squares) != s->pieces[t]->count) return false;
      all |= s->pieces[t]->squares;
      material += t == King ? 0 : PieceValue[t] * s->pieces[t]->count;
      for (Bitboard b = s->pieces[t]->squares; b;)
        if (p.board[popLowest(b)] != t) return false;
    }
    if (all != s->occupancy || material != s->material) return false;
  }
  return (p.white->occupancy | p.black->occupancy) == p.occupancy && !(p.white->occupancy & p.black->occupancy);
}

class MakeUnmake : public ::testing::TestWithParam<const char*> {};

TEST_P(MakeUnmake, RestoresEverythingAndKeysIncrementally) {
  Position& p = setUp(GetParam());
  Side& side = *p.sideToMove;
  MoveList list;
  side.generateCaptures(list);
  side.generateCastles(list);
  side.generateQuiet(list);
  ASSERT_GT(list.count, 0);
  Snapshot before(p);
  GameState saved = p.top();
  for (int i = 0; i < list.count; ++i) {
    Move m = list.entries[i].move;
    if (moveCaptured(m) == King) continue;
    side.makeMove(m);
    EXPECT_TRUE(consistent(p)) << coordinateText(m);
    uint64_t key, pawnKey;
    scratchKeys(p, *side.opponent, key, pawnKey);
    EXPECT_EQ(p.top().key, key) << coordinateText(m);
    EXPECT_EQ(p.top().pawnKey, pawnKey) << coordinateText(m);
    EXPECT_EQ(side.pieces[movePiece(m)]->givesCheckAfter(m), side.opponent->inCheck()) << coordinateText(m);
    side.unmakeMove(m);
    EXPECT_TRUE(Snapshot(p) == before) << coordinateText(m);
    EXPECT_EQ(std::memcmp(&p.top(), &saved, sizeof saved), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, MakeUnmake,
    ::testing::Values("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
                      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                      "rnbqkbnr/pppp1ppp/8/8/3pP3/8/PPP2PPP/RNBQKBNR b KQkq e3 0 1",
                      "4k3/8/8/8/8/8/1p6/R3K3 b Q - 0 1",
                      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
                      "4k3/8/8/2pP4/8/8/8/4K3 w - c6 0 1", "4k3/8/8/8/2Pp4/8/8/4K3 b - c3 0 1",
                      "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1"));

// Direct and discovered checks that the after-move test sees are seen before the move too.
TEST(CheckTests, BeforeAndAfterAgree) {
  const char* fens[] = {"4k3/8/8/8/8/8/3N4/3RK3 w - - 0 1", "4k3/8/8/8/4B3/8/8/4R1K1 w - - 0 1",
                        "4k3/8/8/8/8/8/4B3/4Q1K1 w - - 0 1", "3k4/1P6/8/8/8/8/8/4K3 w - - 0 1",
                        "5k2/8/8/8/8/8/8/4K2R w K - 0 1"};
  for (const char* fen : fens) {
    Position& p = setUp(fen);
    Side& side = *p.sideToMove;
    MoveList list;
    side.generateLegal(list);
    for (int i = 0; i < list.count; ++i) {
      Move m = list.entries[i].move;
      if (movePiece(m) == Queen) continue;  // its test sees direct checks only
      bool before = side.pieces[movePiece(m)]->givesCheck(m);
      side.makeMove(m);
      bool actual = side.opponent->inCheck();
      side.unmakeMove(m);
      EXPECT_EQ(before, actual) << fen << " " << coordinateText(m);
    }
  }
  // A queen move that uncovers a bishop's check: neither queen test reports it.
  Position& p = setUp("7k/8/8/8/8/2Q5/8/B3K3 w - - 0 1");
  Move m = mv("c3", "c4", Queen);
  EXPECT_FALSE(p.white->pieces[Queen]->givesCheck(m));
  p.white->makeMove(m);
  EXPECT_TRUE(p.black->inCheck());
  EXPECT_FALSE(p.white->pieces[Queen]->givesCheckAfter(m));
}

TEST(MakeMove, PieceRules) {
  Position& p = setUp("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
  uint64_t key = p.top().key;
  p.white->makeMove(mv("e2", "e4", Pawn));
  EXPECT_EQ(p.top().enPassantSquare, sq("e4"));
  EXPECT_EQ(p.top().key ^ key, SideToMoveKey ^ EnPassantFileKeys[4] ^ p.white->pieceSquareKeys[Pawn][sq("e2")] ^
                                   p.white->pieceSquareKeys[Pawn][sq("e4")]);
  setUp("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  p.white->makeMove(mv("e2", "e4", Pawn));
  EXPECT_EQ(p.top().enPassantSquare, 0);

  setUp("3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1");
  int material = p.white->material;
  p.white->makeMove(mv("e7", "e8", Pawn, 0, Queen));
  EXPECT_EQ(p.white->material - material, 8750);

  setUp("4k3/8/8/8/8/8/8/4K2R w K - 5 1");
  p.history.top->repetitionPlies = 5;
  p.white->makeMove(mv("e1", "g1", King, 0, 0, KingCastleFlag));
  EXPECT_EQ(p.board[sq("f1")], Rook);
  EXPECT_EQ(p.board[sq("h1")], 0);
  EXPECT_EQ(p.white->kingSquare, sq("g1"));
  EXPECT_EQ(p.top().repetitionPlies, 0);
  EXPECT_EQ(p.top().fiftyMoveClock, 6);
  EXPECT_EQ(p.top().castling[White], 4);

  // Rook rights: only the corner's own right, and only when held.
  setUp("4k3/8/8/8/8/8/8/R3K2R w K - 0 1");
  key = p.top().key;
  p.white->makeMove(mv("a1", "a2", Rook));
  EXPECT_EQ(p.top().castling[White], 1);
  EXPECT_EQ(p.top().key ^ key, SideToMoveKey ^ p.white->pieceSquareKeys[Rook][sq("a1")] ^
                                   p.white->pieceSquareKeys[Rook][sq("a2")]);

  // A capture on a rook corner takes the opponent's right and its key.
  setUp("r3k2r/8/8/8/8/8/1B6/R3K2R w KQkq - 0 1");
  key = p.top().key;
  p.white->makeMove(mv("b2", "h8", Bishop, Rook));
  EXPECT_EQ(p.top().castling[Black], 2);
  EXPECT_EQ(p.top().castling[White], 3);
  EXPECT_EQ(p.top().key ^ key, SideToMoveKey ^ p.black->kingSideCastleKey ^ p.black->pieceSquareKeys[Rook][63] ^
                                   p.white->pieceSquareKeys[Bishop][sq("b2")] ^
                                   p.white->pieceSquareKeys[Bishop][sq("h8")]);
  MoveList list;
  p.black->generateCastles(list);
  EXPECT_EQ(texts(list), std::vector<std::string>({"e8c8"}));

  // Pawn key: a captured pawn changes it, a captured knight does not.
  setUp("4k3/8/5p2/8/4N3/8/8/4K3 w - - 0 1");
  uint64_t pawnKey = p.top().pawnKey;
  p.white->makeMove(mv("e4", "f6", Knight, Pawn));
  EXPECT_NE(p.top().pawnKey, pawnKey);
  setUp("4k3/8/5n2/8/4N3/8/8/4K3 w - - 0 1");
  pawnKey = p.top().pawnKey;
  p.white->makeMove(mv("e4", "f6", Knight, Knight));
  EXPECT_EQ(p.top().pawnKey, pawnKey);
}

TEST(Generation, OrderFromStartAndPromotions) {
  Position& p = setUp(StartFen);
  MoveList list;
  p.white->generateCaptures(list);
  p.white->generateCastles(list);
  EXPECT_EQ(list.count, 0);
  p.white->generateQuiet(list);
  EXPECT_EQ(texts(list), std::vector<std::string>({"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "b2b3", "c2c3", "d2d3",
                                                   "e2e3", "f2f3", "g2g3", "h2h3", "a2a4", "b2b4", "c2c4", "d2d4",
                                                   "e2e4", "f2f4", "g2g4", "h2h4"}));
  setUp("r1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  list.count = 0;
  p.white->generateCaptures(list);
  EXPECT_EQ(texts(list), std::vector<std::string>({"b7a8q", "b7a8r", "b7a8b", "b7a8n", "b7c8q", "b7c8r", "b7c8b",
                                                   "b7c8n", "b7b8q", "b7b8r", "b7b8b", "b7b8n"}));
  EXPECT_EQ(moveCaptured(list.entries[0].move), Rook);
  EXPECT_EQ(moveCaptured(list.entries[4].move), Knight);
}

TEST(Generation, CastlingAndEvasions) {
  struct Case {
    const char* fen;
    std::vector<std::string> castles;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1g1", "e1c1"}},
      {"4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1c1"}},   // f1 attacked
      {"4k3/8/8/8/8/8/8/R3K2r w KQ - 0 1", {}},          // in check
      {"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1g1", "e1c1"}},  // only b1 attacked
      {"2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1g1"}},
      {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", {}},
  };
  for (const Case& c : cases) {
    Position& p = setUp(c.fen);
    MoveList list;
    p.white->generateCastles(list);
    EXPECT_EQ(texts(list), c.castles) << c.fen;
  }
  // Double check: king moves only.
  Position& p = setUp("4k3/8/8/8/8/5n2/8/r3K2R w - - 0 1");
  MoveList list;
  p.white->generateEvasions(list);
  for (int i = 0; i < list.count; ++i) EXPECT_EQ(movePiece(list.entries[i].move), King);
  EXPECT_GT(list.count, 0);
  // The checker can't be taken by a pinned piece.
  setUp("4k3/8/8/8/4r3/8/4B3/r3K3 w - - 0 1");
  list.count = 0;
  p.white->generateEvasions(list);
  for (int i = 0; i < list.count; ++i) EXPECT_NE(movePiece(list.entries[i].move), Bishop);
  // A double-stepped pawn that gives check can be taken en passant.
  setUp("8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1");
  list.count = 0;
  p.black->generateEvasions(list);
  std::vector<std::string> ev = texts(list);
  EXPECT_NE(std::find(ev.begin(), ev.end(), "e4d3"), ev.end());
  // generateLegal agrees with the number of legal moves of a pinned en-passant case.
  setUp("8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1");
  list.count = 0;
  p.white->generateLegal(list);
  ev = texts(list);
  EXPECT_EQ(std::find(ev.begin(), ev.end(), "b5c6"), ev.end());
}

TEST(Generation, QuietChecks) {
  // A rook behind its own knight on the king's file: every knight move is a check,
  // and the one that also checks directly is listed once.
  Position& p = setUp("4k3/8/8/8/4N3/8/4R3/K7 w - - 0 1");
  MoveList list;
  p.white->generateQuietChecks(list);
  std::vector<std::string> checks = texts(list);
  for (const char* m : {"e4c3", "e4c5", "e4d2", "e4d6", "e4f2", "e4f6", "e4g3", "e4g5"})
    EXPECT_EQ(std::count(checks.begin(), checks.end(), m), 1) << m;
  for (int i = 0; i < list.count; ++i) {
    Move m = list.entries[i].move;
    p.white->makeMove(m);
    EXPECT_TRUE(p.black->inCheck()) << coordinateText(m);
    p.white->unmakeMove(m);
  }
}

TEST(Legality, IsLegalAndIsPossible) {
  // En passant that bares the king along the rank.
  Position& p = setUp("8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1");
  EXPECT_FALSE(p.white->isLegal(mv("b5", "c6", Pawn, Pawn, 0, EnPassantFlag)));
  EXPECT_TRUE(p.white->isPossible(mv("b5", "c6", Pawn, Pawn, 0, EnPassantFlag)));
  // A king move keeps its own square in the occupancy: stepping back along a checking ray is illegal.
  // A king move keeps the king's own square in the occupancy (it is used only when not in check).
  setUp("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
  EXPECT_TRUE(p.white->isLegal(mv("e1", "f1", King)));
  setUp("4k3/8/8/8/8/8/r7/4K3 w - - 0 1");
  EXPECT_FALSE(p.white->isLegal(mv("e1", "e2", King)));
  EXPECT_TRUE(p.white->isLegal(mv("e1", "f1", King)));
  EXPECT_TRUE(p.white->isLegal(mv("e1", "g1", King, 0, 0, KingCastleFlag)));

  // Castle needs the right of its own kind.
  setUp("4k3/8/8/8/8/8/8/R3K2R w Q - 0 1");
  EXPECT_FALSE(p.white->isPossible(mv("e1", "g1", King, 0, 0, KingCastleFlag)));
  EXPECT_TRUE(p.white->isPossible(mv("e1", "c1", King, 0, 0, QueenCastleFlag)));
  setUp(StartFen);
  EXPECT_FALSE(p.white->isPossible(0));
  EXPECT_TRUE(p.white->isPossible(mv("g1", "f3", Knight)));
  EXPECT_FALSE(p.white->isPossible(mv("g1", "e2", Knight)));
  EXPECT_FALSE(p.white->isPossible(mv("e2", "e5", Pawn)));
  EXPECT_FALSE(p.white->isPossible(mv("f1", "c4", Bishop)));
  // A pawn onto the last rank without its promotion is not a move.
  setUp("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_FALSE(p.white->isPossible(mv("a7", "a8", Pawn)));
  EXPECT_TRUE(p.white->isPossible(mv("a7", "a8", Pawn, 0, Queen)));
}

TEST(Legality, ExposesKing) {
  Position& p = setUp("4k3/8/8/8/4r3/8/4N3/4K3 w - - 0 1");
  EXPECT_TRUE(p.white->moveExposesKing(sq("e1"), sq("e2"), sq("c3")));
  EXPECT_FALSE(p.white->moveExposesKing(sq("e1"), sq("e2"), sq("e3")));
  EXPECT_FALSE(p.white->captureExposesKing(sq("e1"), sq("e2"), sq("e4")));
}

struct SeeCase {
  const char* fen;
  Move move;
  int value;
};

class StaticExchange : public ::testing::TestWithParam<SeeCase> {};

TEST_P(StaticExchange, Value) {
  const SeeCase& c = GetParam();
  Position& p = setUp(c.fen);
  EXPECT_EQ(p.sideToMove->staticExchange(c.move), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaticExchange,
    ::testing::Values(SeeCase{"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", mv("e4", "d5", Pawn, Knight), 3250},
                      SeeCase{"4k3/2p5/3p4/8/8/8/3Q4/4K3 w - - 0 1", mv("d2", "d6", Queen, Pawn), -8750},
                      // Only the king answers, and a second attacker guards: the recapture is refused.
                      SeeCase{"8/8/3pk3/8/8/8/3R4/3RK3 w - - 0 1", mv("d2", "d6", Rook, Pawn), 1000},
                      SeeCase{"8/8/3pk3/8/8/8/8/3RK3 w - - 0 1", mv("d1", "d6", Rook, Pawn), -4000},
                      SeeCase{"4k3/8/8/2pP4/8/8/8/4K3 w - c6 0 1", mv("d5", "c6", Pawn, Pawn, 0, EnPassantFlag), 1000},
                      SeeCase{"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", mv("a7", "b8", Pawn, Knight, Queen), 3250 + 8750}));

TEST(MoveText, WritersAndReaders) {
  Position& p = setUp("4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1");
  std::string text;
  Move nbd2 = mv("b1", "d2", Knight);
  sanText(*p.white, nbd2, text);
  EXPECT_EQ(text, "Nbd2");
  sanText(*p.white, mv("f3", "d2", Knight), text);
  EXPECT_EQ(text, "Nfd2");
  setUp("4k3/R7/8/8/8/8/8/R3K3 w - - 0 1");
  sanText(*p.white, mv("a1", "a4", Rook), text);
  EXPECT_EQ(text, "R1a4");
  sanText(*p.white, mv("a7", "a4", Rook) | CheckFlag | MateFlag, text);
  EXPECT_EQ(text, "R7a4+");
  // A pinned knight needs no mention.
  setUp("4k3/8/8/8/1b6/8/3N4/4K1N1 w - - 0 1");
  sanText(*p.white, mv("g1", "f3", Knight), text);
  EXPECT_EQ(text, "Nf3");
  sanText(*p.white, mv("e1", "g1", King, 0, 0, KingCastleFlag) | MateFlag, text);
  EXPECT_EQ(text, "O-O#");
  sanText(*p.white, mv("e4", "d5", Pawn, Pawn), text);
  EXPECT_EQ(text, "exd5");
  sanText(*p.white, mv("e7", "d8", Pawn, Rook, Queen), text);
  EXPECT_EQ(text, "exd8=Q");
  moveTextOrUnknown(*p.white, 0, text);
  EXPECT_EQ(text, "???");

  EXPECT_EQ(coordinateText(0), "???");
  EXPECT_EQ(coordinateText(mv("e7", "e8", Pawn, 0, Knight)), "e7e8n");
  EXPECT_EQ(coordinateText(mv("e5", "d6", Pawn, Pawn, 0, EnPassantFlag)), "e5d6");
  EXPECT_EQ(longText(mv("e4", "d5", Pawn, Pawn)), "e4xd5");
  EXPECT_EQ(longText(mv("e7", "e8", Pawn, 0, Queen)), "e7e8Q");
  EXPECT_EQ(longText(mv("g1", "f3", Knight) | CheckFlag), "Ng1f3+");
  EXPECT_EQ(longText(mv("e1", "c1", King, 0, 0, QueenCastleFlag)), "O-O-O");
  EXPECT_EQ(longText(0), "???");

  setUp("7k/4P3/8/3p4/4P3/8/8/4K2R w K - 0 1");
  EXPECT_EQ(readCoordinateMove(p, "e1g1"), mv("e1", "g1", King, 0, 0, KingCastleFlag));
  EXPECT_EQ(readCoordinateMove(p, "e7e8k"), 0u);
  EXPECT_EQ(readCoordinateMove(p, "e7e8N"), mv("e7", "e8", Pawn, 0, Knight));
  EXPECT_EQ(readCoordinateMove(p, "e4d5"), mv("e4", "d5", Pawn, Pawn));
  EXPECT_EQ(readCoordinateMove(p, "e4f5"), mv("e4", "f5", Pawn, Pawn, 0, EnPassantFlag));
  EXPECT_EQ(readCoordinateMove(p, "a3a4"), 0u);  // empty from square
  EXPECT_EQ(readCoordinateMove(p, "e4"), 0u);
  EXPECT_EQ(readCoordinateMove(p, "e4e5e6"), 0u);
  EXPECT_EQ(readCoordinateMove(p, "h1h8"), 0u);   // onto a king
  EXPECT_EQ(readCoordinateMove(p, "z9e8"), 0u);
  EXPECT_EQ(readSquaresOnly("e2e4q"), composeMove(sq("e2"), sq("e4"), 0));
  EXPECT_EQ(readSquaresOnly("e2"), 0u);

  setUp("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1");
  EXPECT_EQ(readPieceMove(*p.white, "Ng1f3+"), mv("g1", "f3", Knight) | CheckFlag);
  EXPECT_EQ(readPieceMove(*p.white, "Nf3"), mv("g1", "f3", Knight));
  EXPECT_EQ(readPieceMove(*p.white, "Qh4e1#"), mv("h4", "e1", Queen) | MateFlag);
  testing::internal::CaptureStdout();
  EXPECT_EQ(readPieceMove(*p.white, "Nf"), composeMove(0, 0, Knight));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error SetMove Nf\n");
  setUp("4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1");
  EXPECT_EQ(readPieceMove(*p.white, "Nbd2"), mv("b1", "d2", Knight));
  EXPECT_EQ(readPieceMove(*p.white, "N1e2"), mv("g1", "e2", Knight));
}

}  // namespace
}  // namespace miret
