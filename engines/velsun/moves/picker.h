#pragma once
// Staged move pickers: each stage generates one family of moves when it is
// reached, orders it and holds back moves that lose material.

#include "board/position.h"
#include "moves/generate.h"

namespace velsun {

enum Stage : int {
    StageHashMove = 1,
    StageCaptures = 2,
    StageKiller1 = 3,
    StageKiller2 = 4,
    StageCounterMove = 5,
    StageQuiets = 6,
    StageEvasions = 7,
    StageQuietChecks = 8,
    StagePawnPushes = 9,
    StageDeferred = 10,
    StageEnd = 11,
    StageQuietChecksAsIs = 12,
    StageAllCaptures = 13,
    StagePawnPushesAsIs = 14,
    StageQueenChecks = 15,
};

constexpr int PickerModes = 12;
extern const int stageTable[PickerModes][10];

struct MovePicker {
    const Position* position;
    std::int32_t mode;
    std::int32_t stageIndex;
    std::int32_t stage;
    std::int32_t count;
    std::int32_t cursor;
    std::uint32_t hashMove;
    std::uint32_t killer1, killer2;
    std::uint32_t counterMove;
    ScoredMove* list;
    ScoredMove moves[MaxMoves];
    ScoredMove deferred[MaxMoves];  // room for every move of a stage
    std::int32_t deferredCount;
    std::uint32_t returned[6];
    std::int32_t returnedCount;
    std::int32_t side;
    std::int32_t depth;
    std::uint8_t filterLosing;
};

void initPicker(const Position& pos, MovePicker& picker, int mode, std::uint32_t hashMove, std::uint32_t killer1,
                std::uint32_t killer2, std::uint32_t counterMove, int depth);
void initQuiescencePicker(const Position& pos, MovePicker& picker, int mode, std::uint32_t hashMove, int depth);
Move nextMove(MovePicker& picker);
Move nextQuiescenceMove(MovePicker& picker);
// Insertion sort by descending score; equal scores keep their order.
void sortMoves(int count, ScoredMove* list);

} // namespace velsun
