// Index functions of the six-man tables with three men against one and pawns on one side.
#include "index/index_registry.h"

namespace TABLEBASE_NS {

// No member of this class is written yet: its tables have no index function.
IndexFunctionTable SixMenThreeAgainstOnePawnsOnOneSideIndexFunctions() { return {}; }

}  // namespace TABLEBASE_NS
