#include "eval/eval_tables.h"

#include <algorithm>
#include <cmath>

#include "board/keys.h"
#include "eval/piece_square.h"
#include "frontend/options.h"
#include "frontend/threads.h"
#include "search/search_tables.h"
#include "tt/transposition_table.h"

namespace velsun {

const int materialMg[7] = {0, 600, 3270, 3379, 4728, 9700, 0};
const int materialEg[7] = {0, 972, 3490, 3525, 5795, 10500, 0};

int phaseMap[97];
double phaseScale[97];
int fileSpanOfMask[256];
ScorePair heavyPieceTable[12];
int passerFileTerm[8];
ScorePair knightMobilityValue[16];
ScorePair bishopMobilityValue[16];
ScorePair bishopPawnMobilityValue[16];
ScorePair rookMobilityValue[16];
ScorePair queenMobilityValue[32];
Bitboard wingCentre[2][64];
ScorePair passerOwnKing[9][9];
ScorePair passerEnemyKing[9][9];
ScorePair candidateOwnKing[9][9];
ScorePair candidateEnemyKing[9][9];
ScorePair pawnEndingOwnKing[9][9];
ScorePair pawnEndingEnemyKing[9][9];
ScorePair knightKingProximity[8];
ScorePair kingDanger[256];
int tempo[97];
int pawnMassDistance[17][15];
ScorePair shelterValue[8];
ScorePair stormUnopposed[8];
ScorePair stormBlocked[8];
ScorePair stormOther[8];
ScorePair missingStorm[4];
ScorePair passedBase[9];
ScorePair queenEndingPassed[9];
ScorePair supportedPasser[2][64];
ScorePair candidateValue[2][64];
ScorePair undefendedPawns[16];
int piecePhaseValue[97][7];
int selectivity[26];
int marginTable[24];

namespace {

// king mg: rows from the eighth rank down to the first, files a to h.
const int kingMg[8][8] = {
    {-71, -65, -87, -99, -99, -87, -65, -71},
    {-63, -57, -80, -93, -93, -80, -57, -63},
    {-56, -50, -74, -88, -88, -74, -50, -56},
    {-48, -42, -67, -82, -82, -67, -42, -48},
    {-39, -33, -59, -75, -75, -59, -33, -39},
    {-30, -24, -51, -68, -68, -51, -24, -30},
    {-12, -6, -35, -54, -54, -35, -6, -12},
    {-6, 0, -30, -50, -50, -30, 0, -6},
};

// king eg: rows from the eighth rank down to the first, files a to h.
const int kingEg[8][8] = {
    {-72, -52, -40, -36, -36, -40, -52, -72},
    {-52, -32, -20, -16, -16, -20, -32, -52},
    {-40, -20, -8, -4, -4, -8, -20, -40},
    {-36, -16, -4, 0, 0, -4, -16, -36},
    {-40, -20, -8, -4, -4, -8, -20, -40},
    {-52, -32, -20, -16, -16, -20, -32, -52},
    {-72, -52, -40, -36, -36, -40, -52, -72},
    {-100, -80, -68, -64, -64, -68, -80, -100},
};

// queen mg and eg: rows from the eighth rank down to the first, files a to h.
const int queenGrid[8][8] = {
    {-6, -6, -6, -6, -6, -6, -6, -6},
    {-6, 0, 0, 0, 0, 0, 0, -6},
    {-6, 0, 5, 5, 5, 5, 0, -6},
    {-6, 0, 5, 9, 9, 5, 0, -6},
    {-6, 0, 5, 9, 9, 5, 0, -6},
    {-6, 0, 5, 5, 5, 5, 0, -6},
    {-6, 0, 0, 0, 0, 0, 0, -6},
    {-6, -6, -6, -6, -6, -6, -6, -6},
};

// rook mg: rows from the eighth rank down to the first, files a to h.
const int rookMg[8][8] = {
    {-2, 1, 4, 7, 7, 4, 1, -2},
    {-2, 1, 4, 7, 6, 4, 1, -2},
    {-3, 0, 3, 6, 6, 3, 0, -3},
    {-4, -1, 2, 5, 5, 2, -1, -4},
    {-4, -1, 2, 5, 5, 2, -1, -4},
    {-4, -1, 2, 5, 5, 2, -1, -4},
    {-4, -1, 2, 5, 5, 2, -1, -4},
    {-4, -1, 2, 5, 5, 2, -1, -4},
};

// rook eg: rows from the eighth rank down to the first, files a to h.
const int rookEg[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {2, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 2, 2, 2, 2, 2, 2},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

// bishop mg: rows from the eighth rank down to the first, files a to h.
const int bishopMg[8][8] = {
    {-4, -5, -5, -4, -4, -5, -5, -4},
    {-6, 3, 5, 2, 2, 5, 3, -6},
    {-7, 4, 6, 5, 5, 6, 4, -7},
    {-7, 0, 4, 9, 9, 4, 0, -7},
    {-6, 1, 5, 10, 10, 5, 1, -6},
    {-6, 3, 5, 4, 4, 5, 3, -6},
    {-5, 2, 2, -1, -1, 2, 2, -5},
    {-3, -6, -8, -9, -9, -8, -6, -3},
};

// bishop eg: rows from the eighth rank down to the first, files a to h.
const int bishopEg[8][8] = {
    {-1, -2, -2, -1, -1, -2, -2, -1},
    {-2, 1, 2, 1, 1, 2, 1, -2},
    {-2, 1, 2, 2, 2, 2, 1, -2},
    {-2, 0, 1, 3, 3, 1, 0, -2},
    {-2, 0, 2, 3, 3, 2, 0, -2},
    {-2, 1, 2, 1, 1, 2, 1, -2},
    {-2, 1, 1, 0, 0, 1, 1, -2},
    {-1, -2, -3, -3, -3, -3, -2, -1},
};

// knight mg: rows from the eighth rank down to the first, files a to h.
const int knightMg[8][8] = {
    {-55, -5, -3, -2, -2, -3, -5, -55},
    {-7, -3, 0, 1, 1, 1, -3, -7},
    {-4, 0, 3, 5, 5, 3, 0, -4},
    {-4, 0, 3, 5, 5, 3, 0, -4},
    {-5, -1, 2, 3, 3, 2, -1, -5},
    {-7, -3, -1, 0, 0, -1, -3, -7},
    {-10, -7, -5, -4, -4, -5, -7, -10},
    {-15, -12, -10, -9, -9, -10, -12, -15},
};

const int kingSafetyCurve[128] = {
    0,    1,    3,    6,    11,   17,   25,   34,   44,   55,   68,   81,   96,   112,  129,  147,
    166,  185,  205,  227,  248,  270,  293,  317,  340,  364,  388,  413,  438,  463,  487,  512,
    537,  562,  587,  611,  636,  660,  684,  708,  731,  754,  777,  799,  821,  842,  863,  884,
    904,  924,  943,  962,  980,  998,  1016, 1033, 1049, 1065, 1081, 1096, 1111, 1125, 1139, 1152,
    1165, 1178, 1190, 1201, 1213, 1224, 1234, 1245, 1254, 1264, 1273, 1282, 1291, 1299, 1307, 1314,
    1322, 1329, 1336, 1342, 1349, 1355, 1360, 1366, 1371, 1377, 1382, 1387, 1391, 1396, 1400, 1404,
    1408, 1412, 1415, 1419, 1422, 1425, 1428, 1431, 1434, 1437, 1439, 1442, 1444, 1447, 1449, 1451,
    1453, 1455, 1457, 1459, 1460, 1462, 1464, 1465, 1467, 1468, 1469, 1471, 1472, 1473, 1474, 1475,
};

Bitboard bit(int file, int rank) { return Bitboard{1} << (rank * 8 + file); }

void mobilityTable(ScorePair* table, int entries, int refMg, int refEg, int wMg, int wEg)
{
    for (int i = 0; i < entries; ++i)
        table[i] = makePair(mobilityCurve(i, refMg, wMg) - mobilityCurve(refMg, refMg, wMg),
                            mobilityCurve(i, refEg, wEg) - mobilityCurve(refEg, refEg, wEg));
}

// White's piece-square pair of a type on a square.
ScorePair whitePieceSquare(int type, int sq)
{
    const int f = fileOf(sq), r = rankOf(sq), row = 7 - r;
    switch (type) {
    case 1: {
        if (r == 0 || r == 7)
            return 0;
        static const int A[8] = {-13, -3, 2, 7, 7, 2, -3, -13};
        static const int G[8] = {0, -1, 0, 2, 4, 6, 6, 0};
        static const int E[8] = {1, -1, -3, -5, -5, -3, -1, 1};
        static const int k[8] = {-4, 0, 4, 8, 8, 4, 0, -4};
        return makePair(8 * (A[f] + G[r]) + k[f] * G[r], static_cast<int>(7.0 * (G[r] + E[f]) / 2));
    }
    case 2: {
        int eg = knightMg[row][f];
        if (row == 0 && (f == 0 || f == 7))
            eg = -40;
        return makePair(22 * knightMg[row][f], 10 * eg);
    }
    case 3: return makePair(7 * bishopMg[row][f], 10 * bishopEg[row][f]);
    case 4: return makePair(13 * rookMg[row][f], 16 * rookEg[row][f]);
    case 5: return makePair(5 * queenGrid[row][f], 9 * queenGrid[row][f]);
    case 6: return makePair(8 * kingMg[row][f], 12 * kingEg[row][f]);
    default: return 0;
    }
}

} // namespace

int mobilityCurve(double x, double ref, double w)
{
    const double base = std::sqrt(1.5);
    return static_cast<int>(w * ((std::sqrt(x + 1.5) - base) / ((std::sqrt(ref + 2) - base) - (std::sqrt(ref + 1) - base))));
}

void initEvaluation()
{
    initReductionTables();
    for (int p = 0; p <= 96; ++p)
        phaseScale[p] = 0.95 + p * 0.2 / 96;
    static const double D[9] = {0, 0, 0.43, 1.01, 1.3, 1.5, 1.53, 1.55, 1.57};
    static const int K[9] = {13, 9, 6, 4, 3, 2, 1, 0, 0};
    static const int proximity[8] = {0, 8, 3, 0, -2, -3, -4, -5};
    for (int d = 0; d < 8; ++d)
        knightKingProximity[d] = makePair(proximity[d] * 5, proximity[d] * 2);

    // Derived tables.
    for (int i = 0; i <= 96; ++i)
        phaseMap[i] = i < 33 ? static_cast<int>(i * 38.0 / 32 + 0.499) : static_cast<int>((i - 32) * 58.0 / 64 + 38.499);
    for (int n = 0; n < 256; ++n)
        fileSpanOfMask[n] = n ? (31 - __builtin_clz(n)) - __builtin_ctz(n) + 1 : 0;
    for (int i = 0; i < 12; ++i)
        heavyPieceTable[i] = makePair((i - 1) * -124, (i - 1) * -95);
    static const int passerFile[8] = {60, 20, -20, -60, -60, -20, 20, 60};
    std::copy(passerFile, passerFile + 8, passerFileTerm);
    mobilityTable(knightMobilityValue, 16, 9, 9, 32, 39);
    mobilityTable(bishopMobilityValue, 16, 7, 7, 35, 32);
    mobilityTable(bishopPawnMobilityValue, 16, 8, 8, 15, 17);
    mobilityTable(rookMobilityValue, 16, 6, 6, 20, 35);
    mobilityTable(queenMobilityValue, 32, 9, 14, 30, 20);
    const Bitboard centre = bit(3, 3) | bit(4, 3) | bit(3, 4) | bit(4, 4);
    for (int sq = 0; sq < 64; ++sq) {
        bool queenSide = fileOf(sq) < 4;
        wingCentre[0][sq] = centre | (queenSide ? bit(2, 2) | bit(3, 2) | bit(2, 3) : bit(4, 2) | bit(5, 2) | bit(5, 3));
        wingCentre[1][sq] = centre | (queenSide ? bit(2, 5) | bit(3, 5) | bit(2, 4) : bit(4, 5) | bit(5, 5) | bit(5, 4));
    }
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            const double ii = i * (i - 1.0);
            int own = static_cast<int>(0.5 - 28 * D[j] * ii) + 30 * K[j];
            int enemy = static_cast<int>(0.5 + 72 * D[j] * ii) - 30 * K[j];
            passerOwnKing[i][j] = makePair(0, own);
            passerEnemyKing[i][j] = makePair(0, enemy);
            candidateOwnKing[i][j] = makePair(0, own * 35 / 100);
            candidateEnemyKing[i][j] = makePair(0, enemy * 35 / 100);
            pawnEndingOwnKing[i][j] = makePair(0, static_cast<int>(0.5 - 12 * D[j] * ii));
            pawnEndingEnemyKing[i][j] = makePair(0, static_cast<int>(0.5 + 15 * D[j] * ii));
        }

    for (int i = 0; i < 256; ++i)
        kingDanger[i] = makePair((i < 128 ? kingSafetyCurve[i] : 1476) * options.kingSafety / 10, 0);
    for (int p = 0; p <= 96; ++p)
        tempo[p] = (26 * 96 + p * 91 + 48) / 96;
    for (int n = 0; n <= 16; ++n)
        for (int d = 0; d <= 14; ++d)
            pawnMassDistance[n][d] = static_cast<int>(5 * std::sqrt(static_cast<double>(n)) * d);
    static const int shelter[8] = {0, 30, 25, 10, 5, 0, 0, 0};
    static const int storm[8] = {-2, 0, 0, -4, -12, -40, -13, 0};
    for (int r = 0; r < 8; ++r) {
        shelterValue[r] = makePair(shelter[r] * 8, 0);
        stormUnopposed[r] = makePair(storm[r] * 9, 0);
        stormBlocked[r] = makePair(storm[r] * 7, 0);
        stormOther[r] = makePair(storm[r] * 8, 0);
    }
    for (int k = 0; k <= 3; ++k)
        missingStorm[k] = makePair((3 - k) * storm[0] * 9, 0);
    for (int r = 0; r <= 8; ++r) {
        passedBase[r] = makePair(49 * r * (r - 1), 34 * (r * r + 1));
        queenEndingPassed[r] = makePair(46 * r * (r - 1), 43 * (r * r + 1));
    }
    const ScorePair A = makePair(99, 141), B = makePair(28, 47);
    const ScorePair X[8] = {0, B, B, pairAdd(B, A), pairAdd(B, pairTimes(A, 3)), pairAdd(B, pairTimes(A, 6)),
                            pairAdd(B, pairTimes(A, 10)), 0};
    for (int sq = 0; sq < 64; ++sq)
        for (int colour = 0; colour < 2; ++colour) {
            int r = colour == 0 ? rankOf(sq) : 7 - rankOf(sq);
            supportedPasser[colour][sq] = makePair(mgOf(X[r]) * 4 / 16, egOf(X[r]) * 4 / 16);
            candidateValue[colour][sq] = makePair(mgOf(passedBase[r]) * 35 / 100, egOf(passedBase[r]) * 35 / 100);
        }
    for (int sq = 0; sq < 64; ++sq)
        for (int type = 1; type <= 6; ++type) {
            ScorePair white = whitePieceSquare(type, sq);
            pieceSquareValue[zobristIndex(0, type, sq)] = white;
            pieceSquareValue[zobristIndex(1, type, sq ^ 56)] = pairNegate(white);
        }
    for (int n = 0; n < 16; ++n)
        undefendedPawns[n] = makePair(n * -15, n * -30);
    for (int p = 0; p <= 96; ++p) {
        for (int type = 0; type <= 6; ++type)
            piecePhaseValue[p][type] = (materialEg[type] * 96 + p * (materialMg[type] - materialEg[type])) / 960;
        piecePhaseValue[p][0] = 0;
        piecePhaseValue[p][3] = (materialEg[3] * 96 + 24000 + p * (materialMg[3] - materialEg[3] - 100)) / 960;
        piecePhaseValue[p][6] = 10000;
    }
    const int s = options.selectivity + (requestedThreads >= 4 ? 9 : requestedThreads >= 2 ? 5 : 0);
    for (int i = 0; i < 26; ++i)
        selectivity[i] = std::max(i * i * 10 / s, i);
    for (int i = 0; i < 24; ++i)
        marginTable[i] = i == 0 ? 61 : 61 + 2 * (i - 1) * (i - 1);
    if (tt.searchedSinceClear)
        ttClear();
}

} // namespace velsun
