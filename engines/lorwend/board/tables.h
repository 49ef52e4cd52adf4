#pragma once
// Constant attack tables, computed at compile time.

#include <array>
#include <bit>
#include <cstdint>

#include "board/position.h"

namespace lorwend {

// Ray directions: toward higher squares first, then toward lower squares.
enum Direction : int { NW = 0, N, NE, E, SE, S, SW, W };
inline constexpr int DirectionStep[8] = {7, 8, 9, 1, -7, -8, -9, -1};
inline constexpr int DirectionFileStep[8] = {-1, 0, 1, 1, 1, 0, -1, -1};

struct AttackTables {
    Bitboard squareMask[64];
    Bitboard kingAttacks[64];
    Bitboard knightAttacks[64];
    Bitboard pawnAttacks[2][64];  // [0] white: rank + 1; [1] black: rank - 1
    Bitboard rays[8][64];         // from the square (excluded) to the edge
    std::uint8_t rankAttacks[64][8];  // [inner occupancy b..g][file]
    Bitboard diagonalLines[64];   // the four diagonal rays together
    Bitboard straightLines[64];   // file and rank together
};

namespace detail {

constexpr bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

constexpr Bitboard Targets(int square, const int (*offsets)[2], int count) {
    Bitboard b = 0;
    for (int i = 0; i < count; ++i) {
        int f = (square & 7) + offsets[i][0], r = (square >> 3) + offsets[i][1];
        if (OnBoard(f, r)) b |= Bitboard{1} << (r * 8 + f);
    }
    return b;
}

constexpr AttackTables BuildAttackTables() {
    AttackTables t{};
    constexpr int king[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    constexpr int knight[8][2] = {{-2, -1}, {-2, 1}, {2, -1}, {2, 1}, {-1, -2}, {1, -2}, {-1, 2}, {1, 2}};
    constexpr int whitePawn[2][2] = {{-1, 1}, {1, 1}};
    constexpr int blackPawn[2][2] = {{-1, -1}, {1, -1}};
    constexpr int rankStep[8] = {1, 1, 1, 0, -1, -1, -1, 0};
    for (int s = 0; s < 64; ++s) {
        t.squareMask[s] = Bitboard{1} << s;
        t.kingAttacks[s] = Targets(s, king, 8);
        t.knightAttacks[s] = Targets(s, knight, 8);
        t.pawnAttacks[0][s] = Targets(s, whitePawn, 2);
        t.pawnAttacks[1][s] = Targets(s, blackPawn, 2);
        for (int d = 0; d < 8; ++d) {
            int f = (s & 7) + DirectionFileStep[d], r = (s >> 3) + rankStep[d];
            while (OnBoard(f, r)) {
                t.rays[d][s] |= Bitboard{1} << (r * 8 + f);
                f += DirectionFileStep[d];
                r += rankStep[d];
            }
        }
        t.diagonalLines[s] = t.rays[NW][s] | t.rays[NE][s] | t.rays[SE][s] | t.rays[SW][s];
        t.straightLines[s] = t.rays[N][s] | t.rays[S][s] | t.rays[E][s] | t.rays[W][s];
    }
    for (int inner = 0; inner < 64; ++inner) {
        int occupied = inner << 1;
        for (int file = 0; file < 8; ++file) {
            int attacks = 0;
            for (int f = file + 1; f < 8; ++f) {
                attacks |= 1 << f;
                if (occupied & (1 << f)) break;
            }
            for (int f = file - 1; f >= 0; --f) {
                attacks |= 1 << f;
                if (occupied & (1 << f)) break;
            }
            t.rankAttacks[inner][file] = static_cast<std::uint8_t>(attacks);
        }
    }
    return t;
}

} // namespace detail

inline constexpr AttackTables Tables = detail::BuildAttackTables();

inline constexpr Bitboard FileA = 0x0101010101010101ull;
inline constexpr Bitboard FileH = FileA << 7;
inline constexpr Bitboard Rank1 = 0xffull;
inline constexpr Bitboard Rank3 = Rank1 << 16;
inline constexpr Bitboard Rank6 = Rank1 << 40;
inline constexpr Bitboard Rank8 = Rank1 << 56;

inline int LowestSquare(Bitboard b) { return std::countr_zero(b); }
inline int HighestSquare(Bitboard b) { return 63 - std::countl_zero(b); }

// Attacks along one ray, up to and including the nearest occupied square.
inline Bitboard RayAttacks(int direction, int square, Bitboard occupied) {
    Bitboard ray = Tables.rays[direction][square];
    Bitboard blockers = ray & occupied;
    if (!blockers) return ray;
    int nearest = direction < SE ? LowestSquare(blockers) : HighestSquare(blockers);
    return ray ^ Tables.rays[direction][nearest];
}

// Attacks along the square's rank, both directions.
inline Bitboard RankAttacksFrom(int square, Bitboard occupied) {
    int shift = 8 * (square >> 3);
    return Bitboard{Tables.rankAttacks[(occupied >> (shift + 1)) & 63][square & 7]} << shift;
}

inline Bitboard Occupied(const PositionRecord& p) { return p.pieces[WhiteMen] | p.pieces[BlackMen]; }

// 1 when `square` is attacked by the side of colour offset `attacker` (0 white, 7 black).
int IsSquareAttacked(int square, int attacker, const PositionRecord& p);

} // namespace lorwend
