#include "board/move_generation.h"

#include <cassert>
#include <initializer_list>

#include "board/attack_tests.h"
#include "board/make_move.h"
#include "eval/piece_tables.h"

namespace tarno {

namespace {

constexpr int kKnightSteps[8] = {-33, -31, -18, -14, 14, 18, 31, 33};

void Append(Board& b, BoardMove move, int score = 0)
{
    assert(b.moveCount < kMoveListSize);
    if (b.moveCount >= kMoveListSize) // a constructed position beyond any legal one
        return;
    PlyState& st = b.Current();
    st.moves[b.moveCount] = move;
    st.moveScores[b.moveCount] = score;
    ++b.moveCount;
}

template <bool White>
struct Side {
    static constexpr int pawn = White ? kWhitePawn : kBlackPawn;
    static constexpr int knight = White ? kWhiteKnight : kBlackKnight;
    static constexpr int bishop = White ? kWhiteBishop : kBlackBishop;
    static constexpr int rook = White ? kWhiteRook : kBlackRook;
    static constexpr int queen = White ? kWhiteQueen : kBlackQueen;
    static constexpr int king = White ? kWhiteKing : kBlackKing;
    static constexpr PieceWord enemyBit = White ? kBlackPieceBit : kWhitePieceBit;
    static constexpr AttackWord opponentByte = White ? 0xff00u : 0xffu;
    static constexpr int forward = White ? 16 : -16;
    static constexpr int promotionKind = White ? kWhitePromotion : kBlackPromotion;
    // Capture steps in generation order: White +15 then +17, Black -17 then -15.
    static constexpr int captureLeft = White ? 15 : -17;
    static constexpr int captureRight = White ? 17 : -15;
};

template <bool White>
bool IsEnemy(const Board& b, int s) { return (b.squares[s] & Side<White>::enemyBit) != 0; }

BoardMove Capture(int from, int to, int piece, int victim)
{
    return MakeBoardMove(from, to, piece, victim, 0, true);
}

template <bool White>
void SliderCaptures(Board& b, int code, int firstDirection, int lastDirection)
{
    for (int i = 0; i < b.pieceCount[code]; ++i) {
        int from = b.pieceSquares[code * 16 + i];
        for (int d = firstDirection; d < lastDirection; ++d) {
            int step = kDirectionStep[d];
            int t = from + step;
            while (b.codes[t] == kEmpty)
                t += step;
            if (IsEnemy<White>(b, t))
                Append(b, Capture(from, t, code, b.codes[t]));
        }
    }
}

template <bool White>
void SliderQuiets(Board& b, int code, int firstDirection, int lastDirection)
{
    for (int i = 0; i < b.pieceCount[code]; ++i) {
        int from = b.pieceSquares[code * 16 + i];
        for (int d = firstDirection; d < lastDirection; ++d) {
            int step = kDirectionStep[d];
            for (int t = from + step; b.codes[t] == kEmpty; t += step)
                Append(b, MakeBoardMove(from, t, code));
        }
    }
}

template <bool White>
void StepCaptures(Board& b, int code, const int (&steps)[8], bool guarded)
{
    for (int i = 0; i < b.pieceCount[code]; ++i) {
        int from = b.pieceSquares[code * 16 + i];
        for (int step : steps) {
            int t = from + step;
            if (IsEnemy<White>(b, t) && (!guarded || (b.attacks[t] & Side<White>::opponentByte) == 0))
                Append(b, Capture(from, t, code, b.codes[t]));
        }
    }
}

template <bool White>
void StepQuiets(Board& b, int code, const int (&steps)[8], bool guarded)
{
    for (int i = 0; i < b.pieceCount[code]; ++i) {
        int from = b.pieceSquares[code * 16 + i];
        for (int step : steps) {
            int t = from + step;
            if (b.codes[t] == kEmpty && (!guarded || (b.attacks[t] & Side<White>::opponentByte) == 0))
                Append(b, MakeBoardMove(from, t, code));
        }
    }
}

// Filters illegal moves from index first on: the last move (with its score)
// takes the slot of a removed one, which is then tested again.
void RemoveIllegal(Board& b, int first)
{
    PlyState& st = b.Current();
    bool white = b.whiteToMove != 0;
    for (int i = first; i < b.moveCount;) {
        bool legal = white ? IsLegalForWhite(b, st.moves[i]) : IsLegalForBlack(b, st.moves[i]);
        if (legal) {
            ++i;
            continue;
        }
        --b.moveCount;
        st.moves[i] = st.moves[b.moveCount];
        st.moveScores[i] = st.moveScores[b.moveCount];
    }
}

template <bool White>
void GenerateFor(Board& b)
{
    b.moveCount = 0;
    GeneratePawnCaptures<White>(b);
    GenerateKnightCaptures<White>(b);
    GenerateBishopCaptures<White>(b);
    GenerateRookCaptures<White>(b);
    GenerateQueenCaptures<White>(b);
    GenerateKingCaptures<White>(b);
    RemoveIllegal(b, 0);
    PlyState& st = b.Current();
    for (int i = 0; i < b.moveCount; ++i) {
        BoardMove m = st.moves[i];
        st.moveScores[i] = White ? CaptureScoreWhite(m, b.attacks[MoveTo(m)]) : CaptureScoreBlack(m, b.attacks[MoveTo(m)]);
    }
    SortMoves(st, 0, b.moveCount);
    int quietStart = b.moveCount;
    GeneratePawnQuiets<White>(b);
    GenerateKnightQuiets<White>(b);
    GenerateBishopQuiets<White>(b);
    GenerateRookQuiets<White>(b);
    GenerateQueenQuiets<White>(b);
    GenerateKingQuiets<White>(b);
    RemoveIllegal(b, quietStart);
    st.legalCount = b.moveCount;
}

int ExchangeScore(BoardMove move, AttackWord target, bool white)
{
    int victim = MoveCaptured(move);
    if (victim == kEmpty)
        return 2;
    int mover = MovePiece(move);
    int v = ExchangeUnit[victim];
    int a = ExchangeUnit[mover];
    std::uint32_t s = (target & 0xffff) - AttackSetBit[mover];
    std::uint16_t entry = ExchangeOutcomeTable[s & 0xffff];
    int e = white ? static_cast<std::int16_t>(entry) >> 4 : entry & 0xf;
    int loss = a + e - 15;
    return loss > 0 ? v - loss : v;
}

} // namespace

template <bool White>
void GeneratePawnCaptures(Board& b)
{
    using S = Side<White>;
    const int code = S::pawn;
    for (int i = 0; i < b.pieceCount[code]; ++i) {
        int from = b.pieceSquares[code * 16 + i];
        bool promoting = RankOf(from) == (White ? 6 : 1);
        if (promoting) {
            int push = from + S::forward;
            if (b.codes[push] == kEmpty)
                Append(b, MakeBoardMove(from, push, S::promotionKind, 0, S::queen, true));
            for (int step : {S::captureLeft, S::captureRight}) {
                int t = from + step;
                if (IsEnemy<White>(b, t))
                    Append(b, MakeBoardMove(from, t, S::promotionKind, b.codes[t], S::queen, true));
            }
        } else {
            for (int step : {S::captureLeft, S::captureRight}) {
                int t = from + step;
                if (IsEnemy<White>(b, t))
                    Append(b, Capture(from, t, code, b.codes[t]));
            }
        }
    }
    int ep = b.Current().epSquare;
    if (ep != 0) {
        int kind = White ? kWhiteEnPassant : kBlackEnPassant;
        // White from ep - 17 then ep - 15, Black from ep + 17 then ep + 15.
        for (int step : {White ? 17 : -17, White ? 15 : -15}) {
            int from = ep - step;
            if (b.codes[from] == code)
                Append(b, MakeBoardMove(from, ep, kind, 0, 0, true));
        }
    }
}

template <bool White>
void GenerateKnightCaptures(Board& b) { StepCaptures<White>(b, Side<White>::knight, kKnightSteps, false); }
template <bool White>
void GenerateBishopCaptures(Board& b) { SliderCaptures<White>(b, Side<White>::bishop, 0, 4); }
template <bool White>
void GenerateRookCaptures(Board& b) { SliderCaptures<White>(b, Side<White>::rook, 4, 8); }
template <bool White>
void GenerateQueenCaptures(Board& b) { SliderCaptures<White>(b, Side<White>::queen, 0, 8); }
template <bool White>
void GenerateKingCaptures(Board& b) { StepCaptures<White>(b, Side<White>::king, kDirectionStep, true); }

template <bool White>
void GeneratePawnQuiets(Board& b)
{
    using S = Side<White>;
    const int code = S::pawn;
    for (int i = 0; i < b.pieceCount[code]; ++i) {
        int from = b.pieceSquares[code * 16 + i];
        int push = from + S::forward;
        int rank = RankOf(from);
        if (b.codes[push] == kEmpty) {
            if (RankOf(push) != (White ? 7 : 0))
                Append(b, MakeBoardMove(from, push, code));
            if (rank == (White ? 1 : 6) && b.codes[push + S::forward] == kEmpty)
                Append(b, MakeBoardMove(from, push + S::forward, White ? kWhiteDoubleStep : kBlackDoubleStep));
        }
        if (rank == (White ? 6 : 1)) {
            const int under[3] = {S::rook, S::bishop, S::knight};
            if (b.codes[push] == kEmpty)
                for (int p : under)
                    Append(b, MakeBoardMove(from, push, S::promotionKind, 0, p, true), -20000);
            for (int step : {S::captureLeft, S::captureRight}) {
                int t = from + step;
                if (IsEnemy<White>(b, t))
                    for (int p : under)
                        Append(b, MakeBoardMove(from, t, S::promotionKind, b.codes[t], p, true), -20000);
            }
        }
    }
}

template <bool White>
void GenerateKnightQuiets(Board& b) { StepQuiets<White>(b, Side<White>::knight, kKnightSteps, false); }
template <bool White>
void GenerateBishopQuiets(Board& b) { SliderQuiets<White>(b, Side<White>::bishop, 0, 4); }
template <bool White>
void GenerateRookQuiets(Board& b) { SliderQuiets<White>(b, Side<White>::rook, 4, 8); }
template <bool White>
void GenerateQueenQuiets(Board& b) { SliderQuiets<White>(b, Side<White>::queen, 0, 8); }

template <bool White>
void GenerateKingQuiets(Board& b)
{
    using S = Side<White>;
    StepQuiets<White>(b, S::king, kDirectionStep, true);
    int rights = b.Current().castling & (White ? (kWhiteShort | kWhiteLong) : (kBlackShort | kBlackLong));
    int home = White ? castlingSetup.whiteKingHome : castlingSetup.blackKingHome;
    if (rights == 0 || (b.attacks[home] & S::opponentByte) != 0)
        return;
    if (CanCastle(b, White, true))
        Append(b, MakeBoardMove(home, White ? kSquareG1 : kSquareG8, White ? kWhiteShortCastling : kBlackShortCastling),
               20000);
    if (CanCastle(b, White, false))
        Append(b, MakeBoardMove(home, White ? kSquareC1 : kSquareC8, White ? kWhiteLongCastling : kBlackLongCastling),
               20000);
}

#define TARNO_GENERATORS(White)                         \
    template void GeneratePawnCaptures<White>(Board&);   \
    template void GenerateKnightCaptures<White>(Board&); \
    template void GenerateBishopCaptures<White>(Board&); \
    template void GenerateRookCaptures<White>(Board&);   \
    template void GenerateQueenCaptures<White>(Board&);  \
    template void GenerateKingCaptures<White>(Board&);   \
    template void GeneratePawnQuiets<White>(Board&);     \
    template void GenerateKnightQuiets<White>(Board&);   \
    template void GenerateBishopQuiets<White>(Board&);   \
    template void GenerateRookQuiets<White>(Board&);     \
    template void GenerateQueenQuiets<White>(Board&);    \
    template void GenerateKingQuiets<White>(Board&);
TARNO_GENERATORS(true)
TARNO_GENERATORS(false)
#undef TARNO_GENERATORS

void GenerateMoves(Board& b)
{
    if (b.whiteToMove)
        GenerateFor<true>(b);
    else
        GenerateFor<false>(b);
}

void SortMoves(PlyState& st, int first, int count)
{
    for (int i = first + 1; i < count; ++i) {
        BoardMove m = st.moves[i];
        int score = st.moveScores[i];
        int j = i;
        while (j > first && st.moveScores[j - 1] < score) {
            st.moves[j] = st.moves[j - 1];
            st.moveScores[j] = st.moveScores[j - 1];
            --j;
        }
        st.moves[j] = m;
        st.moveScores[j] = score;
    }
}

bool IsLegalForWhite(Board& b, BoardMove move)
{
    DoMove(b, move);
    bool legal = ((b.attacks[b.WhiteKingSquare()] >> 8) & 0xff) == 0;
    UndoMove(b, move);
    return legal;
}

bool IsLegalForBlack(Board& b, BoardMove move)
{
    DoMove(b, move);
    bool legal = (b.attacks[b.BlackKingSquare()] & 0xff) == 0;
    UndoMove(b, move);
    return legal;
}

int CaptureScoreWhite(BoardMove move, AttackWord target) { return ExchangeScore(move, target, true); }
int CaptureScoreBlack(BoardMove move, AttackWord target) { return ExchangeScore(move, target, false); }

} // namespace tarno
