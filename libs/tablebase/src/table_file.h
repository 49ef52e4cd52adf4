// Opening table files: raw bytes, read only, regular files only.
#pragma once

#include <cstdio>

#include "tablebase/config.h"

namespace TABLEBASE_NS {

// The file opened for reading, or null when it cannot be opened or is not a
// regular file.
std::FILE* OpenTableFile(const char* path);

}  // namespace TABLEBASE_NS
