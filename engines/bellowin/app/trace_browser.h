// Console browser of a recorded search tree ("trace.bin").
#pragma once
#include <cstdio>

#include "io/log_sink.h"

namespace bellowin {

// Runs the browser on an open trace file; the end of input ends the program.
void browseTrace(std::FILE* file, LogSink& sink);

}  // namespace bellowin
