// Staged move picker, static exchange evaluation, killers and history.
#pragma once
#include <cstdint>

#include "board/board.h"
#include "eval/records.h"
#include "moves/movegen.h"

namespace bellowin {

constexpr int kMaxPly = 64;

// One search node (one per ply).
struct SearchNode {
    Move move;          // the move made into the node
    int captureSquare;  // square of the piece it captured, 0 for none
    PositionKeys keys;  // before the node's moves
    UndoRecord undo;
    MaterialRecord material;
    int staticEval;
    bool evalDone;
    int checkerCount;
    Checker checkers[2];
    Move killer1, killer2;
    bool mateKiller;
    Move best;
    Move pv[kMaxPly + 1];
};

struct MovePicker {
    SearchNode* node;
    Board* board;
    Move hashMove;
    Move killer1, killer2;
    bool pvNode;
    int depth;
    const std::uint8_t* stage;
    Move moves[kMaxMoves];
    int scores[kMaxMoves];
    int count;
    int next;
    Move deferred[64];
    int deferredScores[64];
    int deferredCount;
    int deferredNext;
    int quietPicked;
    bool singleReply;
    int generations;  // stages that generated moves
};

void startPicker(MovePicker& picker, SearchNode& node, Board& board, int depth, bool pvNode, Move hashMove);
Move nextMove(MovePicker& picker);

int see(const Board& board, Move move);

// Killer and history tables.
extern std::int32_t history[12][64];
extern std::int32_t tried[12][64];
extern std::int32_t succeeded[12][64];
void clearHistory();
int historyRate(const Board& board, Move move);
void recordTried(const Board& board, Move move);
void recordCutoff(SearchNode& node, const Board& board, Move move, int depth, int score);

}  // namespace bellowin
