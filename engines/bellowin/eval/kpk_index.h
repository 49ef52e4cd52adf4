// Bit index of the king-and-pawn table: the pawn side's king on files a-d, the pawn on
// ranks 2-7, all in 64-square numbering; `toMove` is 1 when the pawn side moves.
#pragma once

namespace bellowin {

constexpr int kpkIndex(int king, int pawn, int otherKing, int toMove) {
    return (((((pawn - 8) * 64 + otherKing) * 4 + (king & 7)) * 8 + (king >> 3)) * 2 + toMove) ^ 1;
}

}  // namespace bellowin
