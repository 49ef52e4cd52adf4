#include "eval/endgame_profiles.h"

#include "board/attack_tables.h"
#include "board/magic.h"
#include "board/position.h"
#include "eval/eval_tables.h"

namespace miret {

namespace {

inline Bitboard pawnsOf(const Side& x) { return x.pieces[Pawn]->squares; }
inline void addBoth(Side& x, int v) {
  x.scoreMg += v;
  x.scoreEg += v;
}
// The promotion square on file f for side x.
inline int promotionSquare(const Side& x, int f) { return x.promotionRank * 8 + f; }
// Square s is on x's file ahead of square from.
inline bool aheadOnFile(const Side& x, int from, int s) { return contains(x.frontSpan[from], s); }
inline int distance(int a, int b) { return kingDistance[a][b]; }
inline bool sameColour(int a, int b) { return contains(LightSquares, a) == contains(LightSquares, b); }

}  // namespace

bool outsideSquareOfPawn(const Side& x, int q) {
  const Side& o = *x.opponent;
  Bitboard region = x.squareOfPawn[q];
  if (x.toMove) return !contains(region, o.kingSquare);
  return !(KingAttacks[o.kingSquare] & region);
}

// ---- opposite-coloured bishops ----

void OppositeBishopsProfile::pieceActivity(Side& x, int&) {
  if (x.pieces[Bishop]->count != 1) return;
  Square b = lowestSquare(x.pieces[Bishop]->squares);
  Bitboard a = bishopAttacks(b, x.position->occupancy);
  const int(&mobility)[2] = BishopMobility[popCount(a & mobilityArea(x))];
  x.scoreMg += mobility[0];
  x.scoreEg += mobility[1];
  Bitboard otherColour = contains(LightSquares, b) ? DarkSquares : LightSquares;
  int n = popCount(pawnsOf(x) & otherColour);
  x.scoreMg += 20 * n;
  x.scoreEg += 40 * n;
}

// ---- king and rook against king ----

void KrkProfile::evaluate(Side& s, int&) {
  Side& w = s.pieces[Rook]->count ? s : *s.opponent;
  Side& l = *w.opponent;
  int wk = w.kingSquare, lk = l.kingSquare;
  int v = -100 * (rankDistance[wk][lk] + fileDistance[wk][lk]) - evalTables(l.colour).pieceSquare[King][lk][1] -
          10 * distance(lk, lowestSquare(w.pieces[Rook]->squares));
  w.scoreMg = v;
  w.scoreEg = v;
}

// ---- bishop and knight against king ----

void KbnkProfile::evaluate(Side& s, int& drawFlag) {
  Side& w = s.pieceCount == 3 ? s : *s.opponent;
  pieceActivity(w, drawFlag);
}

void KbnkProfile::pieceActivity(Side& w, int& drawFlag) {
  const Side& l = *w.opponent;
  Square bishop = lowestSquare(w.pieces[Bishop]->squares);
  Square knight = lowestSquare(w.pieces[Knight]->squares);
  int lk = l.kingSquare, wk = w.kingSquare;
  int cornerA = contains(LightSquares, bishop) ? 56 : 0;  // a8 or a1
  int cornerB = contains(LightSquares, bishop) ? 7 : 63;  // h1 or h8
  int nearer = std::min(distance(lk, cornerA), distance(lk, cornerB));
  w.scoreEg -= 20 * distance(wk, lk) + 100 * nearer + 10 * distance(lk, knight) + 10 * distance(lk, bishop);
  if (w.occupancy & (squareBit(cornerA) | squareBit(cornerB))) w.scoreEg -= 100;
  Bitboard defended = KingAttacks[wk] | KnightAttacks[knight] | bishopAttacks(bishop, w.occupancy);
  if (KingAttacks[lk] & w.occupancy & ~defended) {
    if (w.toMove) {
      w.scoreEg -= 250;
    } else {
      w.scoreEg = 0;
      drawFlag = 3;
    }
  }
}

// ---- wrong-coloured bishop with rook pawns ----

void WrongBishopProfile::evaluate(Side& s, int& drawFlag) {
  Side& b = s.pieces[Bishop]->count ? s : *s.opponent;
  Side& d = *b.opponent;
  Bitboard pawns = pawnsOf(b);
  int file = (pawns & ~FileMask[0]) == 0 ? 0 : (pawns & ~FileMask[7]) == 0 ? 7 : -1;
  if (file < 0 || sameColour(lowestSquare(b.pieces[Bishop]->squares), promotionSquare(b, file))) {
    EvalProfile::evaluate(s, drawFlag);
    return;
  }
  int promotion = promotionSquare(b, file);
  if (fileOf(d.kingSquare) == file && (pawns & ~b.opponent->frontSpan[d.kingSquare]) == 0) {
    drawFlag = 3;
    return;
  }
  if (distance(d.kingSquare, promotion) <= 1) {
    drawFlag = 3;
    return;
  }
  addBoth(d, -(100 * distance(d.kingSquare, promotion) + 100 * fileDistance[d.kingSquare][promotion]));
  addBoth(b, -100 * distance(b.kingSquare, promotion));
  evaluatePawns(s);
  passedPawns(s);
  passedPawns(*s.opponent);
}

// ---- rook and pawn against rook ----

void RookPawnVsRookProfile::evaluate(Side& s, int& drawFlag) {
  Side& p = pawnsOf(s) ? s : *s.opponent;
  Side& d = *p.opponent;
  drawFlag = 0;
  const Position& pos = *s.position;
  Bitboard occ = pos.occupancy;
  Square pawn = lowestSquare(pawnsOf(p));
  Square pRook = lowestSquare(p.pieces[Rook]->squares), dRook = lowestSquare(d.pieces[Rook]->squares);
  d.attackUnion = rookAttacks(dRook, occ) | KingAttacks[d.kingSquare];
  p.attackUnion = rookAttacks(pRook, occ) | KingAttacks[p.kingSquare] | (p.pawns->attackTable[pawn] & occ);
  int v = 0;
  bool pawnHanging = contains(d.attackUnion, pawn) && !contains(p.attackUnion, pawn);
  bool rookHanging = contains(d.attackUnion, pRook) && !contains(p.attackUnion, pRook);
  if (pawnHanging) v -= rookHanging ? 1000 : 250;
  else if (rookHanging) v -= 250;
  if (contains(p.attackUnion, dRook) && !contains(d.attackUnion, dRook)) v += 250;
  const ColourEvalTables& t = evalTables(p.colour);
  int promotion = promotionSquare(p, fileOf(pawn));
  static const int defenderTable[8] = {-200, -200, 0, 200, 400, 500, 600, 700};
  static const int fileTable[8] = {0, 50, 200, 500, 600, 700, 800, 900};
  v += defenderTable[distance(d.kingSquare, promotion)];
  v -= 50 * distance(p.kingSquare, promotion);
  if (!aheadOnFile(p, pawn, d.kingSquare)) v += 100;
  if (aheadOnFile(p, pawn, p.kingSquare)) v -= 100;
  int fileGap = fileDistance[d.kingSquare][pawn];
  v += fileTable[fileGap];
  int rf = fileOf(pRook), pf = fileOf(pawn), kf = fileOf(d.kingSquare);
  bool cutOff = (pf < rf && rf < kf) || (kf < rf && rf < pf);
  if (cutOff) v += 100;
  int mg = v + t.passedPawn[pawn][0], eg = v + t.passedPawn[pawn][1];
  if (distance(d.kingSquare, promotion) <= 1) mg /= 4, eg /= 4;
  int rank = rankOf(pawn);
  bool kingDefends = contains(KingAttacks[p.kingSquare], pawn);
  bool farRanks = rank == p.relativeRankIndex[2] || rank == p.relativeRankIndex[3];
  if (farRanks && kingDefends && fileGap > 2 && cutOff) {
    mg += 3000, eg += 3000;
  } else if (kingDefends && p.toMove) {
    int rr = rankOf(pRook), dr = rankOf(d.kingSquare);
    bool between = p.colour == White ? (dr < rr && rr < rank) : (rank < rr && rr < dr);
    if (between) mg += 3000, eg += 3000;
  }
  p.scoreMg += mg;
  p.scoreEg += eg;
}

// ---- pawn endings ----

void PawnEndingProfile::passedPawns(Side& x) {
  const Side& o = *x.opponent;
  const Position& pos = *x.position;
  const ColourEvalTables& t = evalTables(x.colour);
  for (Bitboard b = x.passedPawnSet; b;) {
    Square q = popLowest(b);
    if (outsideSquareOfPawn(x, q)) {
      addBoth(x, 5000);
      continue;
    }
    int ahead = q + x.pushOffset;
    // A pawn set up on its last rank has no square ahead.
    if (ahead < 0 || ahead > 63) continue;
    if (pos.board[ahead]) {
      int div = ahead == o.kingSquare ? 2 : 5;
      x.scoreMg -= t.passedPawn[q][0] / div;
      x.scoreEg -= t.passedPawn[q][1] / div;
    } else if (contains(KingAttacks[o.kingSquare], q) && !contains(KingAttacks[x.kingSquare], q) &&
               !(o.pawns->attackTable[ahead] & pawnsOf(x))) {
      x.scoreMg -= t.passedPawn[q][0] / 2;
      x.scoreEg -= t.passedPawn[q][1] / 2;
    }
  }
}

void PawnEndingProfile::pieceActivity(Side& x, int& drawFlag) {
  const Side& o = *x.opponent;
  x.attackUnion = KingAttacks[x.kingSquare] | x.pawnAttacks;
  Bitboard all = pawnsOf(x) | pawnsOf(o);
  for (int file : {0, 7}) {
    if (all & ~FileMask[file]) continue;
    // Either king near the other side's corner of that file, or ahead of all its pawns there.
    for (const Side* k : {static_cast<const Side*>(&x), &o}) {
      const Side& other = *k->opponent;
      int corner = promotionSquare(other, file);
      bool ahead = fileOf(k->kingSquare) == file && (pawnsOf(other) & ~k->frontSpan[k->kingSquare]) == 0;
      if (distance(k->kingSquare, corner) <= 1 || ahead) drawFlag = 3;
    }
  }
}

void PawnEndingProfile::kingSafety(Side& x) {
  const Side& o = *x.opponent;
  int a = x.kingSquare, b = o.kingSquare;
  if (!contains(QueenRays[a], b) || (Between[a][b] & x.position->occupancy)) return;
  int d = distance(a, b);
  if (d % 2 == 0) x.scoreEg += 100 / d;
}

// ---- king and pawn against king ----

void KpkProfile::evaluate(Side& s, int& drawFlag) {
  Side& p = pawnsOf(s) ? s : *s.opponent;
  pieceActivity(p, drawFlag);
}

void KpkProfile::pieceActivity(Side& p, int& drawFlag) {
  const Side& d = *p.opponent;
  const ColourEvalTables& t = evalTables(p.colour);
  int q = lowestSquare(pawnsOf(p));
  int pk = p.kingSquare, dk = d.kingSquare;
  int f = fileOf(q), rank = rankOf(q);
  int promotion = promotionSquare(p, f);
  bool pToMove = p.toMove;
  auto win = [&] { p.scoreEg += t.passedPawn[q][1] + 5000; };
  auto draw = [&] { drawFlag = 3; };
  auto ahead = [&](int s) { return contains(p.frontSpan[q], s); };
  auto general = [&] {
    if (!pToMove && contains(KingAttacks[dk], q) && !contains(KingAttacks[pk], q)) return draw();
    int n = ahead(pk) ? 1 : 0;
    if (!pToMove && fileOf(dk) == fileOf(pk) && contains(p.frontSpan[pk], dk) && distance(dk, pk) == 2) ++n;
    if (n + (rankOf(pk) == p.relativeRankIndex[2] ? 1 : 0) >= 2) return win();
    if (ahead(pk)) p.scoreEg += 250;
    p.scoreMg += t.passedPawn[q][0];
    p.scoreEg += t.passedPawn[q][1];
    p.scoreEg += 5 * distance(dk, q);
  };
  if (outsideSquareOfPawn(p, q)) return win();
  if (f >= 1 && f <= 6) {
    int sixth = p.relativeRankIndex[2], seventh = p.relativeRankIndex[3];
    int front = q + p.pushOffset;
    bool besideOnRank = rankOf(pk) == rank && fileDistance[pk][q] == 1;
    bool caseA = (rank == sixth && besideOnRank && fileOf(dk) == fileOf(pk) && rankOf(dk) == p.promotionRank) ||
                 (rank == seventh && dk == front && contains(KingAttacks[q], pk) && pk != q - p.pushOffset);
    if (caseA) return pToMove ? draw() : win();
    if (distance(dk, q) <= 2 && ahead(dk)) return draw();
    int twoAhead = q + 2 * p.pushOffset;
    if (twoAhead >= 0 && twoAhead < 64 && rankOf(pk) == rankOf(twoAhead) && fileDistance[pk][q] <= 1) return win();
    if (rank == seventh) {
      if (contains(KingAttacks[pk], promotion)) return win();
      if (pToMove && (KingAttacks[pk] & KingAttacks[promotion] & ~KingAttacks[dk])) return win();
    }
    return general();
  }
  if (ahead(dk)) return draw();
  if (distance(dk, promotion) > 1) return general();
  draw();
}

}  // namespace miret
