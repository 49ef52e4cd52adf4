// Finds magic multipliers for the fixed shifts (bishops >> 55, rooks >> 52)
// and prints them as the rows of board/magic_data.cpp. Run once; the output
// is kept as data.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using u64 = std::uint64_t;

u64 state = 0x9E3779B97F4A7C15ULL;
u64 Next() {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}
u64 Sparse() { return Next() & Next() & Next(); }

u64 Walk(int sq, u64 occ, const int (*steps)[2], bool mask_only) {
  u64 result = 0;
  int f0 = sq & 7, r0 = sq >> 3;
  for (int d = 0; d < 4; ++d) {
    int f = f0 + steps[d][0], r = r0 + steps[d][1];
    while (f >= 0 && f < 8 && r >= 0 && r < 8) {
      int nf = f + steps[d][0], nr = r + steps[d][1];
      bool edge = nf < 0 || nf > 7 || nr < 0 || nr > 7;
      if (mask_only && edge) break;
      result |= 1ULL << (8 * r + f);
      if (occ >> (8 * r + f) & 1) break;
      f = nf;
      r = nr;
    }
  }
  return result;
}

const int kRookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
const int kBishopSteps[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

u64 Find(int sq, const int (*steps)[2], int shift) {
  u64 mask = Walk(sq, 0, steps, true);
  std::vector<u64> occs, atts;
  for (u64 sub = 0;; sub = (sub - mask) & mask) {
    occs.push_back(sub);
    atts.push_back(Walk(sq, sub, steps, false));
    if (((sub - mask) & mask) == 0) break;
  }
  std::vector<u64> table(std::size_t{1} << (64 - shift));
  std::vector<int> stamp(table.size(), 0);
  for (int attempt = 1;; ++attempt) {
    u64 magic = Sparse();
    if (__builtin_popcountll((mask * magic) >> 56) < 6) continue;
    bool ok = true;
    for (std::size_t i = 0; i < occs.size() && ok; ++i) {
      std::size_t idx = (occs[i] * magic) >> shift;
      if (stamp[idx] != attempt) {
        stamp[idx] = attempt;
        table[idx] = atts[i];
      } else if (table[idx] != atts[i]) {
        ok = false;
      }
    }
    if (ok) return magic;
  }
}

}  // namespace

int main() {
  std::printf("const std::uint64_t kBishopMagicRows[64] = {\n");
  for (int sq = 0; sq < 64; ++sq) std::printf("    0x%016llXULL,\n", (unsigned long long)Find(sq, kBishopSteps, 55));
  std::printf("};\nconst std::uint64_t kRookMagicRows[64] = {\n");
  for (int sq = 0; sq < 64; ++sq) std::printf("    0x%016llXULL,\n", (unsigned long long)Find(sq, kRookSteps, 52));
  std::printf("};\n");
}
