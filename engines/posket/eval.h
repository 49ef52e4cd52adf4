#pragma once
// Static evaluation from the side to move's view.

#include "board.h"

namespace posket {

struct eval_ref_t {
    u64 attacks[2][6];
    u64 zone[2];
    int attackers[2]; // against the king of that colour
    int weight[2];
};
extern eval_ref_t evalref;
extern u64 arrObstructed[64][64];

int eval();
// Step 8 of eval: material corrections and bonuses of endings without pawns.
void eval_endings(int correction[2], int bonus[2]);
bool PassedPawn(int sq);
bool BackWardPawn(int sq);
bool IsolatedPawn(int sq);
bool DoubledPawn(int sq);
int KingShelter(int sq);
int interpolate(int mg, int eg, int phase);
void init_eval_info(int s);
u64 obstructed(int a, int b);
void fill_obstructed();

} // namespace posket
