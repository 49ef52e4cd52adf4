// The pawn-structure table.
#include <cstring>
#include <vector>

#include "eval.h"
#include "tables.h"

namespace cavore {

PawnStats pawnStats;
int candidateBonus[16];
static int pawnWeight = 256;
static std::vector<PawnEntry> pawnTable;

void initPawnEval()
{
    for (int& v : candidateBonus) v = 0;
    candidateBonus[7] = 26;
    candidateBonus[8] = 77;
    candidateBonus[9] = 154;
    candidateBonus[10] = 256;
    pawnWeight = 256;
    pawnTable.clear();
}

void clearPawnTable()
{
    pawnTable.assign(16384, PawnEntry{});
    pawnStats = {};
}

void probePawns(const Board& b, PawnEntry& out)
{
    if (pawnTable.empty()) clearPawnTable();
    ++pawnStats.probes;
    PawnEntry& e = pawnTable[static_cast<std::uint32_t>(b.pawnKey) & 16383];
    const std::uint32_t high = static_cast<std::uint32_t>(b.pawnKey >> 32);
    if (e.check == high && e.check != 0) {
        ++pawnStats.hits;
        out = e;
        return;
    }
    evaluatePawns(out, b);
    ++pawnStats.evaluations;
    if (e.check == 0) ++pawnStats.emptyStores;
    else ++pawnStats.overwrites;
    out.check = high;
    e = out;
}

void evaluatePawns(PawnEntry& out, const Board& b)
{
    std::memset(&out, 0, sizeof out);
    int mid[2] = {0, 0}, end[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        const int o = s ^ 1;
        const int* own = b.pawnFiles[s];
        const int* enemy = b.pawnFiles[o];
        int fileMask = 0;
        for (const int* p = b.pawnList[s]; *p; ++p) {
            const int sq = *p;
            const int f = colOf(sq);
            const int row = rowOf(sq) ^ rankFlip[s];
            fileMask |= 1 << (f - 4);
            if (row == 5) out.onSecondRank[s] = 1;
            const int adj = own[f - 1] | own[f + 1];
            const int onFile = own[f] | flippedMask[enemy[f]];
            const int enemyAdj = flippedMask[enemy[f - 1]] | flippedMask[enemy[f + 1]];
            const bool isolated = adj == 0;
            bool backward = false;
            if (!isolated && (ranksUpTo[row] & adj) == 0) {
                if (adj & nextRank[row]) {
                    backward = !((enemyAdj & nextTwoRanks[row]) == 0 && (onFile & nextRank[row]) == 0);
                } else {
                    const bool exception = row == 5 && (adj & rankBit[7]) &&
                                           (enemyAdj & (rankBit[6] | rankBit[7] | rankBit[8])) == 0 &&
                                           (onFile & (rankBit[6] | rankBit[7])) == 0;
                    backward = !exception;
                }
            }
            const bool open = (onFile & ranksAbove[row]) == 0;
            bool candidate = false;
            if (open) {
                if ((enemyAdj & ranksAbove[row]) == 0) {
                    out.passedFiles[s] |= static_cast<std::uint8_t>(1 << (f - 4));
                } else {
                    candidate = pawnCountOf[adj & ranksUpTo[row]] >= pawnCountOf[enemyAdj & ranksAbove[row]] &&
                                pawnCountOf[adj & rankBit[row - 1]] >= pawnCountOf[enemyAdj & rankBit[row + 1]];
                }
            }
            if (ranksBelow[row] & own[f]) {
                mid[s] -= 10;
                end[s] -= 20;
            }
            if (isolated) {
                mid[s] -= open ? 20 : 10;
                end[s] -= 20;
            }
            if (backward) {
                mid[s] -= open ? 16 : 8;
                end[s] -= 10;
            }
            if (candidate) {
                const int v = candidateBonus[row];
                mid[s] += (50 * v + 128) / 256 + 5;
                end[s] += (100 * v + 128) / 256 + 10;
            }
        }
        if (pawnCountOf[fileMask] == 1) {
            int f = 4;
            while (!(fileMask & (1 << (f - 4)))) ++f;
            const int lowest = lowestRow[own[f]];
            const int enemyAdj = flippedMask[enemy[f - 1]] | flippedMask[enemy[f + 1]];
            if ((enemyAdj & ranksAbove[lowest]) == 0)
                out.loneFileSquare[s] = static_cast<std::uint8_t>(highestRow[own[f]] << 4 | f);
        }
    }
    out.pawnMid = static_cast<std::int16_t>((mid[0] - mid[1]) * pawnWeight / 256);
    out.pawnEnd = static_cast<std::int16_t>((end[0] - end[1]) * pawnWeight / 256);
}

} // namespace cavore
