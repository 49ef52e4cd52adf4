#pragma once
// Bitbase of king and pawn against king, built once per run.

#include <cstdint>

namespace zebb {

extern std::uint8_t* KpkTable;
extern bool KpkBuilt;

void BuildKpk();
void FreeKpk();
// Attacker form, 0-based coordinates, pawn file 0..3 and rank y 1..6; s 0 attacker to move.
bool KpkWin(int k1x, int k1y, int k2x, int k2y, int px, int y, int s);

} // namespace zebb
