#include <cstring>

#include "hash.h"
#include "wbthink.h"

namespace zebb {

int BoardStore[152];
int OnBoardStore[152];
namespace {
const bool kOnBoardFilled = [] {
    for (int f = 1; f <= 8; ++f)
        for (int r = 1; r <= 8; ++r) OnBoardStore[10 * f + r + 21] = 1;
    return true;
}();
} // namespace

const int PieceType[13] = {0, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6};
const int PieceValue[13] = {0, 100, 300, 300, 500, 900, 0, 100, 300, 300, 500, 900, 0};

int SideToMove = kWhite;
int XSide = kBlack;
int PawnList[2][9];
int KnightList[2][11];
int BishopList[2][11];
int RookList[2][11];
int QueenList[2][11];
int PieceCount[2][7];
int KingSquare[2];
int PawnMaterial[2];
int PieceMaterial[2];
int QueenSideLost[2];
int KingSideLost[2];
bool Chess960 = false;
bool Chess960FromPosition = false;
bool UciChess960 = false;
int CastleRookSquare[4] = {11, 81, 18, 88};
int EpFile = 0;
std::uint32_t HashKey = 0;
int GamePly = 0;
int TreePly = 0;
int Ply = 1;
std::uint32_t HashHistory[kHistoryLength];
int FiftyHistory[kHistoryLength];
MoveRec MoveStack[kMaxPly * kLevelSize];
int MoveStart[kMaxPly];
int MoveCount[kMaxPly];
MoveRec* CurrentMove[kMaxPly];

std::int16_t StaticEval[kMaxPly];
bool IsPv[kMaxPly];
bool FullWidthQuiesce[kMaxPly];
int DrawStop[kMaxPly];
int ChildDepth[kMaxPly];
int DepthDone[kMaxPly];
bool NullForbidden = false;
int WeakLevel = 0;

int EngineState = 0;
int EngineSide = kBlack;
int MaxDepth[2] = {35, 35};
bool StandardStart = false;
bool BoardRefused = false;
std::string StartFen;
const char* const InitialFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

int* ListOf(int side, int type) {
    switch (type) {
    case Pawn: return PawnList[side];
    case Knight: return KnightList[side];
    case Bishop: return BishopList[side];
    case Rook: return RookList[side];
    default: return QueenList[side];
    }
}

namespace {

std::uint8_t CastleFlags() {
    return static_cast<std::uint8_t>((QueenSideLost[kWhite] << 7) | (KingSideLost[kWhite] << 6) |
                                     (QueenSideLost[kBlack] << 5) | (KingSideLost[kBlack] << 4));
}

void RestoreCastleFlags(std::uint8_t flags) {
    QueenSideLost[kWhite] = (flags >> 7) & 1;
    KingSideLost[kWhite] = (flags >> 6) & 1;
    QueenSideLost[kBlack] = (flags >> 5) & 1;
    KingSideLost[kBlack] = (flags >> 4) & 1;
}

void PushHistories() {
    const int prev = GamePly + TreePly;
    TreePly += 1;
    const int at = GamePly + TreePly;
    HashHistory[at] = HashKey;
    FiftyHistory[at] = FiftyHistory[prev] + 1;
}

int SlotCount(int side, int type) { return type == Pawn ? 8 : PieceCount[side][type]; }

// Finds and clears the slot of the piece on `square`; gives its number.
int TakeSlot(int side, int type, int square) {
    int* list = ListOf(side, type);
    const int n = SlotCount(side, type);
    for (int i = 1; i <= n; ++i)
        if (list[i] == square) {
            list[i] = 0;
            return i;
        }
    return 0;
}

void RookCaptured(int side, int square) {
    if (Chess960) {
        for (int i = 0; i < 4; ++i)
            if (CastleRookSquare[i] == square) {
                if (i % 2 == 0) QueenSideLost[i / 2] = 1;
                else KingSideLost[i / 2] = 1;
            }
        return;
    }
    const int file = FileOf(square);
    const int homeRank = side == kWhite ? 1 : 8;
    if (RankOf(square) != homeRank) return;
    if (file == 1) QueenSideLost[side] = 1;
    else if (file == 8) KingSideLost[side] = 1;
}

} // namespace

void MakeMove(MoveRec& m) {
    const int side = SideToMove;
    const int opp = XSide;
    EpFile = 0;
    PushHistories();
    int& fifty = FiftyHistory[GamePly + TreePly];
    const int from = m.from;
    const int to = m.to;
    const int piece = m.piece;
    const int back = side == kWhite ? 1 : 8;
    switch (KindOf(m)) {
    case KindNormal: {
        const int type = PieceType[piece];
        if (type == Pawn) {
            fifty = 0;
            if (m.promotion == 0) {
                PawnList[side][m.pieceSlot] = to;
                const int advance = RankOf(to) - RankOf(from);
                const int enemyPawn = MakeCode(opp, Pawn);
                if ((advance == 2 || advance == -2) &&
                    (Board[to - 10] == enemyPawn || Board[to + 10] == enemyPawn))
                    EpFile = FileOf(to);
            } else {
                PawnList[side][m.pieceSlot] = 0;
                const int ptype = PieceType[m.promotion];
                const int n = ++PieceCount[side][ptype];
                ListOf(side, ptype)[n] = to;
            }
        } else if (type == King) {
            KingSquare[side] = to;
            QueenSideLost[side] = 1;
            KingSideLost[side] = 1;
        } else {
            ListOf(side, type)[m.pieceSlot] = to;
            if (type == Rook) {
                if (m.pieceSlot == 1) QueenSideLost[side] = 1;
                else KingSideLost[side] = 1;
            }
        }
        if (m.captured != 0) {
            fifty = 0;
            const int victim = m.captured;
            const int vtype = PieceType[victim];
            HashKey ^= Key(victim, to);
            m.capturedSlot = static_cast<std::uint8_t>(TakeSlot(opp, vtype, to));
            if (vtype == Pawn) PawnMaterial[opp] -= 100;
            else PieceMaterial[opp] -= PieceValue[victim];
            if (vtype == Rook) RookCaptured(opp, to);
        }
        if (m.promotion == 0) {
            Board[to] = piece;
            HashKey ^= Key(piece, from) ^ Key(piece, to);
        } else {
            Board[to] = m.promotion;
            HashKey ^= Key(piece, from) ^ Key(m.promotion, to);
            PawnMaterial[side] -= 100;
            PieceMaterial[side] += PieceValue[m.promotion];
        }
        Board[from] = 0;
        break;
    }
    case KindEnPassant: {
        fifty = 0;
        const int victimSquare = 10 * FileOf(to) + (side == kWhite ? 5 : 4);
        const int victim = Board[victimSquare];
        HashKey ^= Key(piece, from) ^ Key(piece, to) ^ Key(victim, victimSquare);
        Board[to] = piece;
        Board[from] = 0;
        Board[victimSquare] = 0;
        PawnList[side][m.pieceSlot] = to;
        m.capturedSlot = static_cast<std::uint8_t>(TakeSlot(opp, Pawn, victimSquare));
        PawnMaterial[opp] -= 100;
        break;
    }
    case KindQueenCastle:
    case KindKingCastle: {
        const bool queenSide = KindOf(m) == KindQueenCastle;
        const int king = MakeCode(side, King);
        const int rook = MakeCode(side, Rook);
        const int kingTo = (queenSide ? 30 : 70) + back;
        const int rookTo = (queenSide ? 40 : 60) + back;
        const int rookStd = (queenSide ? 10 : 80) + back;
        HashKey ^= Key(king, 50 + back) ^ Key(king, kingTo) ^ Key(rook, rookStd) ^ Key(rook, rookTo);
        KingSquare[side] = kingTo;
        QueenSideLost[side] = 1;
        KingSideLost[side] = 1;
        RookList[side][queenSide ? 1 : 2] = rookTo;
        Board[from] = 0;
        Board[CastleRookSquare[2 * side + (queenSide ? 0 : 1)]] = 0;
        Board[kingTo] = king;
        Board[rookTo] = rook;
        break;
    }
    }
    HashKey ^= SideKey;
    SideToMove = opp;
    XSide = side;
    CurrentMove[Ply] = &m;
}

void UnmakeMove(MoveRec& m) {
    SideToMove = XSide;
    XSide = 1 - SideToMove;
    const int side = SideToMove;
    const int opp = XSide;
    const int from = m.from;
    const int to = m.to;
    const int back = side == kWhite ? 1 : 8;
    switch (KindOf(m)) {
    case KindEnPassant: {
        const int victimSquare = 10 * FileOf(to) + (side == kWhite ? 5 : 4);
        Board[from] = m.piece;
        Board[to] = 0;
        Board[victimSquare] = m.captured;
        PawnList[opp][m.capturedSlot] = victimSquare;
        PawnList[side][m.pieceSlot] = from;
        PawnMaterial[opp] += 100;
        break;
    }
    case KindQueenCastle:
    case KindKingCastle: {
        const bool queenSide = KindOf(m) == KindQueenCastle;
        const int rookStart = CastleRookSquare[2 * side + (queenSide ? 0 : 1)];
        KingSquare[side] = from;
        RookList[side][queenSide ? 1 : 2] = rookStart;
        Board[(queenSide ? 30 : 70) + back] = 0;
        Board[(queenSide ? 40 : 60) + back] = 0;
        Board[from] = MakeCode(side, King);
        Board[rookStart] = MakeCode(side, Rook);
        break;
    }
    default: {
        const int type = PieceType[m.piece];
        if (type == King) KingSquare[side] = from;
        else ListOf(side, type)[m.pieceSlot] = from;
        if (m.promotion != 0) {
            const int ptype = PieceType[m.promotion];
            ListOf(side, ptype)[PieceCount[side][ptype]] = 0;
            PieceCount[side][ptype] -= 1;
            PieceMaterial[side] -= PieceValue[m.promotion];
            PawnMaterial[side] += 100;
        }
        if (m.captured != 0) {
            const int vtype = PieceType[m.captured];
            ListOf(opp, vtype)[m.capturedSlot] = to;
            if (vtype == Pawn) PawnMaterial[opp] += 100;
            else PieceMaterial[opp] += PieceValue[m.captured];
        }
        Board[from] = m.piece;
        Board[to] = m.captured;
        break;
    }
    }
    RestoreCastleFlags(m.flags);
    EpFile = m.ep;
    HashKey = HashHistory[GamePly + TreePly];
    TreePly -= 1;
}

void MakeNullMove() {
    const int level = TreePly + 1;
    MoveStart[level] = (level - 1) * kLevelSize;
    MoveRec& m = MoveStack[MoveStart[level]];
    m = MoveRec{};
    m.flags = CastleFlags();
    m.ep = static_cast<std::uint8_t>(EpFile);
    m.pieceSlot = 1;
    MoveCount[level] = 1;
    CurrentMove[Ply] = &m;
    EpFile = 0;
    PushHistories();
    HashKey ^= SideKey;
    SideToMove = XSide;
    XSide = 1 - SideToMove;
}

void UnmakeNullMove() {
    SideToMove = XSide;
    XSide = 1 - SideToMove;
    RestoreCastleFlags(CurrentMove[Ply]->flags);
    EpFile = CurrentMove[Ply]->ep;
    HashKey = HashHistory[GamePly + TreePly];
    TreePly -= 1;
}

void CountMaterial() {
    PawnMaterial[0] = PawnMaterial[1] = PieceMaterial[0] = PieceMaterial[1] = 0;
    for (int sq = 11; sq <= 88; ++sq) {
        const int code = Board[sq];
        if (!OnBoard[sq] || code == 0) continue;
        const int side = SideOf(code);
        if (PieceType[code] == Pawn) PawnMaterial[side] += 100;
        else PieceMaterial[side] += PieceValue[code];
    }
}

std::string BoardToEpd() {
    static const char* const kLetters = " PNBRQKpnbrqk";
    std::string text;
    for (int rank = 8; rank >= 1; --rank) {
        int run = 0;
        for (int file = 1; file <= 8; ++file) {
            const int code = Board[10 * file + rank];
            if (code == 0) {
                ++run;
                continue;
            }
            if (run) text += static_cast<char>('0' + run);
            run = 0;
            text += (code >= 1 && code <= 12) ? kLetters[code] : '?';
        }
        if (run) text += static_cast<char>('0' + run);
        if (rank > 1) text += '/';
    }
    text += SideToMove == kWhite ? " w " : " b ";
    std::string castle;
    if (Chess960) {
        auto letter = [](int square, bool white) {
            return static_cast<char>((white ? 'A' : 'a') + FileOf(square) - 1);
        };
        if (!KingSideLost[kWhite]) castle += letter(CastleRookSquare[1], true);
        if (!QueenSideLost[kWhite]) castle += letter(CastleRookSquare[0], true);
        if (!KingSideLost[kBlack]) castle += letter(CastleRookSquare[3], false);
        if (!QueenSideLost[kBlack]) castle += letter(CastleRookSquare[2], false);
    } else {
        if (!KingSideLost[kWhite]) castle += 'K';
        if (!QueenSideLost[kWhite]) castle += 'Q';
        if (!KingSideLost[kBlack]) castle += 'k';
        if (!QueenSideLost[kBlack]) castle += 'q';
    }
    text += castle.empty() ? "-" : castle;
    if (EpFile == 0) text += " -";
    else {
        text += ' ';
        text += static_cast<char>('a' + EpFile - 1);
        text += SideToMove == kWhite ? '6' : '3';
    }
    return text;
}

std::string IntToText(long long value) { return std::to_string(value); }

int ParseIntInRange(const std::string& text, int low, int high, int defaultValue) {
    if (text.empty()) return defaultValue;
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size()) return defaultValue;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return defaultValue;
        value = value * 10 + (text[i] - '0');
        if (value > 10000000000LL) return defaultValue;
    }
    if (negative) value = -value;
    if (value < low || value > high) return defaultValue;
    return static_cast<int>(value);
}

void ClearPieceLists() {
    std::memset(PawnList, 0, sizeof PawnList);
    std::memset(KnightList, 0, sizeof KnightList);
    std::memset(BishopList, 0, sizeof BishopList);
    std::memset(RookList, 0, sizeof RookList);
    std::memset(QueenList, 0, sizeof QueenList);
    std::memset(PieceCount, 0, sizeof PieceCount);
    KingSquare[0] = KingSquare[1] = 0;
}

void ResetKernel() {
    std::memset(BoardStore, 0, sizeof BoardStore);
    ClearPieceLists();
    PawnMaterial[0] = PawnMaterial[1] = PieceMaterial[0] = PieceMaterial[1] = 0;
    QueenSideLost[0] = QueenSideLost[1] = KingSideLost[0] = KingSideLost[1] = 1;
    Chess960 = Chess960FromPosition = UciChess960 = false;
    CastleRookSquare[0] = 11;
    CastleRookSquare[1] = 81;
    CastleRookSquare[2] = 18;
    CastleRookSquare[3] = 88;
    EpFile = 0;
    SideToMove = kWhite;
    XSide = kBlack;
    HashKey = 0;
    GamePly = TreePly = 0;
    Ply = 1;
    std::memset(HashHistory, 0, sizeof HashHistory);
    std::memset(FiftyHistory, 0, sizeof FiftyHistory);
    std::memset(MoveStack, 0, sizeof MoveStack);
    for (int l = 0; l < kMaxPly; ++l) {
        MoveStart[l] = l > 0 ? (l - 1) * kLevelSize : 0;
        MoveCount[l] = 0;
        CurrentMove[l] = nullptr;
        StaticEval[l] = 0;
        IsPv[l] = FullWidthQuiesce[l] = false;
        DrawStop[l] = ChildDepth[l] = DepthDone[l] = 0;
        Checker[l] = CheckDirection[l] = KnightCheckSquare[l] = KingShadow[l] = 0;
        InCheck[l] = 0;
    }
    std::memset(BestMoveHint, 0, sizeof BestMoveHint);
    std::memset(Killer1, 0, sizeof Killer1);
    std::memset(Killer2, 0, sizeof Killer2);
    std::memset(Killer3, 0, sizeof Killer3);
    std::memset(History, 0, sizeof History);
    std::memset(CheckMask, 0, sizeof CheckMask);
    HistoryMax = 0;
    HistoryShift = 0;
    GenMargin = 0;
    NullForbidden = false;
    WeakLevel = 0;
    EngineState = 0;
    EngineSide = kBlack;
    MaxDepth[0] = MaxDepth[1] = 35;
    StandardStart = false;
    BoardRefused = false;
    StartFen.clear();
}

} // namespace zebb
