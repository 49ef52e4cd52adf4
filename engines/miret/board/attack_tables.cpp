#include "board/attack_tables.h"

#include <cstdlib>
#include <cstring>

namespace miret {

Bitboard KnightAttacks[64];
Bitboard KingAttacks[64];
Bitboard Between[64][64];
Bitboard QueenRays[64];
uint8_t rankDistance[64][64];
uint8_t fileDistance[64][64];
uint8_t kingDistance[64][64];

namespace {

Bitboard jumps(int s, const int (*steps)[2]) {
  Bitboard b = 0;
  for (int i = 0; i < 8; ++i) {
    int f = fileOf(s) + steps[i][0], r = rankOf(s) + steps[i][1];
    if (f >= 0 && f < 8 && r >= 0 && r < 8) b |= squareBit(r * 8 + f);
  }
  return b;
}

constexpr int Directions[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};

}  // namespace

void BuildKnightAttacks() {
  static const int steps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  for (int s = 0; s < 64; ++s) KnightAttacks[s] = jumps(s, steps);
}

void BuildKingAttacks() {
  for (int s = 0; s < 64; ++s) KingAttacks[s] = jumps(s, Directions);
}

void BuildLineTables() {
  std::memset(Between, 0, sizeof Between);
  for (int a = 0; a < 64; ++a) {
    // Walk right, up and up along both diagonals; the reverse entry mirrors.
    static const int forward[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
    for (const auto& d : forward) {
      Bitboard inner = 0;
      int f = fileOf(a) + d[0], r = rankOf(a) + d[1];
      while (f >= 0 && f < 8 && r < 8) {
        int b = r * 8 + f;
        Between[a][b] = Between[b][a] = inner;
        inner |= squareBit(b);
        f += d[0];
        r += d[1];
      }
    }
  }
  for (int s = 0; s < 64; ++s) {
    Bitboard rays = 0;
    for (const auto& d : Directions) {
      int f = fileOf(s) + d[0], r = rankOf(s) + d[1];
      while (f >= 0 && f < 8 && r >= 0 && r < 8) {
        rays |= squareBit(r * 8 + f);
        f += d[0];
        r += d[1];
      }
    }
    QueenRays[s] = rays;
  }
}

void BuildDistanceTables() {
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) {
      rankDistance[a][b] = uint8_t(std::abs(rankOf(a) - rankOf(b)));
      fileDistance[a][b] = uint8_t(std::abs(fileOf(a) - fileOf(b)));
      kingDistance[a][b] = rankDistance[a][b] > fileDistance[a][b] ? rankDistance[a][b] : fileDistance[a][b];
    }
}

}  // namespace miret
