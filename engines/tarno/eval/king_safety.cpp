#include "eval/king_safety.h"

#include <algorithm>
#include <cstdlib>

#include "eval/lookup_tables.h"
#include "eval/piece_terms.h"
#include "eval/square_tables.h"

namespace tarno {

// 0..11 as listed, then 50 more per unit; from 27 on the cap of 1200.
const int KingDangerTable[40] = {
    0, 4, 6, 12, 24, 36, 50, 74, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650,
    700, 750, 800, 850, 900, 950, 1000, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200,
};
const int ShelterTable[8] = {0, 0, 1, 2, 2, 2, 2, 3};
const int StormTable[8] = {0, 3, 2, 2, 1, 0, 0, 3};
const int ShelterPenalty[19] = {0, 20, 50, 80, 110, 130, 150, 160, 170, 180, 190, 200, 210, 220, 230, 240, 250, 260, 270};
const int WingOfFile[8] = {0, 0, 0, 0, 1, 1, 1, 1};

namespace {

// An attacker byte's minor pieces, rooks and pawns (not queen or king).
constexpr AttackWord kMinorRookPawn = 0x7b;

int ByteOf(AttackWord a, bool white) { return static_cast<int>(white ? a & 0xff : (a >> 8) & 0xff); }

} // namespace

int EvaluateKingAttack(Board& b, bool whiteAttacks, bool fullForce)
{
    EvalState& e = b.eval;
    int king = whiteAttacks ? e.blackKingSquare : e.whiteKingSquare;
    int units = fullForce ? KingAttackBase[whiteAttacks ? 1 : 0][king] : 0;
    AttackWord mask = 0;
    int side = whiteAttacks ? 0 : 1;
    int back = whiteAttacks ? 16 : -16; // away from the attacker
    PieceWord defenderBit = whiteAttacks ? kBlackPieceBit : kWhitePieceBit;
    auto weigh = [&](int s, bool front) {
        if (!IsOnBoard(s))
            return;
        AttackWord a = b.attacks[s];
        if (ByteOf(a, whiteAttacks) == 0)
            return;
        units += KingZoneWeight[a & 0xffff][side];
        mask |= a;
        if (front && (b.squares[s] & defenderBit) == 0)
            units += 1;
    };
    bool onBackRank = RankOf(king) == (whiteAttacks ? 7 : 0);
    if (!onBackRank)
        for (int d : {-1, 0, 1})
            weigh(king + back + d, false);
    weigh(king - 1, false);
    weigh(king + 1, false);
    for (int d : {-1, 0, 1})
        weigh(king - back + d, true);
    for (int d : {-1, 0, 1}) {
        int s = king - 2 * back + d;
        if (IsOnBoard(s))
            mask |= b.attacks[s];
    }
    units += AttackerKindsBonus[ByteOf(mask, whiteAttacks)];
    (whiteAttacks ? e.whiteAttackUnits : e.blackAttackUnits) = units;
    return KingDangerTable[std::min(units, 39)];
}

int ShelterAt(Board& b, bool white, int kingSquare, bool store)
{
    EvalState& e = b.eval;
    const PawnEntry& p = e.pawnScratch;
    int k = std::clamp(FileOf(kingSquare), 1, 6);
    int sum = 0;
    for (int f = k - 1; f <= k + 1; ++f)
        sum += white ? ShelterTable[FileField(p.whiteRear, f, 7)] : ShelterTable[7 - FileField(p.blackRear, f, 0)];
    if (WingOfFile[FileOf(e.whiteKingSquare)] != WingOfFile[FileOf(e.blackKingSquare)])
        for (int f = k - 1; f <= k + 1; ++f)
            sum += white ? StormTable[FileField(p.blackFront, f, 7)] : StormTable[7 - FileField(p.whiteFront, f, 0)];
    if (store)
        (white ? e.whiteShelter : e.blackShelter) = sum;
    return ShelterPenalty[sum];
}

void EvaluateShelter(Board& b)
{
    EvalState& e = b.eval;
    int rights = b.Current().castling;
    for (bool white : {true, false}) {
        int divisor = white ? e.blackAttackDivisor : e.whiteAttackDivisor;
        if (divisor > 4)
            continue;
        int m = ShelterAt(b, white, white ? e.whiteKingSquare : e.blackKingSquare, true);
        bool shortRight = (rights & (white ? kWhiteShort : kBlackShort)) != 0;
        bool longRight = (rights & (white ? kWhiteLong : kBlackLong)) != 0;
        int shortSquare = white ? kSquareG1 : kSquareG8;
        int longSquare = white ? MakeSquare(1, 0) : MakeSquare(1, 7);
        if (shortRight && longRight)
            m = std::min((m + ShelterAt(b, white, shortSquare, false)) / 2,
                         (m + ShelterAt(b, white, longSquare, false)) / 2);
        else if (shortRight)
            m = (m + ShelterAt(b, white, shortSquare, false)) / 2;
        else if (longRight)
            m = (m + ShelterAt(b, white, longSquare, false)) / 2;
        if (divisor != 1)
            m /= divisor;
        (white ? e.dynamicWhiteOpening : e.dynamicBlackOpening) -= m;
    }
}

namespace {

void KingZone(Board& b, bool white)
{
    EvalState& e = b.eval;
    const PawnEntry& p = e.pawnScratch;
    int king = white ? e.whiteKingSquare : e.blackKingSquare;
    int colour = white ? 0 : 1;
    std::int32_t& opening = white ? e.whiteOpening : e.blackOpening;
    std::int32_t& endgame = white ? e.whiteEndgame : e.blackEndgame;
    std::int32_t& enemyOpening = white ? e.blackOpening : e.whiteOpening;
    std::int32_t& enemyEndgame = white ? e.blackEndgame : e.whiteEndgame;
    int ownDivisor = white ? e.whiteAttackDivisor : e.blackAttackDivisor;
    int enemyDivisor = white ? e.blackAttackDivisor : e.whiteAttackDivisor;

    for (int step : kDirectionStep) {
        int s = king + step;
        if (!IsOnBoard(s))
            continue;
        bool safe = b.codes[s] == kEmpty && (ByteOf(b.attacks[s], !white) & kMinorRookPawn) == 0;
        endgame += safe ? MobilitySafeEndgame[colour][s] : MobilityUnsafeEndgame[colour][s];
    }
    if (e.material.phase > 0 && (b.Current().castling & (white ? kWhiteCastled : kBlackCastled)))
        opening += 60;
    if (ownDivisor >= 4) {
        int file = FileOf(king);
        int rank = white ? RankOf(king) : 7 - RankOf(king);
        int d = std::abs(file - PawnCentreFile[p.whiteFiles & 0xff]) +
                std::abs(file - PawnCentreFile[p.blackFiles & 0xff]) + std::abs(4 - rank);
        int pieces = white ? e.whitePieceMaterial : e.blackPieceMaterial;
        int penalty = DistancePenalty(d);
        endgame -= pieces == 0 ? penalty * 6 : pieces <= 3 ? penalty * 2 : pieces <= 6 ? penalty : penalty / 2;
    }
    int pressure = white ? e.whiteKingPressure : e.blackKingPressure;
    if (pressure > 0 && enemyDivisor <= 4) {
        // A half-open file for the defender is one where its pawn is backward.
        int units = 0;
        int enemyRook = white ? kBlackRook : kWhiteRook;
        std::uint32_t ownFiles = white ? p.whiteFiles : p.blackFiles;
        std::uint32_t enemyFiles = white ? p.blackFiles : p.whiteFiles;
        std::uint32_t ownBackward = white ? p.whiteBackward : p.blackBackward;
        int kingFile = FileOf(king);
        for (int i = 0; i < b.pieceCount[enemyRook]; ++i) {
            int rookFile = FileOf(b.pieceSquares[enemyRook * 16 + i]);
            int f = kingFile - rookFile;
            if (f < -1 || f > 1 || FileFlag(enemyFiles, rookFile))
                continue;
            if (f == 0) {
                units += 2;
            } else {
                units += 1;
                if ((f == 1 && kingFile >= 4) || (f == -1 && kingFile <= 3))
                    units += 1;
            }
            if (!FileFlag(ownFiles, rookFile))
                units += 2;
            else if (FileFlag(ownBackward, rookFile))
                units += 1;
        }
        int danger = std::min((units + pressure + (white ? e.whiteShelter : e.blackShelter)) / 2, 39);
        enemyOpening += KingDangerTable[danger] / enemyDivisor;
        enemyEndgame += KingDangerTable[danger] / enemyDivisor;
    }
    ChargeThreat(b, white, king, opening, endgame);
}

} // namespace

void EvaluateWhiteKingZone(Board& b) { KingZone(b, true); }
void EvaluateBlackKingZone(Board& b) { KingZone(b, false); }

} // namespace tarno
