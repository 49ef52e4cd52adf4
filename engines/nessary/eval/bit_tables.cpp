#include "eval/bit_tables.h"

namespace nessary {

uint8_t highestBitIndex[256];
uint8_t firstAdjacentPair[256];

void BuildBitTables() {
    for (int b = 0; b < 256; ++b) {
        highestBitIndex[b] = 0;
        for (int i = 1; i <= 8; ++i)
            if (b & (1 << (8 - i))) {
                highestBitIndex[b] = static_cast<uint8_t>(i);
                break;
            }
        firstAdjacentPair[b] = 0;
        for (int e = 1; e <= 7; ++e)
            if ((b & (1 << (8 - e))) && (b & (1 << (7 - e)))) {
                firstAdjacentPair[b] = static_cast<uint8_t>(e);
                break;
            }
    }
}

} // namespace nessary
