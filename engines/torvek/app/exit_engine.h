#pragma once
// The one way the engine ends its own process.

#include <functional>

namespace torvek {

// Work to do before the process ends (the controller closes the handler and the log).
void SetExitCleanup(std::function<void()> cleanup);

// Runs the clean-up, then ends the process with `code` (0 "quit", 1 fatal).
[[noreturn]] void ExitEngine(int code);

} // namespace torvek
