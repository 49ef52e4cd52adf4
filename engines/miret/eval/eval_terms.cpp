// The terms of the base evaluation profile.
#include <algorithm>

#include "board/attack_tables.h"
#include "board/magic.h"
#include "board/position.h"
#include "eval/eval_tables.h"
#include "eval/evaluator.h"
#include "search/search_statistics.h"

namespace miret {

namespace {

inline void add(Side& x, const int (&pair)[2]) {
  x.scoreMg += pair[0];
  x.scoreEg += pair[1];
}
inline void sub(Side& x, const int (&pair)[2]) {
  x.scoreMg -= pair[0];
  x.scoreEg -= pair[1];
}
inline void add(Side& x, int mg, int eg) {
  x.scoreMg += mg;
  x.scoreEg += eg;
}
inline Bitboard pawnsOf(const Side& x) { return x.pieces[Pawn]->squares; }
inline int onBoard(int s) { return s >= 0 && s < 64; }

void loadColourData(Side& x, const PawnColourData& d) {
  x.pawnAttacks = d.pawnAttacks;
  x.spareBitboard = d.spare;
  x.pawnStructureMg = d.structureMg;
  x.pawnStructureEg = d.structureEg;
  x.shelterMg = d.shelterMg;
  x.shelterEg = d.shelterEg;
  x.farWingScores[0] = d.farWing[0];
  x.farWingScores[1] = d.farWing[1];
}

PawnColourData colourData(const Side& x) {
  PawnColourData d;
  d.pawnAttacks = x.pawnAttacks;
  d.spare = x.spareBitboard;
  d.structureMg = x.pawnStructureMg;
  d.structureEg = x.pawnStructureEg;
  d.shelterMg = x.shelterMg;
  d.shelterEg = x.shelterEg;
  d.farWing[0] = x.farWingScores[0];
  d.farWing[1] = x.farWingScores[1];
  return d;
}

// Non-pawn material above which the full king safety applies.
bool enoughAttackingMaterial(const Side& o) {
  int npm = o.material - 1000 * o.pieces[Pawn]->count;
  return o.pieces[Queen]->count ? npm > 14749 : npm > 16500;
}

}  // namespace

void EvalProfile::evaluate(Side& s, int& drawFlag) {
  Side& o = *s.opponent;
  evaluatePawns(s);
  if (s.passedPawnSet) passedPawns(s);
  if (o.passedPawnSet) passedPawns(o);
  pieceActivity(s, drawFlag);
  if (drawFlag) return;
  pieceActivity(o, drawFlag);
  if (drawFlag) return;
  kingSafety(s);
  kingSafety(o);
}

void EvalProfile::evaluatePawns(Side& s) {
  Side& o = *s.opponent;
  PawnHashTable& hash = *evaluator->pawnHash;
  uint64_t key = s.position->history.top->pawnKey;
  bool useHash = searchStatistics.pawnHashEnabled;
  if (useHash) {
    if (const PawnHashEntry* hit = hash.probe(key)) {
      for (Side* x : {&s, &o}) {
        loadColourData(*x, hit->colour[x->colour]);
        x->passedPawnSet = hit->passedPawns & pawnsOf(*x);
        add(*x, x->pawnStructureMg, x->pawnStructureEg);
      }
      return;
    }
  }
  s.pawnAttacks = s.pawns->pawnAttackSet();
  o.pawnAttacks = o.pawns->pawnAttackSet();
  pawnStructure(s);
  pawnStructure(o);
  kingShelter(s);
  kingShelter(o);
  s.farWingScores[0] = s.farWingScores[1] = o.farWingScores[0] = o.farWingScores[1] = 0;
  bool sKingSide = fileOf(s.kingSquare) >= 4, oKingSide = fileOf(o.kingSquare) >= 4;
  if (sKingSide != oKingSide) {
    Bitboard queenWing = FileMask[0] | FileMask[1] | FileMask[2];
    Bitboard kingWing = FileMask[5] | FileMask[6] | FileMask[7];
    // Pawns storming the wing of the enemy king, on their ranks 3 to 6.
    for (Side* x : {&s, &o}) {
      bool kingOnKingSide = x == &s ? sKingSide : oKingSide;
      Bitboard wing = kingOnKingSide ? queenWing : kingWing;
      const ColourEvalTables& t = evalTables(x->colour);
      for (Bitboard b = pawnsOf(*x) & wing; b;) {
        Square q = popLowest(b);
        int v = t.farWing[q][0];
        x->farWingScores[0] += v;
        x->farWingScores[1] += v;
      }
    }
  }
  add(s, s.pawnStructureMg, s.pawnStructureEg);
  add(o, o.pawnStructureMg, o.pawnStructureEg);
  if (useHash) {
    PawnHashEntry entry;
    entry.passedPawns = s.passedPawnSet | o.passedPawnSet;
    entry.colour[s.colour] = colourData(s);
    entry.colour[o.colour] = colourData(o);
    hash.store(key, entry);
  }
}

void EvalProfile::pawnStructure(Side& x) {
  const Side& o = *x.opponent;
  const ColourEvalTables& t = evalTables(x.colour);
  Bitboard own = pawnsOf(x), enemy = pawnsOf(o);
  int mg = 0, eg = 0;
  x.passedPawnSet = 0;
  x.spareBitboard = 0;
  auto plus = [&](const int (&p)[2]) { mg += p[0], eg += p[1]; };
  auto minus = [&](const int (&p)[2]) { mg -= p[0], eg -= p[1]; };
  for (Bitboard b = own; b;) {
    Square q = popLowest(b);
    plus(t.pieceSquare[Pawn][q]);
    bool passed = !(x.passedPawnMask[q] & enemy);
    bool doubled = o.frontSpan[q] & own;  // an own pawn behind it
    bool isolated = !(AdjacentFiles[fileOf(q)] & own);
    if (doubled) minus(t.doubled[q]);
    if (isolated) minus((x.frontSpan[q] & enemy) ? t.isolatedOpposed[q] : t.isolatedUnopposed[q]);
    if (!passed && !doubled && !isolated && !(x.supportMask[q] & own) && !(x.frontSpan[q] & enemy)) {
      int ahead = q + x.pushOffset;
      if (contains(o.pawnAttacks, ahead)) {
        mg -= 160, eg -= 200;
      } else {
        int stop = -1;
        for (int s = ahead; onBoard(s) && contains(x.frontSpan[q], s); s += x.pushOffset)
          if (contains(x.pawnAttacks | o.pawnAttacks, s)) {
            stop = s;
            break;
          }
        if (stop < 0 || !contains(x.pawnAttacks, stop)) {
          mg -= 160, eg -= 200;
        } else {
          int attackers = popCount(x.pawns->attackTable[stop] & enemy);
          int defenders = popCount(o.pawns->attackTable[stop] & own);
          if (attackers > defenders) mg -= 160, eg -= 200;
          else mg -= 20, eg -= 20;
        }
      }
    }
    if (passed) x.passedPawnSet |= squareBit(q);
  }
  for (Bitboard b = x.passedPawnSet; b;) {
    Square q = popLowest(b);
    int d = kingDistance[q][o.kingSquare] - kingDistance[q][x.kingSquare];
    mg += -139 * d;
    eg += 161 * d;
    plus(t.passedPawn[q]);
  }
  plus(t.pieceSquare[King][x.kingSquare]);
  x.pawnStructureMg = mg;
  x.pawnStructureEg = eg;
}

void EvalProfile::kingShelter(Side& x) {
  const Side& o = *x.opponent;
  const ColourEvalTables& t = evalTables(x.colour);
  int k = x.kingSquare;
  int mg = 0, eg = 0;
  for (Bitboard b = x.passedPawnMask[k] & pawnsOf(x); b;) {
    Square q = popLowest(b);
    mg += t.shelter[q][0], eg += t.shelter[q][1];
  }
  Bitboard beside = 0;
  if (fileOf(k) > 0) beside |= squareBit(k - 1);
  if (fileOf(k) < 7) beside |= squareBit(k + 1);
  for (Bitboard b = beside & pawnsOf(x); b;) {
    Square q = popLowest(b);
    mg += t.shelter[q][0] / 2, eg += t.shelter[q][1] / 2;
  }
  int ahead = k + x.pushOffset;
  if (onBoard(ahead) && contains(pawnsOf(o), ahead)) mg += t.shelter[ahead][0], eg += t.shelter[ahead][1];
  x.shelterMg = mg;
  x.shelterEg = eg;
}

void EvalProfile::passedPawns(Side& x) {
  const Side& o = *x.opponent;
  const Position& pos = *x.position;
  const ColourEvalTables& t = evalTables(x.colour);
  Bitboard ownRooks = x.pieces[Rook]->squares, enemyRooks = o.pieces[Rook]->squares;
  for (Bitboard b = x.passedPawnSet; b;) {
    Square q = popLowest(b);
    Bitboard file = FileMask[fileOf(q)];
    Bitboard seeing = rookAttacks(q, pos.occupancy) & file;
    Bitboard behind = o.frontSpan[q];
    if (seeing & ownRooks) {
      if (ownRooks & behind) add(x, -79, 346);
      if (seeing & ownRooks & x.frontSpan[q]) add(x, -203, -42);
    }
    if (seeing & enemyRooks & behind) add(x, -98, -98);
    int ahead = q + x.pushOffset;
    // A pawn set up on its last rank has no square ahead.
    if (!onBoard(ahead)) continue;
    int type = pos.board[ahead];
    if (!type) continue;
    if (contains(o.occupancy, ahead)) {
      static const int divisor[7] = {1, 1, 3, 4, 6, 6, 10};
      x.scoreMg -= t.passedPawn[q][0] / divisor[type];
      x.scoreEg -= t.passedPawn[q][1] / divisor[type];
    } else if (type != Pawn) {
      add(x, -80, -80);
    }
  }
}

uint64_t EvalProfile::mobilityArea(const Side& x) {
  return ~(pawnsOf(x) | x.pieces[King]->squares) & ~x.opponent->pawnAttacks;
}

void EvalProfile::pieceActivity(Side& x, int&) {
  const Side& o = *x.opponent;
  const Position& pos = *x.position;
  const ColourEvalTables& t = evalTables(x.colour);
  Bitboard occ = pos.occupancy;
  Bitboard area = mobilityArea(x);
  Bitboard zone = KingAttacks[o.kingSquare];
  int attackers = 0, weight = 0;
  if (x.pawnAttacks & zone) attackers = 1, weight = 1023;
  auto scoreSet = [&](Piece& piece, auto attacksOf, auto xrayOf, int zoneWeight, const int (*mobility)[2]) {
    piece.attackedSquares = 0;
    piece.xrayAttacks = 0;
    for (Bitboard b = piece.squares; b;) {
      Square s = popLowest(b);
      Bitboard xr = xrayOf(s);
      piece.xrayAttacks |= xr;
      if (xr & zone) ++attackers, weight += zoneWeight;
      Bitboard a = attacksOf(s);
      piece.attackedSquares |= a;
      add(x, mobility[popCount(a & area)]);
      add(x, t.pieceSquare[piece.type][s]);
    }
  };
  Piece& knights = *x.pieces[Knight];
  scoreSet(
      knights, [](int s) { return KnightAttacks[s]; }, [](int) { return Bitboard(0); }, 0, KnightMobility);
  // Knights count toward the king zone by their plain attacks.
  for (Bitboard b = knights.squares; b;) {
    Square s = popLowest(b);
    if (KnightAttacks[s] & zone) ++attackers, weight += 3276;
    if (contains(x.pawnAttacks, s) && !(AdjacentFiles[fileOf(s)] & pawnsOf(o))) add(x, t.knightOutpost[s]);
  }
  x.attackUnion = x.pawnAttacks | knights.attackedSquares;

  Bitboard bishopsQueens = x.bishopsAndQueens(), rooksQueens = x.rooksAndQueens();
  scoreSet(
      *x.pieces[Bishop], [&](int s) { return bishopAttacks(s, occ); },
      [&](int s) { return bishopAttacks(s, occ & ~bishopsQueens); }, 3281, BishopMobility);

  Piece& rooks = *x.pieces[Rook];
  scoreSet(
      rooks, [&](int s) { return rookAttacks(s, occ); }, [&](int s) { return rookAttacks(s, occ & ~rooksQueens); },
      5029, RookMobility);
  for (Bitboard b = rooks.squares; b;) {
    Square s = popLowest(b);
    int f = fileOf(s);
    Bitboard file = FileMask[f];
    Bitboard a = rookAttacks(s, occ);
    if ((pawnsOf(o) & file) && !(pawnsOf(x) & file)) add(x, RookHalfOpenFile[f]);
    if (!((pawnsOf(o) | pawnsOf(x)) & file)) {
      add(x, RookOpenFile[f]);
      if (a & rooks.squares & file) add(x, 117, -71);
    }
    if (contains(x.relRank7, s) && contains(o.relRank1, o.kingSquare)) {
      add(x, -126, 375);
      if (a & RankMask[rankOf(s)] & rooksQueens) add(x, 219, 313);
    }
  }
  if (rooks.squares && contains(x.relRank1, x.kingSquare) && !(pos.history.top->castling[x.colour] & 3)) {
    for (Bitboard b = rooks.squares & x.trappedRookSquares[fileOf(x.kingSquare)]; b;) {
      Square r = popLowest(b);
      if (!(x.frontSpan[r] & pawnsOf(x))) continue;
      bool trapped = true;
      for (Bitboard reach = rookAttacks(r, occ) & RankMask[rankOf(r)] & ~occ; reach;)
        if (!(x.frontSpan[popLowest(reach)] & pawnsOf(x))) trapped = false;
      if (trapped) add(x, -413, -433);
    }
  }
  Bitboard sliders = x.bishopsAndQueens() | x.rooksAndQueens();
  scoreSet(
      *x.pieces[Queen], [&](int s) { return queenAttacks(s, occ); },
      [&](int s) { return queenAttacks(s, occ & ~sliders); }, 9775, QueenMobility);
  x.attackUnion |= x.pieces[Bishop]->attackedSquares | rooks.attackedSquares | x.pieces[Queen]->attackedSquares;
  x.pieces[King]->attackedSquares = KingAttacks[x.kingSquare];
  x.kingAttackers = attackers;
  x.kingAttackWeight = weight;
}

void EvalProfile::kingSafety(Side& x) {
  const Side& o = *x.opponent;
  if (!enoughAttackingMaterial(o)) return;
  const Position& pos = *x.position;
  const ColourEvalTables& t = evalTables(x.colour);
  int k = x.kingSquare;
  Bitboard occ = pos.occupancy;
  add(x, x.shelterMg, x.shelterEg);
  x.scoreMg -= o.farWingScores[0];
  x.scoreEg -= o.farWingScores[1];
  int danger = t.kingDanger[k];
  Bitboard kingMoves = KingAttacks[k];
  Bitboard safe = ~(x.attackUnion | kingMoves) & ~o.occupancy;
  Bitboard safeForKnight = ~x.attackUnion & ~o.occupancy;
  bool toMove = x.toMove;
  int l = 0;
  bool knightCheck = KnightAttacks[k] & safeForKnight & o.pieces[Knight]->attackedSquares;
  if (knightCheck) l = toMove ? 10 : 20;
  Bitboard diagonal = bishopAttacks(k, occ), straight = rookAttacks(k, occ);
  if (diagonal & safe & o.pieces[Bishop]->attackedSquares) l = knightCheck ? (toMove ? 20 : 40) : (toMove ? 10 : 20);
  if (straight & safe & o.pieces[Rook]->attackedSquares) l += toMove ? 20 : 40;
  if ((diagonal | straight) & safe & o.pieces[Queen]->attackedSquares) l += toMove ? 40 : 80;
  if (o.kingAttackers > 1) {
    Bitboard pawnsKnightsBishops = o.pawnAttacks | o.pieces[Knight]->attackedSquares | o.pieces[Bishop]->attackedSquares |
                                   o.pieces[King]->attackedSquares;
    Bitboard undefended = kingMoves & ~x.attackUnion & ~o.occupancy;
    Bitboard besideQueen = pawnsKnightsBishops | o.pieces[Rook]->attackedSquares;
    if (undefended & o.pieces[Queen]->attackedSquares & besideQueen) l += toMove ? 60 : 120;
    Bitboard orthogonal = kingMoves & rookAttacks(k, 0);
    Bitboard besideRook = pawnsKnightsBishops | o.pieces[Queen]->attackedSquares;
    if (undefended & orthogonal & o.pieces[Rook]->attackedSquares & besideRook) l += toMove ? 30 : 60;
    danger += o.kingAttackWeight / 100;
  }
  x.scoreMg -= kingDangerPenalty(l + danger);
}

int kingDangerPenalty(int threatAndDanger) { return KingDangerCurve[std::clamp(threatAndDanger / 10, 0, 49)]; }

void EvalProfile::kingProximity(Side& x) {
  const Side& o = *x.opponent;
  if (x.material - o.material >= 3000) {
    int d = kingDistance[x.kingSquare][o.kingSquare];
    add(x, -11 * d, -11 * d);
  }
}

void EvalProfile::threats(Side& x) {
  const Side& o = *x.opponent;
  Bitboard enemyAttacks = o.attackUnion | o.pieces[King]->attackedSquares;
  Bitboard defended = x.attackUnion | x.pieces[King]->attackedSquares;
  Bitboard nonPawn = x.occupancy & ~pawnsOf(x);
  Bitboard heavy = x.pieces[Rook]->squares | x.pieces[Queen]->squares | x.pieces[King]->squares;
  Bitboard threatened = (x.occupancy & enemyAttacks & ~defended) | (nonPawn & defended & o.pawnAttacks) |
                        (heavy & defended & (o.pieces[Knight]->attackedSquares | o.pieces[Bishop]->attackedSquares)) |
                        ((x.pieces[Queen]->squares | x.pieces[King]->squares) & defended & o.pieces[Rook]->attackedSquares);
  static const int toMoveTable[8] = {0, 160, 320, 640, 1280, 2560, 5120, 10240};
  static const int waitingTable[8] = {0, 80, 160, 320, 640, 1280, 2560, 5120};
  int k = std::min(popCount(threatened), 7);  // more than seven count as seven
  int penalty = x.toMove ? toMoveTable[k] : waitingTable[k];
  add(x, -penalty, -penalty);
}

}  // namespace miret
