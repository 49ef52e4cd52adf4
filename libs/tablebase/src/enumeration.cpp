#include "tablebase/enumeration.h"

#include <cstring>

#include "allocation.h"
#include "tablebase/square_tables.h"

namespace TABLEBASE_NS {

uint8_t* EnumeratedSquareRank[kEnumerationKinds];
uint8_t EnumeratedSquareCount[kEnumerationKinds][64];
int32_t* PawnOneManBase[kEnumerationKinds];
int32_t PawnOneManTotal[kEnumerationKinds];
int32_t* PawnlessOneManBase[kEnumerationKinds];
int32_t PawnlessOneManTotal[kEnumerationKinds];
int32_t* PawnTwoMenBase[kEnumerationKinds][kEnumerationKinds];
int32_t PawnTwoMenTotal[kEnumerationKinds][kEnumerationKinds];
int32_t* PawnlessTwoMenBase[kEnumerationKinds][kEnumerationKinds];
int32_t PawnlessTwoMenTotal[kEnumerationKinds][kEnumerationKinds];
int32_t* PawnThreeMenBase[kEnumerationKinds][kEnumerationKinds][kEnumerationKinds];
int32_t PawnThreeMenTotal[kEnumerationKinds][kEnumerationKinds][kEnumerationKinds];
int32_t* PawnlessThreeMenBase[kEnumerationKinds][kEnumerationKinds][kEnumerationKinds];
int32_t PawnlessThreeMenTotal[kEnumerationKinds][kEnumerationKinds][kEnumerationKinds];
uint8_t EnumerationBuilt;

namespace {

int fileOf(int s) { return s & 7; }
int rankOf(int s) { return s >> 3; }
int distance(int a, int b) {
  int df = fileOf(a) - fileOf(b), dr = rankOf(a) - rankOf(b);
  df = df < 0 ? -df : df;
  dr = dr < 0 ? -dr : dr;
  return df > dr ? df : dr;
}

// Whether a man of the kind on k gives the king on j a check that no other man
// can block (pawn or knight check, or contact check along its lines).
bool leftOut(int kind, int j, int k) {
  int df = fileOf(j) - fileOf(k), dr = rankOf(j) - rankOf(k);
  switch (kind) {
    case kKindp:
      return false;
    case kKindP:
      return (j == k + 7 && fileOf(k) != 0) || (j == k + 9 && fileOf(k) != 7);
    case kKindN:
      return df * df + dr * dr == 5;
    case kKindB:
      return distance(j, k) == 1 && df != 0 && dr != 0;
    case kKindR:
      return distance(j, k) == 1 && (df == 0 || dr == 0);
    default:
      return distance(j, k) == 1;
  }
}

// Squares left to a kind with the second king on b and the first king on a.
int32_t countFor(const uint8_t* count, const uint8_t* rank, int a, int b) {
  return count[b] - (rank[64 * b + a] != kNotEnumerated ? 1 : 0);
}

int32_t pairsOf(int32_t n) { return n * (n - 1) / 2; }
int32_t triosOf(int32_t n) { return n * (n - 1) * (n - 2) / 6; }

// Walks the allowed king pairs in king-pair order.
template <class PlacementsForPair>
void fillBase(int32_t* base, const KingPairTable& kingPairs, int32_t* total, PlacementsForPair placements) {
  int32_t sum = 0;
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) {
      int16_t pair = kingPairs[a][b];
      if (pair == kNoKingPair) continue;
      base[pair] = sum;
      sum += placements(a, b);
    }
  *total = sum;
}

int32_t* allocateBase(int pairs) { return static_cast<int32_t*>(AllocateOrExit(pairs * sizeof(int32_t))); }

}  // namespace

void EnumerateKind(int kind, uint8_t* rankBlock, uint8_t* countRow) {
  std::memset(rankBlock, kNotEnumerated, 64 * 64);
  bool pawn = kind == kKindp || kind == kKindP;
  int first = pawn ? 8 : 0, last = pawn ? 55 : 63;
  for (int j = 0; j < 64; ++j) {
    int count = 0;
    for (int k = first; k <= last; ++k) {
      if (k == j || leftOut(kind, j, k)) continue;
      rankBlock[64 * j + k] = static_cast<uint8_t>(count++);
    }
    countRow[j] = static_cast<uint8_t>(count);
  }
}

void FillOneManBase(int32_t* base, const KingPairTable& kingPairs, const uint8_t* count, const uint8_t* rank,
                    int32_t* total) {
  fillBase(base, kingPairs, total, [&](int a, int b) { return countFor(count, rank, a, b); });
}

void FillTwoMenBase(int32_t* base, const KingPairTable& kingPairs, const uint8_t* countI, const uint8_t* rankI,
                    const uint8_t* countJ, const uint8_t* rankJ, bool like, int32_t* total) {
  fillBase(base, kingPairs, total, [&](int a, int b) {
    int32_t ni = countFor(countI, rankI, a, b);
    return like ? pairsOf(ni) : ni * countFor(countJ, rankJ, a, b);
  });
}

void FillThreeMenBase(int32_t* base, const KingPairTable& kingPairs, const uint8_t* countI, const uint8_t* rankI,
                      const uint8_t* countJ, const uint8_t* rankJ, const uint8_t* countM, const uint8_t* rankM,
                      bool likeIJ, bool likeJM, int32_t* total) {
  fillBase(base, kingPairs, total, [&](int a, int b) {
    int32_t ni = countFor(countI, rankI, a, b);
    int32_t nj = countFor(countJ, rankJ, a, b);
    int32_t nm = countFor(countM, rankM, a, b);
    if (likeIJ && likeJM) return triosOf(ni);
    if (likeIJ) return pairsOf(ni) * nm;
    if (likeJM) return ni * pairsOf(nj);
    return ni * nj * nm;
  });
}

void BuildEnumerationTables() {
  if (EnumerationBuilt) return;
  EnumerationBuilt = 1;
  for (int kind = 0; kind < kEnumerationKinds; ++kind) {
    EnumeratedSquareRank[kind] = static_cast<uint8_t*>(AllocateOrExit(64 * 64));
    EnumerateKind(kind, EnumeratedSquareRank[kind], EnumeratedSquareCount[kind]);
  }
  auto count = [](int k) { return EnumeratedSquareCount[k]; };
  auto rank = [](int k) { return EnumeratedSquareRank[k]; };
  for (int i = 0; i < kEnumerationKinds; ++i) {
    PawnOneManBase[i] = allocateBase(kPawnKingPairs);
    FillOneManBase(PawnOneManBase[i], PawnKingPairIndex, count(i), rank(i), &PawnOneManTotal[i]);
    if (i >= kKindN) {
      PawnlessOneManBase[i] = allocateBase(kPawnlessKingPairs);
      FillOneManBase(PawnlessOneManBase[i], PawnlessKingPairIndex, count(i), rank(i), &PawnlessOneManTotal[i]);
    }
    // Kind p combines only with itself.
    for (int j = (i == kKindp ? 0 : 1); j <= i; ++j) {
      PawnTwoMenBase[i][j] = allocateBase(kPawnKingPairs);
      FillTwoMenBase(PawnTwoMenBase[i][j], PawnKingPairIndex, count(i), rank(i), count(j), rank(j), i == j,
                     &PawnTwoMenTotal[i][j]);
      if (i >= kKindN && j >= kKindN) {
        PawnlessTwoMenBase[i][j] = allocateBase(kPawnlessKingPairs);
        FillTwoMenBase(PawnlessTwoMenBase[i][j], PawnlessKingPairIndex, count(i), rank(i), count(j), rank(j), i == j,
                       &PawnlessTwoMenTotal[i][j]);
      }
      for (int m = (i == kKindp ? 0 : 1); m <= j; ++m) {
        if (m >= kKindN) {
          PawnlessThreeMenBase[i][j][m] = allocateBase(kPawnlessKingPairs);
          FillThreeMenBase(PawnlessThreeMenBase[i][j][m], PawnlessKingPairIndex, count(i), rank(i), count(j), rank(j),
                           count(m), rank(m), i == j, j == m, &PawnlessThreeMenTotal[i][j][m]);
        }
        PawnThreeMenBase[i][j][m] = allocateBase(kPawnKingPairs);
        FillThreeMenBase(PawnThreeMenBase[i][j][m], PawnKingPairIndex, count(i), rank(i), count(j), rank(j), count(m),
                         rank(m), i == j, j == m, &PawnThreeMenTotal[i][j][m]);
      }
    }
  }
}

}  // namespace TABLEBASE_NS
