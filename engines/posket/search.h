#pragma once
// Search state the move generator reads: killers, the line of the last
// iteration, the searchmoves list and the bad-move test.

#include "board.h"

namespace posket {

struct killer_t {
    move m;
    int score;
};
extern killer_t killer1[MAX_PLY], killer2[MAX_PLY];
extern move mkiller1[MAX_PLY];
extern move pv[MAX_PLY][MAX_PLY];
extern int ext_max_tt;
extern int gSelDepth;

struct search_input_t {
    move moves[301];
    int count;
};
extern search_input_t SearchInput;

bool MoveIsBad(int s, int from, int to);

} // namespace posket
