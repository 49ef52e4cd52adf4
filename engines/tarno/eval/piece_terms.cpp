#include "eval/piece_terms.h"

#include <algorithm>
#include <cstdlib>

#include "eval/king_safety.h"
#include "eval/lookup_tables.h"
#include "eval/piece_tables.h"
#include "eval/square_tables.h"

namespace tarno {

namespace {

const int LowMobilityOpening[4] = {-128, -64, -32, -16};
const int LowMobilityEndgame[4] = {-192, -96, -48, -24};
const int KnightOwnKing[8] = {2, 2, 1, 1, 0, -1, -2, -3};
const int KnightEnemyKing[8] = {3, 3, 2, 1, 0, 0, 0, 0};
const int BishopOwnKing[8] = {2, 2, 1, 1, 0, -1, -2, -3};
const int BishopEnemyKing[8] = {3, 3, 2, 1, 0, 0, 0, 0};
const int RookOwnKing[8] = {3, 3, 2, 1, 0, -1, -2, -3};
const int RookEnemyKing[8] = {4, 4, 3, 2, 1, 0, 0, 0};
const int OpenFileBonus[9] = {0, 40, 30, 20, 10, 4, 0, 0, 0};
constexpr int kKnightSteps[8] = {-33, -31, -18, -14, 14, 18, 31, 33};

int Distance(int a, int b) { return KingDistance[a - b + 128]; }
int ByteOf(AttackWord a, bool white) { return static_cast<int>(white ? a & 0xff : (a >> 8) & 0xff); }
constexpr int kPawnBits = 0x60, kMinorBits = 0x03, kRookBits = 0x18;

// The side's view of the evaluation state.
struct Side {
    Board& b;
    bool white;
    EvalState& e;
    int colour;
    Side(Board& board, bool w) : b(board), white(w), e(board.eval), colour(w ? 0 : 1) {}
    std::int32_t& Opening() { return white ? e.whiteOpening : e.blackOpening; }
    std::int32_t& Endgame() { return white ? e.whiteEndgame : e.blackEndgame; }
    int OwnKing() const { return white ? e.whiteKingSquare : e.blackKingSquare; }
    int EnemyKing() const { return white ? e.blackKingSquare : e.whiteKingSquare; }
    int Rank(int s) const { return white ? RankOf(s) : 7 - RankOf(s); }
    int Enemy(int s) const { return ByteOf(b.attacks[s], !white); }
    int Own(int s) const { return ByteOf(b.attacks[s], white); }
    int Code(int whiteCode) const { return white ? whiteCode : whiteCode + 1; }
    int EnemyCode(int whiteCode) const { return white ? whiteCode + 1 : whiteCode; }
    // Loses the threat value when an enemy piece attacks the square.
    void Threat(int s) { ChargeThreat(b, white, s, Opening(), Endgame()); }
    void Pressure(int s, const int (&own)[8], const int (&enemy)[8])
    {
        (white ? e.whiteKingPressure : e.blackKingPressure) -= own[Distance(s, OwnKing())];
        (white ? e.blackKingPressure : e.whiteKingPressure) += enemy[Distance(s, EnemyKing())];
    }
    void Mobility(int s, bool safe, int& count)
    {
        if (safe) {
            Opening() += MobilitySafeOpening[colour][s];
            Endgame() += MobilitySafeEndgame[colour][s];
            ++count;
        } else {
            Opening() += MobilityUnsafeOpening[colour][s];
            Endgame() += MobilityUnsafeEndgame[colour][s];
        }
    }
};

void Knights(Board& b, bool white)
{
    Side side(b, white);
    EvalState& e = b.eval;
    const PawnEntry& p = e.pawnScratch;
    int code = side.Code(kWhiteKnight);
    int ownPawn = side.Code(kWhitePawn);
    int divisor = white ? e.whiteAttackDivisor : e.blackAttackDivisor;
    int pieces = white ? e.whitePieceMaterial : e.blackPieceMaterial;
    for (int i = 0; i < b.pieceCount[code]; ++i) {
        int s = b.pieceSquares[code * 16 + i];
        int file = FileOf(s), rank = side.Rank(s);
        if (divisor >= 4) {
            int d = std::abs(file - PawnCentreFile[p.whiteFiles & 0xff]) +
                    std::abs(file - PawnCentreFile[p.blackFiles & 0xff]) + std::abs(4 - rank);
            int penalty = DistancePenalty(d);
            side.Endgame() -= pieces <= 3 ? penalty : pieces <= 6 ? penalty / 2 : penalty / 4;
        }
        if (side.Own(s) & kPawnBits) {
            side.Opening() += 12;
            side.Endgame() += 12;
        }
        side.Threat(s);
        if (file >= 2 && file <= 5 && rank >= 4) {
            // The enemy's rearmost pawns beside the knight, in the knight side's ranks.
            auto enemyRear = [&](int f) {
                return white ? FileField(p.blackRear, f, 0) : 7 - FileField(p.whiteRear, f, 7);
            };
            if (enemyRear(file - 1) <= rank && enemyRear(file + 1) <= rank) {
                int behind = white ? -16 : 16;
                int n = (b.codes[s + behind - 1] == ownPawn) + (b.codes[s + behind + 1] == ownPawn);
                side.Opening() += KnightOutpost[side.colour][s] * n;
            }
        }
        side.Pressure(s, KnightOwnKing, KnightEnemyKing);
        int count = 0;
        for (int step : kKnightSteps) {
            int t = s + step;
            if (b.codes[t] != kEmpty)
                continue;
            side.Mobility(t, (side.Enemy(t) & kPawnBits) == 0, count);
        }
        if (count < 4) {
            side.Opening() += LowMobilityOpening[count];
            side.Endgame() += LowMobilityEndgame[count];
        }
        side.Opening() += 2 * count;
        side.Endgame() += 2 * count;
    }
}

void Bishops(Board& b, bool white)
{
    Side side(b, white);
    int code = side.Code(kWhiteBishop);
    int enemyPawn = side.EnemyCode(kWhitePawn);
    // Trapped bishops: h7/a7 with an enemy pawn on g6/b6 (a2/h2 with b3/g3 for Black).
    struct Trap { int bishop, pawn; } traps[2] = {
        {MakeSquare(7, white ? 6 : 1), MakeSquare(6, white ? 5 : 2)},
        {MakeSquare(0, white ? 6 : 1), MakeSquare(1, white ? 5 : 2)}};
    bool ownMove = (b.whiteToMove != 0) == white;
    for (const Trap& t : traps) {
        if (b.codes[t.bishop] != code || b.codes[t.pawn] != enemyPawn)
            continue;
        bool applies = !ownMove || (white ? WhiteCannotWinOutright(b.attacks[t.pawn])
                                          : BlackCannotWinOutright(b.attacks[t.pawn]));
        if (applies) {
            side.Opening() -= 350;
            side.Endgame() -= 350;
        }
    }
    int ownBishop = code, ownQueen = side.Code(kWhiteQueen);
    int enemyRook = side.EnemyCode(kWhiteRook), enemyQueen = side.EnemyCode(kWhiteQueen);
    for (int i = 0; i < b.pieceCount[code]; ++i) {
        int s = b.pieceSquares[code * 16 + i];
        if (side.Own(s) & kPawnBits) {
            side.Opening() += 12;
            side.Endgame() += 12;
        }
        side.Threat(s);
        side.Pressure(s, BishopOwnKing, BishopEnemyKing);
        int count = 0;
        for (int d = 0; d < 4; ++d) {
            int step = kDirectionStep[d];
            for (int t = s + step;; t += step) {
                int c = b.codes[t];
                if (c != kEmpty && c != ownBishop && c != ownQueen && c != enemyRook && c != enemyQueen)
                    break;
                side.Mobility(t, (side.Enemy(t) & kPawnBits) == 0, count);
            }
        }
        if (count < 4) {
            side.Opening() += LowMobilityOpening[count];
            side.Endgame() += LowMobilityEndgame[count];
        }
        side.Opening() += 2 * count;
        side.Endgame() += count;
    }
}

int Rooks(Board& b, bool white)
{
    Side side(b, white);
    EvalState& e = b.eval;
    const PawnEntry& p = e.pawnScratch;
    int code = side.Code(kWhiteRook);
    std::uint32_t ownFiles = white ? p.whiteFiles : p.blackFiles, enemyFiles = white ? p.blackFiles : p.whiteFiles;
    if (b.pieceCount[code] >= 2) {
        int first = b.pieceSquares[code * 16], second = b.pieceSquares[code * 16 + 1];
        if (FileOf(first) == FileOf(second) && (side.Own(first) & kRookBits) && !FileFlag(ownFiles, FileOf(first))) {
            side.Opening() += 30;
            side.Endgame() += 30;
        }
    }
    int ownQueen = side.Code(kWhiteQueen), enemyQueen = side.EnemyCode(kWhiteQueen);
    int seventh = 0;
    for (int i = 0; i < b.pieceCount[code]; ++i) {
        int s = b.pieceSquares[code * 16 + i];
        if (side.Rank(s) == 6 && side.Rank(side.EnemyKing()) == 7)
            ++seventh;
        side.Threat(s);
        side.Pressure(s, RookOwnKing, RookEnemyKing);
        if (e.material.phase < 64) {
            int count = 0;
            for (int d = 4; d < 8; ++d) {
                int step = kDirectionStep[d];
                for (int t = s + step;; t += step) {
                    int c = b.codes[t];
                    if (c != kEmpty && c != code && c != ownQueen && c != enemyQueen)
                        break;
                    side.Mobility(t, (side.Enemy(t) & (kPawnBits | kMinorBits)) == 0, count);
                }
            }
            if (count < 4)
                side.Endgame() += LowMobilityEndgame[count];
            side.Opening() += 2 * count;
            side.Endgame() += count;
        }
        int file = FileOf(s);
        if (!FileFlag(ownFiles, file)) {
            int bonus = OpenFileBonus[std::clamp(e.emptyFiles, 0, 8)];
            side.Opening() += bonus / 2;
            side.Endgame() += bonus / 2;
            if (!FileFlag(enemyFiles, file)) {
                side.Opening() += bonus;
                side.Endgame() += bonus;
            }
        }
    }
    return seventh;
}

} // namespace

void ChargeThreat(const Board& b, bool white, int square, std::int32_t& opening, std::int32_t& endgame)
{
    AttackWord a = b.attacks[square];
    if ((white ? (a >> 8) & 0xff : a & 0xff) == 0)
        return;
    const std::uint8_t* t = PawnThreatTable[a & 0xffff];
    opening -= std::min(8 * t[white ? 1 : 0], 200);
    endgame -= std::min(8 * t[white ? 3 : 2], 300);
}

void EvaluateWhiteKnights(Board& b) { Knights(b, true); }
void EvaluateBlackKnights(Board& b) { Knights(b, false); }
void EvaluateWhiteBishops(Board& b) { Bishops(b, true); }
void EvaluateBlackBishops(Board& b) { Bishops(b, false); }
int EvaluateWhiteRooks(Board& b) { return Rooks(b, true); }
int EvaluateBlackRooks(Board& b) { return Rooks(b, false); }

} // namespace tarno
