#pragma once
// The KPK bitbase "KPK.dat": one bit per position, set when the pawn side wins.

#include <cstdint>

namespace cavore {

constexpr int KpkWords = 11260;

struct Bitbase {
    std::uint32_t kpkBits[KpkWords];
};
extern Bitbase bitbase;

bool KPKload();
// Bit index of a normalised position (sq64 of the strong king, the pawn on
// files a-d, the weak king; t 0 when the pawn side moves).
int kpkIndex(int strongKing64, int pawn64, int weakKing64, int t);
// squares: strong king, pawn, weak king (16x16, normalised).
bool kpkProbe(const int squares[3], int t, int& result);
// Normalises a K+P vs K position given by its three squares and the pawn side.
void kpkNormalise(int pawnSide, int sideToMove, int& strongKing, int& pawn, int& weakKing, int& t);

} // namespace cavore
