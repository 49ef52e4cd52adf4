// King safety and the recognisers of small endings.
#include <cstdlib>

#include "board/attacks.h"
#include "board/position.h"
#include "eval/evaluate.h"

namespace wendimor {

const int EndgameKingTable[64] = {
    0, 1, 2, 3, 3, 2, 1, 0, 1, 4, 6, 8, 8,  6,  4, 1, 2, 6, 7, 9, 9, 7, 6, 2, 3, 8, 9, 10, 10, 9, 8, 3,
    3, 8, 9, 10, 10, 9, 8, 3, 2, 6, 7, 9, 9, 7, 6, 2, 1, 4, 6, 8, 8, 6, 4, 1, 0, 1, 2, 3, 3, 2, 1, 0};

namespace {

constexpr int kAttackWeight[7] = {0, 1, 3, 2, 2, 4, 0};
constexpr int kSafetyPenalty[20] = {0,   1,   2,   5,   15,  35,  60,  90,  105, 150,
                                    175, 200, 225, 250, 275, 300, 325, 350, 375, 400};

// Light-squared corner table, printed from rank 8: the value of square s is entry s ^ 56.
constexpr int kLightCorner[64] = {0, 1, 4, 5, 6, 7,  8, 9, 1, 1, 4, 5, 6, 7, 8, 8, 4, 4, 4, 5, 6, 9,
                                  7, 7, 5, 5, 5, 9,  10, 6, 6, 6, 6, 6, 6, 10, 9, 5, 5, 5, 7, 7, 9, 6,
                                  5, 4, 4, 4, 8, 8,  7, 6, 5, 4, 1, 1, 9, 8, 7, 6, 5, 4, 1, 0};

int RayOfStep(int step) {
  for (int d = 0; d < 8; ++d)
    if (RayStep[d] == step) return d;
  return -1;
}

// Attack total on the zones around a king; attackers are the men of the other colour.
int KingSafety(bool white) {
  const Position& p = position;
  int k = white ? p.white_king_square : p.black_king_square;
  int r = k >> 3;
  u64 enemy = white ? p.black_pieces : p.white_pieces;
  u64 side = KingAttacks[k] & RankMask[r];
  u64 front, behind;
  if (white) {
    front = r < 7 ? KingAttacks[k] & RankMask[r + 1] : 0;
    behind = r > 0 ? side >> 8 : 0;
  } else {
    front = r > 0 ? KingAttacks[k] & RankMask[r - 1] : 0;
    behind = r < 7 ? side << 8 : 0;
  }
  u64 occ = p.white_pieces | p.black_pieces;
  u64 straight = p.straight_sliders & enemy, diagonal = p.diagonal_sliders & enemy;
  const u64 zones[3] = {behind, side, front};
  const int divisors[3] = {3, 2, 1};
  int total = 0;
  for (int z = 0; z < 3; ++z) {
    for (u64 squares = zones[z]; squares; squares &= squares - 1) {
      int q = LowestSquare(squares);
      u64 attackers = AttackersOf(q) & enemy, done = 0;
      int count = 0, weight = 0;
      while (attackers) {
        int a = LowestSquare(attackers);
        attackers &= attackers - 1;
        done |= SquareMask[a];
        ++count;
        weight += kAttackWeight[std::abs(p.board[a])];
        int step = Direction[q][a];
        if (step == 99) continue;
        int ray = RayOfStep(step);
        bool is_straight = step == 1 || step == -1 || step == 8 || step == -8;
        u64 beyond = is_straight ? RookAttacks(a, occ) & straight : BishopAttacks(a, occ) & diagonal;
        attackers |= beyond & Rays[ray][a] & ~done;
      }
      total += (weight / divisors[z]) / (count < 2 ? 2 : 1);
    }
  }
  return total > 19 ? -400 : -kSafetyPenalty[total];
}

bool InRect(int s, int file_lo, int rank_lo, int file_hi, int rank_hi) {
  int f = s & 7, r = s >> 3;
  return f >= file_lo && f <= file_hi && r >= rank_lo && r <= rank_hi;
}

int Sq(int file, int rank) { return rank * 8 + file; }

bool OnOrNext(int king, int corner) { return king == corner || (KingAttacks[corner] & SquareMask[king]); }

// A white king on one of the squares beside or ahead that win for a pawn of this rank.
bool KeySquare(int king, int p, bool white) {
  int f = p & 7, r = white ? p >> 3 : 7 - (p >> 3);
  int dir = white ? 1 : -1;
  if (r >= 1 && r <= 5) {
    if (king == p + 16 * dir) return true;
    if (f > 0 && king == p + 16 * dir - 1) return true;
    if (f < 7 && king == p + 16 * dir + 1) return true;
    return false;
  }
  if (r == 6) {
    if (king == p + 8 * dir) return true;
    if (f > 0 && (king == p - 1 || king == p + 8 * dir - 1)) return true;
    if (f < 7 && (king == p + 1 || king == p + 8 * dir + 1)) return true;
  }
  return false;
}

int PawnlessEnding(int s) {
  const Position& p = position;
  int wm = p.white_piece_material, bm = p.black_piece_material;
  int wk = p.white_king_square, bk = p.black_king_square, d = Distance(wk, bk);
  const int* kend = EndgameKingTable;
  if (bm == 0) {
    if (wm == 900 && p.white_queens) return s * (1800 - 8 * kend[bk] - d);
    if (wm == 500) return s * (1000 - 6 * kend[bk] - d);
    if (wm == 600 && p.white_bishops && !p.white_knights) return s * (1200 - 6 * kend[bk] - 30 * d);
    if (wm == 600 && p.white_bishops && p.white_knights) {
      bool light = p.white_bishops & LightSquares;
      return s * (1200 - 3 * (light ? kLightCorner[bk ^ 56] : kLightCorner[bk]));
    }
  }
  if (wm == 0) {
    if (bm == 900 && p.black_queens) return -s * (1800 - 6 * kend[wk] - d);
    if (bm == 500) return -s * (1000 - 6 * kend[wk] - d);
    if (bm == 600 && p.black_bishops && !p.black_knights) return -s * (1200 - 6 * kend[wk] - 30 * d);
    if (bm == 600 && p.black_bishops && p.black_knights) {
      bool light = p.black_bishops & LightSquares;
      return -s * (1200 - 3 * (light ? kLightCorner[wk ^ 56] : kLightCorner[wk]));
    }
  }
  if (wm == 900 && p.white_queens && bm == 500 && p.black_rooks) {
    int rook = LowestSquare(p.black_rooks);
    return s * (7 * Distance(bk, rook) + 6 * kend[wk] + 900 - 6 * kend[bk]);
  }
  if (bm == 900 && p.black_queens && wm == 500 && p.white_rooks) {
    int rook = LowestSquare(p.white_rooks);
    return -s * (7 * Distance(wk, rook) + 6 * kend[bk] + 900 - 6 * kend[wk]);
  }
  return kNotRecognised;
}

int KingPawnKing(int s, bool white) {
  const Position& p = position;
  int pawn = LowestSquare(white ? p.white_pawns : p.black_pawns);
  int r = white ? pawn >> 3 : 7 - (pawn >> 3), f = pawn & 7;
  int own = white ? p.white_king_square : p.black_king_square;
  int defender = white ? p.black_king_square : p.white_king_square;
  int defender_rank = white ? defender >> 3 : 7 - (defender >> 3);
  if (defender_rank < r || std::abs(f - (defender & 7)) > 7 - r) return kNotRecognised;
  int sign = white ? s : -s;
  if (f != 0 && f != 7) return KeySquare(own, pawn, white) ? sign * 105 * r : kNotRecognised;
  int corner = Sq(f, white ? 7 : 0);
  return OnOrNext(defender, corner) ? 0 : kNotRecognised;
}

// The bishop stops a lone pawn when it reaches a square of the pawn's file ahead of it.
int BishopAgainstPawn(bool white_bishop) {
  const Position& p = position;
  u64 occ = p.white_pieces | p.black_pieces;
  int bishop = LowestSquare(white_bishop ? p.white_bishops : p.black_bishops);
  int pawn = LowestSquare(white_bishop ? p.black_pawns : p.white_pawns);
  u64 ahead = FileMask[pawn & 7] & (white_bishop ? RanksBelow[pawn >> 3] : RanksAbove[pawn >> 3]);
  return (BishopAttacks(bishop, occ) & ahead) ? 0 : kNotRecognised;
}

int BishopRookPawns(int s, bool white) {
  const Position& p = position;
  u64 pawns = white ? p.white_pawns : p.black_pawns;
  u64 bishops = white ? p.white_bishops : p.black_bishops;
  int front = white ? 63 - __builtin_clzll(pawns) : LowestSquare(pawns);
  int r = front >> 3;
  int adv = white ? 7 - r : r;  // ranks the most advanced pawn still has to go
  int t = p.side_to_move == (white ? 0 : 1) ? 1 : 0;
  int own = white ? p.white_king_square : p.black_king_square;
  int defender = white ? p.black_king_square : p.white_king_square;
  bool dark = bishops & DarkSquares;
  int corner = -1;
  if (!(pawns & ~FileMask[0]) && (white ? dark : !dark)) corner = Sq(0, white ? 7 : 0);
  if (!(pawns & ~FileMask[7]) && (white ? !dark : dark)) corner = Sq(7, white ? 7 : 0);
  if (corner >= 0) {
    int own_d = Distance(own, corner);
    if (Distance(defender, corner) <= t + (own_d < adv ? own_d : adv)) return 0;
  }
  return (white ? s : -s) * (900 - 11 * adv);
}

int QueenAgainstPawn(int s, bool white) {
  const Position& p = position;
  int pawn = LowestSquare(white ? p.black_pawns : p.white_pawns);
  int own = white ? p.white_king_square : p.black_king_square;
  int defender = white ? p.black_king_square : p.white_king_square;
  u64 queens = white ? p.white_queens : p.black_queens;
  // Rectangles for white's queen; black's are the same mirrored top to bottom.
  auto at = [white](int file, int rank) { return Sq(file, white ? rank : 7 - rank); };
  auto inside = [white, own](int f0, int r0, int f1, int r1) {
    return white ? InRect(own, f0, r0, f1, r1) : InRect(own, f0, 7 - r1, f1, 7 - r0);
  };
  if (pawn == at(0, 1) && OnOrNext(defender, at(0, 0)) && !(inside(0, 0, 4, 4) && own != at(4, 4))) return 0;
  if (pawn == at(7, 1) && OnOrNext(defender, at(7, 0)) && !(inside(3, 0, 7, 4) && own != at(3, 4))) return 0;
  if (pawn == at(2, 1) && !(queens & SquareMask[at(2, 0)]) &&
      !(inside(0, 0, 4, 3) && own != at(3, 3) && own != at(4, 3)))
    return 0;
  if (pawn == at(5, 1) && !(queens & SquareMask[at(5, 0)]) &&
      !(inside(3, 0, 7, 3) && own != at(3, 3) && own != at(4, 3)))
    return 0;
  return (white ? s : -s) * (1566 - 11 * Distance(own, pawn));
}

}  // namespace

int WhiteKingSafety() { return KingSafety(true); }
int BlackKingSafety() { return KingSafety(false); }

int EvaluateEndgame() {
  const Position& p = position;
  int s = p.side_to_move == 1 ? 1 : -1;
  if ((p.white_pawns | p.black_pawns) == 0) return PawnlessEnding(s);
  int wm = p.white_piece_material, bm = p.black_piece_material;
  int wp = PopCount(p.white_pawns), bp = PopCount(p.black_pawns);
  if (wm == 0 && bm == 0) {
    if (wp == 1 && bp == 0) return KingPawnKing(s, true);
    if (bp == 1 && wp == 0) return KingPawnKing(s, false);
  }
  bool white_bishop_only = wm == 300 && p.white_bishops;
  bool black_bishop_only = bm == 300 && p.black_bishops;
  if (white_bishop_only && bm == 0 && bp == 1 && wp == 0) return BishopAgainstPawn(true);
  if (black_bishop_only && wm == 0 && wp == 1 && bp == 0) return BishopAgainstPawn(false);
  auto rook_pawns_only = [](u64 pawns) { return pawns && !(pawns & ~(FileMask[0] | FileMask[7])); };
  if (white_bishop_only && bm == 0 && bp == 0 && rook_pawns_only(p.white_pawns)) return BishopRookPawns(s, true);
  if (black_bishop_only && wm == 0 && wp == 0 && rook_pawns_only(p.black_pawns)) return BishopRookPawns(s, false);
  if (wm == 900 && p.white_queens && bm == 0 && bp == 1 && wp == 0) return QueenAgainstPawn(s, true);
  if (bm == 900 && p.black_queens && wm == 0 && wp == 1 && bp == 0) return QueenAgainstPawn(s, false);
  return kNotRecognised;
}

}  // namespace wendimor
