// Making moves, legality tests and static exchange.
#include "board/attack_tables.h"
#include "board/magic.h"
#include "board/position.h"

namespace miret {

void Side::makeMove(Move m, uint32_t) {
  position->history.pushMove(m);
  pieces[movePiece(m)]->make(*position->history.top);
}

void Side::unmakeMove(Move m, uint32_t) {
  pieces[movePiece(m)]->unmake(m);
  --position->history.top;
}

void Side::makeNullMove() { position->history.pushNullMove(); }

void Side::unmakeNullMove() { --position->history.top; }

bool Side::isLegal(Move m) const {
  const Side& opp = *opponent;
  Bitboard occ = position->occupancy;
  int from = moveFrom(m), to = moveTo(m);
  if (movePiece(m) == King) {
    if (isCastle(m)) return true;
    return !opp.attacksSquareWith(to, occ);
  }
  int k = kingSquare;
  if (isEnPassant(m)) {
    int cap = to - pushOffset;
    if (!contains(QueenRays[k], from) && !contains(QueenRays[k], cap)) return true;
    Bitboard after = (occ & ~squareBit(from) & ~squareBit(cap)) | squareBit(to);
    return !(bishopAttacks(k, after) & opp.bishopsAndQueens()) && !(rookAttacks(k, after) & opp.rooksAndQueens());
  }
  if (!contains(QueenRays[k], from)) return true;
  Bitboard after = (occ & ~squareBit(from)) | squareBit(to);
  Bitboard notCaptured = ~squareBit(to);
  return !(bishopAttacks(k, after) & opp.bishopsAndQueens() & notCaptured) &&
         !(rookAttacks(k, after) & opp.rooksAndQueens() & notCaptured);
}

bool Side::exposes(int k, int from, int to, bool capture) const {
  if (!contains(QueenRays[k], from)) return false;
  Bitboard occ = position->occupancy;
  if (Between[k][from] & occ) return false;
  Bitboard after = (occ & ~squareBit(from)) | squareBit(to);
  Bitboard attackers = capture ? ~squareBit(to) : ~Bitboard(0);
  return (rookAttacks(k, after) & opponent->rooksAndQueens() & attackers) ||
         (bishopAttacks(k, after) & opponent->bishopsAndQueens() & attackers);
}

bool Side::moveExposesKing(int k, int from, int to) const { return exposes(k, from, to, false); }
bool Side::captureExposesKing(int k, int from, int to) const { return exposes(k, from, to, true); }

bool Side::isPossible(Move m) const {
  int type = movePiece(m);
  if (m == 0 || type < Pawn || type > King) return false;
  int from = moveFrom(m), to = moveTo(m), c = moveCaptured(m);
  if (!contains(pieces[type]->squares, from)) return false;
  const Position& pos = *position;
  const GameState& st = *pos.history.top;
  if (c) {
    if (c == King) return false;
    if (movePromotion(m))
      return type == Pawn && contains(opponent->pieces[c]->squares, to) && contains(pawns->attackTable[from], to) &&
             contains(relRank7, from);
    if (isEnPassant(m))
      return type == Pawn && st.enPassantSquare != 0 && st.enPassantSquare == to - pushOffset &&
             contains(pawns->attackTable[from], to) &&
             contains(opponent->pieces[Pawn]->squares, st.enPassantSquare);
    // A pawn capture onto the promotion rank must carry its promotion.
    if (type == Pawn && contains(relRank1 | opponent->relRank1, to)) return false;
    return contains(pieces[type]->attacks(pos.occupancy, Square(from)), to) &&
           contains(opponent->pieces[c]->squares, to);
  }
  if (movePromotion(m))
    return type == Pawn && contains(relRank7, from) && to == from + pushOffset && pos.board[to] == 0;
  if (isCastle(m)) {
    if (type != King || from != backRankSquares[4]) return false;
    uint8_t rights = st.castling[colour];
    const Side& opp = *opponent;
    if (m & KingCastleFlag) {
      if (!(rights & 1) || to != from + 2) return false;
      if (pos.board[from + 3] != Rook || pos.board[from + 1] || pos.board[from + 2]) return false;
      return !opp.attacksSquare(from) && !opp.attacksSquare(from + 1) && !opp.attacksSquare(from + 2);
    }
    if (!(rights & 2) || to != from - 2) return false;
    if (pos.board[from - 4] != Rook || pos.board[from - 1] || pos.board[from - 2] || pos.board[from - 3])
      return false;
    return !opp.attacksSquare(from) && !opp.attacksSquare(from - 1) && !opp.attacksSquare(from - 2);
  }
  if (isEnPassant(m)) return false;
  // A pawn move onto the last rank must carry its promotion.
  if (type == Pawn && contains(relRank1 | opponent->relRank1, to)) return false;
  return contains(pieces[type]->targets(pos.occupancy, Square(from)) & ~pos.occupancy, to);
}

int Side::staticExchange(Move m) const {
  const Position& pos = *position;
  const Side& opp = *opponent;
  int to = moveTo(m);
  Bitboard occ = pos.occupancy & ~squareBit(moveFrom(m));
  int gain[40];
  gain[0] = PieceValue[moveCaptured(m)];
  if (isEnPassant(m)) {
    gain[0] = PieceValue[Pawn];
    occ &= ~squareBit(to - pushOffset);
  }
  Bitboard diagonal = bishopsAndQueens() | opp.bishopsAndQueens();
  Bitboard straight = rooksAndQueens() | opp.rooksAndQueens();
  Bitboard attackers = (opp.pawns->attackTable[to] & pieces[Pawn]->squares) |
                       (pawns->attackTable[to] & opp.pieces[Pawn]->squares) |
                       (KnightAttacks[to] & (pieces[Knight]->squares | opp.pieces[Knight]->squares)) |
                       (bishopAttacks(to, occ) & diagonal) | (rookAttacks(to, occ) & straight) |
                       (KingAttacks[to] & (pieces[King]->squares | opp.pieces[King]->squares));
  attackers &= occ;
  if (!(attackers & opp.occupancy)) {
    int p = movePromotion(m);
    return p ? gain[0] + PieceValue[p] - PieceValue[Pawn] : gain[0];
  }
  int onTarget = movePiece(m);
  const Side* mover = &opp;
  int d = 0;
  while (d < 39) {
    Bitboard mine = attackers & mover->occupancy;
    int type = Pawn;
    Bitboard candidates = 0;
    for (; type <= King; ++type) {
      candidates = mine & mover->pieces[type]->squares;
      if (candidates) break;
    }
    if (!candidates) break;
    ++d;
    gain[d] = PieceValue[onTarget] - gain[d - 1];
    if (gain[d] < 0) break;
    int sq = lowestSquare(candidates);
    occ &= ~squareBit(sq);
    attackers &= ~squareBit(sq);
    if (contains(QueenRays[to], sq))
      attackers |= ((bishopAttacks(to, occ) & diagonal) | (rookAttacks(to, occ) & straight)) & occ;
    onTarget = type;
    mover = mover->opponent;
  }
  for (int k = d - 1; k >= 0; --k) gain[k] = -std::max(-gain[k], gain[k + 1]);
  return gain[0];
}

}  // namespace miret
