#include "moves/exchange.h"

#include "board/attacks.h"

namespace velsun {

const int seeValues[8] = {0, 2, 7, 7, 11, 22, 999, 0};
const int seeValuesThreshold[8] = {0, 2, 7, 7, 11, 21, 999, 0};
const int safetyValues[8] = {0, 1, 3, 3, 5, 9, 999, 0};

namespace {

constexpr int NoSquare = -1;

Bitboard bitOf(int square) { return Bitboard{1} << square; }

// One of `targets` lies on a ray of t with nothing between.
bool onClearLine(const Position& pos, Bitboard targets, const Bitboard* rays, int t)
{
    for (Bitboard b = targets & rays[t]; b; b &= b - 1)
        if (!(between[lowestSquare(b)][t] & pos.occupied))
            return true;
    return false;
}

// Whether `s`, a recapturer of `colour`, is pinned to its king by the other side's sliders.
bool pinned(const Position& pos, int colour, int s, int q, Bitboard o)
{
    const int k = pos.kingSquare(colour);
    const Bitboard o2 = (o & ~bitOf(s)) | bitOf(q);
    const Bitboard* them = pos.bb[1 - colour];
    const Bitboard pieces = o2 & ~bitOf(q);
    return (bishopAttacks(k, o2) & (them[Bishop] | them[Queen]) & pieces) ||
           (rookAttacks(k, o2) & (them[Rook] | them[Queen]) & pieces);
}

// Least valuable attacker of q of `colour` among the pieces in o; with a pin
// test, pinned candidates join `setAside` and the next one is taken.
int leastValuableAttacker(const Position& pos, int colour, int q, Bitboard o, Bitboard& setAside, bool pinTest)
{
    const Bitboard* own = pos.bb[colour];
    const Bitboard diagonal = bishopAttacks(q, o), straight = rookAttacks(q, o);
    const Bitboard kinds[6] = {
        pawnAttacks(1 - colour, bitOf(q)) & own[Pawn], knightAttacks[q] & own[Knight], diagonal & own[Bishop],
        straight & own[Rook], (diagonal | straight) & own[Queen], kingAttacks[q] & own[King],
    };
    for (Bitboard candidates : kinds)
        for (Bitboard b = candidates & o & ~setAside; b; b &= b - 1) {
            int s = lowestSquare(b);
            if (pinTest && pinned(pos, colour, s, q, o)) {
                setAside |= bitOf(s);
                continue;
            }
            return s;
        }
    return NoSquare;
}

int exchangeValue(const Position& pos, Move move, int threshold, int mover)
{
    const int* V = seeValuesThreshold;
    const int from = moveFrom(move), q = moveTo(move);
    if (moveType(move) == EnPassant)
        return 2;
    const int g = V[pos.board[q] & 7], a = V[pos.board[from] & 7];
    if (g - a >= threshold)
        return g - a;
    if (g < threshold)
        return g;
    Bitboard o = pos.occupied & ~bitOf(from) & ~bitOf(q);
    Bitboard setAside = 0;
    int balance = g, onQ = a;
    for (;;) {
        if (!o)
            return balance;
        int s = leastValuableAttacker(pos, 1 - mover, q, o, setAside, true);
        if (s == NoSquare)
            return balance;
        balance -= onQ;
        if (balance < -100)
            return balance;
        onQ = V[pos.board[s] & 7];
        if (balance + onQ < threshold)
            return balance + onQ;
        o &= ~bitOf(s);
        if (balance >= threshold || !o)
            return balance;
        Bitboard none = 0;
        int t = leastValuableAttacker(pos, mover, q, o, none, false);
        if (t == NoSquare)
            return balance;
        balance += onQ;
        if (balance > 100 || balance < threshold)
            return balance;
        onQ = V[pos.board[t] & 7];
        o &= ~bitOf(t);
    }
}

} // namespace

bool seeLoses(const Position& pos, Move move)
{
    const int* V = seeValues;
    const int mover = pos.sideToMove();
    const int from = moveFrom(move), q = moveTo(move);
    if (moveType(move) == EnPassant || (pos.board[from] & 7) == King)
        return false;
    const int g = V[pos.board[q] & 7], a = V[pos.board[from] & 7];
    if (g >= a)
        return false;
    Bitboard o = pos.occupied & ~bitOf(from) & ~bitOf(q);
    Bitboard setAside = 0;
    int balance = g, onQ = a;
    for (;;) {
        if (!o)
            return false;
        int s = leastValuableAttacker(pos, 1 - mover, q, o, setAside, true);
        if (s == NoSquare)
            return false;
        int after = balance - onQ;
        if (after < -100)
            return true;
        balance = after + V[pos.board[s] & 7];
        if (balance < 0)
            return true;
        o &= ~bitOf(s);
        if (after >= 0)
            return false;
        if (!o)
            return true;
        Bitboard none = 0;
        int t = leastValuableAttacker(pos, mover, q, o, none, false);
        if (t == NoSquare)
            return true;
        if (balance > 100)
            return false;
        onQ = V[pos.board[t] & 7];
        o &= ~bitOf(t);
    }
}

int seeValue(const Position& pos, Move move, int threshold) { return exchangeValue(pos, move, threshold, pos.sideToMove()); }

int opponentSeeValue(const Position& pos, Move move, int threshold)
{
    return exchangeValue(pos, move, threshold, 1 - pos.sideToMove());
}

bool squareIsSafe(const Position& pos, Move move)
{
    const int* V = safetyValues;
    const int q = moveFrom(move);
    const int p = pos.board[q];
    const int defenders = (p & BlackBit) ? Black : White, attackers = 1 - defenders;
    Bitboard o = pos.occupied & ~bitOf(q);
    int balance = 0, onQ = V[p & 7];
    while (balance >= 0) {
        Bitboard none = 0;
        int s = leastValuableAttacker(pos, attackers, q, o, none, false);
        if (s == NoSquare)
            return true;
        int after = balance - onQ;
        if (after < -50)
            return false;
        if (after >= 0)
            return true;
        Bitboard o2 = o & ~bitOf(s);
        int t = leastValuableAttacker(pos, defenders, q, o2, none, false);
        if (t == NoSquare)
            return false;
        if (after + V[pos.board[s] & 7] > 50)
            return true;
        balance = after + V[pos.board[s] & 7];
        o = o2 & ~bitOf(t);
        onQ = V[pos.board[t] & 7];
    }
    return false;
}

int threatensBiggerPiece(const Position& pos, Move move)
{
    const int m = pos.sideToMove();
    const int t = moveTo(move);
    const Bitboard* enemy = pos.bb[1 - m];
    switch (pos.board[moveFrom(move)] & 7) {
    case Pawn:
        return (pawnAttacks(m, bitOf(t)) & (enemy[Knight] | enemy[Bishop] | enemy[Rook] | enemy[Queen])) ? 2 : 0;
    case Knight: return (knightAttacks[t] & (enemy[Queen] | enemy[Rook])) ? 2 : 0;
    case Bishop: return onClearLine(pos, enemy[Queen] | enemy[Rook], bishopRays, t) ? 2 : 0;
    case Rook: return onClearLine(pos, enemy[Queen], rookRays, t) ? 2 : 0;
    default: return 0;
    }
}

int lastMoveThreat(const Position& pos)
{
    if (!pos.lastMove)
        return 0;
    const int we = pos.sideToMove(), they = 1 - we;
    const int t = pos.lastMove & 63;
    const Bitboard* ours = pos.bb[we];
    // 1 as soon as one of `targets` on a clear line (or reached) from t is won by capturing it.
    auto winsOne = [&](Bitboard targets, const Bitboard* rays) {
        for (Bitboard b = targets; b; b &= b - 1) {
            int s = lowestSquare(b);
            if (rays && (!(rays[t] >> s & 1) || (between[s][t] & pos.occupied)))
                continue;
            if (opponentSeeValue(pos, makeMoveWord(t, s), 1) > 0)
                return true;
        }
        return false;
    };
    switch (pos.board[t] & 7) {
    case Pawn: {
        if (pawnAttacks(they, bitOf(t)) & (ours[Knight] | ours[Bishop] | ours[Rook] | ours[Queen]))
            return 2;
        const Bitboard seventh = they == White ? Rank7 : Rank2;
        const int ahead = t + (they == White ? 8 : -8);
        if ((bitOf(t) & seventh) && !(pos.occupied >> ahead & 1))
            return opponentSeeValue(pos, makeMoveWord(t, ahead), 0) >= 0 ? 2 : 0;
        return 0;
    }
    case Knight:
        if (knightAttacks[t] & (ours[Queen] | ours[Rook]))
            return 2;
        return winsOne(knightAttacks[t] & (ours[Bishop] | ours[Pawn]), nullptr) ? 1 : 0;
    case Bishop:
        if (onClearLine(pos, ours[Queen] | ours[Rook], bishopRays, t))
            return 2;
        return winsOne(ours[Knight] | ours[Pawn], bishopRays) ? 1 : 0;
    case Rook:
        if (onClearLine(pos, ours[Queen], rookRays, t))
            return 2;
        return winsOne(ours[Knight] | ours[Pawn] | ours[Bishop], rookRays) ? 1 : 0;
    case Queen:
        return winsOne(ours[Pawn] | ours[Knight] | ours[Bishop] | ours[Rook], queenRays) ? 1 : 0;
    case King:
        return winsOne(kingAttacks[t] & ours[0] & ~ours[King], nullptr) ? 1 : 0;
    default: return 0;
    }
}

} // namespace velsun
