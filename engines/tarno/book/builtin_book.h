#pragma once
// The book built into the program at build time.

#include <cstddef>

namespace tarno {

// Enters the embedded book into the resource table as type "BINARY", name
// "IDR_BIB". Only the program (and tests that link the embedded book) have it.
void RegisterBuiltInBook();

} // namespace tarno
