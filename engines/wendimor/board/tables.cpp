#include "board/tables.h"

#include <cstring>

#include "board/position.h"
#include "board/random15.h"

namespace wendimor {

u64 SquareMask[64];
u64 LightSquares, DarkSquares;
u64 RankMask[8], FileMask[8];
u64 RanksAbove[8], RanksBelow[8];
u64 KingSideFiles, QueenSideFiles;
u64 WhitePawnAttacks[64], BlackPawnAttacks[64];
u64 KnightAttacks[64], KingAttacks[64];
u64 BishopMask[64], RookMask[64];
u64 BishopAttackTable[64][512];
u64 RookAttackTable[64][4096];
u64 Rays[8][64];
int Direction[64][64];
u64 Between[64][64];
u64 ZobristPieces[2][6][64];
u64 ZobristEnPassant[65];
u64 ZobristCastling[16];

int engine_side, post_enabled, ponder_enabled, book_misses, pondering, analyze_state;

const int BitScanTable[64] = {
    63, 0,  58, 1,  59, 47, 53, 2,  60, 39, 48, 27, 54, 33, 42, 3,  61, 51, 37, 40, 49, 18,
    28, 20, 55, 30, 34, 11, 43, 14, 22, 4,  62, 57, 46, 52, 38, 26, 32, 41, 50, 36, 17, 19,
    29, 10, 13, 21, 56, 45, 25, 31, 35, 16, 9,  12, 44, 24, 15, 8,  23, 7,  6,  5};

const int FlipSquare[64] = {
    56, 57, 58, 59, 60, 61, 62, 63, 48, 49, 50, 51, 52, 53, 54, 55, 40, 41, 42, 43, 44, 45,
    46, 47, 32, 33, 34, 35, 36, 37, 38, 39, 24, 25, 26, 27, 28, 29, 30, 31, 16, 17, 18, 19,
    20, 21, 22, 23, 8,  9,  10, 11, 12, 13, 14, 15, 0,  1,  2,  3,  4,  5,  6,  7};

const int RayStep[8] = {1, -1, 8, -8, 7, -7, 9, -9};

namespace {

int FileOf(int s) { return s & 7; }
int RankOf(int s) { return s >> 3; }
int Abs(int v) { return v < 0 ? -v : v; }

// Offsets whose target lies on the board and whose file/rank distances pass
// the given test.
template <typename Accept>
u64 StepSet(int s, const int* offsets, Accept accept) {
  u64 set = 0;
  for (int i = 0; i < 8; ++i) {
    int t = s + offsets[i];
    if (t < 0 || t > 63) continue;
    int df = Abs(FileOf(t) - FileOf(s)), dr = Abs(RankOf(t) - RankOf(s));
    if (accept(df, dr)) set |= SquareMask[t];
  }
  return set;
}

// Mask squares in ascending order.
int ListSquares(u64 mask, int* squares) {
  int n = 0;
  while (mask) {
    int s = LowestSquare(mask);
    squares[n++] = s;
    mask ^= SquareMask[s];
  }
  return n;
}

}  // namespace

u64 IndexToOccupancy(const int* squares, int n, u64 index) {
  u64 occ = 0;
  for (int i = 0; i < n; ++i)
    if (index >> i & 1) occ |= SquareMask[squares[i]];
  return occ;
}

u64 RookAttacksSlow(int square, u64 occupancy) {
  u64 set = 0;
  for (int t = square + 8; t <= 63; t += 8) {
    set |= SquareMask[t];
    if (occupancy & SquareMask[t]) break;
  }
  for (int t = square - 8; t >= 0; t -= 8) {
    set |= SquareMask[t];
    if (occupancy & SquareMask[t]) break;
  }
  for (int t = square + 1; t <= 63 && RankOf(t) == RankOf(square); ++t) {
    set |= SquareMask[t];
    if (occupancy & SquareMask[t]) break;
  }
  for (int t = square - 1; t >= 0 && RankOf(t) == RankOf(square); --t) {
    set |= SquareMask[t];
    if (occupancy & SquareMask[t]) break;
  }
  return set;
}

u64 BishopAttacksSlow(int square, u64 occupancy) {
  static const int kFileStep[4] = {1, -1, 1, -1};
  static const int kRankStep[4] = {1, 1, -1, -1};
  u64 set = 0;
  for (int d = 0; d < 4; ++d) {
    // The marker moves along the start rank; a step is accepted while it stays there.
    int marker = square, t = square;
    for (;;) {
      marker += kFileStep[d];
      t += kFileStep[d] + 8 * kRankStep[d];
      if (marker < 0 || marker > 63 || RankOf(marker) != RankOf(square)) break;
      if (t < 0 || t > 63) break;
      set |= SquareMask[t];
      if (occupancy & SquareMask[t]) break;
    }
  }
  return set;
}

void InitMagicTables() {
  int squares[12];
  for (int s = 0; s < 64; ++s) {
    int n = ListSquares(BishopMask[s], squares);
    for (u64 i = 0; i < (u64{1} << n); ++i) {
      u64 occ = IndexToOccupancy(squares, n, i);
      BishopAttackTable[s][(occ * BishopMagic[s]) >> 55] = BishopAttacksSlow(s, occ);
    }
  }
  for (int s = 0; s < 64; ++s) {
    int n = ListSquares(RookMask[s], squares);
    for (u64 i = 0; i < (u64{1} << n); ++i) {
      u64 occ = IndexToOccupancy(squares, n, i);
      RookAttackTable[s][(occ * RookMagic[s]) >> 52] = RookAttacksSlow(s, occ);
    }
  }
}

u64 NorthFill(u64 b) {
  b |= b << 8;
  b |= b << 16;
  b |= b << 32;
  return b;
}
u64 SouthFill(u64 b) {
  b |= b >> 8;
  b |= b >> 16;
  b |= b >> 32;
  return b;
}
u64 NorthSpan(u64 b) { return NorthFill(b) << 8; }
u64 SouthSpan(u64 b) { return SouthFill(b) >> 8; }

void InitTables() {
  engine_side = 2;
  post_enabled = 1;
  ponder_enabled = 1;
  book_misses = 0;
  pondering = 0;
  analyze_state = 0;

  for (int s = 0; s < 64; ++s) SquareMask[s] = u64{1} << s;

  LightSquares = DarkSquares = 0;
  for (int s = 0; s < 64; ++s) {
    if ((FileOf(s) & 1) == (RankOf(s) & 1))
      DarkSquares |= SquareMask[s];
    else
      LightSquares |= SquareMask[s];
  }

  for (int i = 0; i < 8; ++i) {
    RankMask[i] = u64{0xFF} << (8 * i);
    FileMask[i] = u64{0x0101010101010101} << i;
  }
  for (int r = 0; r < 8; ++r) {
    RanksAbove[r] = RanksBelow[r] = 0;
    for (int q = r + 1; q < 8; ++q) RanksAbove[r] |= RankMask[q];
    for (int q = 0; q < r; ++q) RanksBelow[r] |= RankMask[q];
  }
  KingSideFiles = FileMask[5] | FileMask[6] | FileMask[7];
  QueenSideFiles = FileMask[0] | FileMask[1] | FileMask[2];

  for (int s = 0; s < 64; ++s) {
    WhitePawnAttacks[s] = BlackPawnAttacks[s] = 0;
    for (int t : {s + 7, s + 9})
      if (RankOf(s) < 7 && t <= 63 && Abs(FileOf(t) - FileOf(s)) == 1) WhitePawnAttacks[s] |= SquareMask[t];
    for (int t : {s - 7, s - 9})
      if (RankOf(s) > 0 && t >= 0 && Abs(FileOf(t) - FileOf(s)) == 1) BlackPawnAttacks[s] |= SquareMask[t];
  }

  static const int kKnightOffsets[8] = {6, 15, 17, 10, -10, -17, -15, -6};
  static const int kKingOffsets[8] = {1, 7, 8, 9, -9, -8, -7, -1};
  for (int s = 0; s < 64; ++s) {
    KnightAttacks[s] = StepSet(s, kKnightOffsets, [](int df, int dr) { return Abs(df - dr) == 1; });
    KingAttacks[s] = StepSet(s, kKingOffsets, [](int df, int dr) { return df < 2 && dr < 2; });
  }

  for (int s = 0; s < 64; ++s) {
    u64 edges = RankMask[0] | RankMask[7] | FileMask[0] | FileMask[7];
    u64 rook = RookAttacksSlow(s, 0);
    RookMask[s] = (rook & ~RankMask[RankOf(s)] & ~(RankMask[0] | RankMask[7])) |
                  (rook & RankMask[RankOf(s)] & ~(FileMask[0] | FileMask[7]));
    BishopMask[s] = BishopAttacksSlow(s, 0) & ~edges;
  }
  InitMagicTables();

  for (int d = 0; d < 8; ++d) {
    int step = RayStep[d];
    int file_step = (step == 1 || step == 9 || step == -7) ? 1 : (step == -1 || step == 7 || step == -9) ? -1 : 0;
    int rank_step = step >= 7 ? 1 : step <= -7 ? -1 : 0;
    for (int s = 0; s < 64; ++s) {
      u64 ray = 0;
      int f = FileOf(s) + file_step, r = RankOf(s) + rank_step;
      while (f >= 0 && f < 8 && r >= 0 && r < 8) {
        ray |= SquareMask[8 * r + f];
        f += file_step;
        r += rank_step;
      }
      Rays[d][s] = ray;
    }
  }

  static const int kTryOrder[8] = {kEast, kNorthWest, kNorth, kNorthEast, kWest, kSouthEast, kSouth, kSouthWest};
  for (int from = 0; from < 64; ++from) {
    for (int to = 0; to < 64; ++to) {
      Direction[from][to] = 99;
      Between[from][to] = 0;
      for (int d : kTryOrder) {
        if (Rays[d][from] & SquareMask[to]) {
          Direction[from][to] = RayStep[d];
          Between[from][to] = Rays[d][from] ^ Rays[d][to - RayStep[d]];
          break;
        }
      }
    }
  }

  for (int colour = 0; colour < 2; ++colour)
    for (int kind = 0; kind < 6; ++kind)
      for (int s = 0; s < 64; ++s) ZobristPieces[colour][kind][s] = Random64();
  std::memset(HistoryTable, 0, sizeof HistoryTable);
  for (u64& key : ZobristEnPassant) key = Random64();
  for (u64& key : ZobristCastling) key = Random64();
}

}  // namespace wendimor
