// Development tool: finds bishop and rook magic numbers for the fixed index bits and
// prints them as the constant tables of board/magic_numbers.cpp. Keeps the given
// numbers of a1, b1 and h8. Uses its own generator so the engine's is never drawn from.
#include <cstdio>
#include <vector>

#include "board/magic.h"

using namespace miret;

namespace {

uint64_t state = 0x9E3779B97F4A7C15ULL;
uint64_t next() {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

bool works(int s, uint64_t magic, bool bishop) {
  Bitboard mask = bishop ? bishopMask(s) : rookMask(s);
  int n = popCount(mask);
  std::vector<Bitboard> used(size_t(1) << n, ~Bitboard(0));
  for (unsigned i = 0; i < (1u << n); ++i) {
    Bitboard subset = subsetOfMask(i, n, mask);
    Bitboard attacks = bishop ? bishopRays(s, subset) : rookRays(s, subset);
    unsigned index = unsigned((subset * magic) >> (64 - n));
    if (used[index] == ~Bitboard(0)) used[index] = attacks;
    else if (used[index] != attacks) return false;
  }
  return true;
}

uint64_t find(int s, bool bishop) {
  Bitboard mask = bishop ? bishopMask(s) : rookMask(s);
  for (;;) {
    uint64_t candidate = next() & next() & next();
    if (popCount((mask * candidate) & 0xFF00000000000000ULL) < 6) continue;
    if (works(s, candidate, bishop)) return candidate;
  }
}

void print(const char* name, bool bishop, const uint64_t given[3]) {
  std::printf("const uint64_t %s[64] = {\n", name);
  for (int s = 0; s < 64; ++s) {
    uint64_t m = s == 0 ? given[0] : s == 1 ? given[1] : s == 63 ? given[2] : find(s, bishop);
    if (!works(s, m, bishop)) std::fprintf(stderr, "square %d does not work\n", s);
    std::printf("%s0x%016llXULL,%s", s % 4 ? " " : "    ", static_cast<unsigned long long>(m), s % 4 == 3 ? "\n" : "");
  }
  std::printf("};\n");
}

}  // namespace

int main() {
  const uint64_t bishopGiven[3] = {0x0420C80100408202ULL, 0x1204311202260108ULL, 0x6360041408104012ULL};
  const uint64_t rookGiven[3] = {0x8080008118604002ULL, 0x4040100040002002ULL, 0x0026002114058042ULL};
  print("BishopMagicNumbers", true, bishopGiven);
  print("RookMagicNumbers", false, rookGiven);
}
