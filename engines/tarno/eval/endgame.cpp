#include "eval/endgame.h"

#include <algorithm>
#include <cstdlib>

#include "eval/king_pawn_king.h"
#include "eval/lookup_tables.h"
#include "eval/piece_tables.h"
#include "eval/square_tables.h"

namespace tarno {

const int KingsCloseness[8] = {0, 0, 100, 80, 60, 40, 20, 0};

namespace {

int Distance(int a, int b) { return KingDistance[a - b + 128]; }
bool LightSquareOf(int s) { return LightSquare[0][s] != 0; }
int FirstOf(const Board& b, int code) { return b.pieceSquares[code * 16]; }
std::uint8_t& ScaleOf(EvalState& e, bool white) { return white ? e.material.whiteScale : e.material.blackScale; }
std::int32_t& EndgameOf(EvalState& e, bool white) { return white ? e.whiteEndgame : e.blackEndgame; }
int KingOf(const EvalState& e, bool white) { return white ? e.whiteKingSquare : e.blackKingSquare; }
// A rank counted from the side's own first rank.
int OwnRank(int s, bool white) { return white ? RankOf(s) : 7 - RankOf(s); }
int ByteOf(AttackWord a, bool white) { return static_cast<int>(white ? a & 0xff : (a >> 8) & 0xff); }

bool PasserUnstoppable(const Board& b, int s, bool white)
{
    const EvalState& e = b.eval;
    int t = (white ? !b.whiteToMove : b.whiteToMove) ? 1 : 0;
    if (OwnRank(s, white) == 1)
        s += white ? 16 : -16;
    int q = MakeSquare(FileOf(s), white ? 7 : 0);
    int ownKing = KingOf(e, white), enemyKing = KingOf(e, !white);
    if (Distance(q, enemyKing) > Distance(s, q) + t)
        return true;
    for (int n : {q - 1, q + 1})
        if (Distance(n, ownKing) + t > Distance(n, enemyKing))
            return false;
    return true;
}

} // namespace

bool WhitePasserUnstoppable(const Board& b, int square) { return PasserUnstoppable(b, square, true); }
bool BlackPasserUnstoppable(const Board& b, int square) { return PasserUnstoppable(b, square, false); }

void ScoreKingPawnKing(Board& b, bool white)
{
    EvalState& e = b.eval;
    int pawn = FirstOf(b, white ? kWhitePawn : kBlackPawn);
    int bonus = KingPawnKingBonus(b.whiteToMove != 0, !white, KingOf(e, white), KingOf(e, !white), pawn);
    if (bonus != 0)
        EndgameOf(e, white) += bonus;
    else
        ScaleOf(e, white) = 0;
}

void ScoreBishopRookPawn(Board& b, bool white)
{
    EvalState& e = b.eval;
    int pawn = FirstOf(b, white ? kWhitePawn : kBlackPawn);
    int bishop = FirstOf(b, white ? kWhiteBishop : kBlackBishop);
    int file = FileOf(pawn);
    int q = MakeSquare(file, white ? 7 : 0);
    // The promotion corner's colour: a8 and h1 light, a1 and h8 dark.
    bool wrongBishop = (file == 0 || file == 7) && LightSquareOf(bishop) != LightSquareOf(q);
    if (wrongBishop) {
        int defender = Distance(KingOf(e, !white), q);
        int tempo = (white ? b.whiteToMove : !b.whiteToMove) ? 1 : 0;
        if (defender <= 1 || defender + tempo <= Distance(KingOf(e, white), q))
            ScaleOf(e, white) = 0;
        return;
    }
    ScaleOf(e, white) += 2;
}

void ScoreRookPawnEnding(Board& b, bool white)
{
    EvalState& e = b.eval;
    const PawnEntry& p = e.pawnScratch;
    int pawn = FirstOf(b, white ? kWhitePawn : kBlackPawn);
    int file = FileOf(pawn);
    int a = white ? FileField(p.whiteFront, file, 0) : 7 - FileField(p.blackFront, file, 7);
    int ownKing = KingOf(e, white), enemyKing = KingOf(e, !white);
    std::uint8_t& scale = ScaleOf(e, white);
    auto ahead = [&](int king) {
        return std::abs(FileOf(king) - file) <= 1 && OwnRank(king, white) > OwnRank(pawn, white);
    };
    if (file == 0 || file == 7) {
        int q = MakeSquare(file, white ? 7 : 0);
        scale = 8;
        if (Distance(enemyKing, q) <= 1 || Distance(enemyKing, q) + 1 < Distance(ownKing, q))
            scale = 0;
    } else {
        scale = static_cast<std::uint8_t>(8 * ((ahead(ownKing) ? 1 : 0) + (ahead(enemyKing) ? 0 : 2)));
    }
    if (scale > 0) {
        int fd = std::abs(FileOf(enemyKing) - file);
        if (fd >= 2 && fd + a < 6)
            scale = 1;
    }
}

int ScoreBishopKnightMate(const Board& b, bool white)
{
    const EvalState& e = b.eval;
    int bishop = FirstOf(b, white ? kWhiteBishop : kBlackBishop);
    int defender = KingOf(e, !white);
    int corner = BishopKnightCorner[LightSquareOf(bishop) ? 0 : 1][defender];
    return corner + KingsCloseness[Distance(e.whiteKingSquare, e.blackKingSquare)];
}

void ScoreBishopEnding(Board& b, bool white)
{
    // The White version reads Black's pawns for Black's accumulator; Black's mirrors it.
    EvalState& e = b.eval;
    const PawnEntry& p = e.pawnScratch;
    bool other = !white;
    int ownBishop = FirstOf(b, white ? kWhiteBishop : kBlackBishop);
    int otherBishop = FirstOf(b, other ? kWhiteBishop : kBlackBishop);
    int ownPawn = white ? kWhitePawn : kBlackPawn, otherPawn = other ? kWhitePawn : kBlackPawn;
    std::int32_t& otherEndgame = EndgameOf(e, other);
    if (LightSquareOf(ownBishop) == LightSquareOf(otherBishop)) {
        for (int i = 0; i < b.pieceCount[otherPawn]; ++i)
            if (LightSquareOf(b.pieceSquares[otherPawn * 16 + i]) != LightSquareOf(otherBishop))
                otherEndgame += 20;
        int sign = white ? 1 : -1;
        if (b.material * sign > 0) {
            int surplus = b.pieceCount[ownPawn] - b.pieceCount[otherPawn];
            if (surplus >= 1)
                ScaleOf(e, white) += surplus == 1 ? 2 : surplus == 2 ? 3 : 4;
        }
        return;
    }
    int n = 0;
    constexpr AttackWord kMinors = 0x3;
    for (int i = 0; i < b.pieceCount[ownPawn]; ++i) {
        int s = b.pieceSquares[ownPawn * 16 + i];
        if (ByteOf(b.attacks[s], other) & kMinors)
            otherEndgame += 10;
        int front = s + (white ? 16 : -16);
        int file = FileOf(s);
        int ownFront = white ? FileField(p.whiteFront, file, 0) : FileField(p.blackFront, file, 7);
        int otherFront = white ? FileField(p.blackFront, file, 7) : FileField(p.whiteFront, file, 0);
        bool cannotWin = white ? BlackCannotWinOutright(b.attacks[front]) : WhiteCannotWinOutright(b.attacks[front]);
        bool blocked = front == KingOf(e, other) || front == otherBishop;
        bool beyond = white ? otherFront > RankOf(s) : otherFront < RankOf(s);
        if (RankOf(s) == ownFront && cannotWin && !blocked && beyond)
            ++n;
    }
    for (int i = 0; i < b.pieceCount[otherPawn]; ++i) {
        int s = b.pieceSquares[otherPawn * 16 + i];
        if (LightSquareOf(s) == LightSquareOf(otherBishop))
            otherEndgame += 20;
        AttackWord a = b.attacks[s];
        int defenders = ByteOf(a, other) & (0x60 | kMinors);
        if (defenders != 0)
            otherEndgame += 15;
    }
    static const int caps[5] = {0, 4, 8, 10, 12};
    std::uint8_t& scale = ScaleOf(e, white);
    scale = static_cast<std::uint8_t>(std::min<int>(scale, caps[std::min(n, 4)]));
    std::uint32_t passed = (white ? p.whiteFront : p.blackFront) & 0xff;
    int spread = passed ? HighestBit[passed] - LowestBit[passed] : 0;
    scale = static_cast<std::uint8_t>(std::min(16, scale + spread));
}

void ScorePawnEnding(Board& b)
{
    EvalState& e = b.eval;
    const PawnEntry& p = e.pawnScratch;
    if (BitCount[p.whiteFiles & 0xff] == 1 && e.blackPawnCount == 0)
        ScoreKingPawnKing(b, true);
    if (BitCount[p.blackFiles & 0xff] == 1 && e.whitePawnCount == 0)
        ScoreKingPawnKing(b, false);
    for (bool white : {true, false}) {
        int own = white ? e.whitePawnCount : e.blackPawnCount, other = white ? e.blackPawnCount : e.whitePawnCount;
        if (own <= other)
            continue;
        std::int32_t& endgame = EndgameOf(e, white);
        endgame += 100;
        bool ownPasser = ((white ? p.whiteFront : p.blackFront) & 0xff) != 0;
        bool otherPasser = ((white ? p.blackFront : p.whiteFront) & 0xff) != 0;
        bool otherCandidate = ((white ? p.blackRear : p.whiteRear) & 0xff) != 0;
        if (ownPasser && !otherPasser) {
            endgame += 100;
            if (!otherCandidate)
                endgame += 100;
        }
    }
}

void ScorePawnsAgainstRook(Board& b, bool white)
{
    EvalState& e = b.eval;
    int code = white ? kWhitePawn : kBlackPawn;
    int n = 0;
    for (int i = 0; i < b.pieceCount[code]; ++i) {
        int s = b.pieceSquares[code * 16 + i];
        if (OwnRank(s, white) >= 4 && Distance(s, KingOf(e, white)) <= 2 && PasserUnstoppable(b, s, white)) {
            ++n;
            ScaleOf(e, !white) = 1;
        } else if (b.pieceCount[code] == 1) {
            int defender = KingOf(e, !white);
            if (std::abs(FileOf(defender) - FileOf(s)) <= 1 && OwnRank(defender, white) > OwnRank(s, white))
                EndgameOf(e, !white) += 2000;
        }
    }
    if (n >= 2)
        EndgameOf(e, white) += 200 * n;
}

void ScorePawnsAgainstQueen(Board& b, bool white)
{
    EvalState& e = b.eval;
    int code = white ? kWhitePawn : kBlackPawn;
    int enemyQueen = white ? kBlackQueen : kWhiteQueen;
    int ownPieces = white ? e.whitePieceMaterial : e.blackPieceMaterial;
    for (int i = 0; i < b.pieceCount[code]; ++i) {
        int s = b.pieceSquares[code * 16 + i];
        int f = FileOf(s);
        if (ownPieces == 0) {
            int q = MakeSquare(f, white ? 7 : 0);
            if (b.codes[q] == enemyQueen || q == KingOf(e, !white)) {
                EndgameOf(e, !white) += 100;
                continue;
            }
            if (f == 1 || f == 3 || f == 4 || f == 6)
                continue;
        }
        if (OwnRank(s, white) == 6 && Distance(s, KingOf(e, white)) <= 2 && PasserUnstoppable(b, s, white))
            ScaleOf(e, !white) = 1;
    }
}

void ScoreKnightRookPawn(Board& b, bool white)
{
    EvalState& e = b.eval;
    int s = FirstOf(b, white ? kWhitePawn : kBlackPawn);
    if ((FileOf(s) != 0 && FileOf(s) != 7) || OwnRank(s, white) != 6)
        return;
    int q = MakeSquare(FileOf(s), white ? 7 : 0);
    int defender = KingOf(e, !white);
    bool attacked = (ByteOf(b.attacks[s], !white) & 0x80) != 0;
    if (Distance(q, defender) <= 1 && Distance(q, KingOf(e, white)) >= 2 && attacked)
        ScaleOf(e, white) = 0;
}

void EvaluateEndgame(Board& b)
{
    EvalState& e = b.eval;
    e.whiteEndgame = 0;
    e.blackEndgame = 0;
    int d = Distance(e.whiteKingSquare, e.blackKingSquare);
    std::uint8_t code = e.material.endgameCode;
    if (code & kBlackMopsUp) {
        e.futilityAllowed = false;
        e.blackEndgame = 4 * (KingsCloseness[d] + MopUpEdge[0][e.whiteKingSquare]);
    }
    if (code & kWhiteMopsUp) {
        e.futilityAllowed = false;
        e.whiteEndgame = 4 * (KingsCloseness[d] + MopUpEdge[1][e.blackKingSquare]);
    }
    const PawnEntry& p = e.pawnScratch;
    bool whiteOneFile = BitCount[p.whiteFiles & 0xff] == 1, blackOneFile = BitCount[p.blackFiles & 0xff] == 1;
    switch (code & kEndgameCodeMask) {
    case 1: ScoreKingPawnKing(b, true); break;
    case 2: ScoreKingPawnKing(b, false); break;
    case 3: ScoreBishopRookPawn(b, true); break;
    case 4: ScoreBishopRookPawn(b, false); break;
    case 7: if (whiteOneFile) ScoreBishopRookPawn(b, true); break;
    case 8: if (blackOneFile) ScoreBishopRookPawn(b, false); break;
    case 9:
        ScoreBishopEnding(b, false);
        ScoreBishopEnding(b, true);
        if (blackOneFile) ScoreBishopRookPawn(b, false);
        if (whiteOneFile) ScoreBishopRookPawn(b, true);
        break;
    case 10: ScorePawnEnding(b); break;
    case 11: ScoreRookPawnEnding(b, true); break;
    case 12: ScoreRookPawnEnding(b, false); break;
    case 13:
        e.futilityAllowed = false;
        e.whiteEndgame += 4 * ScoreBishopKnightMate(b, true);
        break;
    case 14:
        e.futilityAllowed = false;
        e.blackEndgame += 4 * ScoreBishopKnightMate(b, false);
        break;
    case 15:
        if (std::abs(e.whitePawnCount - e.blackPawnCount) <= 1) {
            if ((p.whiteFront & 0xff) == 0) e.material.whiteScale -= 4;
            if ((p.blackFront & 0xff) == 0) e.material.blackScale -= 4;
            if ((p.whiteFiles & 0xff) == (p.blackFiles & 0xff)) {
                e.material.whiteScale -= 2;
                e.material.blackScale -= 2;
            }
        }
        break;
    case 16: ScorePawnsAgainstRook(b, false); break;
    case 17: ScorePawnsAgainstRook(b, true); break;
    case 18: ScorePawnsAgainstQueen(b, false); break;
    case 19: ScorePawnsAgainstQueen(b, true); break;
    case 22: ScoreKnightRookPawn(b, true); break;
    case 23: ScoreKnightRookPawn(b, false); break;
    default: break;
    }
}

} // namespace tarno
