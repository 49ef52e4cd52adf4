// Pawn structure (cached in the pawn table) and the passed-pawn terms.
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/square_tables.h"
#include "hash/hash.h"
#include "search/search_tables.h"

namespace wendimor {

namespace {

constexpr u64 kFileA = 0x0101010101010101ULL;
constexpr u64 kFileH = kFileA << 7;

// Pawn score of one colour from its own sets; white reads ranks upwards.
int PawnScore(bool white, int endgame, const PawnSets& p) {
  const Position& pos = position;
  u64 pawns = white ? pos.white_pawns : pos.black_pawns;
  u64 doubled = white ? p.white_doubled : p.black_doubled;
  u64 candidates = white ? p.white_candidates : p.black_candidates;
  u64 passed = white ? p.white_passed : p.black_passed;
  u64 isolated = white ? p.white_isolated : p.black_isolated;
  u64 backward = white ? p.white_backward : p.black_backward;
  bool enemy_bare = (white ? pos.black_piece_material : pos.white_piece_material) == 0;
  int score = 0;
  for (u64 b = pawns; b; b &= b - 1) {
    int s = LowestSquare(b);
    u64 m = SquareMask[s];
    int r = white ? s >> 3 : 7 - (s >> 3);
    if (doubled & m) score += endgame ? -40 : -20;
    if (candidates & m) score += (endgame ? (r * 6 + 15) / 4 : (r * 2 + 15) / 4) + (enemy_bare ? r * 3 : 0);
    if (passed & m) {
      if (doubled & m)
        score += 30;
      else
        score += 15 + (r >= 5 ? 60 : 0) + (endgame ? r * 7 : r * 2) + (enemy_bare ? r * 18 : 0);
    }
    if (!endgame && !(passed & m))
      score += PawnTable[white ? s ^ 56 : s];
    else
      score += enemy_bare ? r * 4 : r;
    if (isolated & m) score -= 10;
    if (backward & m) score -= 15;
  }
  return score;
}

// Terms of the passed pawns of one colour that depend on pieces and kings.
int PassedScore(bool white, int endgame) {
  const Position& pos = position;
  u64 passed = white ? pawn_info.white_passed : pawn_info.black_passed;
  if (!passed) return 0;
  u64 own_pawns = white ? pos.white_pawns : pos.black_pawns;
  bool enemy_bare = (white ? pos.black_piece_material : pos.white_piece_material) == 0;
  bool own_bare = (white ? pos.white_piece_material : pos.black_piece_material) == 0;
  int own_king = white ? pos.white_king_square : pos.black_king_square;
  int enemy_king = white ? pos.black_king_square : pos.white_king_square;
  u64 own_rooks = white ? pos.white_rooks : pos.black_rooks;
  u64 enemy_rooks = white ? pos.black_rooks : pos.white_rooks;
  int sign = white ? 1 : -1;
  int score = 0;
  if ((passed & KingSideFiles) && (passed & QueenSideFiles)) score += enemy_bare ? 50 : 150;
  for (u64 b = passed; b; b &= b - 1) {
    int s = LowestSquare(b);
    int r = white ? s >> 3 : 7 - (s >> 3);
    int f = s & 7;
    int front = s + 8 * sign;
    if (front >= 0 && front < 64) {
      switch (pos.board[front] * -sign) {
        case kKing: score -= own_bare ? 80 : 50; break;
        case kQueen: score -= 20; break;
        case kRook: score -= 10; break;
        case kBishop: score -= 40; break;
        case kKnight: score -= 60; break;
        default: break;
      }
    }
    if (endgame) {
      if (Distance(own_king, s) < 7 - r)
        score += enemy_bare ? r * 15 : r * 3;
      else if (Distance(enemy_king, s) < 7 - r)
        score -= own_bare ? r * 12 : r;
      if (enemy_bare) {
        int t = pos.side_to_move == (white ? 0 : 1) ? 1 : 0;
        int king_rank = enemy_king >> 3, king_file = enemy_king & 7, rank = s >> 3;
        int file_gap = king_file - f < 0 ? f - king_file : king_file - f;
        bool caught = white ? (rank <= king_rank + t && file_gap - t <= 7 - rank)
                            : (king_rank - t <= rank && file_gap - t <= rank);
        if (!caught) score += 700;
      }
    }
    u64 behind = white ? BlackPawnAttacks[s] : WhitePawnAttacks[s];
    if (behind & own_pawns) score += r * 15;
    if (KingAttacks[s] & passed) {
      score += r * (r < 5 ? 1 : 4) * (enemy_bare ? 5 : 1);
      if (pos.white_piece_material == 500 && pos.black_piece_material == 500) score += r * 25;
    }
    u64 file_behind = white ? SouthSpan(SquareMask[s]) : NorthSpan(SquareMask[s]);
    if (file_behind & enemy_rooks) score -= 25;
    if (file_behind & own_rooks) score += 25;
  }
  return score;
}

}  // namespace

PawnSets ComputePawnSets() {
  const Position& pos = position;
  u64 wp = pos.white_pawns, bp = pos.black_pawns;
  PawnSets p{};
  p.black_pawn_attacks = ((bp & ~kFileA) >> 9) | ((bp & ~kFileH) >> 7);
  p.white_pawn_attacks = ((wp & ~kFileA) << 7) | ((wp & ~kFileH) << 9);
  p.black_attack_span = SouthSpan(p.black_pawn_attacks);
  p.white_attack_span = NorthSpan(p.white_pawn_attacks);
  p.white_safe_squares = ~(p.black_pawn_attacks | p.black_attack_span);
  p.black_safe_squares = ~(p.white_pawn_attacks | p.white_attack_span);
  p.black_front_span = SouthSpan(bp);
  p.white_front_span = NorthSpan(wp);
  p.black_doubled = NorthSpan(bp) & bp;
  p.white_doubled = SouthSpan(wp) & wp;
  p.black_passed = bp & ~(p.white_pawn_attacks | p.white_attack_span | p.white_front_span);
  p.white_passed = wp & ~(p.black_pawn_attacks | p.black_attack_span | p.black_front_span);
  p.black_isolated = bp & ~(NorthSpan(p.black_pawn_attacks >> 8) | p.black_attack_span);
  p.white_isolated = wp & ~(SouthSpan(p.white_pawn_attacks << 8) | p.white_attack_span);
  p.black_backward = bp & ~p.black_isolated & ~SouthSpan(p.black_pawn_attacks << 16);
  p.white_backward = wp & ~p.white_isolated & ~NorthSpan(p.white_pawn_attacks >> 16);
  p.black_candidates = bp & ~p.black_isolated & ~p.black_backward & ~p.black_passed & ~p.black_attack_span &
                       ~p.white_front_span & ~p.white_pawn_attacks;
  p.white_candidates = wp & ~p.white_isolated & ~p.white_backward & ~p.white_passed & ~p.white_attack_span &
                       ~p.black_front_span & ~p.black_pawn_attacks;
  p.white_rook_targets = p.black_front_span & ~SouthFill(p.white_front_span);
  p.black_rook_targets = p.white_front_span & ~NorthFill(p.black_front_span);
  p.open_files = ~NorthFill(SouthFill(wp | bp));
  return p;
}

void EvaluatePawns(int endgame) {
  const Position& pos = position;
  if ((pos.white_pawns | pos.black_pawns) == 0) {
    pawn_info = PawnInfo{};
    ++stats.pawn_eval_hits;
  } else if (PawnHashProbe()) {
    ++stats.pawn_eval_hits;
  } else {
    PawnSets p = ComputePawnSets();
    pawn_info = PawnInfo{p.black_pawn_attacks, p.white_pawn_attacks, p.white_safe_squares, p.black_safe_squares,
                         p.open_files,         p.white_rook_targets, p.black_rook_targets, p.black_passed,
                         p.white_passed,       PawnScore(false, endgame, p), PawnScore(true, endgame, p)};
    PawnHashStore();
  }
  pawn_info.white_pawn_score += PassedScore(true, endgame);
  pawn_info.black_pawn_score += PassedScore(false, endgame);
}

}  // namespace wendimor
