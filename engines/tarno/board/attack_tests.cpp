#include "board/attack_tests.h"

#include <initializer_list>

#include "eval/piece_tables.h"

namespace tarno {

namespace {

constexpr int kKnightSteps[8] = {-33, -31, -18, -14, 14, 18, 31, 33};

int ColourOf(int code) { return IsWhiteCode(code) ? 0 : 1; }
int KingSquareOf(const Board& b, int colour) { return colour == 0 ? b.WhiteKingSquare() : b.BlackKingSquare(); }
AttackWord OpponentByte(int colour) { return colour == 0 ? 0xff00u : 0xffu; }

void AddAttacker(ExchangeScratch& x, int colour, int value, int square, int xrayStep)
{
    if (x.count[colour] >= ExchangeScratch::kMaxAttackers)
        return;
    x.list[colour][x.count[colour]++] = {value, square, xrayStep};
}

// Does the piece on square attack target, the line between them being clear?
bool Attacks(const Board& b, int square, int target)
{
    int code = b.codes[square];
    int step = AttackDirection[code][target - square + 128];
    if (step == kNoDirection)
        return false;
    if (step == 0)
        return true;
    for (int t = square + step; t != target; t += step)
        if (b.codes[t] != kEmpty)
            return false;
    return true;
}

// The first piece from a square along a step, skipping empty squares.
int FirstPieceFrom(const Board& b, int square, int step)
{
    int t = square + step;
    while (b.codes[t] == kEmpty)
        t += step;
    return t;
}

} // namespace

bool AttacksSquare(const Board& b, int square, int target) { return Attacks(b, square, target); }

int RayStep(int from, int to) { return AttackDirection[kWhiteQueen][to - from + 128]; }

bool ExposesKing(const Board& b, int kingSquare, int origin, int destination)
{
    int d = RayStep(kingSquare, origin);
    if (!IsStep(d))
        return false;
    if ((b.attacks[origin] & DeltaDirectionBit[d & 63]) == 0)
        return false;
    if (RayStep(kingSquare, destination) == d)
        return false;
    int t = kingSquare + d;
    while (b.codes[t] == kEmpty || t == origin)
        t += d;
    int p = b.codes[t];
    if (p == kOffBoard)
        return false;
    return AttackDirection[p][kingSquare - t + 128] != kNoDirection &&
           ColourOf(p) != ColourOf(b.codes[kingSquare]);
}

void CollectAttackers(Board& b, BoardMove move)
{
    ExchangeScratch& x = b.exchange;
    int from = MoveFrom(move), to = MoveTo(move);
    x.count[0] = x.count[1] = 0;
    x.target = to;
    AttackWord a = b.attacks[to];
    if ((a & 0x80) && b.WhiteKingSquare() != from)
        AddAttacker(x, 0, PieceUnitValue[kWhiteKing], b.WhiteKingSquare(), 0);
    if ((a & 0x8000) && b.BlackKingSquare() != from)
        AddAttacker(x, 1, PieceUnitValue[kBlackKing], b.BlackKingSquare(), 0);

    auto listUnlessPinned = [&](int square, int xrayStep) {
        int code = b.codes[square];
        int colour = ColourOf(code);
        if (ExposesKing(b, KingSquareOf(b, colour), square, to))
            return;
        AddAttacker(x, colour, PieceUnitValue[code], square, xrayStep);
    };
    for (int step : {-17, -15}) {
        int s = to + step;
        if (b.codes[s] == kWhitePawn && s != from)
            listUnlessPinned(s, step);
    }
    for (int step : {15, 17}) {
        int s = to + step;
        if (b.codes[s] == kBlackPawn && s != from)
            listUnlessPinned(s, step);
    }
    for (int step : kKnightSteps) {
        int s = to + step;
        if ((b.codes[s] == kWhiteKnight || b.codes[s] == kBlackKnight) && s != from)
            listUnlessPinned(s, 0);
    }
    std::uint32_t rays = (a >> kRayShift) & 0xff;
    while (rays != 0) {
        int d = TrailingZeroCount[rays];
        rays &= rays - 1;
        int away = -kDirectionStep[d];
        int s = FirstPieceFrom(b, to, away);
        if (s != from && b.codes[s] != kOffBoard)
            listUnlessPinned(s, away);
    }
}

int PopLeastValuable(Board& b, int colour)
{
    ExchangeScratch& x = b.exchange;
    ExchangeAttacker* list = x.list[colour];
    int best = 0;
    for (int i = 1; i < x.count[colour]; ++i)
        if (list[i].value < list[best].value)
            best = i;
    ExchangeAttacker taken = list[best];
    list[best] = list[--x.count[colour]];
    if (taken.xrayStep != 0 && (b.attacks[taken.square] & DeltaDirectionBit[taken.xrayStep & 63]) != 0) {
        int s = FirstPieceFrom(b, taken.square, taken.xrayStep);
        int code = b.codes[s];
        if (code != kOffBoard) {
            int own = ColourOf(code);
            if (!ExposesKing(b, KingSquareOf(b, own), s, x.target))
                AddAttacker(x, own, PieceUnitValue[code], s, taken.xrayStep);
        }
    }
    return taken.value;
}

int ExchangeGain(Board& b, int first, int value)
{
    int second = 1 - first;
    int lo = 0, hi = value, balance = 0, next = value;
    while (b.exchange.count[first] > 0) {
        balance += next;
        if (balance <= lo)
            return lo;
        if (balance < hi)
            hi = balance;
        next = PopLeastValuable(b, first);
        if (b.exchange.count[second] == 0)
            return hi;
        balance -= next;
        if (balance >= hi)
            return hi;
        if (balance > lo)
            lo = balance;
        next = PopLeastValuable(b, second);
    }
    return lo;
}

int StaticExchange(Board& b, BoardMove move)
{
    CollectAttackers(b, move);
    int mover = ColourOf(MovePiece(move));
    return PieceUnitValue[MoveCaptured(move)] - ExchangeGain(b, 1 - mover, PieceUnitValue[MovePiece(move)]);
}

bool IsCheckmate(const Board& b, BoardMove m)
{
    int own = b.whiteToMove ? 0 : 1;
    int king = KingSquareOf(b, own);
    int to = MoveTo(m);
    int kind = MoveKind(m);
    int checkers[2];
    int checkerCount = 0;
    auto addChecker = [&](int s) {
        for (int i = 0; i < checkerCount; ++i)
            if (checkers[i] == s)
                return;
        if (checkerCount < 2)
            checkers[checkerCount++] = s;
    };

    // Discovered checks through the squares the move vacated.
    int vacated[2] = {MoveFrom(m), 0};
    if (kind == kWhiteEnPassant || kind == kBlackEnPassant)
        vacated[1] = kind == kWhiteEnPassant ? to - 16 : to + 16;
    for (int v : vacated) {
        if (v == 0)
            continue;
        int d = RayStep(king, v);
        if (!IsStep(d) || (b.attacks[v] & DeltaDirectionBit[d & 63]) == 0)
            continue;
        int s = FirstPieceFrom(b, king, d);
        int code = b.codes[s];
        if (code != kOffBoard && s != to && ColourOf(code) != own && Attacks(b, s, king))
            addChecker(s);
    }
    // The direct checker (for castling the rook).
    int direct = to;
    if (IsCastlingMove(m))
        direct = kind == kWhiteShortCastling ? kSquareF1 : kind == kWhiteLongCastling ? kSquareD1
               : kind == kBlackShortCastling ? kSquareF8 : kSquareD8;
    if (b.codes[direct] != kEmpty && ColourOf(b.codes[direct]) != own && Attacks(b, direct, king))
        addChecker(direct);

    // Flights.
    for (int step : kDirectionStep) {
        int s = king + step;
        if (b.squares[s] & (own == 0 ? kBlocksWhite : kBlocksBlack))
            continue;
        if (b.attacks[s] & OpponentByte(own))
            continue;
        bool behind = false;
        for (int i = 0; i < checkerCount; ++i) {
            int u = AttackDirection[b.codes[checkers[i]]][king - checkers[i] + 128];
            if (u != 0 && u != kNoDirection && s == king + u)
                behind = true;
        }
        if (!behind)
            return false;
    }
    if (checkerCount != 1)
        return checkerCount >= 2;

    // Single check: capture the checker or step between it and the king.
    int checker = checkers[0];
    int targets[8];
    int targetCount = 0;
    targets[targetCount++] = checker;
    int u = AttackDirection[b.codes[checker]][king - checker + 128];
    if (u != 0 && u != kNoDirection)
        for (int s = checker + u; s != king && targetCount < 8; s += u)
            targets[targetCount++] = s;

    int forward = own == 0 ? 16 : -16;
    int ownPawn = own == 0 ? kWhitePawn : kBlackPawn;
    int epTarget = 0;
    if ((kind == kWhiteDoubleStep || kind == kBlackDoubleStep) && checker == to)
        epTarget = to + forward; // the square the pawn passed over
    for (int code = own == 0 ? kWhitePawn : kBlackPawn; code <= kBlackQueen; code += 2) {
        for (int i = 0; i < b.pieceCount[code]; ++i) {
            int from = b.pieceSquares[code * 16 + i];
            for (int t = 0; t < targetCount; ++t) {
                int target = targets[t];
                bool reaches;
                if (code == ownPawn) {
                    int delta = target - from;
                    bool capture = target == checker && (delta == forward - 1 || delta == forward + 1);
                    bool push = target != checker && b.codes[target] == kEmpty &&
                                (delta == forward ||
                                 (delta == 2 * forward && b.codes[from + forward] == kEmpty &&
                                  RankOf(from) == (own == 0 ? 1 : 6)));
                    reaches = capture || push;
                } else {
                    reaches = Attacks(b, from, target);
                }
                if (reaches && !ExposesKing(b, king, from, target))
                    return false;
            }
            if (code == ownPawn && epTarget != 0) {
                int delta = epTarget - from;
                if ((delta == forward - 1 || delta == forward + 1) && !ExposesKing(b, king, from, epTarget))
                    return false;
            }
        }
    }
    return true;
}

bool CanCastle(const Board& b, bool white, bool kingSide)
{
    const CastlingSetup& c = castlingSetup;
    int right = white ? (kingSide ? kWhiteShort : kWhiteLong) : (kingSide ? kBlackShort : kBlackLong);
    if ((b.Current().castling & right) == 0)
        return false;
    int home = white ? c.whiteKingHome : c.blackKingHome;
    int rook = white ? (kingSide ? c.whiteShortRookHome : c.whiteLongRookHome)
                     : (kingSide ? c.blackShortRookHome : c.blackLongRookHome);
    int kingTarget = white ? (kingSide ? kSquareG1 : kSquareC1) : (kingSide ? kSquareG8 : kSquareC8);
    int rookTarget = white ? (kingSide ? kSquareF1 : kSquareD1) : (kingSide ? kSquareF8 : kSquareD8);
    AttackWord opponent = white ? 0xff00u : 0xffu;
    if (home != kingTarget) {
        int step = kingTarget > home ? 1 : -1;
        for (int s = home + step;; s += step) {
            if (b.attacks[s] & opponent)
                return false;
            if (b.codes[s] != kEmpty && s != rook)
                return false;
            if (s == kingTarget)
                break;
        }
    }
    if (b.codes[rookTarget] != kEmpty && rookTarget != home && rookTarget != rook)
        return false;
    if (!kingSide && FileOf(rook) == 0) {
        int bSquare = rook + 1;
        if (b.codes[bSquare] != kEmpty && bSquare != home)
            return false;
    }
    return true;
}

} // namespace tarno
