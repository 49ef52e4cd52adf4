// Index functions of the five-man tables with three men, at least one a pawn, against the bare king.
#include "index/index_registry.h"

namespace TABLEBASE_NS {

// No member of this class is written yet: its tables have no index function.
IndexFunctionTable FiveMenThreeAgainstNoneWithPawnsIndexFunctions() { return {}; }

}  // namespace TABLEBASE_NS
