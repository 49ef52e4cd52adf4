// Compile-time settings of the library. A build for another engine compiles the
// same sources with its own namespace (-DTABLEBASE_NS=...), so several builds
// can live in one program.
#pragma once

#ifndef TABLEBASE_NS
#define TABLEBASE_NS tablebase
#endif
