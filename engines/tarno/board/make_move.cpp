#include "board/make_move.h"

#include <cassert>

#include "board/position_keys.h"
#include "eval/piece_tables.h"
#include "eval/square_tables.h"

namespace tarno {

namespace {

constexpr int kKnightSteps[8] = {-33, -31, -18, -14, 14, 18, 31, 33};

int KindOf(int code) { return (code - 1) / 2; } // 0 pawn .. 5 king

void XorKeys(PlyState& st, int square, int code)
{
    st.hashLow ^= SquareKeyLow[square * 13 + code];
    st.hashHigh ^= SquareKeyHigh[square * 13 + code];
    if (code == kWhitePawn || code == kBlackPawn) {
        st.pawnHashLow ^= SquareKeyLow[square * 13 + code];
        st.pawnHashHigh ^= SquareKeyHigh[square * 13 + code];
    }
}

std::uint32_t SignaturePart(std::uint32_t signature, bool white)
{
    return white ? signature & 0xfff : (signature >> 16) & 0xfff;
}

std::uint32_t CannotMateFlag(bool white) { return white ? kWhiteCannotMate : kBlackCannotMate; }

// Sets the colour's cannot-mate flag when it has become due.
void SetFlagWhenDue(PlyState& st, bool white)
{
    if (CannotMate(SignaturePart(st.materialSignature, white)))
        st.materialSignature |= CannotMateFlag(white);
}

// Counts, signature step, material and list slot of a piece leaving the board;
// the last piece of the code fills its slot. The square word is the caller's.
void TakeOffList(Board& b, PlyState& st, int code, int index)
{
    int n = b.pieceCount[code];
    st.materialSignature -= MaterialSignatureBit[code][n];
    b.material -= PieceMaterial[code];
    b.pieceCount[code] = n - 1;
    b.pieceTotal -= 1;
    int last = code * 16 + n - 1;
    if (index != last) {
        int square = b.pieceSquares[last];
        b.pieceSquares[index] = square;
        b.squares[square] = (b.squares[square] & kLow20Bits) | static_cast<PieceWord>(index) << kIndexShift;
    }
}

// The reverse of TakeOffList: the piece takes its old slot back and the piece
// that filled it returns to the end of the list.
void PutBackOnList(Board& b, int code, int index, int square, PieceWord word)
{
    int n = b.pieceCount[code];
    int last = code * 16 + n;
    if (index != last) {
        int moved = b.pieceSquares[index];
        b.pieceSquares[last] = moved;
        b.squares[moved] = (b.squares[moved] & kLow20Bits) | static_cast<PieceWord>(last) << kIndexShift;
    }
    b.pieceSquares[index] = square;
    b.squares[square] = (word & kLow20Bits) | static_cast<PieceWord>(index) << kIndexShift;
    b.pieceCount[code] = n + 1;
    b.pieceTotal += 1;
    b.material += PieceMaterial[code];
}

// Appends a new piece to its list (promotion piece, castling king).
void AppendToList(Board& b, PlyState& st, int code, int square)
{
    int n = b.pieceCount[code];
    int index = code * 16 + n;
    b.pieceSquares[index] = square;
    b.squares[square] = PieceFlags[code] | static_cast<PieceWord>(index) << kIndexShift;
    b.pieceCount[code] = n + 1;
    b.pieceTotal += 1;
    st.materialSignature += MaterialSignatureBit[code][n + 1];
    b.material += PieceMaterial[code];
}

// The last piece of the list leaves (the reverse of AppendToList).
void DropLastOfList(Board& b, int code, int square)
{
    b.pieceCount[code] -= 1;
    b.pieceTotal -= 1;
    b.material -= PieceMaterial[code];
    b.squares[square] = 0;
}

int IndexOf(PieceWord word) { return static_cast<int>(word >> kIndexShift); }

// Adds (Add) or removes the own attacks of a piece standing on s.
template <bool Add>
void ApplyOwnAttacks(Board& b, int s, int code)
{
    auto apply = [&b](int t, std::uint32_t w) {
        if (Add)
            b.attacks[t] += w;
        else
            b.attacks[t] -= w;
    };
    std::uint32_t weight = AttackSetBit[code];
    switch (KindOf(code)) {
    case 0:
        if (IsWhiteCode(code)) {
            apply(s + 15, weight);
            apply(s + 17, weight);
        } else {
            apply(s - 15, weight);
            apply(s - 17, weight);
        }
        return;
    case 1:
        for (int step : kKnightSteps)
            apply(s + step, weight);
        return;
    case 5:
        for (int step : kDirectionStep)
            apply(s + step, weight);
        return;
    default:
        break;
    }
    int first = KindOf(code) == 3 ? 4 : 0;  // rooks: directions 4-7
    int last = KindOf(code) == 2 ? 4 : 8;   // bishops: directions 0-3
    for (int d = first; d < last; ++d) {
        std::uint32_t w = weight + (1u << (kRayShift + d));
        int step = kDirectionStep[d];
        int t = s + step;
        for (;;) {
            apply(t, w);
            if (b.codes[t] != kEmpty)
                break;
            t += step;
        }
    }
}

// For every ray passing through s: cut it behind s (Add false) or extend it
// (Add true) up to and including the next occupied square.
template <bool Extend>
void UpdateRaysThrough(Board& b, int s)
{
    std::uint32_t rays = (b.attacks[s] >> kRayShift) & 0xff;
    while (rays != 0) {
        int d = TrailingZeroCount[rays];
        rays &= rays - 1;
        int step = kDirectionStep[d];
        int p = s - step;
        while (b.codes[p] == kEmpty)
            p -= step;
        std::uint32_t w = SliderAttackBit[b.codes[p]] + (1u << (kRayShift + d));
        int t = s + step;
        for (;;) {
            if (Extend)
                b.attacks[t] += w;
            else
                b.attacks[t] -= w;
            if (b.codes[t] != kEmpty)
                break;
            t += step;
        }
    }
}

} // namespace

void AddPiece(Board& b, int square, int code)
{
    b.codes[square] = code;
    UpdateRaysThrough<false>(b, square);
    ApplyOwnAttacks<true>(b, square, code);
    PlyState& st = b.Current();
    st.openingSquareSum += OpeningSquareValue[code][square];
    st.endgameSquareSum += EndgameSquareValue[code][square];
}

void RemovePiece(Board& b, int square)
{
    int code = b.codes[square];
    ApplyOwnAttacks<false>(b, square, code);
    PlyState& st = b.Current();
    st.openingSquareSum -= OpeningSquareValue[code][square];
    st.endgameSquareSum -= EndgameSquareValue[code][square];
    b.codes[square] = kEmpty;
    UpdateRaysThrough<true>(b, square);
}

void MoveAttacksQuiet(Board& b, int from, int to)
{
    int code = b.codes[from];
    RemovePiece(b, from);
    AddPiece(b, to, code);
}

void MoveAttacksCapture(Board& b, int from, int to)
{
    int code = b.codes[from];
    RemovePiece(b, to);
    RemovePiece(b, from);
    AddPiece(b, to, code);
}

void OpenNextPly(Board& b, BoardMove move)
{
    assert(b.ply + 1 < kPlyCount);
    PlyState& prev = b.plies[b.ply];
    prev.movePlayed = move;
    b.ply += 1;
    PlyState& st = b.plies[b.ply];
    st.halfmoveClock = prev.halfmoveClock + 1;
    st.epSquare = 0;
    st.castling = prev.castling;
    st.captured = 0;
    st.checkWeights = 0;
    st.hashHigh = prev.hashHigh;
    st.hashLow = prev.hashLow;
    st.pawnHashHigh = prev.pawnHashHigh;
    st.pawnHashLow = prev.pawnHashLow;
    st.materialSignature = prev.materialSignature;
    st.openingSquareSum = prev.openingSquareSum;
    st.endgameSquareSum = prev.endgameSquareSum;
    st.plyLimit = prev.plyLimit;
    st.noReduction = false;
}

void DoMove(Board& b, BoardMove move)
{
    OpenNextPly(b, move);
    MakeMove(b, move);
}

namespace {

struct CastlingGeometry {
    int rookHome;
    int rookTarget;
    int rookCode;
};

CastlingGeometry GeometryOf(int kind)
{
    switch (kind) {
    case kWhiteShortCastling: return {castlingSetup.whiteShortRookHome, kSquareF1, kWhiteRook};
    case kWhiteLongCastling: return {castlingSetup.whiteLongRookHome, kSquareD1, kWhiteRook};
    case kBlackShortCastling: return {castlingSetup.blackShortRookHome, kSquareF8, kBlackRook};
    default: return {castlingSetup.blackLongRookHome, kSquareD8, kBlackRook};
    }
}

void MakeCastling(Board& b, PlyState& st, BoardMove move)
{
    int from = MoveFrom(move), to = MoveTo(move), king = MovePiece(move);
    bool white = king == kWhiteKing;
    st.castling |= white ? kWhiteCastled : kBlackCastled;
    XorKeys(st, from, king);
    TakeOffList(b, st, king, king * 16);
    RemovePiece(b, from);
    b.squares[from] = 0;
    CastlingGeometry g = GeometryOf(MoveKind(move));
    if (g.rookHome != g.rookTarget) {
        XorKeys(st, g.rookHome, g.rookCode);
        XorKeys(st, g.rookTarget, g.rookCode);
        b.pieceSquares[IndexOf(b.squares[g.rookHome])] = g.rookTarget;
        b.squares[g.rookTarget] = b.squares[g.rookHome];
        b.squares[g.rookHome] = 0;
        MoveAttacksQuiet(b, g.rookHome, g.rookTarget);
    }
    XorKeys(st, to, king);
    AppendToList(b, st, king, to);
    AddPiece(b, to, king);
}

void UndoCastling(Board& b, BoardMove move)
{
    int from = MoveFrom(move), to = MoveTo(move), king = MovePiece(move);
    RemovePiece(b, to);
    DropLastOfList(b, king, to);
    CastlingGeometry g = GeometryOf(MoveKind(move));
    if (g.rookHome != g.rookTarget) {
        b.pieceSquares[IndexOf(b.squares[g.rookTarget])] = g.rookHome;
        b.squares[g.rookHome] = b.squares[g.rookTarget];
        b.squares[g.rookTarget] = 0;
        MoveAttacksQuiet(b, g.rookTarget, g.rookHome);
    }
    b.pieceSquares[king * 16] = from;
    b.squares[from] = PieceFlags[king] | static_cast<PieceWord>(king * 16) << kIndexShift;
    b.pieceCount[king] += 1;
    b.pieceTotal += 1;
    b.material += PieceMaterial[king];
    AddPiece(b, from, king);
}

} // namespace

void MakeMove(Board& b, BoardMove move)
{
    PlyState& st = b.Current();
    int from = MoveFrom(move), to = MoveTo(move), kind = MoveKind(move), piece = MovePiece(move);
    bool whiteMoves = IsWhiteCode(piece);
    b.whiteToMove ^= 1;
    st.castling &= static_cast<std::int32_t>(castlingSetup.castlingMask[from] & castlingSetup.castlingMask[to]);

    if (IsCastlingMove(move)) {
        MakeCastling(b, st, move);
    } else {
        if (MoveCaptured(move) != kEmpty) {
            PieceWord victim = b.squares[to];
            int code = static_cast<int>(victim & 15);
            st.captured = static_cast<std::int32_t>(victim & kLow20Bits);
            st.halfmoveClock = 0;
            XorKeys(st, to, code);
            b.squares[to] = 0;
            st.capturedSlot = IndexOf(victim);
            TakeOffList(b, st, code, IndexOf(victim));
            SetFlagWhenDue(st, IsWhiteCode(code));
            MoveAttacksCapture(b, from, to);
        } else {
            MoveAttacksQuiet(b, from, to);
        }
        if (piece == kWhitePawn || piece == kBlackPawn)
            st.halfmoveClock = 0;
        XorKeys(st, from, piece);
        XorKeys(st, to, piece);
        b.pieceSquares[IndexOf(b.squares[from])] = to;
        b.squares[to] = b.squares[from];
        b.squares[from] = 0;

        switch (kind) {
        case kWhitePromotion:
        case kBlackPromotion: {
            int promotion = MovePromotion(move);
            XorKeys(st, to, piece);
            int index = IndexOf(b.squares[to]);
            b.squares[to] = 0;
            st.pawnSlot = index;
            TakeOffList(b, st, piece, index);
            SetFlagWhenDue(st, whiteMoves);
            RemovePiece(b, to);
            XorKeys(st, to, promotion);
            AppendToList(b, st, promotion, to);
            AddPiece(b, to, promotion);
            if (!CannotMate(SignaturePart(st.materialSignature, whiteMoves)))
                st.materialSignature &= ~CannotMateFlag(whiteMoves);
            break;
        }
        case kWhiteEnPassant:
        case kBlackEnPassant: {
            int victimSquare = kind == kWhiteEnPassant ? to - 16 : to + 16;
            int code = kind == kWhiteEnPassant ? kBlackPawn : kWhitePawn;
            XorKeys(st, victimSquare, code);
            int index = IndexOf(b.squares[victimSquare]);
            b.squares[victimSquare] = 0;
            st.capturedSlot = index;
            TakeOffList(b, st, code, index);
            SetFlagWhenDue(st, !whiteMoves);
            RemovePiece(b, victimSquare);
            break;
        }
        case kWhiteDoubleStep:
            if (b.codes[from + 31] == kBlackPawn || b.codes[from + 33] == kBlackPawn)
                st.epSquare = from + 16;
            break;
        case kBlackDoubleStep:
            if (b.codes[from - 31] == kWhitePawn || b.codes[from - 33] == kWhitePawn)
                st.epSquare = from - 16;
            break;
        default:
            break;
        }
    }

    SetCheckWeights(b);
}

void SetCheckWeights(Board& b)
{
    PlyState& st = b.Current();
    if (b.whiteToMove)
        st.checkWeights = static_cast<std::int32_t>((b.attacks[b.WhiteKingSquare()] >> 8) & 0xff);
    else
        st.checkWeights = static_cast<std::int32_t>(b.attacks[b.BlackKingSquare()] & 0xff);
}

void UndoMove(Board& b, BoardMove move)
{
    const PlyState& st = b.Current();
    int from = MoveFrom(move), to = MoveTo(move), kind = MoveKind(move), piece = MovePiece(move);

    if (IsCastlingMove(move)) {
        UndoCastling(b, move);
    } else {
        switch (kind) {
        case kWhitePromotion:
        case kBlackPromotion: {
            int promotion = MovePromotion(move);
            RemovePiece(b, to);
            DropLastOfList(b, promotion, to);
            PutBackOnList(b, piece, st.pawnSlot, to, PieceFlags[piece]);
            AddPiece(b, to, piece);
            break;
        }
        case kWhiteEnPassant:
        case kBlackEnPassant: {
            int victimSquare = kind == kWhiteEnPassant ? to - 16 : to + 16;
            int code = kind == kWhiteEnPassant ? kBlackPawn : kWhitePawn;
            PutBackOnList(b, code, st.capturedSlot, victimSquare, PieceFlags[code]);
            AddPiece(b, victimSquare, code);
            break;
        }
        default:
            break;
        }
        b.pieceSquares[IndexOf(b.squares[to])] = from;
        b.squares[from] = b.squares[to];
        b.squares[to] = 0;
        if (MoveCaptured(move) != kEmpty) {
            int code = st.captured & 15;
            RemovePiece(b, to);
            AddPiece(b, from, piece);
            PutBackOnList(b, code, st.capturedSlot, to, static_cast<PieceWord>(st.captured));
            AddPiece(b, to, code);
        } else {
            MoveAttacksQuiet(b, to, from);
        }
    }
    b.ply -= 1;
    b.whiteToMove ^= 1;
}

bool IsDrawPosition(const Board& b)
{
    const PlyState& st = b.Current();
    if ((st.materialSignature & kDeadDraw) == kDeadDraw)
        return true;
    int a = st.halfmoveClock;
    if (a <= 3)
        return false;
    // The position text's clock counts only while nothing has reset the clock
    // since that position was set.
    int sinceSet = gameKeyHistory.gamePlyCount + b.ply;
    if (a + (a == sinceSet ? startHalfmoveClock : 0) > 99)
        return true;
    int n = b.ply;
    for (int i = 4; i <= n && i <= a; i += 2) {
        const PlyState& earlier = b.plies[n - i];
        if (earlier.hashHigh == st.hashHigh && earlier.hashLow == st.hashLow)
            return true;
    }
    if (n >= a)
        return false;
    int h = b.plies[0].halfmoveClock;
    for (int i = (n & 1) ? 1 : 2; i <= h; i += 2) {
        int index = gameKeyHistory.gamePlyCount - i;
        if (index < 0)
            break;
        if (gameKeyHistory.high[index] == st.hashHigh && gameKeyHistory.low[index] == st.hashLow)
            return true;
    }
    return false;
}

bool MoveLeadsToDraw(Board& b, BoardMove move)
{
    if (move == 0)
        return false;
    DoMove(b, move);
    bool draw = IsDrawPosition(b);
    UndoMove(b, move);
    return draw;
}

} // namespace tarno
