#include <cstring>

#include "search.h"
#include "wbthink.h"

namespace zebb {

int GenMargin = 0;
int Checker[kMaxPly];
int CheckDirection[kMaxPly];
int KnightCheckSquare[kMaxPly];
int KingShadow[kMaxPly];
std::uint8_t CheckMask[120];
std::uint8_t InCheck[kMaxPly];
std::uint8_t BestMoveHint[kMaxPly][2];
std::uint8_t Killer1[kMaxPly][2];
std::uint8_t Killer2[kMaxPly][2];
std::uint8_t Killer3[kMaxPly][2];
std::int32_t History[13][120];
std::int32_t HistoryMax = 0;
int HistoryShift = 0;

namespace {

constexpr int kKnightSteps[8] = {-21, -19, -12, -8, 8, 12, 19, 21};
// The square beside the attacked one that a knight on each step also covers.
constexpr int kKnightCover[8] = {-9, -11, 9, 11, -11, -9, 11, 9};
constexpr int kKingSteps[8] = {-11, -9, 9, 11, -10, -1, 1, 10};
constexpr int AttackerOrder[13] = {0, 10, 30, 30, 50, 90, 0, 10, 30, 30, 50, 90, 0};
constexpr int SeeValue[13] = {0, 100, 300, 300, 500, 900, 10000, 100, 300, 300, 500, 900, 10000};
constexpr int AttackBits[13] = {0, 0x100, 0x40, 0x10, 0x20, 0x30, 0, 0x200, 0x40, 0x10, 0x20, 0x30, 0};

struct RelationTable {
    int cells[15][15] = {};
    constexpr RelationTable() {
        for (int dr = -7; dr <= 7; ++dr)
            for (int df = -7; df <= 7; ++df) {
                int bits = 0;
                if (dr != 0 || df != 0) {
                    const int adr = dr < 0 ? -dr : dr;
                    const int adf = df < 0 ? -df : df;
                    const int sr = dr > 0 ? 1 : (dr < 0 ? -1 : 0);
                    const int sf = df > 0 ? 1 : (df < 0 ? -1 : 0);
                    if (adr == adf || dr == 0 || df == 0) {
                        const int step = 10 * sf + sr;
                        for (int i = 0; i < 8; ++i)
                            if (kKingSteps[i] == step) bits |= i + 1;
                        bits |= (adr == adf) ? 0x10 : 0x20;
                    }
                    if ((adr == 1 && adf == 2) || (adr == 2 && adf == 1)) bits |= 0x40;
                    if (dr == -1 && adf == 1) bits |= 0x100;
                    if (dr == 1 && adf == 1) bits |= 0x200;
                }
                cells[dr + 7][df + 7] = bits;
            }
    }
};
constexpr RelationTable kRelation{};

// Bit set of how `square` relates to the king on `king`.
int Relation(int king, int square) {
    return kRelation.cells[RankOf(square) - RankOf(king) + 7][FileOf(square) - FileOf(king) + 7];
}

int LineStep(int relation) { return (relation & 15) ? kKingSteps[(relation & 15) - 1] : 0; }

int Added = 0;
int LevelBase = 0;
int NoDiscoverySquare = 0;

bool GivesCheck(int from, int to, int piece) {
    const int side = SideToMove;
    const int enemyKing = KingSquare[1 - side];
    const int r = Relation(enemyKing, to);
    if ((AttackBits[piece] & r) == 0) {
        const int type = PieceType[piece];
        if (type != Knight && type != Bishop && type != Rook) return false;
        if (from == NoDiscoverySquare) return false;
        if (PieceMaterial[side] - PieceValue[piece] < 300) return false;
        const int q = Relation(enemyKing, from);
        if ((q & 15) == 0 || q == r) return false;
        NoDiscoverySquare = from;
        const int step = LineStep(q);
        int sq = enemyKing + step;
        while (OnBoard[sq] && Board[sq] == 0) sq += step;
        if (sq != from) return false;
        sq += step;
        while (OnBoard[sq] && Board[sq] == 0) sq += step;
        if (!OnBoard[sq]) return false;
        const int behind = Board[sq];
        if (SideOf(behind) != side || (AttackBits[behind] & q) == 0) return false;
        NoDiscoverySquare = 0;
    }
    if (r & 15) {
        const int step = LineStep(r);
        for (int sq = enemyKing + step; sq != to; sq += step)
            if (Board[sq] != 0) return false;
    }
    return true;
}

void AddMove(int from, int to, int promotion, int kind, int slot) {
    const int piece = Board[from];
    const int side = SideToMove;
    if (InCheck[Ply]) {
        const bool kingMove = PieceType[piece] == King;
        if (!kingMove && kind != KindEnPassant && CheckMask[to] != 1) return;
        if (kingMove && (to == KnightCheckSquare[Ply] || to == KingShadow[Ply])) return;
        if (Added < 2 && kind == KindNormal && promotion == 0) {
            const int saved[4] = {Checker[Ply], CheckDirection[Ply], KnightCheckSquare[Ply], KingShadow[Ply]};
            const int target = Board[to];
            Board[to] = piece;
            Board[from] = 0;
            const bool attacked = Attacked(kingMove ? to : KingSquare[side], 1 - side);
            Board[from] = piece;
            Board[to] = target;
            Checker[Ply] = saved[0];
            CheckDirection[Ply] = saved[1];
            KnightCheckSquare[Ply] = saved[2];
            KingShadow[Ply] = saved[3];
            if (attacked) return;
        }
    }
    if (PieceValue[Board[to]] < GenMargin && kind == KindNormal && PieceType[promotion] != Queen) {
        const bool pawnToSeventh = PieceType[piece] == Pawn && (RankOf(to) == 2 || RankOf(to) == 7);
        if (!pawnToSeventh && !GivesCheck(from, to, piece)) return;
    }
    if (Added >= kLevelSize) return;
    MoveRec& m = MoveStack[LevelBase + Added];
    ++Added;
    m.from = static_cast<std::uint8_t>(from);
    m.to = static_cast<std::uint8_t>(to);
    m.promotion = static_cast<std::uint8_t>(promotion);
    m.piece = static_cast<std::uint8_t>(piece);
    m.flags = static_cast<std::uint8_t>((QueenSideLost[kWhite] << 7) | (KingSideLost[kWhite] << 6) |
                                        (QueenSideLost[kBlack] << 5) | (KingSideLost[kBlack] << 4) | kind);
    m.ep = static_cast<std::uint8_t>(EpFile);
    m.capturedSlot = 0;
    m.revisit = 1;
    m.replyFrom = m.replyTo = 0;
    m.pieceSlot = static_cast<std::uint8_t>(slot);
    int score = 0;
    if (kind == KindNormal) {
        const int victim = Board[to];
        m.captured = static_cast<std::uint8_t>(victim);
        if (victim != 0) {
            score = PieceValue[victim] - AttackerOrder[piece];
            if (PieceValue[piece] < PieceValue[victim]) score += 200;
        }
        const int enemyPawn = MakeCode(1 - side, Pawn);
        const bool pawnGuarded = side == kWhite ? (Board[to - 9] == enemyPawn || Board[to + 11] == enemyPawn)
                                                : (Board[to + 9] == enemyPawn || Board[to - 11] == enemyPawn);
        if (pawnGuarded) score = PieceValue[victim] + 85 - PieceValue[piece];
        if (PieceType[promotion] == Queen) score += 710;
    } else if (kind == KindEnPassant) {
        m.captured = static_cast<std::uint8_t>(Board[10 * FileOf(to) + RankOf(from)]);
        score = 90;
    } else {
        m.captured = 0;
        score = 1;
    }
    if (Ply > 1 && CurrentMove[Ply - 1] != nullptr && to == CurrentMove[Ply - 1]->to) score += 242;
    score += History[piece][to] >> HistoryShift;
    if (from == BestMoveHint[Ply][0] && to == BestMoveHint[Ply][1]) score = 2000;
    else if (from == Killer1[Ply][0] && to == Killer1[Ply][1]) score += 220;
    else if (from == Killer2[Ply][0] && to == Killer2[Ply][1]) score += 200;
    else if (from == Killer3[Ply][0] && to == Killer3[Ply][1]) score += 2;
    m.score = score;
}

bool IsEnemy(int code, int side) { return code != 0 && SideOf(code) != side; }

void AddSteps(int from, const int* steps, int count, bool capturesOnly, int slot) {
    const int side = SideToMove;
    for (int i = 0; i < count; ++i) {
        const int to = from + steps[i];
        if (!OnBoard[to]) continue;
        const int code = Board[to];
        if (code == 0) {
            if (!capturesOnly) AddMove(from, to, 0, KindNormal, slot);
        } else if (IsEnemy(code, side)) {
            AddMove(from, to, 0, KindNormal, slot);
        }
    }
}

void AddRays(int from, const int* steps, int count, bool capturesOnly, int slot) {
    const int side = SideToMove;
    for (int i = 0; i < count; ++i) {
        for (int to = from + steps[i]; OnBoard[to]; to += steps[i]) {
            const int code = Board[to];
            if (code == 0) {
                if (!capturesOnly) AddMove(from, to, 0, KindNormal, slot);
                continue;
            }
            if (IsEnemy(code, side)) AddMove(from, to, 0, KindNormal, slot);
            break;
        }
    }
}

void AddPawnTo(int from, int to, bool promotes, bool capturesOnly, int slot) {
    if (!promotes) {
        AddMove(from, to, 0, KindNormal, slot);
        return;
    }
    const int side = SideToMove;
    AddMove(from, to, MakeCode(side, Queen), KindNormal, slot);
    if (capturesOnly) return;
    AddMove(from, to, MakeCode(side, Rook), KindNormal, slot);
    AddMove(from, to, MakeCode(side, Bishop), KindNormal, slot);
    AddMove(from, to, MakeCode(side, Knight), KindNormal, slot);
}

void AddPawnMoves(int s, bool capturesOnly, int slot) {
    const int side = SideToMove;
    const int up = side == kWhite ? 1 : -1;
    const int seventh = side == kWhite ? 7 : 2;
    const int second = side == kWhite ? 2 : 7;
    const bool promotes = RankOf(s) == seventh;
    if (!capturesOnly || promotes) {
        if (Board[s + up] == 0) {
            AddPawnTo(s, s + up, promotes, capturesOnly, slot);
            if (RankOf(s) == second && Board[s + 2 * up] == 0) AddMove(s, s + 2 * up, 0, KindNormal, slot);
        }
    }
    const int caps[2] = {side == kWhite ? -9 : -11, side == kWhite ? 11 : 9};
    for (int c : caps) {
        const int to = s + c;
        if (OnBoard[to] && IsEnemy(Board[to], side)) AddPawnTo(s, to, promotes, capturesOnly, slot);
    }
    const int epRank = side == kWhite ? 5 : 4;
    if (EpFile != 0 && RankOf(s) == epRank && (FileOf(s) == EpFile - 1 || FileOf(s) == EpFile + 1))
        AddMove(s, EpFile * 10 + (side == kWhite ? 6 : 3), 0, KindEnPassant, slot);
}

void AddStandardCastling() {
    const int side = SideToMove;
    const int opp = XSide;
    const int b = side == kWhite ? 1 : 8;
    const int king = KingSquare[side];
    if (!QueenSideLost[side] && Board[20 + b] == 0 && Board[30 + b] == 0 && Board[40 + b] == 0 &&
        !Attacked(40 + b, opp) && !Attacked(30 + b, opp))
        AddMove(king, 30 + b, 0, KindQueenCastle, 1);
    if (!KingSideLost[side] && Board[60 + b] == 0 && Board[70 + b] == 0 && !Attacked(60 + b, opp) &&
        !Attacked(70 + b, opp))
        AddMove(king, 70 + b, 0, KindKingCastle, 1);
}

bool Chess960CastleFree(bool queenSide) {
    const int side = SideToMove;
    const int opp = XSide;
    const int b = side == kWhite ? 1 : 8;
    const int king = KingSquare[side];
    const int rookSquare = CastleRookSquare[2 * side + (queenSide ? 0 : 1)];
    const int rookTarget = (queenSide ? 40 : 60) + b;
    const int kingTarget = (queenSide ? 30 : 70) + b;
    if (Board[rookSquare] != MakeCode(side, Rook)) return false;
    if (rookSquare != rookTarget) {
        const int step = rookTarget > rookSquare ? 10 : -10;
        for (int sq = rookSquare + step;; sq += step) {
            if (Board[sq] != 0 && sq != king) return false;
            if (sq == rookTarget) break;
        }
    }
    if (king != kingTarget) {
        const int step = kingTarget > king ? 10 : -10;
        for (int sq = king + step;; sq += step) {
            if (Board[sq] != 0 && sq != rookSquare) return false;
            if (Attacked(sq, opp)) return false;
            if (sq == kingTarget) break;
        }
    }
    return true;
}

void AddChess960Castling() {
    const int side = SideToMove;
    const int king = KingSquare[side];
    if (!QueenSideLost[side] && Chess960CastleFree(true))
        AddMove(king, CastleRookSquare[2 * side], 0, KindQueenCastle, 1);
    if (!KingSideLost[side] && Chess960CastleFree(false))
        AddMove(king, CastleRookSquare[2 * side + 1], 0, KindKingCastle, 1);
}

} // namespace

void GenerateMoves(bool capturesOnly) {
    if (InCheck[Ply]) SetCheckMask();
    const int level = TreePly + 1;
    MoveStart[level] = (level - 1) * kLevelSize;
    LevelBase = MoveStart[level];
    Added = 0;
    NoDiscoverySquare = 0;
    const int side = SideToMove;
    AddSteps(KingSquare[side], kKingSteps, 8, capturesOnly, 1);
    if (!capturesOnly && GenMargin < 100 && !InCheck[Ply]) {
        if (Chess960) AddChess960Castling();
        else AddStandardCastling();
    }
    for (int i = 1; i <= PieceCount[side][Knight]; ++i)
        if (KnightList[side][i]) AddSteps(KnightList[side][i], kKnightSteps, 8, capturesOnly, i);
    for (int i = 1; i <= PieceCount[side][Bishop]; ++i)
        if (BishopList[side][i]) AddRays(BishopList[side][i], kKingSteps, 4, capturesOnly, i);
    for (int i = 1; i <= PieceCount[side][Rook]; ++i)
        if (RookList[side][i]) AddRays(RookList[side][i], kKingSteps + 4, 4, capturesOnly, i);
    for (int i = 1; i <= PieceCount[side][Queen]; ++i)
        if (QueenList[side][i]) AddRays(QueenList[side][i], kKingSteps, 8, capturesOnly, i);
    for (int i = 1; i <= 8; ++i)
        if (PawnList[side][i]) AddPawnMoves(PawnList[side][i], capturesOnly, i);
    MoveCount[level] = Added;
}

void SetCheckMask() {
    std::memset(CheckMask, 0, sizeof CheckMask);
    KingShadow[Ply] = 0;
    const int checker = Checker[Ply];
    const int d = CheckDirection[Ply];
    if (d == 0) {
        CheckMask[checker] = 1;
        return;
    }
    const int k = KingSquare[SideToMove];
    if (k + d != checker) KnightCheckSquare[Ply] = k + d;
    if (OnBoard[k - d]) KingShadow[Ply] = k - d;
    for (int sq = k + d;; sq += d) {
        CheckMask[sq] = 1;
        if (sq == checker || !OnBoard[sq]) break;
    }
}

bool Attacked(int square, int side) {
    KnightCheckSquare[Ply] = 0;
    const int pawn = MakeCode(side, Pawn);
    const int pawnFrom[2] = {side == kWhite ? square - 11 : square - 9, side == kWhite ? square + 9 : square + 11};
    for (int p : pawnFrom)
        if (Board[p] == pawn) {
            Checker[Ply] = p;
            CheckDirection[Ply] = 0;
            return true;
        }
    const int king = MakeCode(side, King);
    for (int d : kKingSteps)
        if (Board[square + d] == king) {
            Checker[Ply] = square + d;
            CheckDirection[Ply] = 0;
            return true;
        }
    if (PieceMaterial[side] == 0) return false;
    const int knight = MakeCode(side, Knight);
    for (int i = 0; i < 8; ++i)
        if (Board[square + kKnightSteps[i]] == knight) {
            Checker[Ply] = square + kKnightSteps[i];
            KnightCheckSquare[Ply] = square + kKnightCover[i];
            CheckDirection[Ply] = 0;
            return true;
        }
    const int bishop = MakeCode(side, Bishop);
    const int rook = MakeCode(side, Rook);
    const int queen = MakeCode(side, Queen);
    for (int i = 0; i < 8; ++i) {
        if (i == 4 && PieceMaterial[side] < 500) return false;
        const int d = kKingSteps[i];
        int sq = square + d;
        while (OnBoard[sq] && Board[sq] == 0) sq += d;
        if (!OnBoard[sq]) continue;
        const int code = Board[sq];
        if (code == queen || code == (i < 4 ? bishop : rook)) {
            Checker[Ply] = sq;
            CheckDirection[Ply] = d;
            return true;
        }
    }
    return false;
}

namespace {
void InsertAscending(int* list, int& n, int value, int keepFirst) {
    int i = n;
    while (i > keepFirst && list[i - 1] > value) {
        list[i] = list[i - 1];
        --i;
    }
    list[i] = value;
    ++n;
}
} // namespace

bool SeeLoses(int from, int to) {
    const int mover = Board[from];
    const int victim = Board[to];
    const int side = SideToMove;
    const int opp = XSide;
    if (SeeValue[mover] <= SeeValue[victim]) return false;
    if (PieceMaterial[side] == 0 || PawnMaterial[opp] == 0) return false;
    if (PieceType[victim] != Pawn && PieceMaterial[opp] == PieceValue[victim]) return false;
    int own[40], theirs[40];
    int nOwn = 0, nTheirs = 0;
    own[nOwn++] = SeeValue[mover];
    theirs[nTheirs++] = SeeValue[victim];
    Board[from] = 0;
    auto add = [&](int code) {
        if (SideOf(code) == side) InsertAscending(own, nOwn, SeeValue[code], 1);
        else InsertAscending(theirs, nTheirs, SeeValue[code], 1);
    };
    if (Board[to - 11] == WPawn) add(WPawn);
    if (Board[to + 9] == WPawn) add(WPawn);
    if (Board[to - 9] == BPawn) add(BPawn);
    if (Board[to + 11] == BPawn) add(BPawn);
    for (int d : kKnightSteps) {
        const int code = Board[to + d];
        if (PieceType[code] == Knight) add(code);
    }
    for (int i = 0; i < 8; ++i) {
        const int d = kKingSteps[i];
        const bool diagonal = i < 4;
        for (int sq = to + d; OnBoard[sq]; sq += d) {
            const int code = Board[sq];
            if (code == 0) continue;
            const int type = PieceType[code];
            if (type == Pawn && diagonal) {
                const bool attacksTo = SideOf(code) == kWhite ? (sq == to - 11 || sq == to + 9)
                                                              : (sq == to - 9 || sq == to + 11);
                if (attacksTo) continue;
                break;
            }
            if (type == Queen || (diagonal && type == Bishop) || (!diagonal && type == Rook)) {
                add(code);
                continue;
            }
            if (type == King && sq == to + d) add(code);
            break;
        }
    }
    Board[from] = mover;
    if (PieceType[victim] != Pawn && nTheirs - 1 <= 1) return false;
    // Swap list: gain[d] is the balance for the side that captures at step d.
    int gain[80];
    int depth = 0;
    gain[0] = theirs[0];
    int onSquare = own[0];
    int iOwn = 1, iTheirs = 1;
    bool theirTurn = true;
    while (true) {
        if (theirTurn ? iTheirs >= nTheirs : iOwn >= nOwn) break;
        ++depth;
        gain[depth] = onSquare - gain[depth - 1];
        onSquare = theirTurn ? theirs[iTheirs++] : own[iOwn++];
        theirTurn = !theirTurn;
    }
    while (depth > 0) {
        if (gain[depth] > -gain[depth - 1]) gain[depth - 1] = -gain[depth];
        --depth;
    }
    return gain[0] < 0;
}

namespace {
int ScoreOf(int offset) { return LevelMoves()[offset - 1].score; }
int LevelCount() { return MoveCount[TreePly + 1]; }
} // namespace

void SortMoves(int* list, int n) {
    const int count = LevelCount();
    const int last = n < count - 1 ? n : count - 1;
    for (int i = 1; i <= last; ++i) {
        int best = i + 1;
        for (int j = i + 2; j <= count; ++j)
            if (ScoreOf(list[j]) > ScoreOf(list[best])) best = j;
        if (ScoreOf(list[best]) > ScoreOf(list[i])) MoveToFront(list, i, best);
    }
}

void SortPositive(int* list) {
    const int count = LevelCount();
    for (int i = 1; i <= count - 1; ++i) {
        int best = i;
        for (int j = i + 1; j <= count; ++j)
            if (ScoreOf(list[j]) > ScoreOf(list[best])) best = j;
        if (ScoreOf(list[best]) <= 0) return;
        const int t = list[i];
        list[i] = list[best];
        list[best] = t;
    }
}

void PickBest(int* list, int i) {
    const int count = LevelCount();
    for (int j = i + 1; j <= count; ++j)
        if (ScoreOf(list[j]) > ScoreOf(list[i])) MoveToFront(list, i, j);
}

void MoveToFront(int* list, int i, int j) {
    const int moved = list[j];
    for (int k = j; k > i; --k) list[k] = list[k - 1];
    list[i] = moved;
}

namespace {

std::string SquareText(int sq) {
    std::string text;
    text += static_cast<char>('a' + FileOf(sq) - 1);
    text += static_cast<char>('0' + RankOf(sq));
    return text;
}

} // namespace

std::string CastlingText(int from, int to) {
    const bool queenSide = to < from;
    if (UciMode) {
        // UCI: the king's move, or the king taking its own rook where the
        // interface plays Chess960 or the position needs that form.
        const int side = RankOf(from) == 1 ? kWhite : kBlack;
        if (UciChess960 || Chess960) return SquareText(from) + SquareText(CastleRookSquare[2 * side + (queenSide ? 0 : 1)]);
        return SquareText(from) + SquareText(10 * (queenSide ? 3 : 7) + RankOf(from));
    }
    if (Chess960 && Chess960FromPosition) return queenSide ? "O-O-O" : "O-O";
    return SquareText(from) + SquareText(to);
}

std::string MoveToText(const MoveRec& m) {
    if (m.from == 0) return "0000";
    if (KindOf(m) == KindQueenCastle || KindOf(m) == KindKingCastle) return CastlingText(m.from, m.to);
    std::string text = SquareText(m.from) + SquareText(m.to);
    if (m.promotion) text += " pnbrqk"[PieceType[m.promotion]];
    return text;
}

std::uint64_t Perft(int depth) {
    if (depth <= 0) return 1;
    Ply = TreePly + 1;
    const int side = SideToMove;
    InCheck[Ply] = Attacked(KingSquare[side], XSide) ? 1 : 0;
    GenerateMoves(false);
    const int level = TreePly + 1;
    const int base = MoveStart[level];
    const int count = MoveCount[level];
    std::uint64_t nodes = 0;
    for (int i = 0; i < count; ++i) {
        MoveRec& m = MoveStack[base + i];
        Ply = level;
        MakeMove(m);
        if (!Attacked(KingSquare[side], SideToMove)) nodes += depth == 1 ? 1 : Perft(depth - 1);
        Ply = level;
        UnmakeMove(m);
    }
    return nodes;
}

} // namespace zebb
