#include "board/piece.h"

#include "board/attack_tables.h"
#include "board/keys.h"
#include "board/magic.h"
#include "board/position.h"

namespace miret {

const int PieceValue[7] = {0, 1000, 3250, 3250, 5000, 9750, 100000};

namespace {
bool bishopTablesFilled = false;
bool rookTablesFilled = false;
}  // namespace

// ---- shared make/unmake pieces ----

int Piece::enemyKing() const { return side->opponent->kingSquare; }

bool Piece::discoveredCheck(Bitboard occ) const {
  int k = enemyKing();
  return (bishopAttacks(k, occ) & side->bishopsAndQueens()) || (rookAttacks(k, occ) & side->rooksAndQueens());
}

void Piece::captureOn(GameState& st, int c, int s) {
  Side& opp = *side->opponent;
  Bitboard b = squareBit(s);
  --opp.pieceCount;
  Piece& victim = *opp.pieces[c];
  victim.squares ^= b;
  --victim.count;
  opp.occupancy ^= b;
  opp.material -= PieceValue[c];
  st.key ^= opp.pieceSquareKeys[c][s];
  if (c == Pawn) st.pawnKey ^= opp.pieceSquareKeys[Pawn][s];
  // A rook taken on its corner takes the castling right with it.
  if (c == Rook) {
    uint8_t& rights = st.castling[opp.colour];
    if (s == opp.backRankSquares[7] && (rights & 1)) {
      rights &= uint8_t(~1);
      st.key ^= opp.kingSideCastleKey;
    } else if (s == opp.backRankSquares[0] && (rights & 2)) {
      rights &= uint8_t(~2);
      st.key ^= opp.queenSideCastleKey;
    }
  }
}

void Piece::restoreCaptured(int c, int s) {
  Side& opp = *side->opponent;
  Bitboard b = squareBit(s);
  ++opp.pieceCount;
  opp.pieces[c]->squares |= b;
  ++opp.pieces[c]->count;
  opp.occupancy |= b;
  opp.material += PieceValue[c];
}

void Piece::makeCommon(GameState& st) {
  Move m = st.move;
  int from = moveFrom(m), to = moveTo(m), c = moveCaptured(m);
  Side& own = *side;
  Position& pos = *own.position;
  st.key ^= own.pieceSquareKeys[type][from] ^ own.pieceSquareKeys[type][to];
  Bitboard fromTo = squareBit(from) | squareBit(to);
  squares ^= fromTo;
  own.occupancy ^= fromTo;
  pos.board[from] = 0;
  pos.board[to] = type;
  if (c) {
    captureOn(st, c, to);
    pos.occupancy ^= squareBit(from);
    st.repetitionPlies = 0;
    st.fiftyMoveClock = 0;
  } else {
    pos.occupancy ^= fromTo;
    ++st.repetitionPlies;
    ++st.fiftyMoveClock;
  }
}

void Piece::unmakeCommon(Move m) {
  int from = moveFrom(m), to = moveTo(m), c = moveCaptured(m);
  Side& own = *side;
  Position& pos = *own.position;
  Bitboard fromTo = squareBit(from) | squareBit(to);
  squares ^= fromTo;
  own.occupancy ^= fromTo;
  pos.board[from] = type;
  pos.board[to] = uint8_t(c);
  if (c) {
    restoreCaptured(c, to);
    pos.occupancy |= squareBit(from);
  } else {
    pos.occupancy ^= fromTo;
  }
}

// ---- pawns ----

Bitboard PawnPiece::targets(Bitboard occupancy, Square s) const {
  int one = s + side->pushOffset;
  if (one < 0 || one > 63 || contains(occupancy, one)) return 0;
  Bitboard result = squareBit(one);
  // Start rank: rank 2 for White, rank 7 for Black.
  if (rankOf(s) == side->opponent->relativeRankIndex[3]) {
    int two = s + side->doublePushOffset;
    if (!contains(occupancy, two)) result |= squareBit(two);
  }
  return result;
}

void PawnPiece::fillPawnAttackTable() {
  for (int s = 0; s < 64; ++s) {
    Bitboard b = 0;
    if (side->colour == White) {
      if (rankOf(s) < 7) {
        if (fileOf(s) != 0) b |= squareBit(s + 7);
        if (fileOf(s) != 7) b |= squareBit(s + 9);
      }
    } else if (rankOf(s) > 0) {
      if (fileOf(s) != 0) b |= squareBit(s - 9);
      if (fileOf(s) != 7) b |= squareBit(s - 7);
    }
    attackTable[s] = b;
  }
}

void PawnPiece::make(GameState& st) {
  Move m = st.move;
  int from = moveFrom(m), to = moveTo(m), c = moveCaptured(m), p = movePromotion(m);
  Side& own = *side;
  Position& pos = *own.position;
  const uint64_t (&keys)[7][64] = own.pieceSquareKeys;
  Bitboard fromBit = squareBit(from), toBit = squareBit(to);
  st.key ^= keys[Pawn][from];
  st.pawnKey ^= keys[Pawn][from];
  st.repetitionPlies = 0;
  st.fiftyMoveClock = 0;
  own.occupancy ^= fromBit | toBit;
  pos.board[from] = 0;
  if (p) {
    squares ^= fromBit;
    --count;
    own.pieces[p]->squares |= toBit;
    ++own.pieces[p]->count;
    own.material += PieceValue[p] - PieceValue[Pawn];
    pos.board[to] = uint8_t(p);
    st.key ^= keys[p][to];
    if (c) {
      captureOn(st, c, to);
      pos.occupancy ^= fromBit;
    } else {
      pos.occupancy ^= fromBit | toBit;
    }
    return;
  }
  squares ^= fromBit | toBit;
  st.key ^= keys[Pawn][to];
  st.pawnKey ^= keys[Pawn][to];
  pos.board[to] = Pawn;
  if (c) {
    if (isEnPassant(m)) {
      int cap = to - own.pushOffset;
      captureOn(st, Pawn, cap);
      pos.board[cap] = 0;
      pos.occupancy ^= fromBit | toBit | squareBit(cap);
    } else {
      captureOn(st, c, to);
      pos.occupancy ^= fromBit;
    }
    return;
  }
  pos.occupancy ^= fromBit | toBit;
  if (to == from + own.doublePushOffset) {
    const Side& opp = *own.opponent;
    if (opp.enPassantNeighbours[to] & opp.pieces[Pawn]->squares) {
      st.enPassantSquare = uint8_t(to);
      st.key ^= EnPassantFileKeys[to & 7];
    }
  }
}

void PawnPiece::unmake(Move m) {
  int from = moveFrom(m), to = moveTo(m), c = moveCaptured(m), p = movePromotion(m);
  Side& own = *side;
  Position& pos = *own.position;
  Bitboard fromBit = squareBit(from), toBit = squareBit(to);
  own.occupancy ^= fromBit | toBit;
  pos.board[from] = Pawn;
  if (p) {
    squares |= fromBit;
    ++count;
    own.pieces[p]->squares &= ~toBit;
    --own.pieces[p]->count;
    own.material -= PieceValue[p] - PieceValue[Pawn];
  } else {
    squares ^= fromBit | toBit;
  }
  if (!c) {
    pos.board[to] = 0;
    pos.occupancy ^= fromBit | toBit;
  } else if (isEnPassant(m)) {
    int cap = to - own.pushOffset;
    restoreCaptured(Pawn, cap);
    pos.board[to] = 0;
    pos.board[cap] = Pawn;
    pos.occupancy ^= fromBit | toBit | squareBit(cap);
  } else {
    restoreCaptured(c, to);
    pos.board[to] = uint8_t(c);
    pos.occupancy |= fromBit;
  }
}

bool PawnPiece::givesCheckAfter(Move m) const {
  int k = enemyKing();
  Bitboard occ = side->position->occupancy;
  int from = moveFrom(m), to = moveTo(m);
  if (movePromotion(m))
    return discoveredCheck(occ) || (KnightAttacks[k] & side->pieces[Knight]->squares);
  if (contains(side->opponent->pawns->attackTable[k], to)) return true;
  Bitboard lines = QueenRays[k];
  bool onLine = contains(lines, from) || (isEnPassant(m) && contains(lines, to - side->pushOffset));
  return onLine && discoveredCheck(occ);
}

bool PawnPiece::givesCheck(Move m) const {
  int k = enemyKing();
  int from = moveFrom(m), to = moveTo(m), p = movePromotion(m);
  Bitboard occ = (side->position->occupancy & ~squareBit(from)) | squareBit(to);
  Bitboard toBit = squareBit(to);
  if (p) {
    if (contains(QueenRays[k], from) && discoveredCheck(occ)) return true;
    switch (p) {
      case Queen:
        return (bishopAttacks(k, occ) & (toBit | side->bishopsAndQueens())) ||
               (rookAttacks(k, occ) & (toBit | side->rooksAndQueens()));
      case Rook: return rookAttacks(k, occ) & (toBit | side->rooksAndQueens());
      case Bishop: return bishopAttacks(k, occ) & (toBit | side->bishopsAndQueens());
      default: return contains(KnightAttacks[k], to);
    }
  }
  if (contains(side->opponent->pawns->attackTable[k], to)) return true;
  if (isEnPassant(m)) {
    int cap = to - side->pushOffset;
    if (!contains(QueenRays[k], from) && !contains(QueenRays[k], cap)) return false;
    return discoveredCheck(occ & ~squareBit(cap));
  }
  return contains(QueenRays[k], from) && discoveredCheck(occ);
}

WhitePawn::WhitePawn(Side* owner) : PawnPiece(owner) { fillPawnAttackTable(); }
BlackPawn::BlackPawn(Side* owner) : PawnPiece(owner) { fillPawnAttackTable(); }

Bitboard WhitePawn::pawnAttackSet() const {
  Bitboard p = squares & ~RankMask[7];
  return ((p & ~FileMask[0]) << 7) | ((p & ~FileMask[7]) << 9);
}

Bitboard BlackPawn::pawnAttackSet() const {
  Bitboard p = squares & ~RankMask[0];
  return ((p & ~FileMask[0]) >> 9) | ((p & ~FileMask[7]) >> 7);
}

Bitboard WhitePawn::pawnPushSet(Bitboard occupancy) const {
  Bitboard empty = ~occupancy;
  Bitboard ranks2To6 = RankMask[1] | RankMask[2] | RankMask[3] | RankMask[4] | RankMask[5];
  Bitboard single = ((squares & ranks2To6) << 8) & empty;
  Bitboard dbl = ((((squares & RankMask[1]) << 8) & empty) << 8) & empty;
  return single | dbl;
}

Bitboard BlackPawn::pawnPushSet(Bitboard occupancy) const {
  Bitboard empty = ~occupancy;
  Bitboard ranks3To7 = RankMask[2] | RankMask[3] | RankMask[4] | RankMask[5] | RankMask[6];
  Bitboard single = ((squares & ranks3To7) >> 8) & empty;
  Bitboard dbl = ((((squares & RankMask[6]) >> 8) & empty) >> 8) & empty;
  return single | dbl;
}

// ---- knights ----

KnightPiece::KnightPiece(Side* owner) : Piece(owner, Knight) {}

Bitboard KnightPiece::attacks(Bitboard, Square s) const { return KnightAttacks[s]; }

bool KnightPiece::givesCheckAfter(Move m) const {
  int k = enemyKing();
  if (KnightAttacks[k] & squares) return true;
  return contains(QueenRays[k], moveFrom(m)) && discoveredCheck(side->position->occupancy);
}

bool KnightPiece::givesCheck(Move m) const {
  int k = enemyKing();
  int from = moveFrom(m), to = moveTo(m);
  if (contains(KnightAttacks[k], to)) return true;
  if (!contains(QueenRays[k], from)) return false;
  return discoveredCheck((side->position->occupancy & ~squareBit(from)) | squareBit(to));
}

// ---- bishops ----

BishopPiece::BishopPiece(Side* owner) : SlidingPiece(owner, Bishop) {
  if (!bishopTablesFilled) {
    FillMagicTable(*this, BishopMagics, BishopAttackTable, BishopIndexBits, BishopMagicNumbers);
    bishopTablesFilled = true;
  }
}

Bitboard BishopPiece::attacks(Bitboard occupancy, Square s) const { return bishopAttacks(s, occupancy); }
Bitboard BishopPiece::rayAttacks(Square s, Bitboard occupancy) const { return bishopRays(s, occupancy); }
Bitboard BishopPiece::occupancyMask(Square s) const { return bishopMask(s); }

bool BishopPiece::givesCheckAfter(Move m) const {
  int k = enemyKing();
  Bitboard occ = side->position->occupancy;
  return contains(bishopAttacks(k, occ), moveTo(m)) || (rookAttacks(k, occ) & side->rooksAndQueens());
}

bool BishopPiece::givesCheck(Move m) const {
  int k = enemyKing();
  Bitboard occ = side->position->occupancy;
  return contains(bishopAttacks(k, occ), moveTo(m)) ||
         (rookAttacks(k, occ & ~squareBit(moveFrom(m))) & side->rooksAndQueens());
}

// ---- rooks ----

RookPiece::RookPiece(Side* owner) : SlidingPiece(owner, Rook) {
  if (!rookTablesFilled) {
    FillMagicTable(*this, RookMagics, RookAttackTable, RookIndexBits, RookMagicNumbers);
    rookTablesFilled = true;
  }
}

Bitboard RookPiece::attacks(Bitboard occupancy, Square s) const { return rookAttacks(s, occupancy); }
Bitboard RookPiece::rayAttacks(Square s, Bitboard occupancy) const { return rookRays(s, occupancy); }
Bitboard RookPiece::occupancyMask(Square s) const { return rookMask(s); }

void RookPiece::make(GameState& st) {
  makeCommon(st);
  int from = moveFrom(st.move);
  uint8_t& rights = st.castling[side->colour];
  if (from == side->backRankSquares[7] && (rights & 1)) {
    rights &= uint8_t(~1);
    st.key ^= side->kingSideCastleKey;
  } else if (from == side->backRankSquares[0] && (rights & 2)) {
    rights &= uint8_t(~2);
    st.key ^= side->queenSideCastleKey;
  }
}

bool RookPiece::givesCheckAfter(Move m) const {
  int k = enemyKing();
  Bitboard occ = side->position->occupancy;
  return contains(rookAttacks(k, occ), moveTo(m)) || (bishopAttacks(k, occ) & side->bishopsAndQueens());
}

bool RookPiece::givesCheck(Move m) const {
  int k = enemyKing();
  Bitboard occ = side->position->occupancy;
  return contains(rookAttacks(k, occ), moveTo(m)) ||
         (bishopAttacks(k, occ & ~squareBit(moveFrom(m))) & side->bishopsAndQueens());
}

// ---- queens ----

QueenPiece::QueenPiece(Side* owner) : SlidingPiece(owner, Queen) {}

Bitboard QueenPiece::attacks(Bitboard occupancy, Square s) const { return queenAttacks(s, occupancy); }

bool QueenPiece::givesCheckAfter(Move) const {
  int k = enemyKing();
  return queenAttacks(k, side->position->occupancy) & squares;
}

bool QueenPiece::givesCheck(Move m) const {
  int k = enemyKing();
  return contains(queenAttacks(k, side->position->occupancy), moveTo(m));
}

// ---- kings ----

Bitboard KingPiece::attacks(Bitboard, Square s) const { return KingAttacks[s]; }

namespace {
// Rook squares of a castling king move: (old, new).
void castleRookSquares(Move m, int& rookFrom, int& rookTo) {
  int from = moveFrom(m);
  if (m & KingCastleFlag) {
    rookFrom = from + 3;
    rookTo = from + 1;
  } else {
    rookFrom = from - 4;
    rookTo = from - 1;
  }
}
}  // namespace

void KingPiece::make(GameState& st) {
  Move m = st.move;
  int from = moveFrom(m), to = moveTo(m);
  Side& own = *side;
  // King squares are part of the pawn key.
  st.pawnKey ^= own.pieceSquareKeys[King][from] ^ own.pieceSquareKeys[King][to];
  uint8_t& rights = st.castling[own.colour];
  if (rights & 1) st.key ^= own.kingSideCastleKey;
  if (rights & 2) st.key ^= own.queenSideCastleKey;
  rights &= uint8_t(~3);
  makeCommon(st);
  if (isCastle(m)) {
    Position& pos = *own.position;
    st.repetitionPlies = 0;
    int rookFrom, rookTo;
    castleRookSquares(m, rookFrom, rookTo);
    Bitboard rookMove = squareBit(rookFrom) | squareBit(rookTo);
    own.pieces[Rook]->squares ^= rookMove;
    own.occupancy ^= rookMove;
    pos.occupancy ^= rookMove;
    pos.board[rookFrom] = 0;
    pos.board[rookTo] = Rook;
    st.key ^= own.pieceSquareKeys[Rook][rookFrom] ^ own.pieceSquareKeys[Rook][rookTo];
    rights |= (m & KingCastleFlag) ? 4 : 8;
  }
  own.kingSquare = uint8_t(to);
}

void KingPiece::unmake(Move m) {
  unmakeCommon(m);
  if (isCastle(m)) {
    Side& own = *side;
    Position& pos = *own.position;
    int rookFrom, rookTo;
    castleRookSquares(m, rookFrom, rookTo);
    Bitboard rookMove = squareBit(rookFrom) | squareBit(rookTo);
    own.pieces[Rook]->squares ^= rookMove;
    own.occupancy ^= rookMove;
    pos.occupancy ^= rookMove;
    pos.board[rookTo] = 0;
    pos.board[rookFrom] = Rook;
  }
  side->kingSquare = uint8_t(moveFrom(m));
}

bool KingPiece::givesCheckAfter(Move m) const {
  int k = enemyKing();
  Bitboard occ = side->position->occupancy;
  if (isCastle(m)) return rookAttacks(k, occ) & side->rooksAndQueens();
  return contains(QueenRays[k], moveFrom(m)) && discoveredCheck(occ);
}

bool KingPiece::givesCheck(Move m) const {
  int k = enemyKing();
  int from = moveFrom(m), to = moveTo(m);
  Bitboard occ = (side->position->occupancy & ~squareBit(from)) | squareBit(to);
  if (isCastle(m)) {
    int rookTo = (m & KingCastleFlag) ? to - 1 : to + 1;
    return contains(rookAttacks(k, occ), rookTo);
  }
  return contains(QueenRays[k], from) && discoveredCheck(occ);
}

}  // namespace miret
