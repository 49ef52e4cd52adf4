#pragma once
// The evaluation's weight tables: material, piece-square, outpost and
// king-danger values, derived from the fixed weights and `material_scale`.

#include "board/types.h"

namespace sabeline {

// Fixed-point material factor, 256 = 100 %.
extern int material_scale;

// Material values by piece code, white positive, black negated.
extern int MAT_MG[12];
extern int MAT_EG[12];
// Piece-square values by piece code and square, from white's view.
extern int PST_MG[12][64];
extern int PST_EG[12][64];
// The king's first-rank factors of the middle-game table (the tuner's set).
extern int K1[8];

// Game-phase weights by piece type and the phase of the full set.
constexpr int PHASE_WEIGHT[6] = {0, 10, 10, 50, 100, 0};
constexpr int MAX_PHASE = 480;

// Unscaled material values by piece type.
constexpr int BASE_MATERIAL_MG[6] = {71, 354, 354, 495, 1233, 10000};
constexpr int BASE_MATERIAL_EG[6] = {153, 429, 465, 770, 1333, 10000};

// Builds the material and piece-square tables (and the other evaluation
// tables) from the weights and `material_scale`.
void init_eval_tables();
// The material and piece-square part of init_eval_tables.
void init_material_and_square_tables();

} // namespace sabeline
