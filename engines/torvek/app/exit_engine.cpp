#include "app/exit_engine.h"

#include <cstdio>
#include <cstdlib>

namespace torvek {

namespace {
std::function<void()> exitCleanup;
}

void SetExitCleanup(std::function<void()> cleanup) { exitCleanup = std::move(cleanup); }

void ExitEngine(int code)
{
    if (auto cleanup = std::move(exitCleanup)) cleanup();
    std::fflush(stdout);
    std::exit(code);
}

} // namespace torvek
