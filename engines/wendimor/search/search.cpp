// Principal-variation alpha-beta search and quiescence search.
#include "search/search.h"

#include <cstdio>
#include <cstdlib>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "hash/hash.h"
#include "protocol/engine.h"
#include "search/output.h"
#include "search/think.h"

namespace wendimor {

int stop_search = 0;
std::uint32_t search_start_ms = 0;
int time_check_armed = 0;
int null_move_active = 0;
int selective_depth = 0;
int current_score = 0, previous_score = 0, last_depth = 0;
std::uint32_t iteration_ms[kMaxIterations + 1];
std::uint32_t last_iteration_end_ms = 0;
Killers KillerMoves[kMaxPly];
int history_max = 0;

namespace {

constexpr int kOrderValue[7] = {0, 100, 300, 300, 500, 900, 0};
constexpr int kExchangeValue[7] = {0, 100, 300, 300, 500, 900, 10000};

bool IsEnPassant(const Move& m) {
  int flag = MoveFlag(m);
  return flag == kFlagWhiteEnPassant || flag == kFlagBlackEnPassant;
}

// Kind of the man taken (a pawn for en passant), 0 for none.
int CapturedKind(const Move& m) { return IsEnPassant(m) ? kPawn : std::abs(MoveCaptured(m)); }

int CaptureGain(const Move& m) {
  int mover = kOrderValue[std::abs(MovePiece(m))], taken = kOrderValue[CapturedKind(m)];
  return mover < taken ? taken - mover : StaticExchange(m);
}

void RaiseHistory(const Move& m, int depth) {
  std::int32_t& h = HistoryTable[position.side_to_move][MoveFrom(m)][MoveTo(m)];
  h += depth * depth;
  if (h > history_max) history_max = h;
  if (history_max > 200000) {
    for (auto& side : HistoryTable)
      for (auto& row : side)
        for (std::int32_t& v : row) v /= 2;
    history_max /= 2;
  }
}

void PrintCurrentMove(const Move& m, int number) {
  std::printf("info currmove ");
  PrintMove(m);
  std::printf("currmovenumber %i\n", number);
}

}  // namespace

int MatedScore(int ply) { return InCheck(position.side_to_move) ? ply - kMate : 0; }

int EarlierOccurrences() {
  const Position& p = position;
  int first = p.ply - p.halfmove_clock;
  if (first < history_start) first = history_start;
  int seen = 0;
  for (int i = first; i < p.ply; ++i) seen += PositionHistory[i].position.key == p.key;
  return seen;
}

int IsDrawByRule() { return position.halfmove_clock > 99 || EarlierOccurrences() > 0 ? 1 : 0; }

int StaticExchange(const Move& move) {
  const Position& p = position;
  int from = MoveFrom(move), to = MoveTo(move);
  u64 occ = p.white_pieces | p.black_pieces;
  u64 attackers = AttackersOf(to) & ~SquareMask[from];
  auto add_xrays = [&](int s) {
    int step = Direction[to][s];
    if (step == 99) return;
    int ray = 0;
    while (RayStep[ray] != step) ++ray;
    bool straight = step == 1 || step == -1 || step == 8 || step == -8;
    u64 behind = straight ? RookAttacks(s, occ) & p.straight_sliders : BishopAttacks(s, occ) & p.diagonal_sliders;
    attackers |= behind & Rays[ray][s];
  };
  add_xrays(from);
  int gain[40];
  int n = 0;
  gain[0] = kExchangeValue[CapturedKind(move)];
  int on_square = kExchangeValue[std::abs(MovePiece(move))];
  int white = p.side_to_move ^ 1;
  while (n < 39) {
    u64 men = attackers & (white ? p.white_pieces : p.black_pieces);
    if (!men) break;
    int square = -1;
    const u64 sets[5] = {white ? p.white_pawns : p.black_pawns, white ? p.white_knights : p.black_knights,
                         white ? p.white_bishops : p.black_bishops, white ? p.white_rooks : p.black_rooks,
                         white ? p.white_queens : p.black_queens};
    for (u64 set : sets)
      if (men & set) {
        square = LowestSquare(men & set);
        break;
      }
    if (square < 0) square = LowestSquare(men);  // the king
    ++n;
    gain[n] = on_square - gain[n - 1];
    on_square = kExchangeValue[std::abs(p.board[square])];
    attackers &= ~SquareMask[square];
    add_xrays(square);
    white ^= 1;
  }
  for (int k = n; k >= 1; --k) gain[k - 1] = -(-gain[k - 1] > gain[k] ? -gain[k - 1] : gain[k]);
  return gain[0];
}

void OrderMoves(Move* list, Move* end, int ply, int depth) {
  const Killers& k = KillerMoves[ply];
  for (Move* m = list; m != end; ++m) {
    bool capture = CapturedKind(*m) != 0;
    bool late_rule = true;
    if (SameMove(*m, HashMoves[ply])) {
      m->score = 1000000;
      late_rule = false;
    } else if (ply == 0 && depth == 1) {
      m->score = StaticExchange(*m) + (capture ? 1 : 0);
      late_rule = false;
    } else if (SameMove(*m, PrincipalVariation[0][ply])) {
      m->score = 900000;
    } else if (std::abs(MoveFlag(*m)) == kQueen) {
      m->score = 700900;
    } else if (capture) {
      int gain = CaptureGain(*m);
      m->score = gain > 0 ? 700000 + gain : gain == 0 ? 500000 : -300000 + gain;
    } else {
      m->score += HistoryTable[position.side_to_move][MoveFrom(*m)][MoveTo(*m)];
    }
    if (late_rule && (!capture || m->score <= 0)) {
      if (SameMove(*m, k.mate)) {
        if (m->score < 600000) m->score = 600000;
      } else if (SameMove(*m, k.first)) {
        if (m->score < 400000) m->score = 400000;
      } else if (SameMove(*m, k.second)) {
        if (m->score < 400000) m->score = 399900;
      }
    }
    m->picked = 0;
  }
}

Move PickNextMove(Move* list, Move* end) {
  Move* best = nullptr;
  for (Move* m = list; m != end; ++m)
    if (!m->picked && m->score > -999999 && (best == nullptr || m->score > best->score)) best = m;
  if (best == nullptr) {
    list->word &= ~0xFFFFu;
    return *list;
  }
  best->picked = 1;
  return *best;
}

void OrderCaptures(Move* list, Move* end) {
  for (Move* m = list; m != end; ++m) m->score = CaptureGain(*m);
  // Stable insertion sort, highest first.
  for (Move* m = list + 1; m < end; ++m) {
    Move v = *m;
    Move* j = m;
    while (j > list && (j - 1)->score < v.score) {
      *j = *(j - 1);
      --j;
    }
    *j = v;
  }
}

int Quiesce(int ply, int qply, int alpha, int beta) {
  if (ply + qply > selective_depth) selective_depth = ply + qply;
  int stand = Evaluate(alpha, beta);
  if (stand >= beta || qply > 7) return beta;
  if (stand > alpha) alpha = stand;
  if (stats.nodes % 1024 == 0 && !stop_search) CheckInputAndTime();
  Move list[kMoveListSize];
  bool evasions = qply < 3 && InCheck(position.side_to_move);
  Move* end = evasions ? GenerateMoves(list) : GenerateCaptures(list);
  if (end == list) return stand;
  OrderCaptures(list, end);
  int legal = 0;
  for (Move* m = list; m != end; ++m) {
    ++stats.nodes;
    ++stats.qnodes;
    if (MakeMove(*m)) {
      UnmakeMove();
      continue;
    }
    ++legal;
    int score = -Quiesce(ply, qply + 1, -beta, -alpha);
    UnmakeMove();
    if (stop_search) return alpha;
    if (score >= beta) return beta;
    if (score > alpha) alpha = score;
  }
  if (evasions && legal == 0) alpha = MatedScore(ply + qply);
  return alpha;
}

int Search(int depth, int ply, int alpha, int beta) {
  if (stats.nodes % 1024 == 0 && !stop_search) {
    CheckInputAndTime();
    if (stop_search) return alpha;
  }
  // The exact entry stored for a node without moves carries no move.
  if (ply > 0) PrincipalVariation[ply][ply].word &= ~0xFFFFu;
  if (ply > 0 && IsDrawByRule()) return 0;
  if (ply > 64) return Quiesce(ply, 0, alpha, beta);

  if (kMate - ply <= alpha) return kMate - ply;
  if (beta > kMate - ply) beta = kMate - ply;
  if (ply - 9999 >= beta) return ply - 9999;
  if (alpha < ply - 9999) alpha = ply - 9999;

  if (ply > 0) {
    int type = HashProbe(depth, ply);
    if (type == kExact || (type == kUpperBound && alpha >= hash_score) ||
        (type == kLowerBound && hash_score >= beta)) {
      ++stats.hash_cutoffs;
      return type == kExact ? hash_score : type == kUpperBound ? alpha : beta;
    }
  }

  int side = position.side_to_move;
  bool in_check = InCheck(side);
  int extension = 0;
  if (in_check) {
    extension = ply < 4 ? 2 : 1;
    ++stats.check_extensions;
  }
  if (depth < 1) return Quiesce(ply, 0, alpha, beta);

  int own_pieces = side ? position.white_piece_material : position.black_piece_material;
  if (depth > 1 && !null_move_active && !in_check && own_pieces > 500) {
    null_move_active = 1;
    ++stats.null_tries;
    position.side_to_move ^= 1;
    position.key ^= 1;
    position.ply += 1;
    ReserveHistory(position.ply);
    PositionHistory[position.ply].position = position;
    int score = -Search(depth - 3 - (depth > 5 ? 1 : 0), ply + 1, -beta, -beta + 1);
    position = PositionHistory[position.ply - 1].position;
    null_move_active = 0;
    if (score >= beta) {
      ++stats.null_cutoffs;
      return score;
    }
    if (score < -kMateThreshold && extension == 0 && ply < 12) extension = 1;
  }
  null_move_active = 0;

  Move list[kMoveListSize];
  Move* end = GenerateMoves(list);
  if (end == list) {
    // A stalemate is not stored, as after the move loop.
    int score = MatedScore(ply);
    if (score != 0) HashStore(depth, ply, score, kExact);
    return score;
  }
  OrderMoves(list, end, ply, depth);
  int legal = 0;
  bool raised = false;
  for (Move m = PickNextMove(list, end); !IsEmptyMove(m); m = PickNextMove(list, end)) {
    ++stats.nodes;
    if (MakeMove(m)) {
      UnmakeMove();
      continue;
    }
    ++legal;
    if (engine_mode == 1 && ply == 0 && depth > 7 && post_enabled && !stop_search) PrintCurrentMove(m, legal);
    int reduction = ply > 0 && extension == 0 && legal > 1 && CapturedKind(m) == 0 && !InCheck(position.side_to_move);
    int new_depth = depth + extension - 1 - reduction;
    int score;
    if (raised) {
      score = -Search(new_depth, ply + 1, -alpha - 1, -alpha);
      if (score > alpha && score < beta) score = -Search(new_depth, ply + 1, -beta, -alpha);
    } else {
      score = -Search(new_depth, ply + 1, -beta, -alpha);
    }
    UnmakeMove();
    if (stop_search) return alpha;
    if (score > alpha) {
      alpha = score;
      raised = true;
      if (ply >= 1) time_check_armed = 1;
      if (ply == 0 && !SameSquares(m, PrincipalVariation[0][0])) {
        if (depth > 4) PrintRootLine(depth, score, m);
        current_score = score;
      }
      PrincipalVariation[ply][ply] = m;
      RaiseHistory(m, depth);
      if (score >= beta) {
        ++stats.cutoffs;
        if (legal == 1) ++stats.first_cutoffs;
        if (legal == 2) ++stats.second_cutoffs;
        Killers& k = KillerMoves[ply];
        if (score > kMateThreshold) {
          k.mate = m;
        } else if (CapturedKind(m) == 0 && !SameMove(m, k.first)) {
          k.second = k.first;
          k.first = m;
        }
        HashStore(depth, ply, score, kLowerBound);
        return score;
      }
    }
  }
  if (legal == 0) {
    int score = MatedScore(ply);
    if (score != 0) HashStore(depth, ply, score, kExact);
    return score;
  }
  HashStore(depth, ply, alpha, raised ? kExact : kUpperBound);
  return alpha;
}

}  // namespace wendimor
