#pragma once
// Move picking, quiescence and alpha-beta search.

#include "board/position.h"
#include "moves/movegen.h"
#include "search/limits.h"

namespace dvin {

constexpr int NO_SCORE = -65000;
constexpr int MATE = 64000;
constexpr int KILLER_PLIES = 64;

extern Move killerMove[KILLER_PLIES][2];
extern int historyScore[4096];
extern Move counterMove[4096];
void search_clearTables();

struct MovePicker {
    int phase;
    Move moves[MOVE_LIST_SIZE];
    Move* movesEnd;
    Move tableMove;
    Move goodCaptures[MOVE_LIST_SIZE];
    int goodKeys[MOVE_LIST_SIZE];
    Move* goodEnd;
    Move badCaptures[MOVE_LIST_SIZE];
    Move* badEnd;
    Move killer1, killer2;
    Move counter;
};

Move movepicker_next(const Position& p, MovePicker& picker);
// Whether a move read from the table can be played here (piece, victim and generators agree).
bool search_tableMoveValid(const Position& p, Move m);

int search_quiescence(Position& p, int alpha, int beta, int ply, SearchStats& stats);
int search_alphaBeta(Position& p, int alpha, int beta, int depth, int ply, SearchStats& stats, int nullAllowed, int verify);

// Fifty-move rule and repetition against the game's keys (one earlier
// occurrence, or two when the search began within three moves of the set-up).
inline int search_drawByRule(const Position& p)
{
    const PositionState& r = p.state[p.ply];
    if (r.fifty_count > 99)
        return 1;
    const int count = p.key_history_count;
    if (p.ply >= 4) {
        for (int i = count - 3; i >= count - 1 - r.fifty_count && i >= 0; i -= 2)
            if (p.key_history[i] == r.hash_key)
                return 1;
        return 0;
    }
    int seen = 0;
    for (int i = count - 3; i >= 0; i -= 2)
        if (p.key_history[i] == r.hash_key)
            ++seen;
    return seen >= 2 ? 1 : 0;
}

// Asks the recogniser of the position's material; 1 with score and bound when it answers.
int search_recognise(const Position& p, int& score, int& bound);

} // namespace dvin
