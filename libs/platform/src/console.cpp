#include "platform/console.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace platform {

bool stdinIsTerminal() { return ::isatty(0) == 1; }
bool stdoutIsTerminal() { return ::isatty(1) == 1; }

void clearScreen()
{
    std::fputs("\x1b[H\x1b[2J", stdout);
    std::fflush(stdout);
}

void ignoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

} // namespace platform
