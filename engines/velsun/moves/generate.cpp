#include "moves/generate.h"

#include "board/attacks.h"
#include "moves/history.h"

namespace velsun {

namespace {

constexpr int PromotionTypes[4] = {PromoQueen, PromoKnight, PromoRook, PromoBishop};

Bitboard bitOf(int square) { return Bitboard{1} << square; }
int forward(int colour) { return colour == White ? 8 : -8; }
Bitboard relativeRank(int colour, int rank) { return Rank1 << (8 * (colour == White ? rank - 1 : 8 - rank)); }
Bitboard lastRanks() { return Rank1 | Rank8; }

struct Writer {
    ScoredMove* list;
    int n = 0;
    void add(int from, int to, int type = Normal, int score = 0) { list[n++] = scored(makeMoveWord(from, to, type), score); }
};

// Moves of the piece on `from` to every square of `targets`.
void addTargets(Writer& w, int from, Bitboard targets, int score = 0)
{
    for (; targets; targets &= targets - 1)
        w.add(from, lowestSquare(targets), Normal, score);
}

void addQuietTargets(Writer& w, const Position& pos, int from, int type, Bitboard targets)
{
    for (; targets; targets &= targets - 1) {
        int to = lowestSquare(targets);
        w.add(from, to, Normal, historyScore(pos, type, to));
    }
}

Bitboard pieceAttacks(int type, int square, Bitboard occupied)
{
    switch (type) {
    case Knight: return knightAttacks[square];
    case Bishop: return bishopAttacks(square, occupied);
    case Rook: return rookAttacks(square, occupied);
    case Queen: return queenAttacks(square, occupied);
    default: return kingAttacks[square];
    }
}

// Pawn captures in one direction; `towardsH` picks the h-file side.
void pawnCaptures(Writer& w, const Position& pos, bool towardsH, bool withScores)
{
    const int us = pos.sideToMove(), them = 1 - us;
    const int step = us == White ? (towardsH ? 9 : 7) : (towardsH ? -7 : -9);
    Bitboard pawns = pos.bb[us][Pawn] & (towardsH ? ~FileH : ~FileA);
    Bitboard targets = pos.bb[them][0] | pos.epMask;
    for (; pawns; pawns &= pawns - 1) {
        int from = lowestSquare(pawns);
        int to = from + step;
        if (!(targets >> to & 1))
            continue;
        int victim = pos.board[to] & 7;
        if (bitOf(to) == pos.epMask) {
            w.add(from, to, EnPassant, !withScores ? 0 : (us == Black && towardsH ? 31 : 33));
        } else if (bitOf(to) & lastRanks()) {
            int queenScore = us == White && towardsH ? (victim * 32) | (victim * 64) : victim * 64;
            for (int type : PromotionTypes)
                w.add(from, to, type, !withScores ? 0 : (type == PromoQueen ? queenScore : 16 + victim));
        } else {
            w.add(from, to, Normal, withScores ? victim * 32 : 0);
        }
    }
}

void quietPromotions(Writer& w, const Position& pos, bool withScores)
{
    const int us = pos.sideToMove();
    for (Bitboard pawns = pos.bb[us][Pawn] & relativeRank(us, 7); pawns; pawns &= pawns - 1) {
        int from = lowestSquare(pawns);
        int to = from + forward(us);
        if (pos.occupied >> to & 1)
            continue;
        for (int type : PromotionTypes)
            w.add(from, to, type, !withScores ? 0 : (type == PromoQueen ? 67 : 16));
    }
}

void singlePushes(Writer& w, const Position& pos)
{
    const int us = pos.sideToMove();
    for (Bitboard pawns = pos.bb[us][Pawn] & ~relativeRank(us, 7); pawns; pawns &= pawns - 1) {
        int from = lowestSquare(pawns);
        int to = from + forward(us);
        if (!(pos.occupied >> to & 1))
            w.add(from, to, Normal, historyScore(pos, Pawn, to));
    }
}

void doublePushes(Writer& w, const Position& pos)
{
    const int us = pos.sideToMove();
    for (Bitboard pawns = pos.bb[us][Pawn] & relativeRank(us, 2); pawns; pawns &= pawns - 1) {
        int from = lowestSquare(pawns);
        int one = from + forward(us), two = one + forward(us);
        if (!(pos.occupied >> one & 1) && !(pos.occupied >> two & 1))
            w.add(from, two, DoublePush, historyScore(pos, Pawn, two));
    }
}

// Pawn, knight and slider captures onto `square` (evasions).
void capturesOf(Writer& w, const Position& pos, int square)
{
    const int us = pos.sideToMove(), them = 1 - us;
    const Bitboard* own = pos.bb[us];
    for (Bitboard pawns = pawnAttacks(them, bitOf(square)) & own[Pawn]; pawns; pawns &= pawns - 1) {
        int from = lowestSquare(pawns);
        if (bitOf(square) & lastRanks())
            for (int type : PromotionTypes)
                w.add(from, square, type);
        else
            w.add(from, square);
    }
    for (Bitboard b = knightAttacks[square] & own[Knight]; b; b &= b - 1)
        w.add(lowestSquare(b), square);
    for (Bitboard b = bishopRays[square] & (own[Bishop] | own[Queen]); b; b &= b - 1)
        if (!(between[lowestSquare(b)][square] & pos.occupied))
            w.add(lowestSquare(b), square);
    for (Bitboard b = rookRays[square] & (own[Rook] | own[Queen]); b; b &= b - 1)
        if (!(between[lowestSquare(b)][square] & pos.occupied))
            w.add(lowestSquare(b), square);
}

// Moves onto the empty squares of `targets` (blocks of a slider check).
void blocksOn(Writer& w, const Position& pos, Bitboard targets)
{
    const int us = pos.sideToMove();
    const Bitboard* own = pos.bb[us];
    const int up = forward(us);
    for (Bitboard t = targets; t; t &= t - 1) {
        int to = lowestSquare(t);
        int from = to - up;
        if (from >= 0 && from < 64 && (own[Pawn] >> from & 1)) {
            if (bitOf(to) & lastRanks()) {
                w.add(from, to, PromoQueen);
                w.add(from, to, PromoKnight);
            } else {
                w.add(from, to);
            }
        }
    }
    for (Bitboard t = targets & relativeRank(us, 4); t; t &= t - 1) {
        int to = lowestSquare(t);
        int passed = to - up, from = to - 2 * up;
        if ((own[Pawn] >> from & 1) && !(pos.occupied >> passed & 1))
            w.add(from, to, DoublePush);
    }
    for (Bitboard t = targets; t; t &= t - 1) {
        int to = lowestSquare(t);
        for (Bitboard b = knightAttacks[to] & own[Knight]; b; b &= b - 1)
            w.add(lowestSquare(b), to);
    }
    for (Bitboard t = targets; t; t &= t - 1) {
        int to = lowestSquare(t);
        for (Bitboard b = bishopAttacks(to, pos.occupied) & (own[Bishop] | own[Queen]); b; b &= b - 1)
            w.add(lowestSquare(b), to);
    }
    for (Bitboard t = targets; t; t &= t - 1) {
        int to = lowestSquare(t);
        for (Bitboard b = rookAttacks(to, pos.occupied) & (own[Rook] | own[Queen]); b; b &= b - 1)
            w.add(lowestSquare(b), to);
    }
}

// Direct slider checks onto the empty squares of `lines` (rays of the enemy king).
void directSliderChecks(Writer& w, const Position& pos, int e, int from, Bitboard reach, Bitboard lines)
{
    const Bitboard empty = ~pos.occupied;
    for (Bitboard t = lines & reach & empty; t; t &= t - 1) {
        int to = lowestSquare(t);
        if (!(between[to][e] & pos.occupied) && !(between[from][to] & pos.occupied))
            w.add(from, to);
    }
}

} // namespace

int addPawnPushes(int square, int colour, Bitboard occupancy, ScoredMove* list, int which)
{
    Writer w{list};
    if (bitOf(square) & relativeRank(colour, 7))
        return 0;
    int one = square + forward(colour);
    if (occupancy >> one & 1)
        return 0;
    if (which & 1)
        w.add(square, one);
    if ((which & 2) && (bitOf(square) & relativeRank(colour, 2)) && !(occupancy >> (one + forward(colour)) & 1))
        w.add(square, one + forward(colour), DoublePush);
    return w.n;
}

int generateCastles(const Position& pos, int colour, ScoredMove* list)
{
    if (pos.inCheck)
        return 0;
    Writer w{list};
    Bitboard attacked = 0;
    bool attacksKnown = false;
    for (int right = 2 * colour; right < 2 * colour + 2; ++right) {
        if (pos.castleLost & (1 << right))
            continue;
        if (pos.occupied & castling.castleKeep[right] & castling.castlePathEmpty[right])
            continue;
        if (!attacksKnown) {
            attacked = attacksBy(pos, 1 - colour);
            attacksKnown = true;
        }
        if (attacked & castling.castlePathSafe[right])
            continue;
        int standard = (colour == White ? 0 : 56) + (right % 2 == 0 ? 6 : 2);
        w.add(castling.kingSquare[colour], castling.rookSquare[right], Castle, historyScore(pos, King, standard));
    }
    return w.n;
}

int generateCaptures(const Position& pos, ScoredMove* list)
{
    Writer w{list};
    const int us = pos.sideToMove();
    const Bitboard enemies = pos.bb[1 - us][0];
    pawnCaptures(w, pos, false, true);
    pawnCaptures(w, pos, true, true);
    quietPromotions(w, pos, true);
    auto victims = [&](int from, Bitboard attacks) {
        for (Bitboard t = attacks & enemies; t; t &= t - 1) {
            int to = lowestSquare(t);
            w.add(from, to, Normal, (pos.board[to] & 7) * 32);
        }
    };
    for (Bitboard b = pos.bb[us][Knight]; b; b &= b - 1)
        victims(lowestSquare(b), knightAttacks[lowestSquare(b)]);
    for (Bitboard b = pos.bb[us][Bishop] | pos.bb[us][Queen]; b; b &= b - 1)
        victims(lowestSquare(b), bishopAttacks(lowestSquare(b), pos.occupied));
    for (Bitboard b = pos.bb[us][Rook] | pos.bb[us][Queen]; b; b &= b - 1)
        victims(lowestSquare(b), rookAttacks(lowestSquare(b), pos.occupied));
    victims(pos.kingSquare(us), kingAttacks[pos.kingSquare(us)]);
    return w.n;
}

int generateQuiets(const Position& pos, ScoredMove* list)
{
    Writer w{list};
    const int us = pos.sideToMove();
    const Bitboard empty = ~pos.occupied;
    w.n = generateCastles(pos, us, list);
    singlePushes(w, pos);
    for (int type = Knight; type <= King; ++type)
        for (Bitboard b = pos.bb[us][type]; b; b &= b - 1) {
            int from = lowestSquare(b);
            addQuietTargets(w, pos, from, type, pieceAttacks(type, from, pos.occupied) & empty);
        }
    doublePushes(w, pos);
    return w.n;
}

int generateEvasions(const Position& pos, ScoredMove* list)
{
    Writer w{list};
    const int us = pos.sideToMove(), them = 1 - us;
    const int k = pos.kingSquare(us);
    const Bitboard* enemy = pos.bb[them];
    // The checking knight is found by its attack, which also holds for positions set up from text.
    if (Bitboard knights = knightAttacks[k] & enemy[Knight]) {
        capturesOf(w, pos, lowestSquare(knights));
    } else if (Bitboard pawns = pawnAttacks(us, bitOf(k)) & enemy[Pawn]) {
        for (; pawns; pawns &= pawns - 1)
            capturesOf(w, pos, lowestSquare(pawns));
        if (pos.epMask)
            for (Bitboard b = pawnAttacks(them, pos.epMask) & pos.bb[us][Pawn]; b; b &= b - 1)
                w.add(lowestSquare(b), lowestSquare(pos.epMask), EnPassant);
    } else {
        for (Bitboard b = bishopRays[k] & (enemy[Bishop] | enemy[Queen]); b; b &= b - 1) {
            int s = lowestSquare(b);
            if (!(between[s][k] & pos.occupied)) {
                capturesOf(w, pos, s);
                blocksOn(w, pos, between[s][k]);
            }
        }
        for (Bitboard b = rookRays[k] & (enemy[Rook] | enemy[Queen]); b; b &= b - 1) {
            int s = lowestSquare(b);
            if (!(between[s][k] & pos.occupied)) {
                capturesOf(w, pos, s);
                blocksOn(w, pos, between[s][k]);
            }
        }
    }
    addTargets(w, k, kingAttacks[k] & ~pos.bb[us][0]);
    return w.n;
}

int generateQuietChecks(const Position& pos, ScoredMove* list)
{
    Writer w{list};
    const int us = pos.sideToMove(), them = 1 - us;
    const Bitboard* own = pos.bb[us];
    const Bitboard empty = ~pos.occupied;
    const int e = pos.kingSquare(them);
    Bitboard usedKnights = 0, usedRooks = 0, usedBishops = 0;

    auto discovered = [&](Bitboard sliders, bool diagonal) {
        const Bitboard lines = diagonal ? bishopRays[e] : rookRays[e];
        for (Bitboard b = lines & sliders; b; b &= b - 1) {
            Bitboard inBetween = between[lowestSquare(b)][e] & pos.occupied;
            if (popCount(inBetween) != 1 || !(inBetween & own[0]))
                continue;
            int p = lowestSquare(inBetween);
            int type = pos.board[p] & 7;
            if (type == Pawn) {
                if (diagonal || fileOf(p) != fileOf(e))
                    w.n += addPawnPushes(p, us, pos.occupied, w.list + w.n, 3);
            } else if (type == Knight) {
                addTargets(w, p, knightAttacks[p] & empty);
                usedKnights |= inBetween;
            } else if (type == Rook && diagonal) {
                addTargets(w, p, rookAttacks(p, pos.occupied) & empty);
                usedRooks |= inBetween;
            } else if (type == Bishop && !diagonal) {
                addTargets(w, p, bishopAttacks(p, pos.occupied) & empty);
                usedBishops |= inBetween;
            } else if (type == King) {
                addTargets(w, p, kingAttacks[p] & empty & ~lines);
            }
        }
    };
    discovered(own[Bishop] | own[Queen], true);
    discovered(own[Rook] | own[Queen], false);

    for (Bitboard b = pawnCheckSources[them][e] & own[Pawn]; b; b &= b - 1) {
        int p = lowestSquare(b);
        if (knightAttacks[e] >> p & 1) {
            int one = p + forward(us);
            if (!(bitOf(p) & relativeRank(us, 7)) && !(pos.occupied >> one & 1))
                w.add(p, one);
        } else {
            w.n += addPawnPushes(p, us, pos.occupied, w.list + w.n, 2);
        }
    }
    for (Bitboard b = own[Knight] & ~usedKnights; b; b &= b - 1) {
        int n = lowestSquare(b);
        addTargets(w, n, knightAttacks[n] & knightAttacks[e] & empty);
    }
    for (Bitboard b = (own[Rook] & ~usedRooks) | own[Queen]; b; b &= b - 1) {
        int s = lowestSquare(b);
        Bitboard reach = rookRays[s] | ((own[Queen] >> s & 1) ? bishopRays[s] : 0);
        directSliderChecks(w, pos, e, s, reach, rookRays[e]);
    }
    for (Bitboard b = (own[Bishop] & ~usedBishops) | own[Queen]; b; b &= b - 1) {
        int s = lowestSquare(b);
        Bitboard reach = bishopRays[s] | ((own[Queen] >> s & 1) ? rookRays[s] : 0);
        directSliderChecks(w, pos, e, s, reach, bishopRays[e]);
    }
    return w.n;
}

int generateAdvancedPawnPushes(const Position& pos, ScoredMove* list)
{
    Writer w{list};
    const int us = pos.sideToMove();
    for (Bitboard b = pos.bb[us][Pawn] & (relativeRank(us, 5) | relativeRank(us, 6)); b; b &= b - 1) {
        int from = lowestSquare(b);
        int to = from + forward(us), beyond = to + forward(us);
        if (!(pos.occupied >> to & 1) && !(pos.occupied >> beyond & 1))
            w.add(from, to);
    }
    return w.n;
}

int generateQueenChecks(const Position& pos, ScoredMove* list)
{
    Writer w{list};
    const int us = pos.sideToMove();
    const int e = pos.kingSquare(1 - us);
    for (Bitboard b = pos.bb[us][Queen]; b; b &= b - 1)
        directSliderChecks(w, pos, e, lowestSquare(b), queenRays[lowestSquare(b)], rookRays[e]);
    for (Bitboard b = pos.bb[us][Queen]; b; b &= b - 1)
        directSliderChecks(w, pos, e, lowestSquare(b), queenRays[lowestSquare(b)], bishopRays[e]);
    return w.n;
}

int generateAll(const Position& pos, ScoredMove* list)
{
    Writer w{list};
    const int us = pos.sideToMove();
    list[0] = 0;
    quietPromotions(w, pos, false);
    w.n += generateCastles(pos, us, list + w.n);
    pawnCaptures(w, pos, false, false);
    pawnCaptures(w, pos, true, false);
    singlePushes(w, pos);
    for (int type = Knight; type <= King; ++type)
        for (Bitboard b = pos.bb[us][type]; b; b &= b - 1) {
            int from = lowestSquare(b);
            addTargets(w, from, pieceAttacks(type, from, pos.occupied) & ~pos.bb[us][0]);
        }
    doublePushes(w, pos);
    return w.n;
}

int generateByKind(const Position& pos, ScoredMove* list, int kind)
{
    if (kind == 0)
        return generateCaptures(pos, list);
    if (kind == 1)
        return generateEvasions(pos, list);
    return 0;
}

} // namespace velsun
