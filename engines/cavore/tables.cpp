#include "tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace cavore {

int attackBitsTable[239];
int stepOfTable[239];
int sliderStepTable[239];
int kingDistanceTable[239];
int stepBitsTable[35];
int toSquare64[256];
int lastRank[256];
int typeIndex[256];
int kindIndex[256];
const int* stepList[256];
int pieceValue[256];
int rankBit[16], ranksBelow[16], ranksUpTo[16], ranksAbove[16], ranksFrom[16];
int nextRank[16], nextTwoRanks[16], nextThreeRanks[16];
int lowestRow[256], highestRow[256], pawnCountOf[256], flippedMask[256];

const int knightSteps[9] = {-33, -31, -18, -14, 14, 18, 31, 33, 0};
const int bishopSteps[5] = {-17, -15, 15, 17, 0};
const int rookSteps[5] = {-16, -1, 1, 16, 0};
const int kingSteps[9] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};

void initSquareTables()
{
    for (int sq = 0; sq < 256; ++sq) {
        toSquare64[sq] = onBoard(sq) ? sq64Of(sq) : -1;
        lastRank[sq] = onBoard(sq) && (rowOf(sq) == 4 || rowOf(sq) == 11) ? 1 : 0;
    }
}

void initPieceTables()
{
    for (int c = 0; c < 256; ++c) {
        typeIndex[c] = -1;
        kindIndex[c] = -1;
        stepList[c] = nullptr;
    }
    for (int t = 0; t < 12; ++t) {
        const int c = pieceCode[t];
        typeIndex[c] = t;
        kindIndex[c] = t / 2;
        switch (t / 2) {
        case 1: stepList[c] = knightSteps; break;
        case 2: stepList[c] = bishopSteps; break;
        case 3: stepList[c] = rookSteps; break;
        case 4:
        case 5: stepList[c] = kingSteps; break;
        default: break;
        }
    }
}

void initPawnFileTables()
{
    for (int row = 0; row < 16; ++row) {
        rankBit[row] = row >= 4 && row <= 11 ? 1 << (row - 4) : 0;
    }
    for (int row = 0; row < 16; ++row) {
        ranksBelow[row] = rankBit[row] ? rankBit[row] - 1 : 0;
        ranksUpTo[row] = ranksBelow[row] | rankBit[row];
        ranksAbove[row] = ranksUpTo[row] ^ 255;
        ranksFrom[row] = ranksAbove[row] | rankBit[row];
        nextRank[row] = row + 1 < 16 ? rankBit[row + 1] : 0;
        nextTwoRanks[row] = nextRank[row] | (row + 2 < 16 ? rankBit[row + 2] : 0);
        nextThreeRanks[row] = nextTwoRanks[row] | (row + 3 < 16 ? rankBit[row + 3] : 0);
    }
    for (int m = 0; m < 256; ++m) {
        lowestRow[m] = 11;
        highestRow[m] = 4;
        pawnCountOf[m] = 0;
        flippedMask[m] = 0;
        bool any = false;
        for (int bit = 0; bit < 8; ++bit) {
            if (!(m & (1 << bit))) continue;
            if (!any) lowestRow[m] = bit + 4;
            any = true;
            highestRow[m] = bit + 4;
            ++pawnCountOf[m];
            // row r -> r ^ 15: bit b (row b + 4) -> row 11 - b, bit 7 - b
            flippedMask[m] |= 1 << (7 - bit);
        }
    }
}

void initPieceValues()
{
    for (int c = 0; c < 256; ++c) pieceValue[c] = -1;
    pieceValue[0] = 0;
    pieceValue[Edge] = 0;
    static const int values[6] = {100, 325, 335, 500, 1000, 10000};
    for (int t = 0; t < 12; ++t) pieceValue[pieceCode[t]] = values[t / 2];
}

void initKingDistance()
{
    for (int i = 0; i < 239; ++i) kingDistanceTable[i] = -1;
    for (int a = 0; a < 256; ++a) {
        if (!onBoard(a)) continue;
        for (int b = 0; b < 256; ++b) {
            if (!onBoard(b)) continue;
            kingDistanceTable[a - b + 119] = std::max(std::abs(rowOf(a) - rowOf(b)), std::abs(colOf(a) - colOf(b)));
        }
    }
}

void initAttackTables()
{
    std::memset(attackBitsTable, 0, sizeof attackBitsTable);
    std::memset(stepOfTable, 0, sizeof stepOfTable);
    std::memset(sliderStepTable, 0, sizeof sliderStepTable);
    std::memset(stepBitsTable, 0, sizeof stepBitsTable);
    attackBitsTable[15 + 119] |= WhitePawnBit;
    attackBitsTable[17 + 119] |= WhitePawnBit;
    attackBitsTable[-15 + 119] |= BlackPawnBit;
    attackBitsTable[-17 + 119] |= BlackPawnBit;
    for (int i = 0; knightSteps[i]; ++i) {
        attackBitsTable[knightSteps[i] + 119] |= KnightBit;
        stepOfTable[knightSteps[i] + 119] = knightSteps[i];
    }
    for (int i = 0; bishopSteps[i]; ++i) {
        const int d = bishopSteps[i];
        stepBitsTable[d + 17] = BishopBit;
        for (int k = 1; k <= 7; ++k) {
            attackBitsTable[k * d + 119] |= BishopBit;
            stepOfTable[k * d + 119] = d;
            sliderStepTable[k * d + 119] = d;
        }
    }
    for (int i = 0; rookSteps[i]; ++i) {
        const int d = rookSteps[i];
        stepBitsTable[d + 17] = RookBit;
        for (int k = 1; k <= 7; ++k) {
            attackBitsTable[k * d + 119] |= RookBit;
            stepOfTable[k * d + 119] = d;
            sliderStepTable[k * d + 119] = d;
        }
    }
    for (int i = 0; kingSteps[i]; ++i) attackBitsTable[kingSteps[i] + 119] |= KingBit;
}

void initStartupTables()
{
    initSquareTables();
    initPieceTables();
    initPawnFileTables();
    initPieceValues();
    initKingDistance();
    initAttackTables();
    initCastleTables();
}

// A man of `side` on `from` with `code` reaches `target` (ray clear).
static bool pieceAttacks(const Board& b, int from, int code, int target)
{
    const int d = target - from;
    if (!(attackBits(d) & code)) return false;
    const int step = stepOf(d);
    for (int s = from + step; s != target; s += step)
        if (b.square[s] != 0) return false;
    return true;
}

bool isAttacked(int side, const Board& b, int target)
{
    const int pawn = pawnCodeOf[side];
    const int base = target - pawnPush[side];
    if (b.square[base + 1] == pawn || b.square[base - 1] == pawn) return true;
    for (const int* p = b.pieceList[side]; *p; ++p)
        if (pieceAttacks(b, *p, b.square[*p], target)) return true;
    return false;
}

void findCheckers(CheckerList& list, const Board& b)
{
    const int k = b.pieceList[b.side][0];
    const int e = b.side ^ 1;
    list.count = 0;
    const int pawn = pawnCodeOf[e];
    const int base = k - pawnPush[e];
    for (int delta : {1, -1}) {
        if (b.square[base + delta] == pawn) {
            list.square[list.count] = base + delta;
            list.dir[list.count++] = 0;
        }
    }
    for (const int* p = b.pieceList[e] + 1; *p && list.count < 2; ++p) {
        if (pieceAttacks(b, *p, b.square[*p], k)) {
            list.square[list.count] = *p;
            list.dir[list.count++] = sliderStep(*p - k);
        }
    }
    list.square[list.count] = 0;
    list.dir[list.count] = 0;
}

bool isPinned(int side, const Board& b, int from)
{
    const int k = b.pieceList[side][0];
    const int d = sliderStep(k - from);
    if (d == 0) return false;
    int s = from + d;
    while (b.square[s] == 0) s += d;
    if (s != k) return false;
    s = from - d;
    while (b.square[s] == 0) s -= d;
    const int code = b.square[s];
    return code != Edge && sideOf(code) == (side ^ 1) && (code & stepBits(d)) != 0;
}

bool pathClear(const Board& b, int from, int to)
{
    const int step = stepOf(to - from);
    if (step == 0) return false;
    for (int s = from + step; s != to; s += step)
        if (b.square[s] != 0) return false;
    return true;
}

namespace {

struct SeeLists {
    int count[2];
    int code[2][32];
    int square[2][32];
};

void insertAttacker(SeeLists& l, int side, int code, int sq)
{
    int i = l.count[side]++;
    while (i > 0 && l.code[side][i - 1] > code) {
        l.code[side][i] = l.code[side][i - 1];
        l.square[side][i] = l.square[side][i - 1];
        --i;
    }
    l.code[side][i] = code;
    l.square[side][i] = sq;
}

// The slider behind `through` on the line from `target`, if it moves along that line.
void addXray(const Board& b, SeeLists& l, int target, int through)
{
    const int s = sliderStep(through - target);
    if (s == 0) return;
    int sq = through + s;
    while (b.square[sq] == 0) sq += s;
    const int code = b.square[sq];
    if (code == Edge || sideOf(code) < 0) return;
    if (code & stepBits(s)) insertAttacker(l, sideOf(code), code, sq);
}

int swapOff(const Board& b, SeeLists& l, int side, int value, int target)
{
    if (l.count[side] == 0) return 0;
    const int code = l.code[side][0];
    const int sq = l.square[side][0];
    for (int i = 1; i < l.count[side]; ++i) {
        l.code[side][i - 1] = l.code[side][i];
        l.square[side][i - 1] = l.square[side][i];
    }
    --l.count[side];
    addXray(b, l, target, sq);
    if (value == 10000) return 10000;
    int v = pieceValue[code];
    if (isPawnCode(code) && lastRank[target]) {
        v = 1000;
        value += 900;
    }
    const int result = value - swapOff(b, l, side ^ 1, v, target);
    return result < 0 ? 0 : result;
}

} // namespace

int see(Move m, const Board& b)
{
    const int from = moveFrom(m), to = moveTo(m);
    const int mover = b.square[from];
    const int side = sideOf(mover);
    int code = mover;
    if (moveKind(m) == KindPromotion) code = promoPieceBits[movePromo(m)] | (rowOf(to) == 11 ? WhiteBit : BlackBit);
    const int attackerValue = pieceValue[code];

    SeeLists l{};
    for (int s = 0; s < 2; ++s) {
        const int pawn = pawnCodeOf[s];
        const int base = to - pawnPush[s];
        for (int delta : {-1, 1})
            if (b.square[base + delta] == pawn) insertAttacker(l, s, pawn, base + delta);
        for (const int* p = b.pieceList[s]; *p; ++p)
            if (pieceAttacks(b, *p, b.square[*p], to)) insertAttacker(l, s, b.square[*p], *p);
    }
    addXray(b, l, to, from);
    int gain = b.square[to] == 0 ? 0 : pieceValue[b.square[to]];
    if (moveKind(m) == KindPromotion) gain += attackerValue - 100;
    if (moveKind(m) == KindEnPassant) {
        gain += 100;
        addXray(b, l, to, to ^ 16);
    }
    const int opp = side ^ 1;
    if (l.count[opp] == 0) return gain;
    for (int i = 0; i < l.count[side]; ++i) {
        if (l.square[side][i] == from) {
            for (int j = i + 1; j < l.count[side]; ++j) {
                l.code[side][j - 1] = l.code[side][j];
                l.square[side][j - 1] = l.square[side][j];
            }
            --l.count[side];
            break;
        }
    }
    return gain - swapOff(b, l, opp, attackerValue, to);
}

bool isRankDigit(int ch) { return ch >= '1' && ch <= '8'; }
bool isFileLetter(int ch) { return ch >= 'a' && ch <= 'h'; }

int parseSquare(const std::string& text)
{
    if (text.size() != 2 || !isFileLetter(text[0]) || !isRankDigit(text[1])) return 0;
    return (text[1] - 45) * 16 | (text[0] - 93);
}

bool squareText(int sq, int size, char* buffer)
{
    if (size < 3) return false;
    buffer[0] = static_cast<char>(colOf(sq) + 93);
    buffer[1] = static_cast<char>(rowOf(sq) + 45);
    buffer[2] = 0;
    return true;
}

std::string squareName(int sq)
{
    char text[3];
    squareText(sq, 3, text);
    return text;
}

bool isPieceLetter(int ch) { return ch != 0 && std::strchr("PNBRQK", ch) != nullptr; }

int codeOfLetter(int ch)
{
    if (ch == 0) return 0;
    const char* at = std::strchr(pieceLetters, ch);
    return at ? pieceCode[at - pieceLetters] : 0;
}

bool isPieceCode(int code) { return code >= 0 && code < 256 && typeIndex[code] >= 0; }

void splitSeconds(double& seconds, unsigned& days, unsigned& hours, unsigned& minutes)
{
    days = static_cast<unsigned>(seconds / 86400);
    seconds -= days * 86400.0;
    hours = static_cast<unsigned>(seconds / 3600);
    seconds -= hours * 3600.0;
    minutes = static_cast<unsigned>(seconds / 60);
    seconds -= minutes * 60.0;
}

} // namespace cavore
