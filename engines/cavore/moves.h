#pragma once
// Move generation by move class, legality and check tests, move scores, the
// staged move pickers of the search and quiescence, history and killers.

#include <cstdint>

#include "board.h"
#include "tables.h"

namespace cavore {

struct MoveList {
    int count = 0;
    std::uint16_t move[256];
    std::int16_t score[257];
};

struct Picker {
    int arg;
    int ply;
    Move hashMove;
    Move killer1, killer2;
    int stageIndex;
    int stage;
    int next;
    int value;
    const CheckerList* checkers;
    MoveList list;
    struct {
        int count;
        std::uint16_t move[256];
    } badList;
};

void addMove(MoveList& list, int from, int to);
void addPromotions(MoveList& list, Move m);
void genCaptures(const Board& b, MoveList& list);
void genQuiet(const Board& b, MoveList& list);
void genCastling(const Board& b, MoveList& list);
void genEnPassant(const Board& b, MoveList& list);
void genAll(const Board& b, MoveList& list);
void genLegalMoves(Board& b, MoveList& list);
bool genEvasions(Board& b, MoveList& list, const CheckerList& checkers, bool legalOnly, bool stopAtFirst);
void genQuietChecks(const Board& b, MoveList& list);
void genCastlingChecks(Board& b, MoveList& list);

bool pseudo_is_legal(Move m, Board& b);
bool givesCheck(Move m, Board& b);
bool killerIsPlayable(Board& b, Move m);
bool moveInFullList(const Board& b, Move m);
bool isTactical(Move m, const Board& b);
bool isCapture(Move m, const Board& b);
bool isGoodCapture(Move m, const Board& b);
int mvvLva(Move m, const Board& b);
int historyRatio(Move m, const Board& b);
int historyIndex(Move m, const Board& b);
int promotedCode(Move m);
bool isCheckmated(const Board& b);

void genm_init(Picker& p, Board& b, int ply, const CheckerList* checkers, int arg, Move hashMove);
void initQPicker(Picker& p, const CheckerList* checkers, bool withChecks);
Move nextMove(Board& b, Picker& p);
Move nextQMove(Board& b, Picker& p);
// The picker's static score of a move (root ordering), as the main search's
// capture, killer and quiet stages and the evasion list rate it.
int staticMoveScore(Board& b, Move m, Move hashMove, bool inCheck);

void noteMoveTried(Board& b, Move m);
void noteMoveGood(Board& b, Move m);
void noteCutoff(Board& b, Move m, int ply, int depth);
void initSearchTables(Board& b);

void sortMoves(MoveList& list);
void copyMoves(MoveList& dst, const MoveList& src);
void filterLegal(MoveList& list, Board& b, bool flag);

} // namespace cavore
