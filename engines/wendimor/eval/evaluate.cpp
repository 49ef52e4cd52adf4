// The evaluation in its fixed order of terms.
#include "eval/evaluate.h"

#include <cstdlib>

#include "board/attacks.h"
#include "board/position.h"
#include "egbb/bitbases.h"
#include "eval/square_tables.h"
#include "hash/hash.h"
#include "protocol/engine.h"
#include "search/search.h"
#include "search/search_tables.h"

namespace wendimor {

namespace {

constexpr int kKingMiddleTable[64] = {
    -80, -80, -80, -80,  -80,  -80, -80, -80, -80, -80, -80, -80, -80, -80, -80, -80,
    -80, -80, -80, -80,  -80,  -80, -80, -80, -80, -80, -80, -100, -100, -80, -80, -80,
    -40, -40, -40, -100, -100, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40,
    -20, -20, -20, -20,  -20,  -20, -20, -20, 0,   20,  40,  -20, 0,   -20, 40,  20};

constexpr int kKnightMobility[9] = {-30, -15, 0, 4, 8, 12, 15, 18, 20};
constexpr int kBishopMobility[16] = {-30, -20, -15, -5, 0, 2, 4, 6, 10, 14, 18, 22, 24, 36, 28, 30};
constexpr int kRookMobility[16] = {-18, -13, -8, -3, 0, 3, 6, 8, 10, 12, 14, 17, 20, 22, 24, 25};
constexpr int kKnightTropism[8] = {0, 8, 8, 8, 7, 5, 3, 1};

// Square-table entry of a man of this colour on s.
int TableAt(const int* table, bool white, int s) { return table[white ? s ^ 56 : s]; }

void MaterialAdjustments(EvalTerms& t) {
  const Position& p = position;
  int wm = p.white_piece_material, bm = p.black_piece_material;
  bool no_pawns = (p.white_pawns | p.black_pawns) == 0;
  if (!p.white_pawns && bm > 0 && wm < 500) {
    t.extra[1] += p.black_pawn_material <= 100 ? 40 : -220;
    t.white_cannot_win = 1;
  }
  if (!p.black_pawns && wm > 0 && bm < 500) {
    t.extra[0] += p.white_pawn_material <= 100 ? 40 : -220;
    t.black_cannot_win = 1;
  }
  if (no_pawns && wm > bm && wm >= 500 && wm - bm <= 300) {
    int d = wm - bm;
    t.extra[1] -= d < 300 ? 9 * d / 10 : 7 * d / 10;
  }
  if (no_pawns && bm > wm && bm >= 500 && bm - wm <= 300) {
    int d = bm - wm;
    t.extra[0] -= d < 300 ? 9 * d / 10 : 7 * d / 10;
  }
  if (p.white_pawns && p.black_pawns) {
    auto bonus = [](int d) { return d >= 500 ? 160 : d >= 300 ? 80 : d >= 200 ? 40 : 0; };
    if (wm > bm) t.extra[1] += bonus(wm - bm);
    if (bm > wm) t.extra[0] += bonus(bm - wm);
  }
  if (wm == 300 && bm == 300 && p.white_bishops && p.black_bishops) {
    bool white_light = p.white_bishops & LightSquares, black_light = p.black_bishops & LightSquares;
    if (white_light != black_light) {
      int d = p.white_pawn_material - p.black_pawn_material;
      if (d > 0) t.extra[1] -= d / 3;
      if (d < 0) t.extra[0] -= -d / 3;
    }
  }
  if (p.white_queens && !p.black_queens) t.extra[1] += 70;
  if (p.black_queens && !p.white_queens) t.extra[0] += 70;
}

void Knights(EvalTerms& t, bool white, int endgame) {
  const Position& p = position;
  u64 own = white ? p.white_pieces : p.black_pieces;
  u64 enemy_pawn_attacks = white ? pawn_info.black_pawn_attacks : pawn_info.white_pawn_attacks;
  int enemy_king = white ? p.black_king_square : p.white_king_square;
  bool enemy_no_minors = white ? !(p.black_knights | p.black_bishops) : !(p.white_knights | p.white_bishops);
  int c = white ? 1 : 0;
  for (u64 b = white ? p.white_knights : p.black_knights; b; b &= b - 1) {
    int s = LowestSquare(b);
    t.mobility[c] += kKnightMobility[PopCount(KnightAttacks[s] & ~own & ~enemy_pawn_attacks)];
    if (!endgame) t.positional[c] += TableAt(KnightTable, white, s);
    t.positional[c] += kKnightTropism[Distance(s, enemy_king)];
    if (enemy_no_minors) t.positional[c] += 15;
  }
}

void DiagonalPieces(EvalTerms& t, bool white, int endgame) {
  const Position& p = position;
  u64 occ = p.white_pieces | p.black_pieces;
  u64 own = white ? p.white_pieces : p.black_pieces;
  u64 bishops = white ? p.white_bishops : p.black_bishops;
  u64 own_pawns = white ? p.white_pawns : p.black_pawns;
  u64 enemy_pawns = white ? p.black_pawns : p.white_pawns;
  u64 enemy_pawn_attacks = white ? pawn_info.black_pawn_attacks : pawn_info.white_pawn_attacks;
  bool enemy_no_minors = white ? !(p.black_knights | p.black_bishops) : !(p.white_knights | p.white_bishops);
  int enemy_material = white ? p.black_piece_material : p.white_piece_material;
  bool enemy_knight = (white ? p.black_knights : p.white_knights) != 0;
  bool both_wings = (own_pawns & KingSideFiles) && (own_pawns & QueenSideFiles);
  int c = white ? 1 : 0;
  for (u64 b = p.diagonal_sliders & own; b; b &= b - 1) {
    int s = LowestSquare(b);
    bool queen = std::abs(p.board[s]) == kQueen;
    int mobility = kBishopMobility[PopCount(BishopAttacks(s, occ) & ~own & ~enemy_pawn_attacks)];
    t.mobility[c] += queen ? mobility / 2 : mobility;
    if (!endgame) t.positional[c] += TableAt(BishopTable, white, s);
    if (bishops & ~SquareMask[s]) t.positional[c] += enemy_no_minors ? 60 : 25;
    if (both_wings && enemy_material == 300 && enemy_knight) t.positional[c] += 45;
    // A bishop or queen shut in on a7/h7 (a2/h2 for black) by a pawn on b6/g6 (b3/g3).
    int a_corner = white ? 48 : 8, h_corner = white ? 55 : 15;
    int b_pawn = white ? 41 : 17, g_pawn = white ? 46 : 22;
    if ((s == a_corner && (enemy_pawns & SquareMask[b_pawn])) || (s == h_corner && (enemy_pawns & SquareMask[g_pawn])))
      t.positional[c] -= 210;
  }
}

void StraightPieces(EvalTerms& t, bool white) {
  const Position& p = position;
  u64 occ = p.white_pieces | p.black_pieces;
  u64 own = white ? p.white_pieces : p.black_pieces;
  u64 own_straight = p.straight_sliders & own;
  int enemy_king_rank = (white ? p.black_king_square : p.white_king_square) >> 3;
  int seventh = white ? 6 : 1, eighth = white ? 7 : 0;
  u64 targets = white ? pawn_info.white_rook_targets : pawn_info.black_rook_targets;
  int c = white ? 1 : 0;
  for (u64 b = own_straight; b; b &= b - 1) {
    int s = LowestSquare(b);
    bool queen = std::abs(p.board[s]) == kQueen;
    u64 attacks = RookAttacks(s, occ);
    int mobility = kRookMobility[PopCount(attacks & ~own)];
    t.mobility[c] += queen ? mobility / 2 : mobility;
    u64 later = attacks & own_straight & ~((SquareMask[s] << 1) - 1);
    if (later & FileMask[s & 7]) t.positional[c] += 10;
    if (later & RankMask[s >> 3]) t.positional[c] += 8;
    if ((s >> 3) == seventh && enemy_king_rank == eighth)
      t.positional[c] += (later & RankMask[seventh]) ? 50 : 25;
    else if ((s >> 3) == eighth)
      t.positional[c] += 14;
    if (targets & SquareMask[s])
      t.positional[c] += 15;
    else if (pawn_info.open_files & SquareMask[s])
      t.positional[c] += 5;
  }
}

}  // namespace

int EvaluateTerms(EvalTerms& t) {
  const Position& p = position;
  t = EvalTerms{};
  int endgame = p.white_piece_material < 1700 && p.black_piece_material < 1700 ? 1 : 0;
  t.material[1] = p.white_piece_material + p.white_pawn_material;
  t.material[0] = p.black_piece_material + p.black_pawn_material;
  MaterialAdjustments(t);
  EvaluatePawns(endgame);
  t.pawn[1] = pawn_info.white_pawn_score;
  t.pawn[0] = pawn_info.black_pawn_score;
  for (bool white : {true, false}) {
    Knights(t, white, endgame);
    DiagonalPieces(t, white, endgame);
    StraightPieces(t, white);
  }
  const int* king_table = endgame ? EndgameKingTable : kKingMiddleTable;
  t.king[1] = TableAt(king_table, true, p.white_king_square);
  t.king[0] = TableAt(king_table, false, p.black_king_square);
  if (p.black_queens && p.black_piece_material > 900) t.king[1] += WhiteKingSafety();
  if (p.white_queens && p.white_piece_material > 900) t.king[0] += BlackKingSafety();
  int sum[2];
  for (int c = 0; c < 2; ++c)
    sum[c] = t.material[c] + t.pawn[c] + t.extra[c] + t.positional[c] + 12 * t.mobility[c] / 10 + t.king[c];
  return sum[1] - sum[0];
}

int Evaluate(int alpha, int beta) {
  const Position& p = position;
  ++stats.evals;
  int men = PopCount(p.white_pieces | p.black_pieces);
  if (egbb_enabled && men <= 5) {
    int value = 0;
    if (ProbeBitbases(&value)) return value;
  }
  if (!InCheck(p.side_to_move) && p.white_piece_material != 0) {
    int m = p.white_piece_material + p.white_pawn_material - p.black_piece_material - p.black_pawn_material;
    if (p.side_to_move == 0) m = -m;
    if (m > beta + 150) return beta;
    if (m < alpha - 150) return alpha;
  }
  int wm = p.white_piece_material, bm = p.black_piece_material;
  bool no_pawns = (p.white_pawns | p.black_pawns) == 0;
  if (IsDrawByRule()) return 0;
  if (no_pawns && wm + bm < 500) return 0;
  bool white_two_knights = wm == 600 && !(p.white_rooks | p.white_queens | p.white_bishops);
  bool black_two_knights = bm == 600 && !(p.black_rooks | p.black_queens | p.black_bishops);
  if (no_pawns && ((white_two_knights && bm < 500) || (black_two_knights && wm < 500))) return 0;
  if (p.halfmove_clock > 10 && no_pawns && wm == bm) return 0;
  if (wm + bm < 1400) {
    int e = EvaluateEndgame();
    if (e != kNotRecognised) return e;
  }
  EvalTerms t;
  int score = EvaluateTerms(t);
  if (p.side_to_move == 1) return t.white_cannot_win && score > 0 ? 0 : score;
  return t.black_cannot_win && score < 0 ? 0 : -score;
}

}  // namespace wendimor
