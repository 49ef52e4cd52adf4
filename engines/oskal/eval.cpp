// Tapered static evaluation.
#include <algorithm>
#include <cstdlib>

#include "endgame.h"
#include "eval.h"
#include "side.h"

namespace oskal {

namespace {

using side::Side;

// ---- Tables (64-index, a1 = 0, White's view) ----------------------------------

constexpr int kKnightBase[4] = {94, 100, 106, 112};
constexpr int kKnightSquare[64] = {
    0,  10, 17, 23, 23, 17, 10, 0,   //
    14, 20, 28, 34, 34, 28, 20, 14,  //
    20, 31, 40, 46, 46, 40, 31, 20,  //
    28, 39, 49, 55, 55, 49, 39, 28,  //
    33, 44, 54, 61, 61, 54, 44, 33,  //
    30, 42, 53, 61, 61, 53, 42, 30,  //
    23, 36, 47, 53, 53, 47, 36, 23,  //
    0,  16, 24, 30, 30, 24, 16, 0,
};
constexpr int kKnightAttack[8] = {8, 8, 8, 6, 1, 0, 0, 0};
constexpr int kKnightDefence[8] = {3, 3, 2, 1, 0, 0, 0, 0};
constexpr int kKnightOutpost[64] = {
    0, 0, 0, 0,  0,  0, 0, 0,  //
    0, 0, 0, 0,  0,  0, 0, 0,  //
    0, 0, 0, 0,  0,  0, 0, 0,  //
    0, 0, 0, 4,  4,  0, 0, 0,  //
    0, 0, 6, 10, 10, 6, 0, 0,  //
    0, 0, 8, 12, 12, 8, 0, 0,  //
    0, 0, 4, 7,  7,  4, 0, 0,  //
    0, 0, 0, 0,  0,  0, 0, 0,
};
constexpr int kBishopSquare[64] = {
    3, 1,  0,  1,  1,  0,  1,  3,  //
    2, 10, 11, 11, 11, 11, 10, 2,  //
    6, 11, 13, 14, 14, 13, 11, 6,  //
    8, 11, 14, 17, 17, 14, 11, 8,  //
    8, 11, 14, 17, 17, 14, 11, 8,  //
    6, 11, 13, 14, 14, 13, 11, 6,  //
    2, 10, 11, 11, 11, 11, 10, 2,  //
    0, 1,  2,  3,  3,  2,  1,  0,
};
constexpr int kBishopMobility[16] = {78, 84, 90, 95, 100, 104, 108, 111, 114, 116, 118, 120, 121, 122, 123, 123};
// Behind an enemy knight, by kind of the enemy man: king 9, rook 4, queen 7.
constexpr int kBishopXray[8] = {0, 0, 9, 0, 0, 0, 4, 7};
constexpr int kTrappedBishop[64] = {
    0,  0,  0, 0, 0, 0, 0,  0,   //
    0,  0,  0, 0, 0, 0, 0,  0,   //
    0,  0,  0, 0, 0, 0, 0,  0,   //
    0,  0,  0, 0, 0, 0, 0,  0,   //
    40, 30, 0, 0, 0, 0, 30, 40,  //
    60, 50, 0, 0, 0, 0, 50, 60,  //
    99, 70, 0, 0, 0, 0, 70, 99,  //
    0,  0,  0, 0, 0, 0, 0,  0,
};
constexpr int kRookMobility[16] = {85, 89, 93, 96, 99, 102, 104, 106, 108, 110, 112, 114, 116, 117, 118, 118};
constexpr int kRookSquare[64] = {
    0, 3, 5, 8, 8, 5, 3, 0,  //
    0, 2, 4, 7, 7, 4, 2, 0,  //
    0, 1, 3, 5, 5, 3, 1, 0,  //
    0, 1, 3, 5, 5, 3, 1, 0,  //
    0, 1, 3, 5, 5, 3, 1, 0,  //
    0, 1, 3, 5, 5, 3, 1, 0,  //
    0, 2, 4, 7, 7, 4, 2, 0,  //
    0, 3, 5, 8, 8, 5, 3, 0,
};
constexpr int kQueenSquare[64] = {
    0, 2,  4,  5,  5,  4,  2,  0,  //
    1, 4,  9,  10, 10, 9,  4,  1,  //
    2, 6,  10, 12, 12, 10, 6,  2,  //
    4, 9,  14, 16, 16, 14, 9,  4,  //
    6, 11, 16, 18, 18, 16, 11, 6,  //
    6, 11, 16, 18, 18, 16, 11, 6,  //
    4, 8,  11, 13, 13, 11, 8,  4,  //
    2, 5,  7,  9,  9,  7,  5,  2,
};
constexpr int kKingCentre[64] = {
    4,  0,  20, 42, 42, 20, 0,  4,   //
    6,  6,  20, 36, 36, 20, 6,  6,   //
    13, 28, 39, 46, 46, 39, 28, 13,  //
    22, 34, 48, 55, 55, 48, 34, 22,  //
    22, 34, 48, 55, 55, 48, 34, 22,  //
    13, 28, 39, 46, 46, 39, 28, 13,  //
    6,  6,  20, 36, 36, 20, 6,  6,   //
    4,  0,  20, 42, 42, 20, 0,  4,
};
constexpr int kKingRankFactor[8] = {1, 3, 5, 7, 7, 6, 5, 3};
// By lowest + highest pawn file (0..14), then king file.
constexpr int kKingToPawns[15][8] = {
    {8, 8, 7, 4, 2, 1, 0, 0}, {8, 8, 7, 4, 2, 1, 0, 0}, {7, 8, 8, 7, 4, 2, 1, 0}, {7, 8, 8, 7, 4, 2, 1, 0},
    {5, 7, 8, 8, 7, 5, 3, 1}, {5, 7, 8, 8, 7, 5, 3, 1}, {5, 6, 7, 8, 8, 7, 6, 5}, {5, 6, 7, 8, 8, 7, 6, 5},
    {5, 6, 7, 8, 8, 7, 6, 5}, {1, 3, 5, 7, 8, 8, 7, 5}, {1, 3, 5, 7, 8, 8, 7, 5}, {0, 1, 2, 4, 7, 8, 8, 7},
    {0, 1, 2, 4, 7, 8, 8, 7}, {0, 0, 1, 2, 4, 7, 8, 8}, {0, 0, 1, 2, 4, 7, 8, 8},
};
// By the passer's rank in its owner's view (index 3..6 = fourth..seventh), then king distance.
constexpr int kPasserKing[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},     {0, 0, 0, 0, 0, 0, 0, 0},      {0, 0, 0, 0, 0, 0, 0, 0},
    {12, 14, 9, 4, 1, 0, 0, 0},   {19, 22, 14, 6, 2, 0, 0, 0},   {33, 38, 25, 10, 4, 1, 0, 0},
    {44, 52, 33, 14, 8, 3, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
};
// Centre-side file, king's file, edge-side file; by pawn class 0..4.
constexpr int kShelter[3][5] = {{30, 25, 20, 15, 0}, {62, 52, 38, 12, 0}, {30, 25, 18, 8, 0}};
constexpr int kImbalance[9] = {0, 0, 14, 22, 28, 29, 30, 30, 30};
constexpr int kMateTable[64] = {
    56, 48, 40, 32, 24, 16, 10, 2,   //
    48, 40, 32, 24, 16, 9,  1,  10,  //
    40, 32, 24, 15, 8,  0,  9,  16,  //
    32, 24, 15, 7,  0,  8,  16, 24,  //
    24, 16, 8,  0,  7,  15, 24, 32,  //
    16, 9,  0,  8,  15, 24, 32, 40,  //
    10, 1,  9,  16, 24, 32, 40, 48,  //
    2,  10, 16, 24, 32, 40, 48, 56,
};
// King zone and walks, by (king rank - piece rank) from +7 down to -7 and (king file - piece file) -7..+7.
constexpr std::uint8_t kKingZone[15][15] = {
    {86, 86, 86, 0, 0, 0, 81, 81, 81, 0, 0, 0, 88, 88, 88},
    {86, 70, 70, 70, 0, 0, 65, 65, 65, 0, 0, 72, 72, 72, 88},
    {86, 70, 54, 54, 54, 0, 49, 49, 49, 0, 56, 56, 56, 72, 88},
    {0, 70, 54, 38, 38, 38, 33, 33, 33, 40, 40, 40, 56, 72, 0},
    {0, 0, 54, 38, 22, 22, 17, 17, 17, 24, 24, 40, 56, 0, 0},
    {0, 0, 0, 38, 22, 16, 16, 16, 16, 16, 24, 40, 0, 0, 0},
    {83, 67, 51, 35, 19, 16, 16, 16, 16, 16, 20, 36, 52, 68, 84},
    {83, 67, 51, 35, 19, 16, 16, 16, 16, 16, 20, 36, 52, 68, 84},
    {83, 67, 51, 35, 19, 16, 16, 16, 16, 16, 20, 36, 52, 68, 84},
    {0, 0, 0, 39, 23, 16, 16, 16, 16, 16, 21, 37, 0, 0, 0},
    {0, 0, 55, 39, 23, 23, 18, 18, 18, 21, 21, 37, 53, 0, 0},
    {0, 71, 55, 39, 39, 39, 34, 34, 34, 37, 37, 37, 53, 69, 0},
    {87, 71, 55, 55, 55, 0, 50, 50, 50, 0, 53, 53, 53, 69, 85},
    {87, 71, 71, 71, 0, 0, 66, 66, 66, 0, 0, 69, 69, 69, 85},
    {87, 87, 87, 0, 0, 0, 82, 82, 82, 0, 0, 0, 85, 85, 85},
};
constexpr int kWalkStep[8] = {16, -16, -1, 1, -15, 15, -17, 17};

// Drawish material: key stronger + 65536 x weaker piece material; values for 3, 2, 1, 0 weaker pawns.
struct DrawishRow {
  std::uint32_t key;
  int value[4];
};
constexpr std::uint32_t Key(int strong, int weak) {
  return static_cast<std::uint32_t>(strong) + 65536u * static_cast<std::uint32_t>(weak);
}
constexpr int N = 320, B = 336, R = 512, Q = 1008;
constexpr DrawishRow kDrawish[] = {
    {Key(N, 0), {6, 14, 22, 30}},          {Key(B, 0), {6, 15, 24, 33}},
    {Key(R, 0), {4, 4, 4, 0}},             {Key(2 * N, 0), {21, 34, 47, 60}},
    {Key(2 * B, 0), {6, 6, 6, 0}},         {Key(B + N, 0), {6, 6, 6, 1}},
    {Key(B + N, B), {7, 14, 21, 28}},      {Key(B + N, N), {6, 12, 18, 24}},
    {Key(2 * B, B), {7, 14, 21, 28}},      {Key(2 * N, N), {7, 14, 21, 28}},
    {Key(2 * B, N), {4, 8, 12, 16}},       {Key(2 * N, B), {7, 14, 21, 28}},
    {Key(R, N), {3, 6, 9, 12}},            {Key(R, B), {3, 6, 9, 12}},
    {Key(R + N, R), {6, 13, 20, 27}},      {Key(R + B, R), {6, 13, 20, 27}},
    {Key(Q, R), {4, 8, 12, 1}},            {Key(Q, 2 * B), {4, 8, 12, 16}},
    {Key(Q, 2 * N), {3, 6, 9, 12}},        {Key(Q, B + N), {3, 6, 9, 12}},
    {Key(Q, R + B), {1, 2, 3, 4}},         {Key(Q, R + N), {1, 2, 3, 4}},
    {Key(Q + B, Q), {6, 13, 20, 27}},      {Key(Q + N, Q), {6, 13, 20, 27}},
};

// ---- Helpers -------------------------------------------------------------------

int Distance(int a, int b) { return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 4) - (b >> 4))); }
bool LightSquare(int s) { return (((s & 7) + (s >> 4)) & 1) != 0; }
int Pieces(std::uint32_t counts) { return static_cast<int>(counts >> 24); }
int Knights(std::uint32_t counts) { return static_cast<int>((counts >> 8) & 15); }
int Bishops(std::uint32_t counts) { return static_cast<int>((counts >> 12) & 15); }
int Rooks(std::uint32_t counts) { return static_cast<int>((counts >> 16) & 15); }
int Queens(std::uint32_t counts) { return static_cast<int>((counts >> 20) & 15); }

std::uint8_t ZoneEntry(int piece, int king) {
  int dr = (king >> 4) - (piece >> 4), df = (king & 7) - (piece & 7);
  return kKingZone[7 - dr][df + 7];
}
bool InZone(int piece, int king) { return ZoneEntry(piece, king) == 16; }

// Weight (16 at most) of the walk from a piece towards the king's zone.
int XrayWeight(const TBoard& b, int piece, int king, bool diagonal, bool straight) {
  std::uint8_t e = ZoneEntry(piece, king);
  if (e == 0 || e == 16) return 0;
  int index = e & 15, steps = e >> 4;
  if (index >= 5 ? !diagonal : !straight) return 0;
  int step = kWalkStep[index - 1];
  int weight = 16, s = piece;
  for (int k = 1; k <= steps; ++k) {
    s += step;
    std::uint8_t c = b.at(s);
    if (c == kEmpty) continue;
    if (c == kBorder || (c & kPawnBits)) return k == steps ? weight / 2 : 0;
    weight /= 2;
  }
  return weight;
}

// Working record of one evaluation; sums are White minus Black, index 0 White, 1 Black.
struct Work {
  const TBoard* board;
  TPawnRecord pawns;
  int phase = 0;
  int middlegame = 0, endgame = 0;
  int attack[2] = {0, 0};  // attack on the king of that colour
  int bishop[2] = {255, 255};
  int rook[2][2] = {{255, 255}, {255, 255}};  // latest first
  int queen[2] = {255, 255};
  int king[2] = {0, 0};
  int material[2] = {0, 0};
};

template <bool Bl>
struct Eval {
  using S = Side<Bl>;
  static constexpr int kOwn = Bl ? 1 : 0;
  static constexpr int kFoe = Bl ? 0 : 1;
  static constexpr int kSign = Bl ? -1 : 1;
  static int Table(const int* t, int s) { return t[Bl ? Index64(s) ^ 56 : Index64(s)]; }
  static int RelRank(int s) { return S::RelRank(s); }

  static int KnightTarget(std::uint8_t c) {
    if (c == kEmpty) return 4;
    if (!S::Enemy(c)) return 0;
    static constexpr int kByKind[8] = {0, 0, 10, 2, 4, 6, 8, 10};
    return kByKind[Kind(c)];
  }
  static int FirstMan(std::uint8_t c) {
    if (S::Own(c)) return (Kind(c) == kKnight || Kind(c) == kQueen) ? 4 : 0;
    if (!S::Enemy(c)) return 0;
    static constexpr int kByKind[8] = {0, 0, 8, 4, 4, 4, 8, 8};
    return kByKind[Kind(c)];
  }

  static void Knight(Work& w, int s) {
    const TBoard& b = *w.board;
    int m = 0;
    for (int d : side::kKnightSteps) m += KnightTarget(b.at(s + d));
    int sq = Table(kKnightSquare, s);
    bool attacked = b.at(s + S::Step(15)) == S::kEnemyPawn || b.at(s + S::Step(17)) == S::kEnemyPawn;
    bool defended = b.at(s - S::Step(15)) == S::kPawnCode || b.at(s - S::Step(17)) == S::kPawnCode;
    if (attacked) sq -= sq / 4;
    int a = m + kKnightBase[w.pawns.closedCentre & 3] + sq + (w.pawns.spanFlags == 1 ? 12 : 0) + 173;
    if (!attacked && defended) w.middlegame += kSign * Table(kKnightOutpost, s);
    w.attack[kFoe] += kKnightAttack[Distance(s, w.king[kFoe])];
    w.attack[kOwn] -= kKnightDefence[Distance(s, w.king[kOwn])];
    w.middlegame += kSign * a;
    w.endgame += kSign * a;
  }

  static void Bishop(Work& w, int s) {
    const TBoard& b = *w.board;
    w.bishop[kOwn] = s;
    int v = 316 + Table(kBishopSquare, s);
    int seen = 1;
    for (int d : {S::Step(17), S::Step(15)}) {
      int t = s + d;
      while (b.at(t) == kEmpty) ++seen, t += d;
      std::uint8_t c = b.at(t);
      v += FirstMan(c);
      if (S::Enemy(c) && Kind(c) == kKnight) {
        int u = t + d;
        while (b.at(u) == kEmpty) u += d;
        if (S::Enemy(b.at(u))) v += kBishopXray[Kind(b.at(u))];
      }
    }
    for (int d : {S::Step(-17), S::Step(-15)}) {
      for (int t = s + d; b.at(t) == kEmpty; t += d) ++seen;
    }
    v += kBishopMobility[std::min(seen, 16) - 1] - 100;
    bool light = LightSquare(s);
    int blocked = (light != Bl) ? w.pawns.rammedLight : w.pawns.rammedDark;
    v -= 4 * blocked;
    int trapped = Table(kTrappedBishop, s);
    if (trapped && b.at(s + ((s & 7) < 2 ? S::Step(-15) : S::Step(-17))) == S::kEnemyPawn) v -= trapped;
    if (w.phase > 10) {
      if (InZone(s, w.king[kFoe])) w.attack[kFoe] += 8;
      else w.attack[kFoe] += XrayWeight(b, s, w.king[kFoe], true, false) / 2;
      if (InZone(s, w.king[kOwn])) w.attack[kOwn] -= 2;
    }
    w.middlegame += kSign * v;
    w.endgame += kSign * v;
  }

  static bool EnemyPawnOnRank(const TBoard& b, int rank) {
    for (int f = 0; f < 8; ++f)
      if (b.at(rank * 16 + f) == S::kEnemyPawn) return true;
    return false;
  }
  static bool PawnOnFile(const TBoard& b, int file, std::uint8_t pawn) {
    for (int r = 0; r < 8; ++r)
      if (b.at(r * 16 + file) == pawn) return true;
    return false;
  }
  static int OwnSquare(int relRank, int file) { return (Bl ? 7 - relRank : relRank) * 16 + file; }

  static void Rook(Work& w, int s) {
    const TBoard& b = *w.board;
    int previous = w.rook[kOwn][0];
    w.rook[kOwn][1] = previous;
    w.rook[kOwn][0] = s;
    int free = 0;
    for (int d : side::kRookSteps)
      for (int t = s + d; b.at(t) == kEmpty; t += d) ++free;
    int base = 508, extra = 0;
    int foeKing = w.king[kFoe];
    if (RelRank(s) == 6) {
      bool kingOnEighth = RelRank(foeKing) == 7;
      if (kingOnEighth || EnemyPawnOnRank(b, s >> 4)) {
        base = 536;
        std::uint32_t passers = Bl ? w.pawns.blackPassers : w.pawns.whitePassers;
        if (kingOnEighth && passers) base = 551;
        if (previous != 255 && RelRank(previous) == 6 && RelRank(foeKing) >= 6) extra += 20;
      }
    }
    int v = base + kRookMobility[std::min(free, 15)] - 100 + extra;
    int file = s & 7;
    std::uint32_t ownFiles = Bl ? w.pawns.blackFiles : w.pawns.whiteFiles;
    if (ownFiles & (1u << file)) {
      if (RelRank(s) >= 2 && b.at(OwnSquare(1, file)) == S::kPawnCode) v += 4;
      if (s == OwnSquare(0, 7) && w.king[kOwn] == OwnSquare(0, 5) &&
          (b.at(OwnSquare(1, 7)) == S::kPawnCode || b.at(OwnSquare(2, 7)) == S::kPawnCode))
        v -= 25;
    } else {
      int x = PawnOnFile(b, file, S::kEnemyPawn) ? 8 : 26;
      v += x;
      if ((foeKing & 7) == file) w.middlegame += kSign * (x / 4);
    }
    w.middlegame += kSign * Table(kRookSquare, s);
    auto man = [&](int t) { return b.at(t) != kEmpty && b.at(t) != kBorder; };
    if (man(s - 1) && man(s + 1)) {
      v += (b.at(s + S::kFwd) == kEmpty ? 4 : 0) - 14;
      if (b.at(s - S::kFwd) != kEmpty) v -= 6;
    }
    if (previous != 255) v -= 25;
    if (w.phase > 14) {
      if (InZone(s, foeKing)) w.attack[kFoe] += 10;
      else w.attack[kFoe] += XrayWeight(b, s, foeKing, false, true) * 10 / 16;
    }
    w.middlegame += kSign * v;
    w.endgame += kSign * v;
  }

  static void Queen(Work& w, int s) {
    const TBoard& b = *w.board;
    w.queen[kOwn] = s;
    int file = s & 7;
    int d = 1036 - std::abs(file - (w.king[1] & 7)) - std::abs(file - (w.king[0] & 7));
    if (w.material[kOwn] < 1100) d -= 50;
    int dist = Distance(s, w.king[kFoe]);
    if (dist < 3) {
      w.attack[kFoe] += 16;
      if (dist == 1) d += 25;
    } else {
      w.attack[kFoe] += XrayWeight(b, s, w.king[kFoe], true, true) * 14 / 16;
    }
    if (InZone(s, w.king[kOwn])) w.attack[kOwn] -= 5;
    int sq = Table(kQueenSquare, s);
    w.endgame += kSign * (d + 2 * sq);
    w.middlegame += kSign * (d + sq / 2);
  }

  static void EvalPieces(Work& w) {
    const std::uint8_t* list = S::OwnList(*w.board);
    for (int i = 0; i < 16 && list[i] != kBorder; ++i) {
      int s = list[i];
      if (s == kSlotEmpty) continue;
      switch (Kind(w.board->at(s))) {
        case kKnight: Knight(w, s); break;
        case kBishop: Bishop(w, s); break;
        case kRook: Rook(w, s); break;
        case kQueen: Queen(w, s); break;
        default: break;
      }
    }
  }

  // Own passers: the terms of the passed-pawn step (in the owner's favour).
  static int Passers(const Work& w) {
    const TBoard& b = *w.board;
    std::uint32_t list = Bl ? w.pawns.blackPassers : w.pawns.whitePassers;
    int foePieces = Pieces(S::EnemyCounts(b)), foeKnights = Knights(S::EnemyCounts(b));
    int n = 0;
    for (; list; list >>= 6) {
      int s = Square16(static_cast<int>(list & 63));
      int own = Bl ? Index64(s) ^ 56 : Index64(s);
      int passed = PassedPawnValue(own);
      n += passed / 8;
      std::uint8_t front = b.at(s + S::kFwd);
      if (front != kEmpty) {
        n -= passed / 4;
        if (S::Enemy(front) && Kind(front) == kKnight) n -= 15;
      }
      for (int t = s - S::kFwd; OnBoard(t); t -= S::kFwd)
        if (S::Own(b.at(t)) && Kind(b.at(t)) == kRook) n += 18;
      if (foePieces == 1 && foeKnights == 1 && ((s & 7) == 0 || (s & 7) == 7)) n += 20;
      int rank = RelRank(s);
      n += kPasserKing[rank][Distance(s, w.king[kOwn])] - kPasserKing[rank][Distance(s, w.king[kFoe])];
    }
    return n;
  }

  static void KingPlacement(Work& w) {
    int k = w.king[kOwn];
    if (Queens(S::EnemyCounts(*w.board)) == 0) {
      int centre = static_cast<int>((w.pawns.wingOpenness >> 16) & 15);
      w.endgame += kSign * kKingRankFactor[RelRank(k)] * kKingToPawns[std::min(centre, 14)][k & 7];
    }
    int c = Table(kKingCentre, k) * (16 - w.pawns.closedCentre) / 16;
    w.middlegame -= kSign * c;
    w.attack[kOwn] += c / 32;
  }

  static int PawnClass(const TBoard& b, int file) {
    if (file < 0 || file > 7) return 4;
    for (int r = 1; r <= 4; ++r)
      if (b.at(OwnSquare(r, file)) == S::kPawnCode) return 5 - r;
    return 0;
  }

  static std::uint32_t Openness(std::uint32_t wings, bool blackSide, bool kingWing) {
    int shift = blackSide ? (kingWing ? 8 : 0) : (kingWing ? 4 : 12);
    return (wings >> shift) & 15;
  }

  static void KingSafety(Work& w) {
    const TBoard& b = *w.board;
    int k = w.king[kOwn], f = k & 7;
    bool shelter = true;
    bool enemyPawnOnThird = false;
    for (int file = f < 4 ? 0 : 4; file < (f < 4 ? 4 : 8); ++file)
      if (b.at(OwnSquare(2, file)) == S::kEnemyPawn) enemyPawnOnThird = true;
    if (enemyPawnOnThird) w.attack[kOwn] += 3;
    if (f >= 4 && (b.castling & (Bl ? 0x30 : 0x03))) {
      w.middlegame -= kSign * 30;
      shelter = false;
    }
    if (shelter) {
      int centreFile = f < 4 ? f + 1 : f - 1, edgeFile = f < 4 ? f - 1 : f + 1;
      int c = kShelter[0][PawnClass(b, centreFile)], m = kShelter[1][PawnClass(b, f)],
          e = kShelter[2][PawnClass(b, edgeFile)];
      int s = c + m + e + c * e / 64;
      w.middlegame -= kSign * s;
      w.attack[kOwn] += s / 32;
    }
    int foeKing = w.king[kFoe];
    if (((k & 7) < 4) != ((foeKing & 7) < 4) && Rooks(b.whiteCounts) && Rooks(b.blackCounts)) {
      int o = static_cast<int>(Openness(w.pawns.wingOpenness, Bl, (foeKing & 7) >= 4));
      int e = static_cast<int>(Openness(w.pawns.wingOpenness, !Bl, (k & 7) >= 4));
      w.middlegame += kSign * 3 * (o - e);
      w.attack[kFoe] += o;
      w.attack[kOwn] += e;
    }
  }

  static bool Unstoppable(const Work& w, bool blackToMove) {
    std::uint32_t list = Bl ? w.pawns.blackPassers : w.pawns.whitePassers;
    for (; list; list >>= 6) {
      int s = Square16(static_cast<int>(list & 63));
      int rank = RelRank(s);
      int promotion = OwnSquare(7, s & 7);
      int reach = Distance(w.king[kFoe], promotion) - (blackToMove != Bl ? 1 : 0);
      bool caught = 7 - rank >= reach;
      if (!caught || (Distance(w.king[kOwn], promotion) <= 1 && rank >= 5)) return true;
    }
    return false;
  }
};

int PawnlessEnding(const Work& w) {
  const TBoard& b = *w.board;
  int v = w.endgame + kKn[Index64(w.king[1])] - kKn[Index64(w.king[0])];  // the endings' edge table
  int kings = Distance(w.king[0], w.king[1]);
  if (w.material[0] > w.material[1]) v -= 2 * kings;
  else if (w.material[1] > w.material[0]) v += 2 * kings;
  if (Pieces(b.whiteCounts) == 2 && Pieces(b.blackCounts) == 2 && std::abs(w.material[0] - w.material[1]) < 350) v /= 4;
  for (int side01 = 0; side01 < 2; ++side01) {
    std::uint32_t own = side01 ? b.blackCounts : b.whiteCounts, foe = side01 ? b.whiteCounts : b.blackCounts;
    if (Pieces(own) == 2 && Bishops(own) == 1 && Knights(own) == 1 && Pieces(foe) == 0) {
      int defender = Index64(w.king[1 - side01]);
      if (LightSquare(w.bishop[side01])) defender ^= 56;
      int value = 620 + 3 * kMateTable[defender];
      v = side01 ? -value : value;
    }
  }
  return v;
}

// Draw factor of endings with at most two pieces, one of them a bishop; 0 when none.
int BishopDrawFactor(Work& w) {
  const TBoard& b = *w.board;
  std::uint32_t wc = b.whiteCounts, bc = b.blackCounts;
  int factor = 0;
  if (w.pawns.spanFlags == 2 && Pieces(wc) + Pieces(bc) == 2) {
    if (Bishops(wc) == 1 && Knights(bc) == 1) w.endgame += 15;
    if (Bishops(bc) == 1 && Knights(wc) == 1) w.endgame -= 15;
  }
  if (Pieces(wc) == 1 && Pieces(bc) == 1 && Bishops(wc) == 1 && Bishops(bc) == 1 &&
      LightSquare(w.bishop[0]) != LightSquare(w.bishop[1]))
    factor = 16;
  for (int side01 = 0; side01 < 2; ++side01) {
    if (w.material[side01] <= w.material[1 - side01]) continue;
    std::uint32_t own = side01 ? bc : wc;
    std::uint32_t files = side01 ? w.pawns.blackFiles : w.pawns.whiteFiles;
    if (Pieces(own) != 1 || Bishops(own) != 1 || (files != 0x01 && files != 0x80)) continue;
    int corner = files == 0x01 ? 0 : 7;
    int promotion = (side01 ? 0 : 7) * 16 + corner;
    int defender = w.king[1 - side01];
    int defenderRank = side01 ? 7 - (defender >> 4) : defender >> 4;
    if (LightSquare(w.bishop[side01]) != LightSquare(promotion) && defenderRank >= 6 &&
        std::abs((defender & 7) - corner) <= 2)
      factor = 1;
  }
  return factor;
}

}  // namespace

int DrawishMaterial(const TBoard& b, int score) {
  if (Pieces(b.whiteCounts) + Pieces(b.blackCounts) > 3) return score;
  int wPawns = b.whiteMaterial & 15, bPawns = b.blackMaterial & 15;
  int wPieces = b.whiteMaterial - wPawns, bPieces = b.blackMaterial - bPawns;
  if (wPieces == bPieces) return score;
  bool whiteStronger = wPieces > bPieces;
  int strongPawns = whiteStronger ? wPawns : bPawns, weakPawns = whiteStronger ? bPawns : wPawns;
  if (strongPawns != 0 || weakPawns > 3) return score;
  std::uint32_t key = whiteStronger ? Key(wPieces, bPieces) : Key(bPieces, wPieces);
  int v = 0;
  for (const DrawishRow& row : kDrawish) {
    if (row.key != key) continue;
    int strong = whiteStronger ? wPieces : bPieces;
    if (weakPawns == 0 && (strong == N || strong == B)) v = std::abs(score) - 1;
    else v = 10 * row.value[3 - weakPawns];
  }
  return whiteStronger ? score - v : score + v;
}

int Evaluate(const TBoard& b, int lazyBound, bool blackToMove, bool probeSideBlack) {
  int sign = blackToMove ? -1 : 1;
  int wPawns = b.whiteMaterial & 15, bPawns = b.blackMaterial & 15;
  int sum = b.whiteMaterial + b.blackMaterial;
  if (sum == 0) return 0;
  Work w;
  w.board = &b;
  w.pawns = EvaluatePawns(b);
  w.material[0] = b.whiteMaterial;
  w.material[1] = b.blackMaterial;
  w.king[0] = b.whiteKing;
  w.king[1] = b.blackKing;

  int average = sum / 2;
  if (average >= 512 && wPawns + bPawns > 2) {
    int m = average * 5 / 1024;
    int quick = ((m * w.pawns.middlegame + (16 - m) * w.pawns.endgame) / 16 + b.whiteMaterial - b.blackMaterial) * sign;
    if (quick >= lazyBound + 200) return quick;
  }
  bool cached = average > 1100;
  std::uint32_t cacheKey = b.keyLow ^ static_cast<std::uint32_t>(b.castling);
  if (cached) {
    int score = 0;
    if (EvalCache().Probe(cacheKey, b.keyHigh, score)) return score * sign;
  }

  std::uint32_t wc = b.whiteCounts, bc = b.blackCounts;
  int phase = Rooks(wc) + Rooks(bc) + 2 * (Queens(wc) + Queens(bc)) + average * 585 / 65536 - 2;
  w.phase = std::clamp(phase, 0, 32);
  w.middlegame = w.pawns.middlegame;
  w.endgame = w.pawns.endgame;

  int d = b.whiteMaterial - b.blackMaterial;
  if (d > 250) w.endgame += kImbalance[std::min(wPawns, 8)] - b.blackMaterial / 128 + 20;
  else if (d < -250) w.endgame += b.whiteMaterial / 128 - kImbalance[std::min(bPawns, 8)] - 20;
  int pairs = Bishops(wc) / 2 - Bishops(bc) / 2;
  w.endgame += 55 * pairs;
  w.middlegame += 40 * pairs;

  Eval<false>::EvalPieces(w);
  Eval<true>::EvalPieces(w);

  int drawFactor = 0;
  if (wPawns + bPawns > 0) {
    Eval<false>::KingPlacement(w);
    Eval<true>::KingPlacement(w);
    if (w.pawns.whitePassers | w.pawns.blackPassers) {
      int n = Eval<false>::Passers(w) - Eval<true>::Passers(w);
      w.middlegame += n / 2;
      w.endgame += n;
    }
    if (sum - wPawns - bPawns >= 20) {
      if (Queens(wc) + Queens(bc) > 0) {
        auto facing = [&](int queen, const std::uint8_t* list, std::uint8_t rook) {
          if (queen == 255) return 0;
          int file = queen & 7;
          if (Eval<false>::PawnOnFile(b, file, kWPawn) && Eval<false>::PawnOnFile(b, file, kBPawn)) return 0;
          int n = 0;
          for (int i = 0; i < 16 && list[i] != kBorder; ++i)
            if (list[i] != kSlotEmpty && (list[i] & 7) == file && b.at(list[i]) == rook) n += 8;
          return n;
        };
        w.middlegame += facing(w.queen[1], b.whiteList, kWRook) - facing(w.queen[0], b.blackList, kBRook);
        Eval<false>::KingSafety(w);
        Eval<true>::KingSafety(w);
      }
      if (Pieces(wc) + Pieces(bc) <= 2) {
        if (Bishops(wc) + Bishops(bc) > 0) drawFactor = BishopDrawFactor(w);
        if (Pieces(wc) == 1 && Pieces(bc) == 1 && Rooks(wc) == 1 && Rooks(bc) == 1)
          drawFactor = w.pawns.spanFlags == 1 ? 24 : 28;
      }
      for (int side01 = 0; side01 < 2; ++side01) {
        int attack = w.attack[1 - side01];  // the attack on the other king
        if (attack > 14) {
          int a = (attack * 56 - 784) / 16;
          w.middlegame += side01 ? -a : a;
          w.endgame += side01 ? -a : a;
        }
      }
    } else {
      if (wPawns + bPawns == 1 && IsKnownEnding(MaterialSignature(b))) {
        bool notJudged = false;
        int v = ProbeEnding(b, probeSideBlack, notJudged);
        if (!notJudged) return v * sign;
      }
      if (w.pawns.whitePassers | w.pawns.blackPassers) {
        bool white = Eval<false>::Unstoppable(w, blackToMove), black = Eval<true>::Unstoppable(w, blackToMove);
        w.endgame += white ? (black ? 0 : 600) : (black ? -600 : 0);
      }
      int span = w.pawns.spanFlags;
      w.endgame += (wPawns - bPawns) * (20 + (span == 2 ? 16 : 0) - (span == 1 ? 8 : 0));
    }
  } else {
    int v = PawnlessEnding(w);
    w.middlegame = w.endgame = v;
  }

  int score = ((32 - w.phase) * w.endgame + w.phase * w.middlegame) / 32;
  if (drawFactor) score = score * drawFactor / 32;
  score = std::clamp(score, -7000, 7000);
  score = DrawishMaterial(b, score);
  if (cached) EvalCache().Store(cacheKey, b.keyHigh, score);
  return score * sign;
}

}  // namespace oskal
