#include "moves/spare_routines.h"

#include <string>

#include "board/attack_tables.h"
#include "board/magic.h"
#include "board/move_text.h"
#include "board/position.h"
#include "search/search_statistics.h"

namespace miret {

namespace {

Bitboard checkersOf(const Side& side) {
  const Side& opp = *side.opponent;
  Bitboard occ = side.position->occupancy;
  int k = side.kingSquare;
  return (side.pawns->attackTable[k] & opp.pieces[Pawn]->squares) | (KnightAttacks[k] & opp.pieces[Knight]->squares) |
         (bishopAttacks(k, occ) & opp.bishopsAndQueens()) | (rookAttacks(k, occ) & opp.rooksAndQueens());
}

}  // namespace

void generateCaptureEvasions(Side& side, MoveList& list) {
  Bitboard checkers = checkersOf(side);
  if (!checkers) return;
  if (popCount(checkers) > 1) {
    generateKingCapturesLifted(side, list);
    return;
  }
  const Position& pos = *side.position;
  const Side& opp = *side.opponent;
  Bitboard occ = pos.occupancy;
  int k = side.kingSquare;
  int q = lowestSquare(checkers);
  Bitboard capturers = (opp.pawns->attackTable[q] & side.pieces[Pawn]->squares) |
                       (KnightAttacks[q] & side.pieces[Knight]->squares) |
                       (bishopAttacks(q, occ) & side.bishopsAndQueens()) | (rookAttacks(q, occ) & side.rooksAndQueens());
  while (capturers) {
    Square from = popLowest(capturers);
    if (side.captureExposesKing(k, from, q)) continue;
    int type = pos.board[from];
    if (type == Pawn && contains(side.relRank7, from)) {
      for (int p = Queen; p >= Knight; --p) list.append(composeMove(from, q, Pawn, pos.board[q], p));
    } else {
      list.append(composeMove(from, q, type, pos.board[q]));
    }
  }
  if (q == pos.history.top->enPassantSquare) {
    for (Bitboard b = side.enPassantNeighbours[q] & side.pieces[Pawn]->squares; b;) {
      Square from = popLowest(b);
      if (!side.moveExposesKing(k, from, q + side.pushOffset))
        list.append(composeMove(from, q + side.pushOffset, Pawn, Pawn, 0, EnPassantFlag));
    }
  }
  Bitboard withoutKing = occ & ~squareBit(k);
  for (Bitboard t = KingAttacks[k] & opp.occupancy; t;) {
    Square to = popLowest(t);
    if (!opp.attacksSquareWith(to, withoutKing)) list.append(composeMove(k, to, King, pos.board[to]));
  }
}

void generateKingCapturesLifted(Side& side, MoveList& list) {
  Position& pos = *side.position;
  const Side& opp = *side.opponent;
  int k = side.kingSquare;
  pos.board[k] = NoPiece;
  pos.occupancy &= ~squareBit(k);
  for (Bitboard t = KingAttacks[k] & opp.occupancy; t;) {
    Square to = popLowest(t);
    if (!opp.attacksSquare(to)) list.append(composeMove(k, to, King, pos.board[to]));
  }
  pos.board[k] = King;
  pos.occupancy |= squareBit(k);
}

void generateKingQuiet(const Side& side, MoveList& list) {
  int k = side.kingSquare;
  for (Bitboard t = KingAttacks[k] & ~side.position->occupancy; t;) list.append(composeMove(k, popLowest(t), King));
}

void keepLegalByTest(MoveList& list, const Side& side) {
  for (int i = 0; i < list.count;) {
    if (side.isLegal(list.entries[i].move)) ++i;
    else list.removeAt(i);
  }
}

void keepLegalByMaking(MoveList& list, Side& side) {
  for (int i = 0; i < list.count;) {
    Move m = list.entries[i].move;
    side.makeMove(m);
    bool attacked = side.opponent->attacksSquare(side.kingSquare);
    side.unmakeMove(m);
    if (attacked) list.removeAt(i);
    else ++i;
  }
}

void formatLine(const MoveList& list) {
  std::string text;
  for (int i = 0; i < list.count; ++i) text += longText(list.entries[i].move);
}

void halveAll(HistoryTable& table, int index, int32_t value) {
  if (!searchStatistics.historyHalvingEnabled) return;
  for (int32_t& c : table.counters) c >>= 1;
  table.counters[index] = value >> 1;
}

}  // namespace miret
