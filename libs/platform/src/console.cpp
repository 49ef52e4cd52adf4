#include "platform/console.h"

#include "platform/input.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <poll.h>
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

namespace {

// The reading end of standard output is closed (a pipe reports an error to
// its writer then), whatever errno the failed write left behind.
bool readerGone()
{
    pollfd p{1, POLLOUT, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLERR) != 0;
}

} // namespace

void outputFailed(int error)
{
    static std::atomic<bool> told{false};
    if ((error == EPIPE || readerGone()) && !told.exchange(true))
        InputReader::standardInput().putFirst("quit");
}

bool flushOutput(std::FILE* stream)
{
    // An unbuffered stream has nothing to flush: its failed write shows as
    // the error flag.
    if (std::fflush(stream) == 0 && !std::ferror(stream))
        return true;
    if (stream == stdout) {
        outputFailed();
        std::clearerr(stdout);
    }
    return false;
}

} // namespace platform
