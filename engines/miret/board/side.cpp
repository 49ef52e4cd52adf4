#include "board/side.h"

#include <bit>
#include <cstdlib>
#include <initializer_list>

#include "board/attack_tables.h"
#include "board/keys.h"
#include "board/magic.h"
#include "board/position.h"
#include "board/random.h"
#include "eval/eval_tables.h"

namespace miret {

uint64_t EnPassantFileKeys[8];
uint64_t SideToMoveKey;

namespace {

bool sharedKeysDrawn = false;

Bitboard ranks(int first, int last) {
  Bitboard b = 0;
  for (int r = first; r <= last; ++r) b |= RankMask[r];
  return b;
}

Bitboard squaresOf(std::initializer_list<const char*> names) {
  Bitboard b = 0;
  for (const char* n : names) b |= squareBit((n[0] - 'a') + 8 * (n[1] - '1'));
  return b;
}

}  // namespace

Side::Side(Position* owner) : position(owner) {
  historyTable.clear();
  if (!sharedKeysDrawn) {
    for (uint64_t& k : EnPassantFileKeys) k = Random64();
    SideToMoveKey = Random64();
    sharedKeysDrawn = true;
  }
  occupancy = 0;
  kingSideCastleKey = Random64();
  queenSideCastleKey = Random64();
  for (int type = Pawn; type <= King; ++type)
    for (int s = 0; s < 64; ++s) pieceSquareKeys[type][s] = Random64();
}

Side::~Side() {
  for (int type = Pawn; type <= King; ++type) delete pieces[type];
}

void Side::finishConstruction() {
  bool white = colour == White;
  for (int s = 0; s < 64; ++s) {
    int f = fileOf(s), r = rankOf(s);
    Bitboard behindOrLevel = white ? ranks(0, r) : ranks(r, 7);
    supportMask[s] = AdjacentFiles[f] & behindOrLevel;
    Bitboard ahead = white ? (r < 7 ? ranks(r + 1, 7) : 0) : (r > 0 ? ranks(0, r - 1) : 0);
    passedPawnMask[s] = (AdjacentFiles[f] | FileMask[f]) & ahead;
    frontSpan[s] = FileMask[f] & ahead;

    // Rule-of-the-square region (the Black width uses r - 1 as stated, so rank 7 is 6 wide).
    Bitboard region = 0;
    int rank = r + 1;
    if (white) {
      int start = rank == 2 ? 3 : rank;
      int width = 8 - start;
      for (int rr = start; rr <= 8; ++rr)
        for (int ff = 0; ff < 8; ++ff)
          if (std::abs(ff - f) <= width) region |= squareBit((rr - 1) * 8 + ff);
    } else {
      int end = rank == 7 ? 6 : rank;
      int width = rank - 1;
      for (int rr = 1; rr <= end; ++rr)
        for (int ff = 0; ff < 8; ++ff)
          if (std::abs(ff - f) <= width) region |= squareBit((rr - 1) * 8 + ff);
    }
    squareOfPawn[s] = region;

    int fifth = white ? 4 : 3;
    Bitboard beside = 0;
    if (r == fifth) {
      if (f > 0) beside |= squareBit(s - 1);
      if (f < 7) beside |= squareBit(s + 1);
    }
    enPassantNeighbours[s] = beside;
  }
  kingSideCastlePath = squareBit(backRankSquares[5]) | squareBit(backRankSquares[6]);
  queenSideCastlePath = squareBit(backRankSquares[1]) | squareBit(backRankSquares[2]) | squareBit(backRankSquares[3]);
  castlePaths = kingSideCastlePath | queenSideCastlePath;

  pieces[0] = nullptr;
  if (white) {
    pieces[Pawn] = new WhitePawn(this);
    pieces[Knight] = new WhiteKnight(this);
    pieces[Bishop] = new WhiteBishop(this);
    pieces[Rook] = new WhiteRook(this);
    pieces[Queen] = new WhiteQueen(this);
    pieces[King] = new WhiteKing(this);
  } else {
    pieces[Pawn] = new BlackPawn(this);
    pieces[Knight] = new BlackKnight(this);
    pieces[Bishop] = new BlackBishop(this);
    pieces[Rook] = new BlackRook(this);
    pieces[Queen] = new BlackQueen(this);
    pieces[King] = new BlackKing(this);
  }
  pawns = static_cast<PawnPiece*>(pieces[Pawn]);
  // The colour's evaluation tables, read by the evaluation terms.
  const ColourEvalTables& tables = evalTables(colour);
  for (int type = Pawn; type <= King; ++type) pieces[type]->pieceSquareTable = tables.pieceSquare[type];
  pieces[Knight]->mobilityTable = KnightMobility;
  pieces[Bishop]->mobilityTable = BishopMobility;
  pieces[Rook]->mobilityTable = RookMobility;
  pieces[Queen]->mobilityTable = QueenMobility;
  static_cast<KnightPiece*>(pieces[Knight])->extraSquareTable = tables.knightOutpost;
  static_cast<KingPiece*>(pieces[King])->extraSquareTable = tables.kingDanger;
}

WhiteSide::WhiteSide(Position* owner) : Side(owner) {
  colour = White;
  relRank7 = RankMask[6];
  relRank7NotA = RankMask[6] & ~FileMask[0];
  relRank7NotH = RankMask[6] & ~FileMask[7];
  relRank2 = RankMask[1];
  relRank1 = RankMask[0];
  relRanks2To6 = ranks(1, 5);
  relRanks6To7 = ranks(5, 6);
  relRanks6To8 = ranks(5, 7);
  relRanks3To8 = ranks(2, 7);
  promotionRank = 7;
  for (int f = 0; f < 8; ++f) {
    backRankSquares[f] = uint8_t(f);
    pawnStartSquares[f] = uint8_t(8 + f);
  }
  pawnsNotOnHFile = ranks(0, 5) & ~FileMask[7];
  pawnsNotOnAFile = ranks(0, 5) & ~FileMask[0];
  pushOffset = 8;
  doublePushOffset = 16;
  forwardSign = 1;
  captureTowardAOffset = 7;
  captureTowardHOffset = 9;
  centreFrontSquares = squaresOf({"d4", "e4"});
  const uint8_t rel[4] = {3, 4, 5, 6};
  for (int i = 0; i < 4; ++i) relativeRankIndex[i] = rel[i];
  opponentRookCorners = squaresOf({"a8", "h8"});
  centreSquareE = 28;
  centreSquareD = 27;
  ownHalf = ranks(0, 3);
  const Bitboard trapped[8] = {
      squaresOf({"a2"}),
      squaresOf({"a1", "a2", "b2"}),
      squaresOf({"a1", "b1", "a2", "b2", "c2"}),
      squaresOf({"a1", "b1", "c1", "a2", "b2", "c2", "d2"}),
      squaresOf({"f1", "g1", "h1", "e2", "f2", "g2", "h2"}),
      squaresOf({"g1", "h1", "f2", "g2", "h2"}),
      squaresOf({"h1", "g2", "h2"}),
      squaresOf({"h2"})};
  for (int f = 0; f < 8; ++f) trappedRookSquares[f] = trapped[f];
  finishConstruction();
}

BlackSide::BlackSide(Position* owner) : Side(owner) {
  colour = Black;
  relRank7 = RankMask[1];
  relRank7NotA = RankMask[1] & ~FileMask[0];
  relRank7NotH = RankMask[1] & ~FileMask[7];
  relRank2 = RankMask[6];
  relRank1 = RankMask[7];
  relRanks2To6 = ranks(2, 6);
  relRanks6To7 = ranks(1, 2);
  relRanks6To8 = ranks(0, 2);
  relRanks3To8 = ranks(0, 5);
  promotionRank = 0;
  for (int f = 0; f < 8; ++f) {
    backRankSquares[f] = uint8_t(56 + f);
    pawnStartSquares[f] = uint8_t(48 + f);
  }
  pawnsNotOnHFile = ranks(2, 7) & ~FileMask[7];
  pawnsNotOnAFile = ranks(2, 7) & ~FileMask[0];
  pushOffset = -8;
  doublePushOffset = -16;
  forwardSign = -1;
  captureTowardAOffset = -9;
  captureTowardHOffset = -7;
  centreFrontSquares = squaresOf({"d5", "e5"});
  const uint8_t rel[4] = {4, 3, 2, 1};
  for (int i = 0; i < 4; ++i) relativeRankIndex[i] = rel[i];
  opponentRookCorners = squaresOf({"a1", "h1"});
  centreSquareE = 36;
  centreSquareD = 35;
  ownHalf = ranks(4, 7);
  // Not a mirror of White's: the d- and e-file entries lack the king's own file on the
  // 7th rank and the f-file entry holds d7; kept as the evaluation was tuned with them.
  const Bitboard trapped[8] = {
      squaresOf({"a7"}),
      squaresOf({"a8", "a7", "b7"}),
      squaresOf({"a8", "b8", "a7", "b7", "c7"}),
      squaresOf({"a8", "b8", "c8", "a7", "b7", "c7"}),
      squaresOf({"f8", "g8", "h8", "f7", "g7", "h7"}),
      squaresOf({"g8", "h8", "d7", "f7", "g7", "h7"}),
      squaresOf({"h8", "g7", "h7"}),
      squaresOf({"h7"})};
  for (int f = 0; f < 8; ++f) trappedRookSquares[f] = trapped[f];
  finishConstruction();
}

uint8_t WhiteSide::leadingSquare(Bitboard b) const { return b ? uint8_t(63 - std::countl_zero(b)) : 255; }
uint8_t WhiteSide::trailingSquare(Bitboard b) const { return b ? lowestSquare(b) : 255; }
uint8_t BlackSide::leadingSquare(Bitboard b) const { return b ? lowestSquare(b) : 255; }
uint8_t BlackSide::trailingSquare(Bitboard b) const { return b ? uint8_t(63 - std::countl_zero(b)) : 255; }

Bitboard Side::pawnFrontier() const {
  Bitboard own = pieces[Pawn]->squares;
  Bitboard front = pushOffset > 0 ? own << 8 : own >> 8;
  Bitboard beside = ((own & ~FileMask[0]) >> 1) | ((own & ~FileMask[7]) << 1);
  Bitboard allPawns = own | opponent->pieces[Pawn]->squares;
  return (front | beside) & ownHalf & ~allPawns & ~pawnAttacks;
}

void Side::clear() {
  material = 0;
  pieceCount = 0;
  occupancy = 0;
  for (int type = Pawn; type <= King; ++type) pieces[type]->clear();
}

bool Side::attacksSquareWith(int s, Bitboard occ) const {
  return (opponent->pawns->attackTable[s] & pieces[Pawn]->squares) ||
         (KnightAttacks[s] & pieces[Knight]->squares) || (bishopAttacks(s, occ) & bishopsAndQueens()) ||
         (rookAttacks(s, occ) & rooksAndQueens()) || (KingAttacks[s] & pieces[King]->squares);
}

bool Side::attacksSquare(int s) const { return attacksSquareWith(s, position->occupancy); }

bool Side::inCheck() const { return opponent->attacksSquare(kingSquare); }

void Side::addKeys(uint64_t& key, uint64_t& pawnKey, uint8_t castling) const {
  for (Bitboard b = pieces[Pawn]->squares; b;) {
    Square s = popLowest(b);
    key ^= pieceSquareKeys[Pawn][s];
    pawnKey ^= pieceSquareKeys[Pawn][s];
  }
  pawnKey ^= pieceSquareKeys[King][kingSquare];
  for (int type = Knight; type <= King; ++type)
    for (Bitboard b = pieces[type]->squares; b;) key ^= pieceSquareKeys[type][popLowest(b)];
  if (castling & 1) key ^= kingSideCastleKey;
  if (castling & 2) key ^= queenSideCastleKey;
}

GameState& Side::state() const { return *position->history.top; }

}  // namespace miret
