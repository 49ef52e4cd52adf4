// Kept in its own unit: only a program that uses the problem log opens it.
#include "io/log_sink.h"

namespace bellowin {

// Opened before main and never destroyed.
FileSink* problemLog = new FileSink("problem_log.txt", "a");

}  // namespace bellowin
