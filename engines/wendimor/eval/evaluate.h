// Static evaluation of the current position, from the side to move's view.
#pragma once

#include <cstdint>

#include "board/tables.h"

namespace wendimor {

// Per-colour accumulators of one evaluation; index 1 white, 0 black.
struct EvalTerms {
  int material[2], extra[2], positional[2], mobility[2], king[2], pawn[2];
  int white_cannot_win, black_cannot_win;
};

// Every pawn set of the pawn-structure term, cached or not.
struct PawnSets {
  u64 black_pawn_attacks, white_pawn_attacks, black_attack_span, white_attack_span;
  u64 white_safe_squares, black_safe_squares, black_front_span, white_front_span;
  u64 black_doubled, white_doubled, black_passed, white_passed, black_isolated, white_isolated;
  u64 black_backward, white_backward, black_candidates, white_candidates;
  u64 white_rook_targets, black_rook_targets, open_files;
};

inline constexpr int kNotRecognised = 10000;

int Evaluate(int alpha, int beta);
// Steps after the draw rules and recognisers: material adjustments, pawns,
// pieces and kings; fills terms and returns the white-minus-black sum.
int EvaluateTerms(EvalTerms& terms);

PawnSets ComputePawnSets();
// Pawn-only part (through the pawn table) and the passed-pawn part; fills
// pawn_info and leaves the two pawn scores there. endgame is the flag E.
void EvaluatePawns(int endgame);

int WhiteKingSafety();
int BlackKingSafety();
int EvaluateEndgame();

// Chebyshev distance between two squares.
inline int Distance(int a, int b) {
  int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
  df = df < 0 ? -df : df;
  dr = dr < 0 ? -dr : dr;
  return df > dr ? df : dr;
}

extern const int EndgameKingTable[64];

}  // namespace wendimor
