#include "search/move_lists.h"

#include <cassert>

#include "board/attack_tests.h"
#include "board/move_generation.h"
#include "eval/piece_tables.h"
#include "search/hash_table.h"
#include "search/search_tables.h"

namespace tarno {

namespace {

constexpr int kKnightSteps[8] = {-33, -31, -18, -14, 14, 18, 31, 33};

// The piece codes and board bytes of the side to move.
struct Mover {
    explicit Mover(const Board& b) : white(b.whiteToMove != 0) {}
    bool white;
    int Code(int whiteCode) const { return white ? whiteCode : whiteCode + 1; }
    int Enemy(int whiteCode) const { return white ? whiteCode + 1 : whiteCode; }
    AttackWord OwnByte() const { return white ? 0xffu : 0xff00u; }
    AttackWord OpponentByte() const { return white ? 0xff00u : 0xffu; }
    int Forward() const { return white ? 16 : -16; }
    int PromotionKind() const { return white ? kWhitePromotion : kBlackPromotion; }
    int DoubleStepKind() const { return white ? kWhiteDoubleStep : kBlackDoubleStep; }
    int EnPassantKind() const { return white ? kWhiteEnPassant : kBlackEnPassant; }
    int SeventhRank() const { return white ? 6 : 1; }
    int LastRank() const { return white ? 7 : 0; }
    bool Owns(int code) const { return code != kEmpty && code != kOffBoard && IsWhiteCode(code) == white; }
    bool IsEnemy(int code) const { return code != kEmpty && code != kOffBoard && IsWhiteCode(code) != white; }
    bool IsOwnSlider(int code) const { return Owns(code) && code >= kWhiteBishop && code <= kBlackQueen; }
};

void Append(Board& b, BoardMove move, int score = 0)
{
    assert(b.moveCount < kMoveListSize);
    if (b.moveCount >= kMoveListSize)
        return;
    PlyState& st = b.Current();
    st.moves[b.moveCount] = move;
    st.moveScores[b.moveCount] = score;
    ++b.moveCount;
}

void SwapEntries(PlyState& st, int i, int j)
{
    std::swap(st.moves[i], st.moves[j]);
    std::swap(st.moveScores[i], st.moveScores[j]);
}

// Does a slider of this code move along the line from `from` to `to`?
bool SlidesTowards(int code, int from, int to)
{
    int d = AttackDirection[code][to - from + 128];
    return d != kNoDirection;
}

// Estimate for the mover's piece standing on `to` after taking `victimUnit`.
int EstimateOn(const Board& b, int mover, int to, int victimUnit, bool white)
{
    std::uint32_t s = ((b.attacks[to] & 0xffff) - AttackSetBit[mover]) & 0xffff;
    std::uint16_t entry = ExchangeOutcomeTable[s];
    int o = white ? (entry >> 4) & 0xf : entry & 0xf;
    int t = o - 15 + ExchangeUnit[mover];
    return t > 0 ? victimUnit - t : victimUnit;
}

void AppendPromotions(Board& b, const Mover& m, int from, int to, int victim, bool all)
{
    static const int kOrder[4] = {kWhiteQueen, kWhiteRook, kWhiteBishop, kWhiteKnight};
    for (int i = 0; i < (all ? 4 : 1); ++i)
        Append(b, MakeBoardMove(from, to, m.PromotionKind(), victim, m.Code(kOrder[i]), true));
}

// Queen promotions (pushes and captures) of the side to move.
void AddQueenPromotions(Board& b, const Mover& m)
{
    int pawn = m.Code(kWhitePawn);
    for (int i = 0; i < b.pieceCount[pawn]; ++i) {
        int from = b.pieceSquares[pawn * 16 + i];
        if (RankOf(from) != m.SeventhRank())
            continue;
        int push = from + m.Forward();
        if (b.codes[push] == kEmpty)
            AppendPromotions(b, m, from, push, 0, false);
        for (int side : {-1, 1}) {
            int t = push + side;
            if (m.IsEnemy(b.codes[t]))
                AppendPromotions(b, m, from, t, b.codes[t], false);
        }
    }
}

void AddEnPassant(Board& b, const Mover& m, int ep)
{
    if (ep == 0)
        return;
    int pawn = m.Code(kWhitePawn);
    for (int step : {17, 15}) {
        int from = ep - (m.white ? step : -step);
        if (b.codes[from] == pawn)
            Append(b, MakeBoardMove(from, ep, m.EnPassantKind(), 0, 0, true));
    }
}

// Captures of the enemy pieces of the given white codes, by victim.
void AddCapturesOfKinds(Board& b, const Mover& m, std::initializer_list<int> kinds)
{
    for (int kind : kinds) {
        int code = m.Enemy(kind);
        for (int i = 0; i < b.pieceCount[code]; ++i) {
            int s = b.pieceSquares[code * 16 + i];
            if (b.attacks[s] & m.OwnByte())
                AddCapturesOf(b, s, true, false);
        }
    }
}

void ScoreCaptures(Board& b, int first)
{
    PlyState& st = b.Current();
    for (int i = first; i < b.moveCount; ++i)
        st.moveScores[i] = ExchangeEstimate(b, st.moves[i]);
}

// Removes the entries in [first, moveCount) for which drop holds, keeping order.
template <typename Drop>
void RemoveWhere(Board& b, int first, Drop drop)
{
    PlyState& st = b.Current();
    int out = first;
    for (int i = first; i < b.moveCount; ++i) {
        if (drop(st.moves[i]))
            continue;
        st.moves[out] = st.moves[i];
        st.moveScores[out] = st.moveScores[i];
        ++out;
    }
    b.moveCount = out;
}

// The squares of the opponent's pieces that give check.
int FindCheckers(const Board& b, const Mover& m, int king, int* checkers, int* lineSteps)
{
    int n = 0;
    auto add = [&](int s, int step) {
        if (n < 2) {
            checkers[n] = s;
            lineSteps[n] = step;
        }
        ++n;
    };
    int knight = m.Enemy(kWhiteKnight), pawn = m.Enemy(kWhitePawn);
    for (int step : kKnightSteps)
        if (b.codes[king + step] == knight)
            add(king + step, 0);
    for (int side : {-1, 1})
        if (b.codes[king + m.Forward() + side] == pawn)
            add(king + m.Forward() + side, 0);
    for (int step : kDirectionStep) {
        int s = king + step;
        while (b.codes[s] == kEmpty)
            s += step;
        int code = b.codes[s];
        if (m.IsEnemy(code) && code >= kWhiteBishop && code <= kBlackQueen && SlidesTowards(code, s, king))
            add(s, step);
    }
    return n;
}

// Quiet moves of one piece to empty squares; a king avoids attacked squares
// and the line along `keepOff` (and its opposite).
void AddQuietMovesOf(Board& b, const Mover& m, int from, int keepOff)
{
    int code = b.codes[from];
    if (code == m.Code(kWhitePawn)) {
        int push = from + m.Forward();
        if (b.codes[push] != kEmpty || RankOf(push) == m.LastRank())
            return;
        Append(b, MakeBoardMove(from, push, code));
        if (RankOf(from) == (m.white ? 1 : 6) && b.codes[push + m.Forward()] == kEmpty)
            Append(b, MakeBoardMove(from, push + m.Forward(), m.DoubleStepKind()));
        return;
    }
    if (code == m.Code(kWhiteKnight)) {
        for (int step : kKnightSteps)
            if (b.codes[from + step] == kEmpty)
                Append(b, MakeBoardMove(from, from + step, code));
        return;
    }
    if (code == m.Code(kWhiteKing)) {
        for (int step : kDirectionStep) {
            int t = from + step;
            if (step == keepOff || step == -keepOff)
                continue;
            if (b.codes[t] == kEmpty && (b.attacks[t] & m.OpponentByte()) == 0)
                Append(b, MakeBoardMove(from, t, code));
        }
        return;
    }
    for (int step : kDirectionStep) {
        if (!SlidesTowards(code, from, from + step))
            continue;
        for (int t = from + step; b.codes[t] == kEmpty; t += step)
            Append(b, MakeBoardMove(from, t, code));
    }
}

// A checking knight or slider move that the opponent wins is dropped.
void AppendCheckIfSafe(Board& b, const Mover& m, BoardMove move)
{
    int mover = MovePiece(move), to = MoveTo(move);
    if (EstimateOn(b, mover, to, 0, m.white) < 0 && StaticExchange(b, move) < 0)
        return;
    Append(b, move);
}

} // namespace

int ExchangeEstimate(const Board& b, BoardMove move)
{
    int victim = MoveCaptured(move);
    int kind = MoveKind(move);
    bool white = b.whiteToMove != 0;
    if (victim == kEmpty) {
        if (kind == kWhiteEnPassant || kind == kBlackEnPassant)
            victim = white ? kBlackPawn : kWhitePawn;
        else
            return 2;
    }
    int mover = MovePiece(move);
    return EstimateOn(b, mover, MoveTo(move), ExchangeUnit[victim], white);
}

void AddCapturesOf(Board& b, int victim, bool allowKing, bool promotions)
{
    Mover m(b);
    int target = b.codes[victim];
    int king = m.Code(kWhiteKing);
    int kingSquare = m.white ? b.WhiteKingSquare() : b.BlackKingSquare();
    if (allowKing && AttackDirection[king][victim - kingSquare + 128] == 0 &&
        (b.attacks[victim] & m.OpponentByte()) == 0)
        Append(b, MakeBoardMove(kingSquare, victim, king, target, 0, true));
    int pawn = m.Code(kWhitePawn);
    for (int side : {-1, 1}) {
        int from = victim - m.Forward() + side;
        if (b.codes[from] != pawn)
            continue;
        if (RankOf(victim) == m.LastRank()) {
            if (promotions)
                AppendPromotions(b, m, from, victim, target, true);
        } else {
            Append(b, MakeBoardMove(from, victim, pawn, target, 0, true));
        }
    }
    for (int step : kDirectionStep) {
        int s = victim + step;
        while (b.codes[s] == kEmpty)
            s += step;
        int code = b.codes[s];
        if (m.IsOwnSlider(code) && SlidesTowards(code, s, victim))
            Append(b, MakeBoardMove(s, victim, code, target, 0, true));
    }
    int knight = m.Code(kWhiteKnight);
    for (int step : kKnightSteps)
        if (b.codes[victim + step] == knight)
            Append(b, MakeBoardMove(victim + step, victim, knight, target, 0, true));
}

void AddMovesTo(Board& b, int square)
{
    Mover m(b);
    int pawn = m.Code(kWhitePawn);
    int behind = square - m.Forward();
    if (b.codes[behind] == pawn) {
        if (RankOf(square) == m.LastRank())
            AppendPromotions(b, m, behind, square, 0, true);
        else
            Append(b, MakeBoardMove(behind, square, pawn));
    } else if (b.codes[behind] == kEmpty && RankOf(square) == (m.white ? 3 : 4) &&
               b.codes[behind - m.Forward()] == pawn) {
        Append(b, MakeBoardMove(behind - m.Forward(), square, m.DoubleStepKind()));
    }
    int knight = m.Code(kWhiteKnight);
    for (int step : kKnightSteps)
        if (b.codes[square + step] == knight)
            Append(b, MakeBoardMove(square + step, square, knight));
    for (int step : kDirectionStep) {
        int s = square + step;
        while (b.codes[s] == kEmpty)
            s += step;
        int code = b.codes[s];
        if (m.IsOwnSlider(code) && SlidesTowards(code, s, square))
            Append(b, MakeBoardMove(s, square, code));
    }
}

int GenerateTacticalMoves(Board& b)
{
    PlyState& st = b.Current();
    if (st.checkWeights != 0 && b.ply > 0)
        return GenerateEvasions(b, st.hashMove);
    Mover m(b);
    int first = b.moveCount;
    AddQueenPromotions(b, m);
    AddEnPassant(b, m, st.epSquare);
    AddCapturesOfKinds(b, m, {kWhiteQueen, kWhiteRook, kWhiteBishop, kWhiteKnight, kWhitePawn});
    if (MoveIsNoisy(st.hashMove)) {
        for (int i = first; i < b.moveCount; ++i)
            if (st.moves[i] == st.hashMove) {
                --b.moveCount;
                st.moves[i] = st.moves[b.moveCount];
                break;
            }
    }
    ScoreCaptures(b, first);
    for (BoardMove killer : st.killers)
        if (killer != 0 && killer != st.hashMove && HashMoveFits(b, killer))
            Append(b, killer, 0);
    SortMoves(st, first, b.moveCount);
    Append(b, kQuietStage);
    st.legalCount = b.moveCount;
    return b.moveCount;
}

void GenerateQuietMoves(Board& b)
{
    PlyState& st = b.Current();
    int first = b.moveCount;
    if (b.whiteToMove) {
        GeneratePawnQuiets<true>(b);
        GenerateKnightQuiets<true>(b);
        GenerateBishopQuiets<true>(b);
        GenerateRookQuiets<true>(b);
        GenerateQueenQuiets<true>(b);
        GenerateKingQuiets<true>(b);
    } else {
        GeneratePawnQuiets<false>(b);
        GenerateKnightQuiets<false>(b);
        GenerateBishopQuiets<false>(b);
        GenerateRookQuiets<false>(b);
        GenerateQueenQuiets<false>(b);
        GenerateKingQuiets<false>(b);
    }
    BoardMove hash = st.hashMove;
    bool hashHere = hash != 0 && (!MoveIsNoisy(hash) || MovePromotion(hash) != 0);
    RemoveWhere(b, first, [&](BoardMove e) {
        return (hashHere && e == hash) || (e != 0 && (e == st.killers[0] || e == st.killers[1]));
    });
    int front = first;
    if (b.ply >= 2) {
        for (BoardMove k : b.plies[b.ply - 2].killers) {
            if (k == 0)
                continue;
            for (int j = front; j < b.moveCount; ++j)
                if (st.moves[j] == k) {
                    SwapEntries(st, front, j);
                    ++front;
                    break;
                }
        }
    }
    for (int i = front; i < b.moveCount; ++i)
        st.moveScores[i] += HistoryValue(st.moves[i]);
    for (int pos = front; pos < front + 10 && pos < b.moveCount; ++pos) {
        int best = -1, bestScore = -20000;
        for (int j = pos; j < b.moveCount; ++j)
            if (st.moveScores[j] > bestScore) {
                bestScore = st.moveScores[j];
                best = j;
            }
        if (best > pos)
            SwapEntries(st, pos, best);
    }
    Append(b, 0);
    st.legalCount = b.moveCount;
}

int GenerateEvasions(Board& b, BoardMove excluded)
{
    PlyState& st = b.Current();
    Mover m(b);
    int first = b.moveCount;
    int king = m.white ? b.WhiteKingSquare() : b.BlackKingSquare();
    int kingCode = m.Code(kWhiteKing);
    int checkers[2] = {0, 0}, lineSteps[2] = {0, 0};
    int count = FindCheckers(b, m, king, checkers, lineSteps);
    int ep = st.epSquare;
    if (count == 1) {
        AddCapturesOf(b, checkers[0], false, true);
        if (ep != 0 && checkers[0] == ep - m.Forward())
            AddEnPassant(b, m, ep);
    }
    for (int step : kDirectionStep) {
        int t = king + step;
        int code = b.codes[t];
        if (code != kEmpty && !m.IsEnemy(code))
            continue;
        if ((b.attacks[t] & m.OpponentByte()) != 0)
            continue;
        bool behind = false;
        for (int i = 0; i < count && i < 2; ++i)
            behind = behind || (lineSteps[i] != 0 && step == -lineSteps[i]);
        if (behind)
            continue;
        Append(b, code == kEmpty ? MakeBoardMove(king, t, kingCode) : MakeBoardMove(king, t, kingCode, code, 0, true));
    }
    if (count == 1 && lineSteps[0] != 0) {
        for (int s = king + lineSteps[0]; s != checkers[0]; s += lineSteps[0]) {
            AddMovesTo(b, s);
            if (s == ep)
                AddEnPassant(b, m, ep);
        }
    }
    if (excluded != 0)
        RemoveWhere(b, first, [&](BoardMove e) { return e == excluded; });
    Append(b, 0);
    st.legalCount = b.moveCount;
    return b.moveCount;
}

int GenerateQuiescenceMoves(Board& b)
{
    PlyState& st = b.Current();
    Mover m(b);
    int first = b.moveCount;
    AddQueenPromotions(b, m);
    AddCapturesOfKinds(b, m, {kWhiteQueen, kWhiteRook, kWhiteBishop, kWhiteKnight});
    ScoreCaptures(b, first);
    SortMoves(st, first, b.moveCount);
    int pawns = b.moveCount;
    AddEnPassant(b, m, st.epSquare);
    AddCapturesOfKinds(b, m, {kWhitePawn});
    ScoreCaptures(b, pawns);
    SortMoves(st, pawns, b.moveCount);
    st.legalCount = b.moveCount;
    return b.moveCount;
}

void GenerateQuietChecks(Board& b)
{
    PlyState& st = b.Current();
    Mover m(b);
    int target = m.white ? b.BlackKingSquare() : b.WhiteKingSquare();
    int pawn = m.Code(kWhitePawn), knight = m.Code(kWhiteKnight);
    int first = b.moveCount;

    // Pawn pushes onto a square from which the pawn attacks the king.
    for (int side : {-1, 1}) {
        int t = target - m.Forward() + side;
        if (b.codes[t] != kEmpty)
            continue;
        int from = t - m.Forward();
        if (b.codes[from] == pawn) {
            Append(b, MakeBoardMove(from, t, pawn));
        } else if (b.codes[from] == kEmpty && RankOf(target) == (m.white ? 4 : 3) &&
                   b.codes[from - m.Forward()] == pawn) {
            Append(b, MakeBoardMove(from - m.Forward(), t, m.DoubleStepKind()));
        }
    }
    // Knight jumps onto a knight's distance from the king.
    for (int i = 0; i < b.pieceCount[knight]; ++i) {
        int from = b.pieceSquares[knight * 16 + i];
        for (int step : kKnightSteps) {
            int t = from + step;
            if (b.codes[t] == kEmpty && AttackDirection[knight][target - t + 128] == 0)
                AppendCheckIfSafe(b, m, MakeBoardMove(from, t, knight));
        }
    }
    // Slider moves onto the king's lines, and pieces that would uncover one.
    int candidates[8], candidateSteps[8], candidateCount = 0;
    for (int d = 0; d < 8; ++d) {
        int step = kDirectionStep[d];
        bool diagonal = d < 4;
        int s = target + step;
        for (; b.codes[s] == kEmpty; s += step) {
            for (int e : kDirectionStep) {
                if (e == -step)
                    continue; // towards the king: only empty squares
                int p = s + e;
                while (b.codes[p] == kEmpty)
                    p += e;
                int code = b.codes[p];
                if (!m.IsOwnSlider(code) || !SlidesTowards(code, p, s))
                    continue;
                bool queen = code == m.Code(kWhiteQueen);
                bool fits = queen || code == m.Code(diagonal ? kWhiteBishop : kWhiteRook);
                if (fits)
                    AppendCheckIfSafe(b, m, MakeBoardMove(p, s, code));
            }
        }
        int code = b.codes[s];
        if (!m.Owns(code) || (code == pawn && !diagonal && (step == 16 || step == -16)))
            continue;
        int behind = s + step;
        while (b.codes[behind] == kEmpty)
            behind += step;
        int slider = b.codes[behind];
        bool aims = m.IsOwnSlider(slider) &&
                    (slider == m.Code(kWhiteQueen) || slider == m.Code(diagonal ? kWhiteBishop : kWhiteRook));
        if (aims) {
            candidates[candidateCount] = s;
            candidateSteps[candidateCount] = step;
            ++candidateCount;
        }
    }
    for (int i = 0; i < candidateCount; ++i) {
        int from = candidates[i];
        RemoveWhere(b, first, [&](BoardMove e) { return MoveFrom(e) == from; });
        AddQuietMovesOf(b, m, from, candidateSteps[i]);
    }
    st.legalCount = b.moveCount;
}

} // namespace tarno
