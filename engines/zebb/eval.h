#pragma once
// Static evaluation: pawn structure, kings and shelter, pieces, king attack,
// fixed patterns, the special endings and the drawish-material scaling.

#include <cstdint>

namespace zebb {

// Score from the view of the side that made the last move.
int Evaluate();
// Evaluate with the weak-level noise of analysis.
int EvaluateNoisy();
// Kings and one pawn: the bitbase score for the side to move.
int KpkProbe();
// No pawns on the board: from the view of the side not to move.
int EvaluateNoPawns();
// Shelter of `side`'s king standing on `king`.
int ShelterHere(int side, int king);
int ShelterQueenSide(int side);
int ShelterKingSide(int side);
// The drawish-material scaling of a score seen from White.
int ScaleScore(int whiteScore);

// Per-call maps and sums, kept for inspection by the tests.
extern std::uint8_t TargetMap[2][120]; // square values for the side's pieces
extern std::uint8_t ZoneMap[2][120];   // zone around the side's king
extern int TotalOf[2];
extern int AttackOf[2];
extern int ShelterOf[2];
extern int ThreatOf[2];
// Single terms of the last call, by side.
struct EvalTrace {
    int bestPasser[2];
    int pin[2];        // x-ray bonuses onto rooks, queens and kings
    int rookFile[2];   // open and half-open files
    int knightSpan[2]; // a lone knight against spread pawns
    int opening[2];
    int patterns[2];
};
extern EvalTrace Trace;

} // namespace zebb
