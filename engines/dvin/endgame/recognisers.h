#pragma once
// Endgame recognisers: draws by material, exact answers from the built-in
// tables, bounds for bishop endings against a bare king.

#include "board/position.h"

namespace dvin {

int endgame_kk(const Position& p, int& score, int& bound);
int endgame_knkWhite(const Position& p, int& score, int& bound);
int endgame_knkBlack(const Position& p, int& score, int& bound);
int endgame_knkn(const Position& p, int& score, int& bound);
int endgame_kbkb(const Position& p, int& score, int& bound);
int endgame_kbkWhite(const Position& p, int& score, int& bound);
int endgame_kbkBlack(const Position& p, int& score, int& bound);
int endgame_kbnkWhite(const Position& p, int& score, int& bound);
int endgame_kbnkBlack(const Position& p, int& score, int& bound);
int endgame_kqkWhite(const Position& p, int& score, int& bound);
int endgame_kqkBlack(const Position& p, int& score, int& bound);
int endgame_krkWhite(const Position& p, int& score, int& bound);
int endgame_krkBlack(const Position& p, int& score, int& bound);
int endgame_kpkWhite(const Position& p, int& score, int& bound);
int endgame_kpkBlack(const Position& p, int& score, int& bound);

int endgame_kqkIndexWhite(const Position& p);
int endgame_kqkIndexBlack(const Position& p);
int endgame_krkIndexWhite(const Position& p);
int endgame_krkIndexBlack(const Position& p);
int endgame_kpkIndexWhite(const Position& p);
int endgame_kpkIndexBlack(const Position& p);

// Points the recogniser slots at the recognisers.
void endgame_recognisers_install();

} // namespace dvin
