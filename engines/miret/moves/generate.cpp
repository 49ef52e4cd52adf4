// Move generators of a Side. Emission order matters: the picker breaks ties by it.
#include "board/attack_tables.h"
#include "board/magic.h"
#include "board/position.h"

namespace miret {

namespace {

inline Bitboard shiftBy(Bitboard b, int offset) { return offset > 0 ? b << offset : b >> -offset; }

inline void appendPromotions(MoveList& list, int from, int to, int captured) {
  for (int p = Queen; p >= Knight; --p) list.append(composeMove(from, to, Pawn, captured, p));
}

inline void appendFromSquare(MoveList& list, int from, Bitboard targets, int type, const uint8_t* board) {
  while (targets) {
    Square to = popLowest(targets);
    list.append(composeMove(from, to, type, board[to]));
  }
}

}  // namespace

void Side::generateCaptures(MoveList& list) const {
  const Position& pos = *position;
  const Side& opp = *opponent;
  Bitboard own = pieces[Pawn]->squares;
  Bitboard enemy = opp.occupancy;
  Bitboard empty = ~pos.occupancy;
  if (own & relRank7) {
    for (Bitboard t = shiftBy(own & relRank7NotA, captureTowardAOffset) & enemy; t;) {
      Square to = popLowest(t);
      appendPromotions(list, to - captureTowardAOffset, to, pos.board[to]);
    }
    for (Bitboard t = shiftBy(own & relRank7NotH, captureTowardHOffset) & enemy; t;) {
      Square to = popLowest(t);
      appendPromotions(list, to - captureTowardHOffset, to, pos.board[to]);
    }
    for (Bitboard t = shiftBy(own & relRank7, pushOffset) & empty; t;) {
      Square to = popLowest(t);
      appendPromotions(list, to - pushOffset, to, 0);
    }
  }
  for (Bitboard t = shiftBy(own & pawnsNotOnHFile, captureTowardHOffset) & enemy; t;) {
    Square to = popLowest(t);
    list.append(composeMove(to - captureTowardHOffset, to, Pawn, pos.board[to]));
  }
  for (Bitboard t = shiftBy(own & pawnsNotOnAFile, captureTowardAOffset) & enemy; t;) {
    Square to = popLowest(t);
    list.append(composeMove(to - captureTowardAOffset, to, Pawn, pos.board[to]));
  }
  int ep = pos.history.top->enPassantSquare;
  if (ep) {
    for (Bitboard b = enPassantNeighbours[ep] & own; b;) {
      Square from = popLowest(b);
      list.append(composeMove(from, ep + pushOffset, Pawn, Pawn, 0, EnPassantFlag));
    }
  }
  for (int type = Knight; type <= King; ++type) {
    const Piece& piece = *pieces[type];
    for (Bitboard b = piece.squares; b;) {
      Square from = popLowest(b);
      appendFromSquare(list, from, piece.attacks(pos.occupancy, from) & enemy, type, pos.board);
    }
  }
}

void Side::generateCastles(MoveList& list) const {
  const Position& pos = *position;
  const Side& opp = *opponent;
  uint8_t rights = pos.history.top->castling[colour];
  const uint8_t* back = backRankSquares;
  Bitboard occ = pos.occupancy;
  if ((rights & 1) && !pos.board[back[5]] && !pos.board[back[6]] && pos.board[back[7]] == Rook &&
      !opp.attacksSquareWith(kingSquare, occ) && !opp.attacksSquareWith(back[5], occ) &&
      !opp.attacksSquareWith(back[6], occ))
    list.append(composeMove(kingSquare, back[6], King, 0, 0, KingCastleFlag));
  if ((rights & 2) && !pos.board[back[1]] && !pos.board[back[2]] && !pos.board[back[3]] &&
      pos.board[back[0]] == Rook && !opp.attacksSquareWith(kingSquare, occ) &&
      !opp.attacksSquareWith(back[2], occ) && !opp.attacksSquareWith(back[3], occ))
    list.append(composeMove(kingSquare, back[2], King, 0, 0, QueenCastleFlag));
}

void Side::generateQuiet(MoveList& list) const {
  const Position& pos = *position;
  Bitboard empty = ~pos.occupancy;
  for (int type = Knight; type <= Queen; ++type) {
    const Piece& piece = *pieces[type];
    for (Bitboard b = piece.squares; b;) {
      Square from = popLowest(b);
      appendFromSquare(list, from, piece.attacks(pos.occupancy, from) & empty, type, pos.board);
    }
  }
  Bitboard own = pieces[Pawn]->squares;
  for (Bitboard t = shiftBy(own & relRanks2To6, pushOffset) & empty; t;) {
    Square to = popLowest(t);
    list.append(composeMove(to - pushOffset, to, Pawn));
  }
  Bitboard firstStep = shiftBy(own & relRank2, pushOffset) & empty;
  for (Bitboard t = shiftBy(firstStep, pushOffset) & empty; t;) {
    Square to = popLowest(t);
    list.append(composeMove(to - doublePushOffset, to, Pawn));
  }
  if (pieces[King]->count) appendFromSquare(list, kingSquare, KingAttacks[kingSquare] & empty, King, pos.board);
}

void Side::generateEvasions(MoveList& list) const {
  const Position& pos = *position;
  const Side& opp = *opponent;
  Bitboard occ = pos.occupancy;
  int k = kingSquare;
  Bitboard checkers = (pawns->attackTable[k] & opp.pieces[Pawn]->squares) |
                      (KnightAttacks[k] & opp.pieces[Knight]->squares) |
                      (bishopAttacks(k, occ) & opp.bishopsAndQueens()) | (rookAttacks(k, occ) & opp.rooksAndQueens());
  bool single = popCount(checkers) == 1;
  int q = single ? lowestSquare(checkers) : 0;
  if (single) {
    Bitboard capturers = (opp.pawns->attackTable[q] & pieces[Pawn]->squares) |
                         (KnightAttacks[q] & pieces[Knight]->squares) | (bishopAttacks(q, occ) & bishopsAndQueens()) |
                         (rookAttacks(q, occ) & rooksAndQueens());
    while (capturers) {
      Square from = popLowest(capturers);
      if (captureExposesKing(k, from, q)) continue;
      int type = pos.board[from];
      if (type == Pawn && contains(relRank7, from)) appendPromotions(list, from, q, pos.board[q]);
      else list.append(composeMove(from, q, type, pos.board[q]));
    }
    if (q == pos.history.top->enPassantSquare) {
      for (Bitboard b = enPassantNeighbours[q] & pieces[Pawn]->squares; b;) {
        Square from = popLowest(b);
        if (!moveExposesKing(k, from, q + pushOffset))
          list.append(composeMove(from, q + pushOffset, Pawn, Pawn, 0, EnPassantFlag));
      }
    }
  }
  Bitboard withoutKing = occ & ~squareBit(k);
  Bitboard steps = KingAttacks[k] & ~occupancy;
  for (Bitboard group : {steps & opp.occupancy, steps & ~opp.occupancy}) {
    while (group) {
      Square to = popLowest(group);
      if (!opp.attacksSquareWith(to, withoutKing)) list.append(composeMove(k, to, King, pos.board[to]));
    }
  }
  if (!single) return;
  for (Bitboard between = Between[k][q]; between;) {
    Square b = popLowest(between);
    Bitboard blockers = (rookAttacks(b, occ) & rooksAndQueens()) | (bishopAttacks(b, occ) & bishopsAndQueens()) |
                        (KnightAttacks[b] & pieces[Knight]->squares);
    int one = b - pushOffset;
    if (contains(relRanks3To8, b) && contains(pieces[Pawn]->squares, one)) blockers |= squareBit(one);
    int two = b - doublePushOffset;
    if (rankOf(b) == relativeRankIndex[0] && !pos.board[one] && contains(pieces[Pawn]->squares, two))
      blockers |= squareBit(two);
    while (blockers) {
      Square from = popLowest(blockers);
      if (moveExposesKing(k, from, b)) continue;
      int type = pos.board[from];
      if (type == Pawn && contains(relRank7, from)) appendPromotions(list, from, b, 0);
      else list.append(composeMove(from, b, type));
    }
  }
}

void Side::generateLegal(MoveList& list) const {
  if (inCheck()) {
    generateEvasions(list);
    return;
  }
  int start = list.count;
  generateCaptures(list);
  generateCastles(list);
  generateQuiet(list);
  for (int i = start; i < list.count;) {
    if (isLegal(list.entries[i].move)) ++i;
    else list.removeAt(i);
  }
}

void Side::generateQuietChecks(MoveList& list) const {
  const Position& pos = *position;
  const Side& opp = *opponent;
  Bitboard occ = pos.occupancy;
  Bitboard empty = ~occ;
  int k = opp.kingSquare;
  Bitboard rookLines = rookAttacks(k, occ), bishopLines = bishopAttacks(k, occ);
  auto fromEach = [&](int type, Bitboard set, auto targetsOf) {
    for (Bitboard b = set; b;) {
      Square from = popLowest(b);
      for (Bitboard t = targetsOf(from); t;) list.append(composeMove(from, popLowest(t), type));
    }
  };
  fromEach(Queen, pieces[Queen]->squares,
           [&](int from) { return queenAttacks(from, occ) & empty & (rookLines | bishopLines); });
  fromEach(Rook, pieces[Rook]->squares, [&](int from) { return rookAttacks(from, occ) & empty & rookLines; });
  Bitboard kingColour = contains(LightSquares, k) ? LightSquares : DarkSquares;
  fromEach(Bishop, pieces[Bishop]->squares & kingColour,
           [&](int from) { return bishopAttacks(from, occ) & empty & bishopLines; });
  fromEach(Knight, pieces[Knight]->squares, [&](int from) { return KnightAttacks[from] & empty & KnightAttacks[k]; });

  Bitboard checkSquares = opp.pawns->attackTable[k] & empty;
  Bitboard own = pieces[Pawn]->squares;
  for (Bitboard t = shiftBy(own & relRanks2To6, pushOffset) & empty & checkSquares; t;) {
    Square to = popLowest(t);
    list.append(composeMove(to - pushOffset, to, Pawn));
  }
  Bitboard firstStep = shiftBy(own & relRank2, pushOffset) & empty;
  for (Bitboard t = shiftBy(firstStep, pushOffset) & empty & checkSquares; t;) {
    Square to = popLowest(t);
    list.append(composeMove(to - doublePushOffset, to, Pawn));
  }

  auto discovered = [&](Bitboard sliders, Bitboard mask, auto linesFrom) {
    if (!(sliders & mask)) return;
    Bitboard firstBlockers = linesFrom(occ) & occupancy;
    Bitboard revealed = linesFrom(occ & ~firstBlockers) & sliders & ~linesFrom(occ);
    while (revealed) {
      Square s = popLowest(revealed);
      Bitboard line = Between[k][s];
      Bitboard blockerSet = line & occupancy;
      if (!blockerSet) continue;
      Square blocker = lowestSquare(blockerSet);
      int type = pos.board[blocker];
      Bitboard targets = pieces[type]->targets(occ, blocker) & empty & ~line;
      if (type == Pawn) targets &= ~opp.relRank1;
      while (targets) {
        Move m = composeMove(blocker, popLowest(targets), type);
        if (!list.containsMove(m)) list.append(m);
      }
    }
  };
  discovered(rooksAndQueens(), rookMask(k), [&](Bitboard o) { return rookAttacks(k, o); });
  discovered(bishopsAndQueens(), bishopMask(k), [&](Bitboard o) { return bishopAttacks(k, o); });
}

}  // namespace miret
