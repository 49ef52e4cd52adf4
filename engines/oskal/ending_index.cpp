// Square classes and the bit index of each ending table. The generator writes
// the tables through these same functions.
#include "ending_index.h"
#include "ending_util.h"

namespace oskal {

using ending::Distance;
using ending::File;
using ending::Mirror;
using ending::Rank;

const char* const kTableNames[kTableCount] = {"kpk", "kpak", "krkp", "kqkp", "kpkp", "krkn", "krpkr"};

int ClassP24(int s) {
  if (s < 0 || s > 63 || File(s) > 3 || Rank(s) < 1 || Rank(s) > 6) return -1;
  return (Rank(s) - 1) * 4 + (3 - File(s));
}

int ClassK32(int s) {
  if (s == 19) return 31;  // d3
  if (s == 20) return 30;  // e3
  if (s < 0 || s > 63 || File(s) > 5 || Rank(s) < 3) return -1;
  return (7 - Rank(s)) * 6 + (5 - File(s));
}

int ClassQ2(int s) {
  if (s == 10) return 0;  // c2
  if (s == 8) return 1;   // a2
  return -1;
}

int ClassT10(int s) {
  static const int kClass[32] = {0, 1, 2, 3, -1, -1, -1, -1,  -1, 4, 5, 6, -1, -1, -1, -1,
                                 -1, -1, 7, 8, -1, -1, -1, -1, -1, -1, -1, 9, -1, -1, -1, -1};
  return s >= 0 && s < 32 ? kClass[s] : -1;
}

int ClassR16(int s) {
  if (s < 0 || s > 63 || File(s) > 3 || Rank(s) < 3 || Rank(s) > 6) return -1;
  return (6 - Rank(s)) * 4 + (3 - File(s));
}

int ClassN8(int offset) {
  switch (offset) {
    case -9: return 1;
    case -8: return 2;
    case -7: return 3;
    case -1: return 4;
    case 1: return 5;
    case 7: return 6;
    case 8: return 7;
    case 9: return 8;
    default: return -1;
  }
}

std::int32_t KpkIndex(int s, int p, int w, bool weakToMove) {
  if (File(p) > 3) s = Mirror(s), p = Mirror(p), w = Mirror(w);
  int pc = ClassP24(p);
  if (pc < 0) return -1;
  return s + 64 * w + 4096 * pc + (weakToMove ? 12288 * 8 : 0);
}

std::int32_t KpakIndex(int s, int p, int bishop, int w) {
  if (File(p) > 3) s = Mirror(s), p = Mirror(p), bishop = Mirror(bishop), w = Mirror(w);
  bool sixth = p == 41;  // b6
  if ((File(p) != 0 && !sixth) || Rank(w) == 0) return -1;
  int pr = sixth ? 6 : Rank(p) - 1;
  int b = bishop - (Rank(bishop) & 1);
  if (b & 1) return -1;
  int k = ClassK32(w);
  if (k < 0) return -1;
  return k + 16 * b + 1024 * s + 65536 * pr;
}

std::int32_t KrkpIndex(int s, int rook, int w, int p) {
  if (File(p) > 3) s = Mirror(s), rook = Mirror(rook), w = Mirror(w), p = Mirror(p);
  int pc = ClassP24(p);
  if (pc < 0) return -1;
  return s + 64 * w + 4096 * rook + 262144 * pc;
}

std::int32_t KqkpIndex(int s, int queen, int w, int p) {
  if (File(p) > 3) s = Mirror(s), queen = Mirror(queen), w = Mirror(w), p = Mirror(p);
  int pc = ClassQ2(p);
  if (pc < 0) return -1;
  return s + 64 * w + 2048 * queen + 131072 * pc;
}

std::int32_t KpkpIndex(int k1, int p1, int k2, int p2) {
  if (File(p1) > 3) k1 = Mirror(k1), p1 = Mirror(p1), k2 = Mirror(k2), p2 = Mirror(p2);
  int pc = ClassP24(p1);
  if (pc < 0 || p2 - 8 < 0 || p2 - 8 >= 48) return -1;
  return k1 + 64 * k2 + 4096 * pc + 98304 * (p2 - 8);
}

void KrknTransform(int& s, int& rook, int& w, int& knight) {
  int* all[4] = {&s, &rook, &w, &knight};
  if (Rank(w) > 3)
    for (int* q : all) *q ^= 56;
  if (File(w) > 3)
    for (int* q : all) *q ^= 7;
  if (File(w) < Rank(w))
    for (int* q : all) *q = File(*q) * 8 + Rank(*q);
}

std::int32_t KrknIndex(int s, int rook, int w, int knight) {
  KrknTransform(s, rook, w, knight);
  return s + 64 * ClassT10(w) + 640 * rook + 40960 * knight;
}

std::int32_t KrpkrIndex(int k, int r, int p, int e, int d) {
  if (File(p) > 3) k = Mirror(k), r = Mirror(r), p = Mirror(p), e = Mirror(e), d = Mirror(d);
  int pc = ClassR16(p);
  if (pc < 0 || Distance(k, p) != 1) return -1;
  if (Rank(d) < 2) return -2;
  std::int64_t index = ClassN8(k - p) + 8 * (d - 16) + 384 * r + 24576 * e + 1572864LL * pc;
  // One impossible placement (every man on h8 but the pawn and its king) lands past the table.
  if (index >= static_cast<std::int64_t>(kTableBytes[kTableKrpkr]) * 8) return -1;
  return static_cast<std::int32_t>(index);
}

}  // namespace oskal
