#pragma once
// The material stage: piece values, imbalances, trade-down and scale from the
// material signature, with the known endings of the signature table.

#include "board/position.h"
#include "eval/endgame_signatures.h"

namespace velsun {

struct MaterialResult {
    int score;     // phase-weighted millipawns (x 96), White's point of view
    double scale;  // 0: the score is final
};

// Registers every signature row for both colours (65,536 slots by the low 16 bits).
void buildEndgameTable();
MaterialResult evaluateMaterial(const Position& pos);

// The evaluators of the signature table (millipawns, White's view; they set the scale).
int evaluateBishopKnight(const Position& pos, double& scale);
int evaluateKnightPawn(const Position& pos, double& scale);
int evaluatePawnKpk(const Position& pos, double& scale);
int evaluateRookPawn(const Position& pos, double& scale);

} // namespace velsun
