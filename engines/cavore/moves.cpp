#include "moves.h"

#include "engine_io.h"

namespace cavore {

namespace {

inline bool isSlider(int code) { return (code & (BishopBit | RookBit)) != 0 && code != Edge; }
inline bool enemyOf(int code, int side) { return code != 0 && code != Edge && sideOf(code) == (side ^ 1); }
inline bool secondRank(int sq, int side) { return (rowOf(sq) ^ rankFlip[side]) == 5; }
inline bool seventhRank(int sq, int side) { return (rowOf(sq) ^ rankFlip[side]) == 10; }

// Piece moves of one man: captures, quiet moves or both.
void pieceMoves(const Board& b, MoveList& list, int from, bool captures, bool quiet)
{
    const int code = b.square[from];
    const int side = sideOf(code);
    const bool slides = (code & (BishopBit | RookBit)) != 0;
    for (const int* d = stepList[code]; *d; ++d) {
        int to = from + *d;
        for (;;) {
            const int target = b.square[to];
            if (target == 0) {
                if (quiet) list.move[list.count++] = makeMoveWord(from, to);
            } else {
                if (captures && enemyOf(target, side)) list.move[list.count++] = makeMoveWord(from, to);
                break;
            }
            if (!slides) break;
            to += *d;
        }
    }
}

void pawnMoves(const Board& b, MoveList& list, int from, bool captures, bool quiet)
{
    const int side = b.side;
    const int t = from + pawnPush[side];
    const bool promoting = seventhRank(from, side);
    if (captures) {
        if (enemyOf(b.square[t - 1], side)) addMove(list, from, t - 1);
        if (enemyOf(b.square[t + 1], side)) addMove(list, from, t + 1);
    }
    if (b.square[t] == 0) {
        if (promoting) {
            if (captures) addMove(list, from, t);
        } else if (quiet) {
            list.move[list.count++] = makeMoveWord(from, t);
            if (secondRank(from, side) && b.square[t + pawnPush[side]] == 0)
                list.move[list.count++] = makeMoveWord(from, t + pawnPush[side]);
        }
    }
}

void generate(const Board& b, MoveList& list, bool captures, bool quiet)
{
    for (const int* p = b.pieceList[b.side]; *p; ++p) pieceMoves(b, list, *p, captures, quiet);
    for (const int* p = b.pawnList[b.side]; *p; ++p) pawnMoves(b, list, *p, captures, quiet);
}

int kindOf(int code) { return kindIndex[code]; }

} // namespace

void addMove(MoveList& list, int from, int to)
{
    if (lastRank[to]) addPromotions(list, makeMoveWord(from, to, KindPromotion, 0));
    else list.move[list.count++] = makeMoveWord(from, to);
}

void addPromotions(MoveList& list, Move m)
{
    const Move base = static_cast<Move>((m & 0x0fff) | (KindPromotion << 14));
    for (int piece : {3, 0, 2, 1}) list.move[list.count++] = static_cast<Move>(base | (piece << 12));
}

void genCaptures(const Board& b, MoveList& list) { generate(b, list, true, false); }
void genQuiet(const Board& b, MoveList& list) { generate(b, list, false, true); }
void genAll(const Board& b, MoveList& list) { generate(b, list, true, true); }

void genEnPassant(const Board& b, MoveList& list)
{
    if (!b.epSquare) return;
    const int p = b.epSquare - pawnPush[b.side];
    const int own = pawnCodeOf[b.side];
    if (b.square[p + 1] == own) list.move[list.count++] = makeMoveWord(p + 1, b.epSquare, KindEnPassant);
    if (b.square[p - 1] == own) list.move[list.count++] = makeMoveWord(p - 1, b.epSquare, KindEnPassant);
}

void genCastling(const Board& b, MoveList& list)
{
    const int s = b.side;
    const int base = s == White ? 0 : 112;
    const int shortRight = s == White ? 1 : 4, longRight = s == White ? 2 : 8;
    const int e = 72 + base;
    if ((b.castle & shortRight) && b.square[e + 1] == 0 && b.square[e + 2] == 0 && !isAttacked(s ^ 1, b, e + 1))
        list.move[list.count++] = makeMoveWord(e, e + 2, KindCastle);
    if ((b.castle & longRight) && b.square[e - 1] == 0 && b.square[e - 2] == 0 && b.square[e - 3] == 0 &&
        !isAttacked(s ^ 1, b, e - 1))
        list.move[list.count++] = makeMoveWord(e, e - 2, KindCastle);
}

void genLegalMoves(Board& b, MoveList& list)
{
    list.count = 0;
    CheckerList checkers;
    findCheckers(checkers, b);
    if (checkers.count) {
        genEvasions(b, list, checkers, true, false);
        return;
    }
    genAll(b, list);
    genEnPassant(b, list);
    genCastling(b, list);
    filterLegal(list, b, true);
}

static bool epLeavesKingSafe(Board& b, Move m)
{
    UndoInfo u;
    const int side = b.side;
    makeMove(b, m, u);
    const bool safe = !isAttacked(side ^ 1, b, b.pieceList[side][0]);
    unmakeMove(b, m, u);
    return safe;
}

bool genEvasions(Board& b, MoveList& list, const CheckerList& checkers, bool legalOnly, bool stopAtFirst)
{
    const int side = b.side, e = side ^ 1;
    const int k = b.pieceList[side][0];
    auto emit = [&](Move m) {
        if (stopAtFirst) return true;
        list.move[list.count++] = m;
        return false;
    };
    auto emitTo = [&](int from, int to) {
        if (lastRank[to]) {
            if (stopAtFirst) return true;
            addPromotions(list, makeMoveWord(from, to, KindPromotion, 0));
            return false;
        }
        return emit(makeMoveWord(from, to));
    };
    for (int i = 0; kingSteps[i]; ++i) {
        const int step = kingSteps[i];
        if (step == -checkers.dir[0] && checkers.dir[0] != 0) continue;
        if (checkers.count > 1 && step == -checkers.dir[1] && checkers.dir[1] != 0) continue;
        const int to = k + step;
        const int target = b.square[to];
        if (target != 0 && !enemyOf(target, side)) continue;
        if (legalOnly && isAttacked(e, b, to)) continue;
        if (emit(makeMoveWord(k, to))) return true;
    }
    if (checkers.count > 1) return false;
    const int c = checkers.square[0];
    const int own = pawnCodeOf[side];
    for (int delta : {1, -1}) {
        const int from = c - pawnPush[side] + delta;
        if (b.square[from] != own) continue;
        if (legalOnly && isPinned(side, b, from)) continue;
        if (emitTo(from, c)) return true;
    }
    if (b.epSquare && c == (b.epSquare ^ 16)) {
        for (int delta : {1, -1}) {
            const int from = c + delta;
            if (b.square[from] != own) continue;
            const Move m = makeMoveWord(from, b.epSquare, KindEnPassant);
            if (legalOnly && (isPinned(side, b, from) || !epLeavesKingSafe(b, m))) continue;
            if (emit(m)) return true;
        }
    }
    for (const int* p = b.pieceList[side] + 1; *p; ++p) {
        const int code = b.square[*p];
        if (!(attackBits(c - *p) & code)) continue;
        if (!(code & KnightBit) && !pathClear(b, *p, c)) continue;
        if (legalOnly && isPinned(side, b, *p)) continue;
        if (emit(makeMoveWord(*p, c))) return true;
    }
    const int dir = checkers.dir[0];
    if (dir != 0) {
        for (int s = k + dir; s != c; s += dir) {
            const int one = s - pawnPush[side];
            if (b.square[one] == own) {
                if (!(legalOnly && isPinned(side, b, one)) && emitTo(one, s)) return true;
            } else if (b.square[one] == 0) {
                const int two = one - pawnPush[side];
                if (b.square[two] == own && secondRank(two, side) && !(legalOnly && isPinned(side, b, two)))
                    if (emit(makeMoveWord(two, s))) return true;
            }
            for (const int* p = b.pieceList[side] + 1; *p; ++p) {
                const int code = b.square[*p];
                if (!(attackBits(s - *p) & code)) continue;
                if (!(code & KnightBit) && !pathClear(b, *p, s)) continue;
                if (legalOnly && isPinned(side, b, *p)) continue;
                if (emit(makeMoveWord(*p, s))) return true;
            }
        }
    }
    return false;
}

bool isCheckmated(const Board& cb)
{
    Board& b = const_cast<Board&>(cb);  // make and unmake restore it exactly
    CheckerList checkers;
    findCheckers(checkers, b);
    if (!checkers.count) return false;
    MoveList list;
    return !genEvasions(b, list, checkers, true, true);
}

bool pseudo_is_legal(Move m, Board& b)
{
    const int from = moveFrom(m), to = moveTo(m);
    if (moveKind(m) == KindEnPassant) return epLeavesKingSafe(b, m);
    const int code = b.square[from];
    if (code & KingBit) return !isAttacked(b.side ^ 1, b, to);
    if (!isPinned(b.side, b, from)) return true;
    const int k = b.pieceList[b.side][0];
    return sliderStep(to - k) == sliderStep(from - k) && sliderStep(to - k) != 0;
}

bool givesCheck(Move m, Board& b)
{
    const int from = moveFrom(m), to = moveTo(m);
    const int side = b.side;
    const int k = b.pieceList[side ^ 1][0];
    if (moveKind(m) != KindNormal) {
        UndoInfo u;
        makeMove(b, m, u);
        const bool check = isAttacked(side, b, k);
        unmakeMove(b, m, u);
        return check;
    }
    const int code = b.square[from];
    const int d = k - to;
    if (attackBits(d) & code) {
        const int step = stepOf(d);
        bool clear = true;
        if (!(code & (KnightBit | KingBit)) && !isPawnCode(code)) {
            for (int s = to + step; s != k; s += step)
                if (b.square[s] != 0 && s != from) {
                    clear = false;
                    break;
                }
        }
        if (clear) return true;
    }
    if (isPinned(side ^ 1, b, from) && sliderStep(k - to) != sliderStep(k - from)) return true;
    return false;
}

bool moveInFullList(const Board& b, Move m)
{
    MoveList list;
    genAll(b, list);
    genEnPassant(b, list);
    genCastling(b, list);
    for (int i = 0; i < list.count; ++i)
        if (list.move[i] == m) return true;
    return false;
}

bool killerIsPlayable(Board& b, Move m)
{
    if (!move_is_ok(m)) return false;
    const int kind = moveKind(m);
    if (kind == KindCastle) return moveInFullList(b, m);
    if (kind == KindPromotion || kind == KindEnPassant) return false;
    const int from = moveFrom(m), to = moveTo(m);
    const int code = b.square[from];
    if (code == 0 || code == Edge || sideOf(code) != b.side || b.square[to] != 0) return false;
    if (isPawnCode(code)) {
        if (lastRank[to]) return false;
        const int push = pawnPush[b.side];
        if (to == from + push) return true;
        return to == from + 2 * push && secondRank(from, b.side) && b.square[from + push] == 0;
    }
    if (!(attackBits(to - from) & code)) return false;
    return (code & (KnightBit | KingBit)) ? true : pathClear(b, from, to);
}

bool isCapture(Move m, const Board& b) { return moveKind(m) == KindEnPassant || b.square[moveTo(m)] != 0; }

bool isTactical(Move m, const Board& b)
{
    return moveKind(m) == KindPromotion || moveKind(m) == KindEnPassant || b.square[moveTo(m)] != 0;
}

int promotedCode(Move m)
{
    return promoPieceBits[movePromo(m)] | (rowOf(moveTo(m)) == 11 ? WhiteBit : BlackBit);
}

int mvvLva(Move m, const Board& b)
{
    if (moveKind(m) == KindEnPassant) return 5;
    const int victim = b.square[moveTo(m)];
    if (victim != 0) return 6 * kindOf(victim) - kindOf(b.square[moveFrom(m)]) + 5;
    if (moveKind(m) == KindPromotion) return kindOf(promotedCode(m)) - 5;
    return 0;
}

bool isGoodCapture(Move m, const Board& b)
{
    if (moveKind(m) == KindEnPassant) return true;
    const int victim = b.square[moveTo(m)];
    if (moveKind(m) == KindPromotion) {
        if (movePromo(m) != 3) return false;
        if (victim != 0) return true;
        return see(m, b) >= 0;
    }
    if (pieceValue[victim] >= pieceValue[b.square[moveFrom(m)]]) return true;
    return see(m, b) >= 0;
}

int historyIndex(Move m, const Board& b) { return typeIndex[b.square[moveFrom(m)]] * 64 + (m & 63); }

int historyRatio(Move m, const Board& b)
{
    const int i = historyIndex(m, b);
    return b.historyGood[i] * 16384 / b.historyTried[i];
}

static bool isQuietMove(Move m, const Board& b)
{
    return moveKind(m) <= KindCastle && b.square[moveTo(m)] == 0;
}

static int quietScore(Move m, const Board& b) { return b.historyValue[historyIndex(m, b)] - 24000; }

int staticMoveScore(Board& b, Move m, Move hashMove, bool inCheck)
{
    if (m == hashMove) return 32766;
    const int ply = 0;
    if (isTactical(m, b)) {
        if (inCheck) return mvvLva(m, b) + (isGoodCapture(m, b) ? 4000 : -28000);
        return isGoodCapture(m, b) ? mvvLva(m, b) + 4000 : mvvLva(m, b) - 28000;
    }
    if (m == b.killer[ply][0]) return 4;
    if (m == b.killer[ply][1]) return 3;
    return quietScore(m, b);
}

static void scoreEvasions(Board& b, Picker& p)
{
    for (int i = 0; i < p.list.count; ++i) {
        const Move m = p.list.move[i];
        int s;
        if (m == p.hashMove) s = 32766;
        else if (isTactical(m, b)) s = mvvLva(m, b) + (isGoodCapture(m, b) ? 4000 : -28000);
        else if (m == p.killer1) s = 4;
        else if (m == p.killer2) s = 3;
        else s = quietScore(m, b);
        p.list.score[i] = static_cast<std::int16_t>(s);
    }
}

void genm_init(Picker& p, Board& b, int ply, const CheckerList* checkers, int arg, Move hashMove)
{
    // A word that is not a move counts as no hash move.
    if (hashMove != MoveNone && !move_is_ok(hashMove)) hashMove = MoveNone;
    p.arg = arg;
    p.ply = ply;
    p.hashMove = hashMove;
    p.checkers = checkers;
    p.killer1 = b.killer[ply][0];
    p.killer2 = b.killer[ply][1];
    p.value = 16384;
    p.badList.count = 0;
    p.list.count = 0;
    p.next = 0;
    if (checkers && checkers->count) {
        genEvasions(b, p.list, *checkers, true, false);
        scoreEvasions(b, p);
        sortMoves(p.list);
        p.stageIndex = 1;
        p.stage = 1;
    } else {
        p.stageIndex = 2;
        p.stage = 0;
    }
}

static void prepareCaptureList(Board& b, Picker& p)
{
    genCaptures(b, p.list);
    genEnPassant(b, p.list);
    for (int i = 0; i < p.list.count; ++i) p.list.score[i] = static_cast<std::int16_t>(mvvLva(p.list.move[i], b));
    sortMoves(p.list);
}

// The next stage of the picker's sequence, with an empty list.
static int advanceStage(Board& b, Picker& p)
{
    const int stage = p.stageIndex < 256 ? b.phaseTable[p.stageIndex++] : 10;
    p.list.count = 0;
    p.next = 0;
    return stage;
}

Move nextMove(Board& b, Picker& p)
{
    for (;;) {
        while (p.next < p.list.count) {
            const Move m = p.list.move[p.next++];
            p.value = 16384;
            switch (p.stage) {
            case 1: return m;
            case 3:
                if (m == p.hashMove) break;
                if (!isGoodCapture(m, b)) {
                    p.badList.move[p.badList.count++] = m;
                    break;
                }
                if (pseudo_is_legal(m, b)) return m;
                break;
            case 4:
                if (pseudo_is_legal(m, b)) return m;
                break;
            case 5:
                if (m == p.hashMove) break;
                if (killerIsPlayable(b, m) && pseudo_is_legal(m, b)) return m;
                break;
            case 6:
                if (m == p.hashMove || m == p.killer1 || m == p.killer2) break;
                if (pseudo_is_legal(m, b)) {
                    p.value = historyRatio(m, b);
                    return m;
                }
                break;
            default: return MoveNone;
            }
        }
        switch (advanceStage(b, p)) {
        case 2:
            if (p.hashMove) p.list.move[p.list.count++] = p.hashMove;
            p.stage = 1;
            break;
        case 3:
            prepareCaptureList(b, p);
            p.badList.count = 0;
            p.stage = 3;
            break;
        case 4:
            for (int i = 0; i < p.badList.count; ++i) p.list.move[i] = p.badList.move[i];
            p.list.count = p.badList.count;
            p.stage = 4;
            break;
        case 5:
            if (p.killer1) p.list.move[p.list.count++] = p.killer1;
            if (p.killer2) p.list.move[p.list.count++] = p.killer2;
            p.stage = 5;
            break;
        case 6:
            genQuiet(b, p.list);
            genCastling(b, p.list);
            for (int i = 0; i < p.list.count; ++i) p.list.score[i] = static_cast<std::int16_t>(quietScore(p.list.move[i], b));
            sortMoves(p.list);
            p.stage = 6;
            break;
        default: return MoveNone;
        }
    }
}

void initQPicker(Picker& p, const CheckerList* checkers, bool withChecks)
{
    p.checkers = checkers;
    p.stageIndex = checkers && checkers->count ? 8 : withChecks ? 10 : 13;
    p.stage = 0;
    p.list.count = 0;
    p.next = 0;
    p.hashMove = MoveNone;
    p.value = 16384;
}

Move nextQMove(Board& b, Picker& p)
{
    for (;;) {
        while (p.next < p.list.count) {
            const Move m = p.list.move[p.next++];
            switch (p.stage) {
            case 2:
                if (pseudo_is_legal(m, b)) return m;
                break;
            case 7:
                if (isGoodCapture(m, b) && pseudo_is_legal(m, b)) return m;
                break;
            case 8:
                if (see(m, b) >= 0 && pseudo_is_legal(m, b)) return m;
                break;
            default: return MoveNone;
            }
        }
        switch (advanceStage(b, p)) {
        case 7:
            genEvasions(b, p.list, *p.checkers, false, false);
            for (int i = 0; i < p.list.count; ++i)
                p.list.score[i] = static_cast<std::int16_t>(isTactical(p.list.move[i], b) ? mvvLva(p.list.move[i], b) : -24000);
            sortMoves(p.list);
            p.stage = 2;
            break;
        case 8:
            prepareCaptureList(b, p);
            p.stage = 7;
            break;
        case 9:
            genQuietChecks(b, p.list);
            genCastlingChecks(b, p.list);
            p.stage = 8;
            break;
        default: return MoveNone;
        }
    }
}

namespace {

// Own men that stand alone between an own slider and the enemy king.
int findDiscoverers(const Board& b, int* out)
{
    const int side = b.side;
    const int k = b.pieceList[side ^ 1][0];
    int n = 0;
    for (const int* p = b.pieceList[side] + 1; *p; ++p) {
        const int code = b.square[*p];
        if (!isSlider(code) || !(attackBits(k - *p) & code & (BishopBit | RookBit))) continue;
        const int step = sliderStep(k - *p);
        int between = 0, found = 0;
        for (int s = *p + step; s != k; s += step) {
            if (b.square[s] == 0) continue;
            ++found;
            between = s;
        }
        if (found == 1 && sideOf(b.square[between]) == side) out[n++] = between;
    }
    return n;
}

} // namespace

void genQuietChecks(const Board& b, MoveList& list)
{
    const int side = b.side;
    const int k = b.pieceList[side ^ 1][0];
    int disc[16];
    const int nd = findDiscoverers(b, disc);
    auto isDisc = [&](int sq) {
        for (int i = 0; i < nd; ++i)
            if (disc[i] == sq) return true;
        return false;
    };
    auto leavesLine = [&](int from, int to) { return sliderStep(k - to) != sliderStep(k - from) || sliderStep(k - to) == 0; };
    for (int i = 0; i < nd; ++i) {
        const int from = disc[i];
        const int code = b.square[from];
        if (isPawnCode(code)) {
            const int t = from + pawnPush[side];
            if (b.square[t] == 0 && !lastRank[t] && leavesLine(from, t)) {
                list.move[list.count++] = makeMoveWord(from, t);
                if (secondRank(from, side) && b.square[t + pawnPush[side]] == 0)
                    list.move[list.count++] = makeMoveWord(from, t + pawnPush[side]);
            }
        } else if (isSlider(code)) {
            pieceMoves(b, list, from, false, true);
        } else {
            for (const int* d = stepList[code]; *d; ++d) {
                const int to = from + *d;
                if (b.square[to] == 0 && leavesLine(from, to)) list.move[list.count++] = makeMoveWord(from, to);
            }
        }
    }
    for (const int* p = b.pieceList[side] + 1; *p; ++p) {
        if (isDisc(*p)) continue;
        const int code = b.square[*p];
        if (code & KnightBit) {
            for (const int* d = stepList[code]; *d; ++d) {
                const int to = *p + *d;
                if (b.square[to] == 0 && (attackBits(k - to) & KnightBit)) list.move[list.count++] = makeMoveWord(*p, to);
            }
            continue;
        }
        for (const int* d = stepList[code]; *d; ++d) {
            for (int to = *p + *d; b.square[to] == 0; to += *d) {
                if ((attackBits(k - to) & code & (BishopBit | RookBit)) && pathClear(b, to, k))
                    list.move[list.count++] = makeMoveWord(*p, to);
            }
        }
    }
    const int own = pawnCodeOf[side];
    for (int delta : {-1, 1}) {
        const int to = k - pawnPush[side] + delta;
        if (b.square[to] != 0) continue;
        const int one = to - pawnPush[side];
        if (b.square[one] == own) {
            if (!isDisc(one)) list.move[list.count++] = makeMoveWord(one, to);
        } else if (b.square[one] == 0) {
            const int two = one - pawnPush[side];
            if (b.square[two] == own && secondRank(two, side) && !isDisc(two)) list.move[list.count++] = makeMoveWord(two, to);
        }
    }
}

void genCastlingChecks(Board& b, MoveList& list)
{
    MoveList castles;
    genCastling(b, castles);
    for (int i = 0; i < castles.count; ++i)
        if (givesCheck(castles.move[i], b)) list.move[list.count++] = castles.move[i];
}

static void halveEntry(Board& b, int i)
{
    if (b.historyTried[i] >= 16384 || b.historyGood[i] >= 16384) {
        b.historyTried[i] = static_cast<std::uint16_t>((b.historyTried[i] + 1) / 2);
        b.historyGood[i] = static_cast<std::uint16_t>((b.historyGood[i] + 1) / 2);
    }
}

void noteMoveTried(Board& b, Move m)
{
    if (!isQuietMove(m, b)) return;
    const int i = historyIndex(m, b);
    ++b.historyTried[i];
    halveEntry(b, i);
}

void noteMoveGood(Board& b, Move m)
{
    if (!isQuietMove(m, b)) return;
    const int i = historyIndex(m, b);
    ++b.historyGood[i];
    ++b.historyTried[i];
    halveEntry(b, i);
}

void noteCutoff(Board& b, Move m, int ply, int depth)
{
    if (!isQuietMove(m, b) || ply < 0 || ply > 255) return;
    if (b.killer[ply][0] != m) {
        b.killer[ply][1] = b.killer[ply][0];
        b.killer[ply][0] = m;
    }
    const int i = historyIndex(m, b);
    b.historyValue[i] = static_cast<std::uint16_t>(b.historyValue[i] + depth * depth);
    if (b.historyValue[i] >= 16384)
        for (auto& v : b.historyValue) v = static_cast<std::uint16_t>((v + 1) / 2);
}

void initSearchTables(Board& b)
{
    for (auto& k : b.killer) k[0] = k[1] = 0;
    for (int i = 0; i < 768; ++i) {
        b.historyValue[i] = 0;
        b.historyTried[i] = 1;
        b.historyGood[i] = 1;
    }
    static const int phases[15] = {1, 10, 2, 3, 5, 6, 4, 10, 7, 10, 8, 9, 10, 8, 10};
    for (int i = 0; i < 256; ++i) b.phaseTable[i] = i < 15 ? phases[i] : 0;
}

void sortMoves(MoveList& list)
{
    list.score[list.count] = -32768;
    for (int i = list.count - 2; i >= 0; --i) {
        const Move m = list.move[i];
        const std::int16_t s = list.score[i];
        int j = i;
        while (list.score[j + 1] > s) {
            list.move[j] = list.move[j + 1];
            list.score[j] = list.score[j + 1];
            ++j;
        }
        list.move[j] = m;
        list.score[j] = s;
    }
}

void copyMoves(MoveList& dst, const MoveList& src)
{
    dst.count = src.count;
    for (int i = 0; i < src.count; ++i) {
        dst.move[i] = src.move[i];
        dst.score[i] = src.score[i];
    }
}

void filterLegal(MoveList& list, Board& b, bool flag)
{
    int n = 0;
    for (int i = 0; i < list.count; ++i) {
        if (pseudo_is_legal(list.move[i], b) == flag) {
            list.move[n] = list.move[i];
            list.score[n] = list.score[i];
            ++n;
        }
    }
    list.count = n;
}

} // namespace cavore
