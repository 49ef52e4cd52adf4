#include "moves/picker.h"

#include "moves/exchange.h"
#include "moves/history.h"
#include "board/make_move.h"

namespace velsun {

const int stageTable[PickerModes][10] = {
    {1, 2, 3, 4, 5, 6, 10, 11}, {1, 2, 8, 10, 11},     {1, 2, 8, 11},       {1, 2, 11},
    {1, 7, 10, 11},             {1, 2, 8, 9, 11},      {1, 2, 8, 9, 10, 11}, {1, 13, 11},
    {1, 13, 12, 14, 11},        {1, 13, 12, 14, 11},   {1, 13, 12, 14, 11},  {1, 13, 15, 11},
};

namespace {

void rescoreQuiets(MovePicker& p, int shift)
{
    for (int i = 0; i < p.count; ++i) {
        Move m = p.moves[i] & 0xffff;
        p.moves[i] = scored(m, historyScore(*p.position, movedPieceType(*p.position, m), moveTo(m), shift));
    }
}

void scoreEvasions(MovePicker& p)
{
    const Position& pos = *p.position;
    for (int i = 0; i < p.count; ++i) {
        Move m = p.moves[i] & 0xffff;
        int score;
        if (moveType(m) == EnPassant)
            score = 30000;
        else if (moveType(m) >= PromoQueen)
            score = 31000;
        else if (pos.board[moveTo(m)])
            score = (15000 + 8 * (pos.board[moveTo(m)] & 7) - movedPieceType(pos, m)) * 2;
        else if (m == p.killer1)
            score = 29000;
        else if (m == p.killer2)
            score = 28000;
        else
            score = historyScore(pos, movedPieceType(pos, m), moveTo(m), 3);
        p.moves[i] = scored(m, score);
    }
}

bool wasReturned(const MovePicker& p, Move m)
{
    for (int i = 0; i < p.returnedCount; ++i)
        if ((p.returned[i] & 0xffff) == m)
            return true;
    return false;
}

void sortIfSeveral(MovePicker& p)
{
    if (p.count >= 2)
        sortMoves(p.count, p.moves);
}

// Enters a generating stage; false for a stage this picker does not generate.
bool generateStage(MovePicker& p, int stage, bool quiescence)
{
    const Position& pos = *p.position;
    p.list = p.moves;
    switch (stage) {
    case StageCaptures:
        p.count = generateCaptures(pos, p.moves);
        p.filterLosing = 1;
        sortIfSeveral(p);
        return true;
    case StageQuiets:
        p.count = generateQuiets(pos, p.moves);
        p.filterLosing = p.depth >= 12;
        sortIfSeveral(p);
        return true;
    case StageEvasions:
        p.count = generateEvasions(pos, p.moves);
        scoreEvasions(p);
        p.filterLosing = 1;
        if (!quiescence)
            sortIfSeveral(p);
        return true;
    case StageQuietChecks:
    case StageQuietChecksAsIs:
        p.count = generateQuietChecks(pos, p.moves);
        rescoreQuiets(p, 2);
        if (stage == StageQuietChecks)
            p.filterLosing = 1;
        if (!quiescence)
            sortIfSeveral(p);
        return true;
    case StagePawnPushes:
    case StagePawnPushesAsIs:
        p.count = generateAdvancedPawnPushes(pos, p.moves);
        if (stage == StagePawnPushes)
            p.filterLosing = 1;
        return true;
    case StageDeferred:
        p.list = p.deferred;
        p.count = p.deferredCount;
        p.filterLosing = 0;
        return true;
    case StageAllCaptures:
        p.count = generateCaptures(pos, p.moves);
        if (!quiescence)
            sortIfSeveral(p);
        return true;
    case StageQueenChecks:
        if (!quiescence)
            return false;
        p.count = generateQueenChecks(pos, p.moves);
        rescoreQuiets(p, 2);
        return true;
    default:
        return false;
    }
}

// Hands out m unless the losing filter holds it back.
bool passesFilter(MovePicker& p, Move m)
{
    if (!p.filterLosing || moveType(m) == EnPassant || !seeLoses(*p.position, m))
        return true;
    if (p.deferredCount < MaxMoves)
        p.deferred[p.deferredCount++] = m;
    return false;
}

} // namespace

void sortMoves(int count, ScoredMove* list)
{
    for (int i = 1; i < count; ++i) {
        ScoredMove x = list[i];
        const std::int32_t key = static_cast<std::int32_t>(x & 0xffff0000u);
        int j = i;
        for (; j > 0 && key > static_cast<std::int32_t>(list[j - 1]); --j)
            list[j] = list[j - 1];
        list[j] = x;
    }
}

void initPicker(const Position& pos, MovePicker& p, int mode, std::uint32_t hashMove, std::uint32_t killer1,
                std::uint32_t killer2, std::uint32_t counterMove, int depth)
{
    p.position = &pos;
    p.mode = mode;
    p.hashMove = hashMove;
    p.killer1 = killer1;
    p.killer2 = killer2;
    p.counterMove = counterMove;
    p.depth = depth;
    p.stageIndex = p.stage = p.count = p.cursor = p.deferredCount = p.returnedCount = 0;
    p.filterLosing = 0;
    p.side = pos.sideToMove();
    p.list = p.moves;
}

void initQuiescencePicker(const Position& pos, MovePicker& p, int mode, std::uint32_t hashMove, int depth)
{
    initPicker(pos, p, mode, hashMove, 0, 0, 0, depth);
}

Move nextMove(MovePicker& p)
{
    for (;;) {
        while (p.cursor < p.count) {
            Move m = p.list[p.cursor++] & 0xffff;
            if (!wasReturned(p, m) && passesFilter(p, m))
                return m;
        }
        p.stage = stageTable[p.mode][p.stageIndex++];
        p.count = p.cursor = 0;
        switch (p.stage) {
        case StageHashMove:
            if (p.hashMove && isPseudoLegal(*p.position, p.hashMove)) {
                p.returned[p.returnedCount++] = p.hashMove;
                return p.hashMove & 0xffff;
            }
            break;
        case StageKiller1:
        case StageKiller2:
        case StageCounterMove: {
            std::uint32_t m = p.stage == StageKiller1 ? p.killer1 : p.stage == StageKiller2 ? p.killer2 : p.counterMove;
            if (m && !wasReturned(p, m & 0xffff) && isPseudoLegal(*p.position, m)) {
                p.returned[p.returnedCount++] = m;
                return m & 0xffff;
            }
            break;
        }
        case StageEnd:
            --p.stageIndex;  // stays at the end
            return 0;
        default:
            generateStage(p, p.stage, false);
            break;
        }
    }
}

Move nextQuiescenceMove(MovePicker& p)
{
    for (;;) {
        while (p.cursor < p.count) {
            int best = p.cursor;
            for (int i = p.cursor + 1; i < p.count; ++i)
                if (scoreOf(p.list[i]) > scoreOf(p.list[best]))
                    best = i;
            std::swap(p.list[p.cursor], p.list[best]);
            Move m = p.list[p.cursor++] & 0xffff;
            if (m != (p.hashMove & 0xffff) && passesFilter(p, m))
                return m;
        }
        p.stage = stageTable[p.mode][p.stageIndex++];
        p.count = p.cursor = 0;
        if (p.stage == StageHashMove) {
            if (p.hashMove && isPseudoLegal(*p.position, p.hashMove))
                return p.hashMove & 0xffff;
        } else if (p.stage == StageEnd) {
            --p.stageIndex;
            return 0;
        } else if (p.stage == StageEvasions || p.stage >= StageDeferred) {
            generateStage(p, p.stage, true);
        }
    }
}

} // namespace velsun
