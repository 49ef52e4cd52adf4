#pragma once
// Terminal helpers, and what follows a failed write to standard output.

#include <cerrno>
#include <cstdio>

namespace platform {

bool stdinIsTerminal();
bool stdoutIsTerminal();

// Clears the terminal with an escape sequence written to standard output.
void clearScreen();

// A closed interface pipe must not kill the engine mid-line: writes then fail
// with EPIPE instead of raising SIGPIPE.
void ignoreBrokenPipe();

// Reports a write or flush of standard output that failed with `error`. When
// nobody reads the output any more (EPIPE, or a pipe whose reader is gone),
// the line "quit" is put before the unread input of
// InputReader::standardInput(), once, so the engine ends as it does on
// "quit": a read blocked on standard input (or a search polling it) gets the
// line at once. Other errors are left to the caller.
void outputFailed(int error = errno);

// Flushes `stream` after a write to it (buffered or not). A failed write or
// flush of standard output is reported through outputFailed() (and its error
// flag cleared). False when one failed.
bool flushOutput(std::FILE* stream = stdout);

} // namespace platform
