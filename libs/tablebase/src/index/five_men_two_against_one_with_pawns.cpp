// Index functions of the five-man tables with two men against one and at least one pawn.
#include "index/index_registry.h"

namespace TABLEBASE_NS {

// No member of this class is written yet: its tables have no index function.
IndexFunctionTable FiveMenTwoAgainstOneWithPawnsIndexFunctions() { return {}; }

}  // namespace TABLEBASE_NS
