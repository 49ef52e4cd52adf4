#include "search/search.h"

#include "moves/movegen.h"

namespace dvin {

bool search_tableMoveValid(const Position& p, Move m)
{
    if (!m)
        return false;
    const int f = move_from(m), t = move_to(m), piece = move_piece(m), cap = move_captured(m);
    if (p.board[f] != piece || piece == 0 || cap == WK || cap == BK)
        return false;
    Move list[MOVE_LIST_SIZE];
    Move* end;
    if (p.state[p.ply].in_check) {
        end = movegen_generateCheckEvasionMoves(p, list);
    } else if (!cap && !move_promotion(m)) {
        return movegen_isQuietMoveValid(p, m) != 0;
    } else {
        if (cap && p.board[t] != cap && p.board[t] != 0)
            return false;
        end = movegen_generateCaptureMoves(p, list);
        if (!cap)
            end = movegen_generateNonCaptureMoves(p, end);
    }
    for (Move* x = list; x < end; ++x)
        if (*x == m)
            return true;
    return false;
}

namespace {

void sort_captures(const Position& p, MovePicker& mp)
{
    Move list[MOVE_LIST_SIZE];
    Move* end = movegen_generateCaptureMoves(p, list);
    mp.goodEnd = mp.goodCaptures;
    mp.badEnd = mp.badCaptures;
    for (Move* m = end; m-- > list;) {
        if (*m == mp.tableMove)
            continue;
        int victim = pieceValue[move_captured(*m)], mover = pieceValue[move_piece(*m)];
        int key;
        if (victim > mover) {
            key = victim - mover;
        } else {
            key = movegen_staticExchange(p, *m);
            if (key < 0) {
                *mp.badEnd++ = *m;
                continue;
            }
        }
        // ascending keys; a new move goes behind equal ones
        int n = int(mp.goodEnd - mp.goodCaptures);
        int i = n;
        while (i > 0 && mp.goodKeys[i - 1] > key) {
            mp.goodCaptures[i] = mp.goodCaptures[i - 1];
            mp.goodKeys[i] = mp.goodKeys[i - 1];
            --i;
        }
        mp.goodCaptures[i] = *m;
        mp.goodKeys[i] = key;
        ++mp.goodEnd;
    }
}

void sort_quiets(const Position& p, MovePicker& mp)
{
    Move list[MOVE_LIST_SIZE];
    Move* end = movegen_generateNonCaptureMoves(p, list);
    int n = 0;
    for (Move* m = end; m-- > list;) {
        if (*m == mp.tableMove || *m == mp.killer1 || *m == mp.killer2 || *m == mp.counter)
            continue;
        int key = historyScore[*m & 4095];
        int i = n;
        while (i > 0 && historyScore[mp.moves[i - 1] & 4095] > key) {
            mp.moves[i] = mp.moves[i - 1];
            --i;
        }
        mp.moves[i] = *m;
        ++n;
    }
    mp.movesEnd = mp.moves + n;
}

} // namespace

Move movepicker_next(const Position& p, MovePicker& mp)
{
    for (;;) {
        switch (mp.phase) {
        case 0:
            mp.phase = p.state[p.ply].in_check ? 10 : 1;
            return mp.tableMove;
        case 1:
            mp.phase = 2;
            sort_captures(p, mp);
            [[fallthrough]];
        case 2:
            if (mp.goodEnd > mp.goodCaptures)
                return *--mp.goodEnd;
            mp.phase = 3;
            [[fallthrough]];
        case 3:
            mp.phase = 4;
            if (mp.killer1 && mp.killer1 != mp.tableMove && movegen_isQuietMoveValid(p, mp.killer1))
                return mp.killer1;
            [[fallthrough]];
        case 4:
            mp.phase = 5;
            if (mp.killer2 && mp.killer2 != mp.tableMove && mp.killer2 != mp.killer1 && movegen_isQuietMoveValid(p, mp.killer2))
                return mp.killer2;
            [[fallthrough]];
        case 5:
            mp.phase = 6;
            if (mp.counter && mp.counter != mp.tableMove && mp.counter != mp.killer1 && mp.counter != mp.killer2 &&
                movegen_isQuietMoveValid(p, mp.counter))
                return mp.counter;
            [[fallthrough]];
        case 6:
            mp.phase = 7;
            sort_quiets(p, mp);
            [[fallthrough]];
        case 7:
            if (mp.movesEnd > mp.moves)
                return *--mp.movesEnd;
            mp.phase = 8;
            [[fallthrough]];
        case 8:
            if (mp.badEnd > mp.badCaptures)
                return *--mp.badEnd;
            return 0;
        case 10:
            while (mp.movesEnd > mp.moves) {
                Move m = *--mp.movesEnd;
                if (m != mp.tableMove)
                    return m;
            }
            return 0;
        default:
            fatal_error("sort list");
        }
    }
}

} // namespace dvin
