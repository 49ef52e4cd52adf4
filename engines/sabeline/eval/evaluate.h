#pragma once
// Static evaluation from the side to move's view, its terms, and the
// strength limiter.

#include <cstdint>
#include <functional>

#include "board/types.h"

namespace sabeline {

// Scratch record of one evaluation.
struct EvalInfo {
    Bitboard pawn_attacks[2];
    Bitboard weak[2];
    int pawn_files[2][8];
    int missing_shield[2];
};

// Mobility weights of knight, bishop, rook and queen.
extern int MOBILITY_MG[4];
extern int MOBILITY_EG[4];
extern int OUTPOST[64];
extern int KING_DANGER[100];
extern const int KING_ZONE_BASE[64];
extern const int CORNER_KBB[64];
extern const int CORNER_KBN[64];

// Strength limiter (UCI_LimitStrength, UCI_Elo).
extern bool limit_strength;
extern int uci_elo;
extern std::int32_t strength_rate;
extern std::int32_t strength_calls;
// The limiter's pause; tests replace it to count the pauses.
extern std::function<void()> strength_sleep;
// The rate for a UCI_Elo value (index kept within the table).
std::int32_t elo_rate(int elo);

int evaluate();

// The terms, each adding to mg and eg from white's view.
bool eval_material(int& mg, int& eg); // true for a drawish ending
void eval_patterns(int& mg, int& eg);
void eval_pawns(EvalInfo& info, int& mg, int& eg);
void eval_king_shield(EvalInfo& info, int& mg);
void eval_pieces(EvalInfo& info, int& mg, int& eg);
void eval_threats(int& mg, int& eg);

// The king shield of one colour: sum and files without a shield pawn.
int king_shield(int color, int& missing);

} // namespace sabeline
