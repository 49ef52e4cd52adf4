#include "search/history.h"

namespace nessary {

int32_t HistoryTable[14][128];
int32_t CutoffCountTable[14][128];
int32_t TriedCountTable[14][128];

void ClearHistoryTables() {
    for (int c = 0; c < 14; ++c)
        for (int s = 0; s < 128; ++s) {
            HistoryTable[c][s] = 0;
            CutoffCountTable[c][s] = 1;
            TriedCountTable[c][s] = 1;
        }
}

} // namespace nessary
