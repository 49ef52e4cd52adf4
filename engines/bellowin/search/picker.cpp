#include "search/picker.h"

#include <algorithm>
#include <cstring>

#include "eval/evaluate.h"

namespace bellowin {

std::int32_t history[12][64];
std::int32_t tried[12][64];
std::int32_t succeeded[12][64];

namespace {

enum Stage : std::uint8_t {
    kStageHash,
    kStageGoodCaptures,
    kStageDeferred,
    kStageQuiet,
    kStageEvasions,
    kStageQuiescence,
    kStageQuietChecks,
    kStageEnd
};

const std::uint8_t kNormal[] = {kStageHash, kStageGoodCaptures, kStageQuiet, kStageDeferred, kStageEnd};
const std::uint8_t kQuiescenceChecks[] = {kStageQuiescence, kStageQuietChecks, kStageEnd};
const std::uint8_t kQuiescence[] = {kStageQuiescence, kStageEnd};
const std::uint8_t kEvasions[] = {kStageEvasions, kStageEnd};

int valueAt(const Board& b, int sq) {
    const int code = b.squares[sq];
    return code < 16 ? kPieceValue[typeOf(code)] : 0;
}

int capturedValue(const Board& b, Move m) { return (m & kEnPassant) ? 100 : valueAt(b, moveTo(m)); }

int historyOf(const Board& b, Move m) {
    return history[pieceIndex(b.squares[moveFrom(m)])][toSquare64(moveTo(m))];
}

// Index of the highest score in [from, count) (the first on ties).
int highest(const int* scores, int from, int count) {
    int best = from;
    for (int i = from + 1; i < count; ++i)
        if (scores[i] > scores[best]) best = i;
    return best;
}

void swapInto(MovePicker& p, int at, int from) {
    std::swap(p.moves[at], p.moves[from]);
    std::swap(p.scores[at], p.scores[from]);
}

// Moves entry `from` to `at`, keeping the order of the entries between.
void shiftInto(MovePicker& p, int at, int from) {
    const Move m = p.moves[from];
    const int s = p.scores[from];
    for (int i = from; i > at; --i) {
        p.moves[i] = p.moves[i - 1];
        p.scores[i] = p.scores[i - 1];
    }
    p.moves[at] = m;
    p.scores[at] = s;
}

void enter(MovePicker& p) {
    Board& b = *p.board;
    p.next = 0;
    p.count = 0;
    Move* end = p.moves;
    switch (*p.stage) {
        case kStageGoodCaptures:
            end = generateCaptures(b, p.moves);
            break;
        case kStageQuiet:
        case kStageQuietChecks:
            end = generateQuiet(b, p.moves);
            break;
        case kStageEvasions:
            end = generateEvasions(b, p.node->checkers, p.node->checkerCount, p.moves);
            break;
        case kStageQuiescence:
            end = generateCaptures(b, p.moves);
            break;
        default:
            return;
    }
    ++p.generations;
    p.count = static_cast<int>(end - p.moves);
    for (int i = 0; i < p.count; ++i) {
        const Move m = p.moves[i];
        int& s = p.scores[i];
        switch (*p.stage) {
            case kStageGoodCaptures:
                s = see(b, m);
                break;
            case kStageQuiet:
                s = m == p.killer1 ? 0x40002 : m == p.killer2 ? 0x40001 : historyOf(b, m);
                break;
            case kStageQuiescence:
                s = (kPieceValue[movePromotion(m)] * (movePromotion(m) != 0) + capturedValue(b, m)) * 1024 +
                    valueAt(b, moveFrom(m));
                break;
            case kStageEvasions:
                if (m == p.hashMove) s = 0x80000;
                else if ((m & kEnPassant) || b.squares[moveTo(m)] < 16) {
                    s = see(b, m);
                    if (s > 0) s += 0x40000;
                } else s = historyOf(b, m);
                break;
            default:
                s = 0;
        }
    }
    if (*p.stage == kStageEvasions) p.singleReply = p.count == 1;
}

}  // namespace

void startPicker(MovePicker& p, SearchNode& node, Board& board, int depth, bool pvNode, Move hashMove) {
    p.node = &node;
    p.board = &board;
    p.hashMove = hashMove;
    p.killer1 = depth > 0 ? node.killer1 : 0;
    p.killer2 = depth > 0 ? node.killer2 : 0;
    p.pvNode = pvNode;
    p.depth = depth;
    p.count = p.next = 0;
    p.deferredCount = p.deferredNext = 0;
    p.quietPicked = 0;
    p.singleReply = false;
    p.generations = 0;
    if (node.checkerCount > 0) p.stage = kEvasions;
    else if (depth > 0) p.stage = kNormal;
    else if (depth == 0) p.stage = kQuiescenceChecks;
    else p.stage = kQuiescence;
    enter(p);
}

Move nextMove(MovePicker& p) {
    Board& b = *p.board;
    for (;;) {
        switch (*p.stage) {
            case kStageHash:
                if (p.next++ == 0 && p.hashMove && isPseudoLegal(b, p.hashMove) && isLegal(b, p.hashMove))
                    return p.hashMove;
                break;
            case kStageGoodCaptures:
                while (p.next < p.count) {
                    for (int i = p.next; i < p.count;) {
                        if (p.scores[i] < 0 && p.deferredCount < 64) {
                            p.deferred[p.deferredCount] = p.moves[i];
                            p.deferredScores[p.deferredCount++] = p.scores[i];
                            p.moves[i] = p.moves[p.count - 1];
                            p.scores[i] = p.scores[--p.count];
                        } else {
                            ++i;
                        }
                    }
                    if (p.next >= p.count) break;
                    swapInto(p, p.next, highest(p.scores, p.next, p.count));
                    const Move m = p.moves[p.next++];
                    if (m != p.hashMove && isLegal(b, m)) return m;
                }
                break;
            case kStageQuiet:
                while (p.next < p.count) {
                    if (p.pvNode || p.quietPicked < 12) shiftInto(p, p.next, highest(p.scores, p.next, p.count));
                    ++p.quietPicked;
                    const Move m = p.moves[p.next++];
                    if (m != p.hashMove && isLegal(b, m)) return m;
                }
                break;
            case kStageDeferred:
                while (p.deferredNext < p.deferredCount) {
                    const Move m = p.deferred[p.deferredNext++];
                    if (m != p.hashMove && isLegal(b, m)) return m;
                }
                break;
            case kStageQuiescence:
            case kStageEvasions:
                while (p.next < p.count) {
                    swapInto(p, p.next, highest(p.scores, p.next, p.count));
                    const Move m = p.moves[p.next++];
                    if (*p.stage == kStageEvasions || isLegal(b, m)) return m;
                }
                break;
            case kStageQuietChecks:
                while (p.next < p.count) {
                    const Move m = p.moves[p.next++];
                    if (isLegal(b, m) && givesCheck(b, m)) return m;
                }
                break;
            default:
                return 0;
        }
        ++p.stage;
        enter(p);
    }
}

int see(const Board& b, Move m) {
    struct Attacker {
        int square;
        int value;
    };
    const int from = moveFrom(m), to = moveTo(m);
    const int us = b.side;
    Attacker lists[2][32];
    int counts[2] = {0, 0};
    int removed[40];
    int removedCount = 0;
    auto isRemoved = [&](int sq) {
        for (int i = 0; i < removedCount; ++i)
            if (removed[i] == sq) return true;
        return false;
    };
    auto listedValue = [&](int sq) {
        const int code = b.squares[sq];
        const int type = typeOf(code);
        const int seventh = colourOf(code) == kWhite ? 6 : 1;
        return type == kPawn && rankOf(sq) == seventh ? 875 : kPieceValue[type];
    };
    Checker found[16];
    for (int colour = 0; colour < 2; ++colour) {
        const int n = attackers(b, colour, to, found);
        for (int i = 0; i < n; ++i)
            if (found[i].square != from) lists[colour][counts[colour]++] = {found[i].square, listedValue(found[i].square)};
    }
    // A slider behind `sq` on the line from the target through it joins its side's list.
    auto addXray = [&](int sq) {
        const AttackRelation& rel = attackRelation(sq - to);
        if (!(rel.kinds & (8 | 16))) return;
        const int away = -rel.step;
        int s = sq + away;
        while (b.squares[s] == kEmpty || isRemoved(s)) s += away;
        const int code = b.squares[s];
        if (code >= 16 || !isSlider(code)) return;
        const int a = rel.step < 0 ? -rel.step : rel.step;
        const int line = (a == 1 || a == 16) ? 16 : 8;
        if (!(kindBit(code) & (line | 32))) return;
        const int c = colourOf(code);
        if (counts[c] < 32) lists[c][counts[c]++] = {s, kPieceValue[typeOf(code)]};
    };
    int gain = capturedValue(b, m);
    int onTarget = kPieceValue[typeOf(b.squares[from])];
    if (movePromotion(m)) {
        gain += kPieceValue[movePromotion(m)] - 100;
        onTarget = kPieceValue[movePromotion(m)];
    }
    removed[removedCount++] = from;
    addXray(from);
    if (m & kEnPassant) {
        const int captured = to - (us == kWhite ? 16 : -16);
        removed[removedCount++] = captured;
        addXray(captured);
    }
    if (counts[us ^ 1] == 0) return gain;
    int swapList[40];
    int n = 0;
    swapList[n++] = gain;
    int side = us ^ 1;
    while (counts[side] > 0 && n < 40) {
        int pick = 0;
        for (int i = 1; i < counts[side]; ++i)
            if (lists[side][i].value < lists[side][pick].value) pick = i;
        const Attacker a = lists[side][pick];
        for (int i = pick; i + 1 < counts[side]; ++i) lists[side][i] = lists[side][i + 1];
        --counts[side];
        swapList[n] = onTarget - swapList[n - 1];
        int next = a.value;
        if (a.value == 875) {
            swapList[n] += 875;
            next = 975;
        }
        ++n;
        if (onTarget == 10000) break;
        onTarget = next;
        if (removedCount < 40) removed[removedCount++] = a.square;
        addXray(a.square);
        side ^= 1;
    }
    for (int i = n - 2; i >= 0; --i) swapList[i] = std::min(swapList[i], -swapList[i + 1]);
    return swapList[0];
}

void clearHistory() {
    std::memset(history, 0, sizeof history);
    std::memset(tried, 0, sizeof tried);
    std::memset(succeeded, 0, sizeof succeeded);
}

int historyRate(const Board& b, Move m) {
    const int piece = pieceIndex(b.squares[moveFrom(m)]), to = toSquare64(moveTo(m));
    return tried[piece][to] == 0 ? 100 : succeeded[piece][to] * 100 / tried[piece][to];
}

namespace {
bool quiet(const Board& b, Move m) {
    return !movePromotion(m) && !(m & (kEnPassant | kCastle)) && b.squares[moveTo(m)] == kEmpty;
}
}  // namespace

void recordTried(const Board& b, Move m) {
    if (!quiet(b, m)) return;
    const int piece = pieceIndex(b.squares[moveFrom(m)]), to = toSquare64(moveTo(m));
    if (++tried[piece][to] >= 0x4000) {
        tried[piece][to] /= 2;
        succeeded[piece][to] /= 2;
    }
}

void recordCutoff(SearchNode& node, const Board& b, Move m, int depth, int score) {
    if (!quiet(b, m)) return;
    if (m != node.killer1) {
        node.killer2 = node.killer1;
        node.killer1 = m;
        node.mateKiller = score > 19800;
    }
    const int piece = pieceIndex(b.squares[moveFrom(m)]), to = toSquare64(moveTo(m));
    history[piece][to] += depth * depth;
    if (history[piece][to] > 0x3ffff)
        for (auto& row : history)
            for (auto& v : row) v /= 2;
    ++succeeded[piece][to];
    if (++tried[piece][to] > 0x3fff) {
        tried[piece][to] /= 2;
        succeeded[piece][to] /= 2;
    }
}

}  // namespace bellowin
