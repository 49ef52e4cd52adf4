#include "search/search_tables.h"

namespace wendimor {

Move HashMoves[kMaxPly];
Move PrincipalVariation[kMaxPly][kMaxPly];
SearchStats stats;

}  // namespace wendimor
