#include "kpk.h"

#include <cstdio>
#include <cstring>

#include "board.h"
#include "engine_io.h"

namespace cavore {

Bitbase bitbase;

bool KPKload()
{
    std::memset(bitbase.kpkBits, 0, sizeof bitbase.kpkBits);
    std::FILE* file = std::fopen("KPK.dat", "rb");
    if (!file) {
        PrintLine("\nProblem opening the KPK bitbase file\n");
        return true;
    }
    unsigned char bytes[4];
    int words = 0;
    while (words < KpkWords && std::fread(bytes, 1, 4, file) == 4) {
        bitbase.kpkBits[words++] = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                   static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    }
    if (words < KpkWords) WriteOutF("Read %d items\n", words);
    std::fclose(file);
    PrintLine("\nKPK bitbase found\n");
    return true;
}

int kpkIndex(int s, int p, int w, int t)
{
    if (s > p) --s;
    if (w > p) --w;
    return (((p - 8) * 64 + s) * 64 + w) * 2 + t;
}

bool kpkProbe(const int squares[3], int t, int& result)
{
    const int pawn = squares[1];
    const int index = kpkIndex(sq64Of(squares[0]), sq64Of(pawn), sq64Of(squares[2]), t);
    const bool win = index >= 0 && index < KpkWords * 32 && (bitbase.kpkBits[index / 32] >> (index % 32) & 1);
    result = win ? 903 + (rowOf(pawn) - 4 + 1) : 0;
    return true;
}

void kpkNormalise(int pawnSide, int sideToMove, int& strongKing, int& pawn, int& weakKing, int& t)
{
    t = sideToMove;
    if (pawnSide == Black) {
        strongKing ^= 0xF0;
        pawn ^= 0xF0;
        weakKing ^= 0xF0;
        t = sideToMove ^ 1;
    }
    // Rows r -> 15 - r keeps the 4..11 band.
    if (colOf(pawn) >= 8) {
        strongKing ^= 0x0F;
        pawn ^= 0x0F;
        weakKing ^= 0x0F;
    }
}

} // namespace cavore
