#include "syzygy/tb_index.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace velsun {

namespace {

// Square maps of the format (a1 = 0, h8 = 63).

// a1-d1-d4 triangle: off-diagonal squares 0..5, diagonal squares 6..9,
// the other squares by symmetry.
constexpr std::uint8_t triangle[64] = {
    6, 0, 1, 2, 2, 1, 0, 6,
    0, 7, 3, 4, 4, 3, 7, 0,
    1, 3, 8, 5, 5, 8, 3, 1,
    2, 4, 5, 9, 9, 5, 4, 2,
    2, 4, 5, 9, 9, 5, 4, 2,
    1, 3, 8, 5, 5, 8, 3, 1,
    0, 7, 3, 4, 4, 3, 7, 0,
    6, 0, 1, 2, 2, 1, 0, 6,
};
// Square of each triangle value.
constexpr int triangleSquare[10] = {1, 2, 3, 10, 11, 19, 0, 9, 18, 27};

// a1-h8 diagonal: -1 below (rank < file), 0 on it, 1 above.
constexpr int offDiagonal(int sq) { return (sq >> 3) > (sq & 7) ? 1 : (sq >> 3) < (sq & 7) ? -1 : 0; }
constexpr int flipDiagonal(int sq) { return ((sq >> 3) | (sq << 3)) & 63; }
// Place along the a1-h8 diagonal.
constexpr int diagonalIndex(int sq) { return sq & 7; }

// Squares below the diagonal numbered rank by rank (b1..h1 = 0..6, c2.. = 7..).
struct LowerMap {
    std::uint8_t v[64] = {};
    constexpr LowerMap()
    {
        int n = 0;
        for (int sq = 0; sq < 64; ++sq)
            if (offDiagonal(sq) < 0)
                v[sq] = static_cast<std::uint8_t>(n++);
    }
};
constexpr LowerMap lower;

// Leading pawn squares on files a-d (mirrored e-h): file * 6 + rank - 1.
constexpr int pawnFlap(int sq)
{
    const int file = std::min(sq & 7, 7 - (sq & 7));
    return file * 6 + (sq >> 3) - 1;
}
constexpr int flapSquare(int j) { return (j % 6 + 1) * 8 + j / 6; }
// Order of the other leading pawns: central files first, from the 7th rank down, e before d.
constexpr int pawnTwist(int sq)
{
    const int file = sq & 7, rank = sq >> 3;
    const int centre = 3 - std::min(file, 7 - file);
    return centre * 12 + (6 - rank) * 2 + (file < 4 ? 1 : 0);
}
constexpr int fileToFile[8] = {0, 1, 2, 3, 3, 2, 1, 0};

std::uint64_t choose[TbMaxMen + 1][64];
std::uint64_t pawnIndex[5][24];
std::uint64_t pawnFactor[5][4];
int kingPairIndex[10][64];
bool tablesReady = false;

bool adjacentOrSame(int a, int b)
{
    return std::abs((a & 7) - (b & 7)) <= 1 && std::abs((a >> 3) - (b >> 3)) <= 1;
}

constexpr std::uint64_t ThreeUniqueSize = 31332;  // 6*63*62 + 4*28*62 + 4*7*28 + 4*7*6
constexpr std::uint64_t KingPairSize = 462;

// Index of a group of like pieces: ascending squares, each reduced by the
// earlier pieces below it (and by `skip` squares at the bottom).
std::uint64_t groupIndex(int* squares, int first, int count, int skip)
{
    std::sort(squares + first, squares + first + count);
    std::uint64_t s = 0;
    for (int m = first; m < first + count; ++m) {
        int below = 0;
        for (int k = 0; k < first; ++k)
            below += squares[m] > squares[k];
        s += choose[m - first + 1][squares[m] - below - skip];
    }
    return s;
}

} // namespace

void tbInitIndexTables()
{
    if (tablesReady)
        return;
    for (int k = 0; k <= TbMaxMen; ++k)
        for (int n = 0; n < 64; ++n) {
            std::uint64_t c = 1;
            for (int i = 0; i < k; ++i)
                c = c * static_cast<std::uint64_t>(n - i) / static_cast<std::uint64_t>(i + 1);
            choose[k][n] = n < k ? 0 : c;
        }
    for (int t = 0; t < 5; ++t)
        for (int file = 0; file < 4; ++file) {
            std::uint64_t s = 0;
            for (int j = file * 6; j < file * 6 + 6; ++j) {
                pawnIndex[t][j] = s;
                s += t == 0 ? 1 : choose[t][pawnTwist(flapSquare(j))];
            }
            pawnFactor[t][file] = s;
        }
    // Two-king index: first king off the diagonal (any second king), then on
    // it with the second king below, then both kings on the diagonal.
    for (auto& row : kingPairIndex)
        std::fill(row, row + 64, -1);
    int next = 0;
    for (int pass = 0; pass < 3; ++pass)
        for (int t = pass == 0 ? 0 : 6; t < (pass == 0 ? 6 : 10); ++t)
            for (int sq = 0; sq < 64; ++sq) {
                const bool wanted = pass == 0 || (pass == 1 ? offDiagonal(sq) < 0 : offDiagonal(sq) == 0);
                if (wanted && !adjacentOrSame(triangleSquare[t], sq))
                    kingPairIndex[t][sq] = next++;
            }
    tablesReady = true;
}

bool tbLayoutPieces(TbIndexLayout& layout, int numPieces, int encoding, int order)
{
    std::fill(layout.norm, layout.norm + TbMaxMen, 0);
    const int lead = encoding == 0 ? 3 : 2;
    if (numPieces < lead || numPieces > TbMaxMen)
        return false;
    layout.norm[0] = static_cast<std::uint8_t>(lead);
    for (int i = lead; i < numPieces; i += layout.norm[i])
        for (int j = i; j < numPieces && layout.pieces[j] == layout.pieces[i]; ++j)
            ++layout.norm[i];
    int n = 64 - lead;
    std::uint64_t f = 1;
    bool placed = false;
    for (int i = lead, k = 0; i < numPieces || k == order; ++k) {
        if (k == order) {
            layout.factor[0] = f;
            f *= encoding == 0 ? ThreeUniqueSize : KingPairSize;
            placed = true;
        } else {
            layout.factor[i] = f;
            f *= choose[layout.norm[i]][n];
            n -= layout.norm[i];
            i += layout.norm[i];
        }
    }
    layout.size = f;
    return placed;
}

bool tbLayoutPawns(TbIndexLayout& layout, int numPieces, const int pawns[2], int order, int order2, int file)
{
    std::fill(layout.norm, layout.norm + TbMaxMen, 0);
    if (pawns[0] < 1 || pawns[0] > 5 || pawns[0] + pawns[1] > numPieces || numPieces > TbMaxMen ||
        (order2 < 15) != (pawns[1] > 0))
        return false;
    layout.norm[0] = static_cast<std::uint8_t>(pawns[0]);
    if (pawns[1])
        layout.norm[pawns[0]] = static_cast<std::uint8_t>(pawns[1]);
    for (int i = pawns[0] + pawns[1]; i < numPieces; i += layout.norm[i])
        for (int j = i; j < numPieces && layout.pieces[j] == layout.pieces[i]; ++j)
            ++layout.norm[i];
    int i = pawns[0] + pawns[1];
    int n = 64 - i;
    std::uint64_t f = 1;
    int placed = 0;
    for (int k = 0; i < numPieces || k == order || k == order2; ++k) {
        if (k == order) {
            layout.factor[0] = f;
            f *= pawnFactor[pawns[0] - 1][file];
            ++placed;
        } else if (k == order2) {
            layout.factor[pawns[0]] = f;
            f *= choose[pawns[1]][48 - pawns[0]];
            ++placed;
        } else {
            layout.factor[i] = f;
            f *= choose[layout.norm[i]][n];
            n -= layout.norm[i];
            i += layout.norm[i];
        }
    }
    layout.size = f;
    return placed == (pawns[1] ? 2 : 1);
}

int tbPawnFile(int* squares, int leadingPawns)
{
    for (int i = 1; i < leadingPawns; ++i)
        if (pawnFlap(squares[0]) > pawnFlap(squares[i]))
            std::swap(squares[0], squares[i]);
    return fileToFile[squares[0] & 7];
}

std::uint64_t tbIndexPieces(const TbIndexLayout& layout, int numPieces, int encoding, int* sq)
{
    if (sq[0] & 4)
        for (int i = 0; i < numPieces; ++i)
            sq[i] ^= 7;
    if (sq[0] & 32)
        for (int i = 0; i < numPieces; ++i)
            sq[i] ^= 56;
    const int lead = encoding == 0 ? 3 : 2;
    int first = 0;
    while (first < numPieces && !offDiagonal(sq[first]))
        ++first;
    if (first < lead && offDiagonal(sq[first]) > 0)
        for (int i = 0; i < numPieces; ++i)
            sq[i] = flipDiagonal(sq[i]);

    std::uint64_t index;
    if (encoding == 0) {
        const int i = sq[1] > sq[0];
        const int j = (sq[2] > sq[0]) + (sq[2] > sq[1]);
        if (offDiagonal(sq[0]))
            index = triangle[sq[0]] * 63 * 62 + (sq[1] - i) * 62 + (sq[2] - j);
        else if (offDiagonal(sq[1]))
            index = 6 * 63 * 62 + diagonalIndex(sq[0]) * 28 * 62 + lower.v[sq[1]] * 62 + sq[2] - j;
        else if (offDiagonal(sq[2]))
            index = 6 * 63 * 62 + 4 * 28 * 62 + diagonalIndex(sq[0]) * 7 * 28 + (diagonalIndex(sq[1]) - i) * 28 +
                    lower.v[sq[2]];
        else
            index = 6 * 63 * 62 + 4 * 28 * 62 + 4 * 7 * 28 + diagonalIndex(sq[0]) * 7 * 6 +
                    (diagonalIndex(sq[1]) - i) * 6 + (diagonalIndex(sq[2]) - j);
    } else {
        const int k = kingPairIndex[triangle[sq[0]]][sq[1]];
        if (k < 0)
            return ~std::uint64_t{0};
        index = static_cast<std::uint64_t>(k);
    }
    index *= layout.factor[0];
    for (int i = lead; i < numPieces; i += layout.norm[i])
        index += groupIndex(sq, i, layout.norm[i], 0) * layout.factor[i];
    return index;
}

std::uint64_t tbIndexPawns(const TbIndexLayout& layout, int numPieces, const int pawns[2], int* sq)
{
    if (sq[0] & 4)
        for (int i = 0; i < numPieces; ++i)
            sq[i] ^= 7;
    const int lead = pawns[0];
    for (int i = 1; i < lead; ++i)
        for (int j = i + 1; j < lead; ++j)
            if (pawnTwist(sq[i]) < pawnTwist(sq[j]))
                std::swap(sq[i], sq[j]);
    const int t = lead - 1;
    std::uint64_t index = pawnIndex[t][pawnFlap(sq[0])];
    for (int i = t; i > 0; --i)
        index += choose[t - i + 1][pawnTwist(sq[i])];
    index *= layout.factor[0];
    int i = lead;
    if (pawns[1]) {
        index += groupIndex(sq, i, pawns[1], 8) * layout.factor[i];
        i += pawns[1];
    }
    for (; i < numPieces; i += layout.norm[i])
        index += groupIndex(sq, i, layout.norm[i], 0) * layout.factor[i];
    return index;
}

} // namespace velsun
