// Allocation of the library's long-lived tables.
#pragma once

#include <cstddef>

#include "tablebase/config.h"

namespace TABLEBASE_NS {

// Returns the memory, or prints "*** Cannot allocate N bytes of memory" and
// ends the process with exit code 1. The memory is never released.
void* AllocateOrExit(size_t bytes);

}  // namespace TABLEBASE_NS
