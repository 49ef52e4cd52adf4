#pragma once
// Move-ordering statistics shared by the generators and the search.

#include <cstdint>

namespace nessary {

extern int32_t HistoryTable[14][128];
extern int32_t CutoffCountTable[14][128];
extern int32_t TriedCountTable[14][128];

// History 0, both count tables 1.
void ClearHistoryTables();

} // namespace nessary
