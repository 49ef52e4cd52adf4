#include "board/tables.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace keltu {

int onBoard[100];
int fileOf[89];
int rankOf[89];
int relativeRank[2][89];
int knightJump[89][89];
int kingAdjacent[89][89];
int diagonalLine[89][89];
int straightLine[89][89];
int lineStep[89][89];
int lineOrKnight[89][89];
int slidesAlong[16][23];
int diagonalSlider[16];
std::uint64_t squareBit[89];
std::uint64_t betweenMask[89][89];
std::uint64_t supportMask[2][89];
std::uint64_t frontSpan[2][89];
std::uint32_t zobrist1[2][7][89];
std::uint32_t zobrist2[2][7][89];
std::uint32_t zobrist3[2][7][89];

int uciMode;
int analyzeMode;
int pondering;
int opponentNamed;
int ponderHit;
int commandPending;
int moveCommitted;

namespace {

constexpr int kingSteps[8] = {1, 11, 10, 9, -1, -11, -10, -9};
constexpr int knightSteps[8] = {19, 21, 12, 8, -12, -21, -19, -8};

void buildZobrist() {
    constexpr int P[7] = {0, 2, 4, 3, 5, 1, 6};
    constexpr int Q[7] = {4, 1, 6, 2, 0, 3, 5};
    std::uint32_t k1 = 5601, k2 = 5601, k3 = 27;
    std::memset(zobrist1, 0, sizeof zobrist1);
    std::memset(zobrist2, 0, sizeof zobrist2);
    std::memset(zobrist3, 0, sizeof zobrist3);
    for (std::uint32_t w = 0; w < 2; ++w)
        for (int s = 10; s <= 88; ++s) {
            const std::uint32_t m = static_cast<std::uint32_t>(s - 9 * (s / 10));
            for (std::uint32_t k = 0; k < 7; ++k) {
                k1 += w + 3u * (m + 646815u) + 2u * k;
                zobrist2[w][P[k]][s] = k1;
                k2 += w + 3u * m + 2u * k + 1940443u;
                zobrist3[w][Q[k]][s] = k2;
                k3 += 1940543u;
                zobrist1[w][P[k]][s] = k3;
            }
        }
}

void buildSquareTables() {
    std::memset(onBoard, 0, sizeof onBoard);
    std::memset(fileOf, 0, sizeof fileOf);
    std::memset(rankOf, 0, sizeof rankOf);
    std::memset(relativeRank, 0, sizeof relativeRank);
    std::memset(squareBit, 0, sizeof squareBit);
    for (int r = 1; r <= 8; ++r)
        for (int f = 1; f <= 8; ++f) {
            const int s = squareOf(f, r);
            onBoard[s] = 1;
            fileOf[s] = f;
            rankOf[s] = r;
            relativeRank[WHITE][s] = r;
            relativeRank[BLACK][s] = 9 - r;
            squareBit[s] = 1ULL << (8 * r - f);
        }

    std::memset(slidesAlong, 0, sizeof slidesAlong);
    std::memset(diagonalSlider, 0, sizeof diagonalSlider);
    for (int colour = 0; colour < 2; ++colour) {
        const int b = BISHOP + 8 * colour, r = ROOK + 8 * colour, q = QUEEN + 8 * colour;
        for (int d : {9, -9, 11, -11}) {
            slidesAlong[b][d + 11] = 1;
            slidesAlong[q][d + 11] = 1;
        }
        for (int d : {1, -1, 10, -10}) {
            slidesAlong[r][d + 11] = 1;
            slidesAlong[q][d + 11] = 1;
        }
        diagonalSlider[b] = 1;
        diagonalSlider[q] = 1;
    }

    std::memset(knightJump, 0, sizeof knightJump);
    std::memset(kingAdjacent, 0, sizeof kingAdjacent);
    std::memset(diagonalLine, 0, sizeof diagonalLine);
    std::memset(straightLine, 0, sizeof straightLine);
    std::memset(lineStep, 0, sizeof lineStep);
    std::memset(lineOrKnight, 0, sizeof lineOrKnight);
    std::memset(betweenMask, 0, sizeof betweenMask);
    for (int a = 11; a <= 88; ++a) {
        if (!onBoard[a]) continue;
        lineOrKnight[a][a] = 1;
        for (int i = 0; i < 8; ++i) {
            const int k = a + kingSteps[i];
            if (onBoardSquare(k)) kingAdjacent[a][k] = 1;
            const int n = a + knightSteps[i];
            if (onBoardSquare(n)) {
                knightJump[a][n] = 1;
                lineOrKnight[a][n] = 1;
            }
            const int d = kingSteps[i];
            const bool diagonal = d == 9 || d == -9 || d == 11 || d == -11;
            std::uint64_t between = 0;
            for (int b = a + d; onBoardSquare(b); b += d) {
                lineStep[a][b] = d;
                (diagonal ? diagonalLine : straightLine)[a][b] = d;
                lineOrKnight[a][b] = 1;
                betweenMask[a][b] = between;
                between |= squareBit[b];
            }
        }
    }

    std::memset(supportMask, 0, sizeof supportMask);
    std::memset(frontSpan, 0, sizeof frontSpan);
    for (int w = 0; w < 2; ++w) {
        const int f = pawnStep[w];
        for (int s = 11; s <= 88; ++s) {
            if (!onBoard[s]) continue;
            std::uint64_t support = 0, front = 0;
            for (int t = s; onBoardSquare(t); t -= f) {
                if (onBoardSquare(t - 1)) support |= squareBit[t - 1];
                if (onBoardSquare(t + 1)) support |= squareBit[t + 1];
            }
            for (int t = s + f; onBoardSquare(t); t += f) {
                front |= squareBit[t];
                if (onBoardSquare(t - 1)) front |= squareBit[t - 1];
                if (onBoardSquare(t + 1)) front |= squareBit[t + 1];
            }
            supportMask[w][s] = support;
            frontSpan[w][s] = front;
        }
    }
}

} // namespace

void initGlobals() {
    uciMode = 0;
    analyzeMode = 0;
    pondering = 0;
    opponentNamed = 0;
    ponderHit = 0;
    commandPending = 0;
    moveCommitted = 1;
    buildZobrist();
    buildSquareTables();
}

} // namespace keltu
